#pragma once
// Paint and style of SVG drawings from outside: colour values as "#RRGGBB", CSS declarations and style
// sheets of simple selectors (tag, #id, .class, *), and the cascade of one element's properties.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::writers {

// A paint as "#RRGGBB" (upper case); nothing for "none", "transparent" or a zero alpha. currentColor
// takes `current`, a url() paint its fallback colour or black, anything unknown black.
std::optional<std::string> svg_paint_colour(std::string_view value, std::string_view current = "#000000");

using CssDeclarations = std::vector<std::pair<std::string, std::string>>;

// "a: b; c: d" as pairs, trimmed, names lower case, "!important" dropped.
CssDeclarations css_declarations(std::string_view text);

struct CssRule {
  std::string tag;  // empty for any
  std::string id;
  std::vector<std::string> classes;
  int specificity = 0;  // id 100, class 10, tag 1
  std::size_t order = 0;
  CssDeclarations declarations;
};

// The rules of a style sheet with simple selectors; rules with any other selector (combinators,
// pseudo-classes, attributes) and at-rules are left out. `order` counts on across sheets.
void read_css_rules(std::string_view sheet, std::vector<CssRule>& rules);

bool css_matches(const CssRule& rule, std::string_view tag, std::string_view id, std::string_view classes);

using SvgStyle = std::map<std::string, std::string, std::less<>>;

// One element's properties: presentation attributes, then the matching rules (sorted by specificity
// and order beforehand), then the style attribute; inherited properties not set, and "inherit", take
// the parent's value.
SvgStyle cascade_style(const std::vector<std::pair<std::string, std::string>>& attributes, std::string_view tag,
                       const std::vector<CssRule>& sorted_rules, const SvgStyle& parent);

}  // namespace corvane::writers
