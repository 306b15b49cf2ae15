/*
 * Turns SVG paint values into upper-case "#RRGGBB" strings and applies CSS to one element at a
 * time. svg_paint_colour trims and lower-cases a value, then hands it to the hex, functional
 * (rgb/hsl) or named-colour path; anything it cannot read becomes black. read_css_rules strips
 * comments, splits blocks and keeps only simple selectors, numbering rules with an order that
 * continues across calls. cascade_style relies on css_matches and css_declarations. It needs the
 * rules already sorted so that stronger ones come later, and it layers presentation attributes,
 * then rules, then the style attribute over the parent's inherited values.
 */
#include "studio/document/writers/svg_style.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "studio/document/model/layers.h"
#include "studio/document/model/text_util.h"

namespace corvane::writers {
namespace {

using model::trim_whitespace;

struct NamedColour {
  std::string_view name;
  std::string_view hex;
};

// Searched linearly by exact lower-case name in svg_paint_colour; any name missing here becomes
// black rather than no paint.
constexpr std::array<NamedColour, 61> kNamedColours{{
    {"aqua", "#00FFFF"},        {"beige", "#F5F5DC"},       {"black", "#000000"},     {"blue", "#0000FF"},
    {"blueviolet", "#8A2BE2"},  {"brown", "#A52A2A"},       {"chartreuse", "#7FFF00"}, {"chocolate", "#D2691E"},
    {"coral", "#FF7F50"},       {"crimson", "#DC143C"},     {"cyan", "#00FFFF"},      {"darkblue", "#00008B"},
    {"darkcyan", "#008B8B"},    {"darkgray", "#A9A9A9"},    {"darkgreen", "#006400"}, {"darkgrey", "#A9A9A9"},
    {"darkmagenta", "#8B008B"}, {"darkorange", "#FF8C00"},  {"darkred", "#8B0000"},   {"darkviolet", "#9400D3"},
    {"deeppink", "#FF1493"},    {"deepskyblue", "#00BFFF"}, {"dimgray", "#696969"},   {"dodgerblue", "#1E90FF"},
    {"firebrick", "#B22222"},   {"forestgreen", "#228B22"}, {"fuchsia", "#FF00FF"},   {"gold", "#FFD700"},
    {"gray", "#808080"},        {"green", "#008000"},       {"greenyellow", "#ADFF2F"}, {"grey", "#808080"},
    {"hotpink", "#FF69B4"},     {"indigo", "#4B0082"},      {"khaki", "#F0E68C"},     {"lightblue", "#ADD8E6"},
    {"lightgray", "#D3D3D3"},   {"lightgreen", "#90EE90"},  {"lightgrey", "#D3D3D3"}, {"lime", "#00FF00"},
    {"limegreen", "#32CD32"},   {"magenta", "#FF00FF"},     {"maroon", "#800000"},    {"navy", "#000080"},
    {"olive", "#808000"},       {"orange", "#FFA500"},      {"orangered", "#FF4500"}, {"pink", "#FFC0CB"},
    {"purple", "#800080"},      {"red", "#FF0000"},         {"royalblue", "#4169E1"}, {"salmon", "#FA8072"},
    {"seagreen", "#2E8B57"},    {"silver", "#C0C0C0"},      {"skyblue", "#87CEEB"},   {"steelblue", "#4682B4"},
    {"tan", "#D2B48C"},         {"teal", "#008080"},        {"tomato", "#FF6347"},    {"violet", "#EE82EE"},
    {"white", "#FFFFFF"},
}};

// Each byte goes to tolower as unsigned char, so bytes above 127 never reach it as negative
// values.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string hex_of(double r, double g, double b) {
  // Non-finite values become 0, then clamp to 0..255 and round half away from zero: 127.5 gives
  // 128, 300 gives 255, NaN gives 0.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0))); };
  // "#" plus six hex digits and the terminator fit exactly in eight bytes.
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(r), byte(g), byte(b));
  return out;
}

