#pragma once
// Dividing a column into slits and bridges, and placing columns across a bending zone.
#include <string_view>
#include <vector>

#include "studio/hinges/hinge_settings.h"

namespace corvane::hinges {

// One slit along a column, from `from` to `to` (0 is one edge of the strip, L the other).
struct SlitSpan {
  double from;
  double to;
  friend bool operator==(const SlitSpan&, const SlitSpan&) = default;
};

struct HingeDivision {
  std::vector<SlitSpan> closed;  // slits of a closed column: a bridge at both edges
  std::vector<SlitSpan> open;    // slits of an open column: the end slits run 0.4 past both edges
  double Lp = 0;                 // actual slit length; negative when the column is shorter than 2 bridges
  int n = 1;                     // slits in a closed column
};

HingeDivision hinge_segments(double L, double slit, double bridge);

enum class ColumnKind { Closed, Open, Top, Bottom };

struct HingeColumn {
  double x;
  ColumnKind kind;
  friend bool operator==(const HingeColumn&, const HingeColumn&) = default;
};

std::string_view column_kind_id(ColumnKind kind);

// An odd number of columns, `pitch` apart and centred in [x0, x1]; both outer columns are closed
// ("top" for serpentine).
std::vector<HingeColumn> make_cols(double x0, double x1, const HingeSettings& settings);

// The slits of one column of the given kind; serpentine columns are cut from one edge, leaving one
// bridge at the far edge.
std::vector<SlitSpan> col_segments(ColumnKind kind, const HingeDivision& division, double L, double bridge);

}  // namespace corvane::hinges
