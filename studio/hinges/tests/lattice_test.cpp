/*
 * Tests the column geometry of a hinge. hinge_segments divides a column of length L into n closed
 * slits, which are kept one bridge from either end, and n + 1 open spans that run 0.4 past both
 * ends. make_cols places columns between x0 and x1 at the pitch and gives each one a kind.
 * col_segments picks each kind's spans from the division. Expected values are traced by hand from
 * these rules.
 */
#include "studio/hinges/lattice.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::hinges {
namespace {

constexpr double kTol = 1e-9;

// Sizes are compared first; a failed ASSERT returns from this helper only, and the calling test
// goes on.
void expect_spans(const std::vector<SlitSpan>& actual, const std::vector<SlitSpan>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].from, expected[i].from, kTol) << "slit " << i;
    EXPECT_NEAR(actual[i].to, expected[i].to, kTol) << "slit " << i;
  }
}

TEST(HingeSegments, DividesColumnsIntoSlitsAndBridges) {
  struct Case {
    double L, slit, bridge;
    int n;
    double Lp;
    std::vector<SlitSpan> closed, open;
  };
  // First case traced: Lp = (L − (n + 1)·bridge) / n = (54 − 9) / 2 = 22.5, so the slits are
  // 3..25.5 and 28.5..51. The open bridges are centred on 14.25 and 39.75, ±1.5, and the ends go
  // to −0.4 and 54.4. The same formula gives −1 for L 5, 4 for L 10 and 27.5 for L 64.
  const Case cases[] = {
      {54, 28, 3, 2, 22.5, {{3, 25.5}, {28.5, 51}}, {{-0.4, 12.75}, {15.75, 38.25}, {41.25, 54.4}}},
      // Shorter than two bridges: the closed slit is negative (never drawn), the open one keeps its ends.
      {5, 28, 3, 1, -1, {{3, 2}}, {{-0.4, 1}, {4, 5.4}}},
      // Rounding asks for two slits of 0.5 mm, shorter than the bridge, so one slit of 4 mm is used.
      {10, 1, 3, 1, 4, {{3, 7}}, {{-0.4, 3.5}, {6.5, 10.4}}},
      {64, 28, 3, 2, 27.5, {{3, 30.5}, {33.5, 61}}, {{-0.4, 15.25}, {18.25, 45.75}, {48.75, 64.4}}},
  };
  for (const Case& c : cases) {
    // Labels every failure with the case's inputs, since the table has no names.
    SCOPED_TRACE(testing::Message() << "L " << c.L << " slit " << c.slit << " bridge " << c.bridge);
    const HingeDivision division = hinge_segments(c.L, c.slit, c.bridge);
    EXPECT_EQ(division.n, c.n);
    EXPECT_NEAR(division.Lp, c.Lp, kTol);
    expect_spans(division.closed, c.closed);
    expect_spans(division.open, c.open);
  }
}

// Checks the spacing rules over a spread of lengths and bridges instead of fixed numbers.
// Tolerances grow with L because the positions are sums of lengths.
TEST(HingeSegments, LeavesExactlyOneBridgeEverywhere) {
  for (double L : {20.0, 33.3, 64.0, 150.0, 411.7}) {
    for (double bridge : {0.5, 2.0, 3.0, 4.5}) {
      SCOPED_TRACE(testing::Message() << "L " << L << " bridge " << bridge);
      const HingeDivision d = hinge_segments(L, 28, bridge);
      ASSERT_EQ(d.closed.size(), static_cast<std::size_t>(d.n));
      ASSERT_EQ(d.open.size(), static_cast<std::size_t>(d.n) + 1);
      // The first slit starts one bridge in and the last ends one bridge short of L.
      EXPECT_NEAR(d.closed.front().from, bridge, kTol);
      EXPECT_NEAR(d.closed.back().to, L - bridge, 1e-9 * L);
      for (std::size_t u = 0; u + 1 < d.closed.size(); ++u)
        EXPECT_NEAR(d.closed[u + 1].from - d.closed[u].to, bridge, 1e-9 * L);
      // Each bridge of the open column is centred on the middle of a closed slit.
      for (std::size_t u = 0; u < d.closed.size(); ++u) {
        const double middle = (d.closed[u].from + d.closed[u].to) / 2;
        EXPECT_NEAR(d.open[u].to, middle - bridge / 2, 1e-9 * L);
        EXPECT_NEAR(d.open[u + 1].from, middle + bridge / 2, 1e-9 * L);
      }
      // The open column's start is compared exactly, while its end comes from arithmetic on L.
      EXPECT_EQ(d.open.front().from, -0.4);
      EXPECT_NEAR(d.open.back().to, L + 0.4, kTol);
    }
  }
}

TEST(HingeSegments, NonsenseInputStaysBounded) {
  // Slit and bridge both 0 still give one slit.
  EXPECT_EQ(hinge_segments(50, 0, 0).n, 1);  // 0/0
  // A huge column is capped at 100000 slits.
  EXPECT_EQ(hinge_segments(1e12, 3, 0.5).n, 100000);
}

TEST(MakeCols, CentresAnOddCountWithClosedOuterColumns) {
  struct Case {
    double x0, x1, pitch;
    HingePattern pattern;
    std::vector<HingeColumn> expected;
  };
  const auto C = ColumnKind::Closed;
  const auto O = ColumnKind::Open;
  const auto Top = ColumnKind::Top;
  const auto Bottom = ColumnKind::Bottom;
  // Columns are centred in the span: 0..10 at pitch 2.5 gives the middle 5 and one pitch either
  // side. Kinds alternate and start and end closed; serpentine alternates Top and Bottom, starting
  // with Top.
  const Case cases[] = {
      {0, 10, 2.5, HingePattern::Straight, {{2.5, C}, {5, O}, {7.5, C}}},
      {0, 1.5, 2.5, HingePattern::Straight, {{0.75, C}}},          // narrower than one pitch
      {0, 5, 2.5, HingePattern::Straight, {{2.5, C}}},             // two columns fit: one is kept
      {10, 20, 2.5, HingePattern::Serpentine, {{12.5, Top}, {15, Bottom}, {17.5, Top}}},
      {0, 12, 2, HingePattern::Honeycomb, {{2, C}, {4, O}, {6, C}, {8, O}, {10, C}}},
  };
  for (const Case& c : cases) {
    HingeSettings s;
    s.pitch = c.pitch;
    s.pattern = c.pattern;
    const std::vector<HingeColumn> columns = make_cols(c.x0, c.x1, s);
    ASSERT_EQ(columns.size(), c.expected.size()) << c.x0 << ".." << c.x1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_NEAR(columns[i].x, c.expected[i].x, kTol);
      EXPECT_EQ(columns[i].kind, c.expected[i].kind);
    }
  }
}

// Using the first division above, a Top column cuts from −0.4 down to L − bridge = 51 and leaves a
// bridge at the bottom. A Bottom column cuts from bridge 3 to 54.4. Closed and Open columns return
// the division's own spans.
TEST(ColSegments, SerpentineCutsFromAlternateEdges) {
  const HingeDivision d = hinge_segments(54, 28, 3);
  expect_spans(col_segments(ColumnKind::Top, d, 54, 3), {{-0.4, 51}});
  expect_spans(col_segments(ColumnKind::Bottom, d, 54, 3), {{3, 54.4}});
  expect_spans(col_segments(ColumnKind::Closed, d, 54, 3), d.closed);
  expect_spans(col_segments(ColumnKind::Open, d, 54, 3), d.open);
}

}  // namespace
}  // namespace corvane::hinges