// The numbers of a functional colour: plain or percentages (of `full`), split by commas, spaces or "/".
std::vector<double> colour_arguments(std::string_view inside, const std::array<double, 4>& full) {
  std::vector<double> out;
  std::size_t i = 0;
  // At most four numbers are read; anything after the fourth is ignored.
  while (i < inside.size() && out.size() < 4) {
    while (i < inside.size() && (std::isspace(static_cast<unsigned char>(inside[i])) || inside[i] == ',' || inside[i] == '/'))
      ++i;
    if (i >= inside.size()) break;
    double value = 0;
    // A leading "+" is skipped by hand because from_chars does not accept one.
    if (inside[i] == '+') ++i;
    auto [p, ec] = std::from_chars(inside.data() + i, inside.data() + inside.size(), value);
    // Reading stops at the first text that is not a number, so "1,x,3" yields only one value.
    if (ec != std::errc{}) break;
    i = static_cast<std::size_t>(p - inside.data());
    if (i < inside.size() && inside[i] == '%') {
      // A percentage scales by the limit of its position: 50% is 127.5 as an rgb channel, 0.5 as
      // hsl saturation or as alpha, and 180 as a hue.
      value = value / 100 * full[out.size()];
      ++i;
    }
    while (i < inside.size() && std::isalpha(static_cast<unsigned char>(inside[i]))) ++i;  // "deg"
    out.push_back(std::isfinite(value) ? value : 0);
  }
  return out;
}

double hue_to_rgb(double p, double q, double t) {
  // Wraps t into [0, 1) first, so a hue offset of -1/3 behaves as 2/3.
  t -= std::floor(t);
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// Fewer than three numbers give black. A fourth number at or below zero means no paint; any other
// alpha is ignored. For hsl(120, 100%, 50%): h = 1/3, s = 1, l = 0.5, q = 1, p = 0. Red uses t =
// 2/3 and gives 0, green uses t = 1/3 and gives 255, and blue uses t = 0 and gives 0, so the
// result is "#00FF00".
std::optional<std::string> functional_colour(std::string_view name, std::string_view inside) {
  const bool hsl = name.starts_with("hsl");
  std::vector<double> v = colour_arguments(inside, hsl ? std::array{360.0, 1.0, 1.0, 1.0} : std::array{255.0, 255.0, 255.0, 1.0});
  if (v.size() < 3) return "#000000";
  if (v.size() == 4 && v[3] <= 0) return std::nullopt;
  if (!hsl) return hex_of(v[0], v[1], v[2]);
  const double h = v[0] / 360, s = std::clamp(v[1], 0.0, 1.0), l = std::clamp(v[2], 0.0, 1.0);
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  return hex_of(hue_to_rgb(p, q, h + 1.0 / 3) * 255, hue_to_rgb(p, q, h) * 255, hue_to_rgb(p, q, h - 1.0 / 3) * 255);
}

// `digits` is the lower-cased text after "#". With 4 or 8 digits the last one or two are alpha.
// Only an alpha of all zeros ("#f000", "#ff000000") drops the paint; any other alpha is cut off
// before parsing. Text with a non-hex character, or whatever parse_hex_color rejects, becomes
// black.
std::optional<std::string> hex_colour(std::string_view digits) {
  const bool alpha = digits.size() == 4 || digits.size() == 8;
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); })) return "#000000";
  if (alpha && (digits.size() == 4 ? digits.substr(3) == "0" : digits.substr(6) == "00")) return std::nullopt;
  if (alpha) digits = digits.substr(0, digits.size() == 4 ? 3 : 6);
  const std::optional<model::Rgb> rgb = model::parse_hex_color(digits);
  if (!rgb) return "#000000";
  return hex_of(rgb->r, rgb->g, rgb->b);
}

}  // namespace

std::optional<std::string> svg_paint_colour(std::string_view value, std::string_view current) {
  // Trimming and lower-casing happen here once, so every branch below, and each recursive call,
  // compares lower-case text.
  const std::string text = lower(trim_whitespace(value));
  if (text.empty() || text == "none" || text == "transparent") return std::nullopt;
  // `current` is returned as given, not normalised; an empty one falls back to black.
  if (text == "currentcolor") return current.empty() ? std::string("#000000") : std::string(current);
  if (text.starts_with("url(")) {
    const std::size_t close = text.find(')');
    // The fallback is whatever follows the first ")". "url(#g) none" gives no paint, and a bare
    // "url(#g)" gives black. Each recursion works on a strictly shorter text, so chained url()
    // values end.
    const std::string_view fallback = close == std::string::npos ? "" : trim_whitespace(std::string_view(text).substr(close + 1));
    return fallback.empty() ? std::string("#000000") : svg_paint_colour(fallback, current);
  }
  if (text.starts_with('#')) return hex_colour(std::string_view(text).substr(1));
  if (const std::size_t open = text.find('('); open != std::string::npos) {
    const std::string_view name = trim_whitespace(std::string_view(text).substr(0, open));
    const std::size_t close = text.find(')', open);
    // Without a closing ")" the arguments run to the end of the text.
    const std::string_view inside = std::string_view(text).substr(open + 1, (close == std::string::npos ? text.size() : close) - open - 1);
    if (name == "rgb" || name == "rgba" || name == "hsl" || name == "hsla") return functional_colour(name, inside);
    return "#000000";
  }
  for (const NamedColour& named : kNamedColours)
    if (named.name == text) return std::string(named.hex);
  return "#000000";
}

