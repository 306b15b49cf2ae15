#pragma once
// Standard sizes for what goes inside a box, and their conversion from inside to outside sizes.
#include <optional>
#include <span>
#include <string_view>

#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

struct StandardSize {
  std::string_view group, id, name;
  double w, d, h;  // inside, mm
  Shape shape = Shape::Rect;
  LidKind lid = LidKind::Removable;
  LidHole hole = LidHole::None;
  int divX = 0, divY = 0;
  double R = 0;  // 0: from the size
};

std::span<const StandardSize> standard_sizes();
const StandardSize* find_size(std::string_view id);

// "<name> (<w> × <d> × <h> mm inside)", or "(Ø <w> × <h> mm inside)" for cylinders.
std::string size_label(const StandardSize& size);

// Keeps the material and converts inside to outside: one thickness under the base, one over the lid
// unless open, one more for a removable lid's lip.
BoxParams apply_size(const BoxParams& p, const StandardSize& size);

// The entry whose conversion matches the record's shape, lid, height and size within 0.05 mm.
const StandardSize* matching_size(const BoxParams& p);

}  // namespace corvane::hingebox
