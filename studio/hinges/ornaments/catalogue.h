#pragma once
// The built-in ornament library: line drawings (meanders, ropes, knotwork, stars, scales, fans,
// mandalas, leaves, paisleys, corner spirals ...) drawn here in code, each at three detail levels,
// with what a placement needs to know about it measured from its drawing.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::hinges {

// One path of an ornament's drawing: SVG path data in the art's frame (x right, y down).
struct OrnamentPath {
  std::string d;
  // A filled area; otherwise a line.
  bool fill = false;
  // The detail level that first draws it: 1 always, 2 from medium detail, 3 only at full detail.
  int level = 1;
};

// An ornament's drawing in its frame of `w` by `h`.
struct OrnamentArt {
  double w = 0;
  double h = 0;
  std::vector<OrnamentPath> paths;
};

// What the check of an ornament's drawing found: "ok" or "invalid", a sentence per fault, and how
// many path nodes it has.
struct OrnamentValidation {
  std::string status = "ok";
  std::vector<std::string> issues;
  int nodes = 0;
};

// A catalogue entry as the ornament browser and the placement read it.
struct OrnamentInfo {
  std::string id;
  std::string name;
  // One of the seventeen categories, in their display order (ornament_categories()).
  std::string category;
  std::string style;
  // "motif", "border", "pattern" or "corner".
  std::string role;
  std::vector<std::string> tags;
  // Width over height of its frame.
  double aspect = 1;
  // The smallest size in mm at which its finest lines stay apart.
  double min_size = 10;
  // The suggested mark, "score" or "engrave", and line width in mm.
  std::string op = "score";
  double stroke = 0.2;
  // 1 (a few simple lines) to 4 (dense detail).
  int complexity = 1;
  OrnamentValidation validation;
};

// The seventeen category ids in display order.
std::span<const std::string_view> ornament_categories();

// The ids shown first, in their order.
std::span<const std::string_view> featured_ornaments();

// Every ornament in catalogue order: the featured ones first, in their order.
std::span<const OrnamentInfo> ornament_catalogue();

// The catalogue entry with this id, or nullptr.
const OrnamentInfo* find_ornament(std::string_view id);

// The drawing of the ornament with this id, or nothing for an unknown id.
std::optional<OrnamentArt> ornament_art(std::string_view id);

}  // namespace corvane::hinges
