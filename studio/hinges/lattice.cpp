/*
 * Splits a column of length L into slits and bridges and lays columns across a zone.
 * hinge_segments fixes the slit count and length once. col_segments then picks a column's spans
 * from that division or, for serpentine kinds, from L and the bridge. make_cols sets which kind
 * each column is.
 */
#include "studio/hinges/lattice.h"

#include <algorithm>
#include <cmath>

#include "studio/document/numbers.h"

namespace corvane::hinges {
namespace {

// Far beyond any real strip; keeps a nonsensical input from asking for billions of slits.
constexpr double kMaxCount = 100000;

// Non-finite counts, as from a zero pitch, become 1; others are clamped to 1..100000 and
// truncated.
int bounded_count(double count) {
  if (!std::isfinite(count)) return 1;
  return static_cast<int>(std::clamp(count, 1.0, kMaxCount));
}

}  // namespace

HingeDivision hinge_segments(double L, double slit, double bridge) {
  HingeDivision division;
  const double b = bridge;
  // L 40, slit 10, bridge 2: 38 / 12 ≈ 3.17 rounds to 3 slits of 38 / 3 - 2 ≈ 10.67, with a bridge
  // of 2 at each edge and between them.
  int n = bounded_count(round_half_up((L - b) / (slit + b)));
  auto slit_length = [&](int count) { return (L - b) / count - b; };
  double Lp = slit_length(n);
  while (Lp < b && n > 1) Lp = slit_length(--n);
  division.n = n;
  division.Lp = Lp;

  division.closed.reserve(n);
  division.open.reserve(n + 1);
  // Open slits start 0.4 before the edge and break for a bridge centred on each closed slit's
  // middle, giving n + 1 spans; in the example above the breaks are at 6.33–8.33, 19–21 and
  // 31.67–33.67.
  double open_from = -0.4;
  for (int u = 0; u < n; ++u) {
    const double from = b + u * (Lp + b);
    division.closed.push_back({from, from + Lp});
    const double centre = from + Lp / 2;
    division.open.push_back({open_from, centre - b / 2});
    open_from = centre + b / 2;
  }
  division.open.push_back({open_from, L + 0.4});
  return division;
}

// Values outside the enum fall back to "closed".
std::string_view column_kind_id(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Closed: return "closed";
    case ColumnKind::Open: return "open";
    case ColumnKind::Top: return "top";
    case ColumnKind::Bottom: return "bottom";
  }
  return "closed";
}

std::vector<HingeColumn> make_cols(double x0, double x1, const HingeSettings& settings) {
  const double pitch = settings.pitch;
  // Rounded down to an odd count so both outer columns have even index: span 10 at pitch 2 gives 5
  // columns at 1, 3, 5, 7, 9; span 9 gives 4, dropped to 3.
  int n = bounded_count(std::floor((x1 - x0) / pitch));
  if (n % 2 == 0) --n;
  const bool serpentine = settings.pattern == HingePattern::Serpentine;
  const double first = x0 + (x1 - x0 - (n - 1) * pitch) / 2;
  std::vector<HingeColumn> columns;
  columns.reserve(n);
  for (int i = 0; i < n; ++i) {
    const bool even = i % 2 == 0;
    const ColumnKind kind = serpentine ? (even ? ColumnKind::Top : ColumnKind::Bottom)
                                       : (even ? ColumnKind::Closed : ColumnKind::Open);
    columns.push_back({first + i * pitch, kind});
  }
  return columns;
}

std::vector<SlitSpan> col_segments(ColumnKind kind, const HingeDivision& division, double L, double bridge) {
  switch (kind) {
    case ColumnKind::Closed: return division.closed;
    case ColumnKind::Open: return division.open;
    // Top cuts run from past the near edge to one bridge short of L; Bottom is the mirror of that.
    case ColumnKind::Top: return {{-0.4, L - bridge}};
    case ColumnKind::Bottom: return {{bridge, L + 0.4}};
  }
  return {};
}

}  // namespace corvane::hinges