// Splits on ";" and skips pieces without ":" or with an empty name. Names are lower-cased and
// values keep their case. Repeated names stay in order, so when they are written into a map the
// last one wins. Everything from the first "!" on is dropped along with "important".
CssDeclarations css_declarations(std::string_view text) {
  CssDeclarations out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view declaration = text.substr(i, end - i);
    // Can step one past the end after the last piece, which simply ends the loop.
    i = end + 1;
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lower(trim_whitespace(declaration.substr(0, colon)));
    std::string_view value = trim_whitespace(declaration.substr(colon + 1));
    if (const std::size_t bang = value.find('!'); bang != std::string_view::npos) value = trim_whitespace(value.substr(0, bang));
    if (!name.empty()) out.emplace_back(name, std::string(value));
  }
  return out;
}

namespace {

// One simple selector ("rect.cut#a", ".x", "*"); false for any other kind of selector.
bool read_selector(std::string_view text, CssRule& rule) {
  text = trim_whitespace(text);
  if (text.empty()) return false;
  std::size_t i = 0;
  // Returns the end of the run of letters, digits, "-" and "_" starting at `from`.
  auto name_at = [&](std::size_t from) {
    std::size_t to = from;
    while (to < text.size() && (std::isalnum(static_cast<unsigned char>(text[to])) || text[to] == '-' || text[to] == '_'))
      ++to;
    return to;
  };
  // "*" adds nothing to specificity.
  if (text[0] == '*') {
    i = 1;
  } else if (std::isalpha(static_cast<unsigned char>(text[0]))) {
    i = name_at(0);
    rule.tag = std::string(text.substr(0, i));
    rule.specificity += 1;
  }
  while (i < text.size()) {
    const char kind = text[i];
    // Any other character (a space, ">", ":", "[") rejects the whole selector, which is how
    // combinators, pseudo-classes and attribute selectors drop out.
    if (kind != '#' && kind != '.') return false;
    const std::size_t end = name_at(i + 1);
    // A "#" or "." with no name after it is rejected.
    if (end == i + 1) return false;
    const std::string name(text.substr(i + 1, end - i - 1));
    if (kind == '#') rule.id = name;
    else rule.classes.push_back(name);
    // For example, "rect.cut#a" scores 1 + 10 + 100 = 111. A second id replaces the first but
    // still adds 100.
    rule.specificity += kind == '#' ? 100 : 10;
    i = end;
  }
  return true;
}

}  // namespace

void read_css_rules(std::string_view sheet, std::vector<CssRule>& rules) {
  // An unterminated comment swallows the rest of the sheet.
  std::string text;  // without comments
  for (std::size_t i = 0; i < sheet.size();) {
    if (sheet.substr(i).starts_with("/*")) {
      const std::size_t end = sheet.find("*/", i + 2);
      i = end == std::string_view::npos ? sheet.size() : end + 2;
    } else {
      text += sheet[i++];
    }
  }
  // Continues numbering from the last rule already present, so rules from later sheets sort after
  // earlier ones of equal specificity.
  std::size_t order = rules.empty() ? 0 : rules.back().order + 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    const std::string_view prelude = trim_whitespace(std::string_view(text).substr(i, open - i));
    // The block's end, counting nested blocks of at-rules.
    std::size_t close = open + 1;
    int depth = 1;
    // Finds the "}" that matches the first "{", so an at-rule's nested blocks are skipped whole.
    // An unclosed block runs to the end of the text.
    for (; close < text.size() && depth > 0; ++close) depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
    // When a match is found, `close` sits one past the "}". In "a{x:1}", open is 1 and close ends
    // at 6, so the body is "x:1".
    const std::size_t body_end = depth == 0 ? close - 1 : text.size();
    const std::string_view body = std::string_view(text).substr(open + 1, body_end - open - 1);
    i = close;
    // At-rules such as @media are dropped together with every rule inside them.
    if (prelude.starts_with('@')) continue;
    const CssDeclarations declarations = css_declarations(body);
    std::size_t start = 0;
    // The `<=` lets the piece after the last comma be read. Empty pieces fail read_selector and
    // are skipped without affecting their siblings.
    while (start <= prelude.size()) {
      std::size_t comma = prelude.find(',', start);
      if (comma == std::string_view::npos) comma = prelude.size();
      CssRule rule;
      if (read_selector(prelude.substr(start, comma - start), rule)) {
        // Each selector of a list becomes its own rule with its own order and its own copy of the
        // declarations.
        rule.order = order++;
        rule.declarations = declarations;
        rules.push_back(std::move(rule));
      }
      start = comma + 1;
    }
  }
}

