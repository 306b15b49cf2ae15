#pragma once
// Display units. Geometry is always stored in millimetres; a unit only changes how lengths are shown.
#include <optional>
#include <string_view>

namespace corvane::model {

enum class Unit { mm, cm, in, pt };

// Millimetres per unit: mm 1, cm 10, in 25.4, pt 25.4 / 72.
double unit_factor(Unit unit);
double mm_to_unit(double millimetres, Unit unit);
double unit_to_mm(double value, Unit unit);

std::string_view unit_name(Unit unit);
// One of "mm", "cm", "in", "pt"; nothing for any other text.
std::optional<Unit> parse_unit(std::string_view text);

// The section editors show only millimetres or inches: "in" stays inches, anything else is "mm".
std::string_view editor_units(std::string_view text);

}  // namespace corvane::model
