#pragma once
// The opening `svg` element every drawing the studio writes starts with.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

struct SvgAttribute {
  std::string_view name;
  std::string_view value;  // escaped when written
};

struct SvgRoot {
  bool svg_namespace = true;             // xmlns first; off when `before` carries a file's own
  std::span<const SvgAttribute> before;  // written next, in order (namespaces)
  bool size_in_mm = false;               // width="<w>mm" height="<h>mm" with the view box's size
  double view_x = 0, view_y = 0, view_w = 0, view_h = 0;
  std::span<const SvgAttribute> after;  // written after the view box (presentation attributes)
  bool empty = false;                   // closed at once: "<svg .../>"
};

// `<svg`, the attributes and `viewBox`, ending in ">" or "/>" (no line break).
void append_svg_root(std::string& out, const SvgRoot& root);
std::string svg_root(const SvgRoot& root);

}  // namespace corvane