// Tag and id compare exactly and case-sensitively; an empty rule tag or id matches anything. Each
// class of the rule must equal one whole whitespace-separated token of `classes`, so "cut" does
// not match "cutting".
bool css_matches(const CssRule& rule, std::string_view tag, std::string_view id, std::string_view classes) {
  if (!rule.tag.empty() && rule.tag != tag) return false;
  if (!rule.id.empty() && rule.id != id) return false;
  for (const std::string& wanted : rule.classes) {
    bool found = false;
    std::size_t i = 0;
    while (i < classes.size() && !found) {
      while (i < classes.size() && std::isspace(static_cast<unsigned char>(classes[i]))) ++i;
      std::size_t end = i;
      while (end < classes.size() && !std::isspace(static_cast<unsigned char>(classes[end]))) ++end;
      found = classes.substr(i, end - i) == wanted;
      i = end;
    }
    if (!found) return false;
  }
  return true;
}

namespace {

// Inherited properties are copied from the parent whenever the element does not declare them.
constexpr std::array<std::string_view, 8> kInherited{"fill",           "stroke",     "stroke-width", "fill-opacity",
                                                     "stroke-opacity", "visibility", "color",        "fill-rule"};
// These never come from the parent unless declared "inherit".
constexpr std::array<std::string_view, 3> kOwn{"display", "opacity", "font-size"};

// Only the eleven names above survive the cascade; every other property is dropped.
bool is_property(std::string_view name) {
  return std::find(kInherited.begin(), kInherited.end(), name) != kInherited.end() ||
         std::find(kOwn.begin(), kOwn.end(), name) != kOwn.end();
}

}  // namespace

// Precedence comes only from the order of writing into `declared`: attributes, then rules, then
// the style attribute, each overwriting the last. For a parent with fill red and a style of
// "fill:inherit; stroke:blue", the result has fill red and stroke blue. A parent opacity of 0.5 is
// not carried over unless the element declares "opacity: inherit".
SvgStyle cascade_style(const std::vector<std::pair<std::string, std::string>>& attributes, std::string_view tag,
                       const std::vector<CssRule>& sorted_rules, const SvgStyle& parent) {
  SvgStyle declared;
  std::string_view id, classes, style;
  for (const auto& [key, value] : attributes) {
    // A repeated id, class or style attribute keeps its last value.
    if (key == "id") id = value;
    else if (key == "class") classes = value;
    else if (key == "style") style = value;
    else if (is_property(key)) declared[key] = std::string(trim_whitespace(value));
  }
  // Later matching rules overwrite earlier ones, so the caller must sort by ascending specificity,
  // then order.
  for (const CssRule& rule : sorted_rules)
    if (css_matches(rule, tag, id, classes))
      for (const auto& [key, value] : rule.declarations)
        if (is_property(key)) declared[key] = value;
  for (const auto& [key, value] : css_declarations(style))
    if (is_property(key)) declared[key] = value;
  SvgStyle computed;
  for (std::string_view key : kInherited)
    if (auto found = parent.find(key); found != parent.end()) computed.emplace(key, found->second);
  for (auto& [key, value] : declared) {
    if (value == "inherit") {
      // Works for non-inherited properties too. When the parent lacks the property, it is removed.
      if (auto found = parent.find(key); found != parent.end()) computed[key] = found->second;
      else computed.erase(key);
    } else {
      computed[key] = std::move(value);
    }
  }
  return computed;
}

}  // namespace corvane::writers
