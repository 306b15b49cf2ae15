/*
 * Converts lengths between millimetres and the display units through one millimetres-per-unit
 * factor. Maps units to and from their short names.
 */
#include "studio/document/model/units.h"

namespace corvane::model {

double unit_factor(Unit unit) {
  switch (unit) {
    case Unit::mm: return 1.0;
    case Unit::cm: return 10.0;
    case Unit::in: return 25.4;
    case Unit::pt: return 25.4 / 72.0;
  }
  // Reached only for a value outside the four enumerators; such a value behaves as millimetres.
  return 1.0;
}

// Divides by the factor: 25.4 mm in inches is 1, and 1 mm in points is 1 / (25.4 / 72), about
// 2.835.
double mm_to_unit(double millimetres, Unit unit) { return millimetres / unit_factor(unit); }

double unit_to_mm(double value, Unit unit) { return value * unit_factor(unit); }

std::string_view unit_name(Unit unit) {
  switch (unit) {
    case Unit::mm: return "mm";
    case Unit::cm: return "cm";
    case Unit::in: return "in";
    case Unit::pt: return "pt";
  }
  return "mm";
}

// Matching is exact and case-sensitive, so "MM" or " mm" gives nothing.
std::optional<Unit> parse_unit(std::string_view text) {
  for (Unit unit : {Unit::mm, Unit::cm, Unit::in, Unit::pt})
    if (text == unit_name(unit)) return unit;
  return std::nullopt;
}

std::string_view editor_units(std::string_view text) { return text == "in" ? "in" : "mm"; }

}  // namespace corvane::model
