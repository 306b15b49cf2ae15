// Cut-out pattern fills: the cell kinds and their sizes, what a hole keeps clear of, windows and the
// half-kerf shrink of cut holes.
#include "studio/hinges/fretwork.h"
#include "studio/hinges/motifs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using geometry::Polygon;

constexpr double kTol = 1e-9;

FretPattern pattern_of(FretKind kind, double cell, double bar) {
  FretPattern pattern;
  pattern.kind = kind;
  pattern.cell = cell;
  pattern.bar = bar;
  return pattern;
}

FretRegion square(double side) { return {.x0 = 0, .y0 = 0, .x1 = side, .y1 = side}; }

TEST(WindowShape, PointsFollowTheirFormulas) {
  const Polygon diamond = *window_shape("diamond", 50, 50, 40);
  EXPECT_EQ(diamond, (Polygon{{50, 30}, {65, 50}, {50, 70}, {35, 50}}));
  struct Case {
    const char* kind;
    std::size_t points;
    Point first;
  };
  const double s = 40.0 / 34;
  const Case cases[] = {
      {"star", 10, {50, 30 + 0.06 * 20}},
      {"hexagon", 6, {50 + 20 * std::cos(M_PI / 6), 60}},
      {"circle", 72, {70, 50}},
      {"heart", 96, {50, 50 - (5 + 2.5) * s}},  // θ = 0: x = 0, y = 13 − 5 − 2 − 1
  };
  for (const Case& c : cases) {
    const std::optional<Polygon> shape = window_shape(c.kind, 50, 50, 40);
    ASSERT_TRUE(shape) << c.kind;
    EXPECT_EQ(shape->size(), c.points) << c.kind;
    EXPECT_NEAR(shape->front().x, c.first.x, kTol) << c.kind;
    EXPECT_NEAR(shape->front().y, c.first.y, kTol) << c.kind;
  }
  // The star's inner points lie at 0.45 of its radius.
  const Polygon star = *window_shape("star", 0, 0, 40);
  EXPECT_NEAR(std::hypot(star[1].x, star[1].y - 1.2), 9, kTol);
  EXPECT_FALSE(window_shape("full", 50, 50, 40));
  EXPECT_FALSE(window_shape("blob", 50, 50, 40));
}

TEST(Fretwork, CellCountsOnASquare) {
  // 40 × 40, cell 12, bar 2. Circles (radius 5) sit on a hexagonal grid about (20, 20): three in the
  // middle row, two in each row 10.39 mm above and below. Diamonds (half-diagonal 4.59) fill a 3 × 3
  // grid and the 2 × 2 grid between it.
  struct Case {
    FretKind kind;
    std::size_t holes;
  };
  const Case cases[] = {{FretKind::Circles, 7}, {FretKind::Lattice, 13}, {FretKind::Honeycomb, 7}};
  for (const Case& c : cases) EXPECT_EQ(fretwork(pattern_of(c.kind, 12, 2), square(40)).size(), c.holes);
}

TEST(Fretwork, TooSmallOrNoneGivesNothing) {
  EXPECT_TRUE(fretwork(pattern_of(FretKind::None, 12, 2), square(40)).empty());
  EXPECT_TRUE(fretwork(pattern_of(FretKind::Circles, 0, 2), square(40)).empty());
  EXPECT_TRUE(fretwork(pattern_of(FretKind::Circles, 70, 2), square(40)).empty());  // narrower than 0.6 cell
  // A honeycomb hole needs a room of (cell − bar)/2 above 0.6: cell 1.5 with bar 0.5 leaves 0.5.
  EXPECT_TRUE(fretwork(pattern_of(FretKind::Honeycomb, 1.5, 0.5), square(40)).empty());
  // The formula, not the rule of thumb 2·0.6 + bar: cell 3 with bar 1 leaves a room of 1, so it cuts.
  EXPECT_FALSE(fretwork(pattern_of(FretKind::Honeycomb, 3, 1), square(40)).empty());
}

// A motif without a unit repeats the library's heart.
TEST(Fretwork, AMotifWithoutAUnitIsTheHeart) {
  FretPattern heart = pattern_of(FretKind::Motif, 12, 2);
  heart.unit = motif("heart", 100, 0, 0);
  const std::vector<Polygon> holes = fretwork(pattern_of(FretKind::Motif, 12, 2), square(40));
  EXPECT_FALSE(holes.empty());
  EXPECT_EQ(holes, fretwork(heart, square(40)));
}

// On a square grid a 100 × 50 unit (a rectangle) is scaled by (cell − bar)/100: with cell 10 and bar 2,
// 8 × 4. The grid is centred on a 32 × 32 square, so cells sit at 6, 16 and 26 each way, and a cell
// needs its centre 2 + 4 from the sides and 2 + 2 from the top and bottom: all nine fit. "brick" moves
// the odd rows (y 6 and 26) right by 5, to 11 and 21 (31 is out): 2 + 3 + 2. "half" drops the odd
// columns (x 6 and 26) by 5, to 11 and 21: 2 + 3 + 2. The first hole is the top row's leftmost.
TEST(Fretwork, MotifGridsPlaceTheUnitByHand) {
  FretPattern pattern = pattern_of(FretKind::Motif, 10, 2);
  pattern.unit = {{{-50, -25}, {50, -25}, {50, 25}, {-50, 25}}};
  struct Case {
    MotifGrid grid;
    std::size_t holes;
    Point first_centre;
  };
  const Case cases[] = {
      {MotifGrid::Square, 9, {6, 6}},
      {MotifGrid::Brick, 7, {11, 6}},
      {MotifGrid::Half, 7, {6, 11}},
      {MotifGrid::Mirror, 9, {6, 6}},
  };
  for (const Case& c : cases) {
    pattern.grid = c.grid;
    const std::vector<Polygon> holes = fretwork(pattern, square(32));
    ASSERT_EQ(holes.size(), c.holes) << static_cast<int>(c.grid);
    const geometry::Box first = geometry::box_of(std::span<const Point>(holes[0]));
    EXPECT_NEAR(first.width(), 8, kTol);
    EXPECT_NEAR(first.height(), 4, kTol);
    EXPECT_NEAR(first.centre().x, c.first_centre.x, kTol) << static_cast<int>(c.grid);
    EXPECT_NEAR(first.centre().y, c.first_centre.y, kTol) << static_cast<int>(c.grid);
  }
  // Mirrored neighbours: an odd column (x 6, index −1) is mirrored left to right and keeps its
  // turning sense; the even column beside it (x 16) is not.
  pattern.grid = MotifGrid::Mirror;
  pattern.unit = {{{-50, -50}, {50, 0}, {-50, 50}}};  // a triangle pointing right, 8 × 8 in its cell
  const std::vector<Polygon> holes = fretwork(pattern, square(32));
  ASSERT_EQ(holes.size(), 9u);
  EXPECT_NEAR(holes[0][1].x, 2, kTol);   // its point to the left: 6 − 4
  EXPECT_NEAR(holes[1][1].x, 20, kTol);  // its point to the right: 16 + 4
  EXPECT_GT(geometry::signed_area(holes[0]) * geometry::signed_area(holes[1]), 0);
  EXPECT_EQ(motif_grid("brick"), MotifGrid::Brick);
  EXPECT_EQ(motif_grid("auto"), MotifGrid::Auto);
  EXPECT_EQ(motif_grid("zigzag"), MotifGrid::Auto);
}

TEST(Fretwork, FloralPetalSizes) {
  // Cell 16 with bar 3: the spacing is 32, the room (32 − 3)/2 = 14.5.
  const std::optional<PetalSize> petal = floral_petal(14.5, 3);
  ASSERT_TRUE(petal);
  EXPECT_NEAR(petal->half_length, 3.9, kTol);  // min(0.38·14.5, 0.6·14.5 − 1.6·3)
  EXPECT_NEAR(petal->half_width, 2.28, kTol);  // min(0.16·14.5, 0.8·(0.6·14.5 − 3)/2)
  EXPECT_FALSE(floral_petal(14.5, 6));          // a thick bar leaves no petal
  const std::vector<Polygon> petals = cell_shapes(pattern_of(FretKind::Floral, 16, 3), {0, 0}, 32, 3, false);
  ASSERT_EQ(petals.size(), 6u);
  EXPECT_EQ(petals[0].size(), 28u);
  EXPECT_NEAR(geometry::box_of(std::span<const Point>(petals[0])).max_x, 0.6 * 14.5 + 3.9, kTol);
}

TEST(Fretwork, EveryKindKeepsABarFromEdgesAndAvoidBoxes) {
  FretRegion region{.x0 = 10, .y0 = 5, .x1 = 130, .y1 = 85, .avoid = {{60, 30, 80, 50}}};
  region.inside = [](Point q) { return q.y < 80; };
  int kinds = 0;
  for (FretKind kind : {FretKind::Lattice, FretKind::Floral, FretKind::Quatrefoil, FretKind::Honeycomb,
                        FretKind::Circles, FretKind::Stars, FretKind::Leaves, FretKind::Motif}) {
    FretPattern pattern = pattern_of(kind, 12, 2);
    pattern.unit = {{{-50, -30}, {50, -30}, {0, 50}}};
    pattern.turn = 30;
    const std::vector<Polygon> holes = fretwork(pattern, region);
    EXPECT_GT(holes.size(), 4u) << static_cast<int>(kind);
    for (const Polygon& hole : holes)
      for (Point q : hole) {
        EXPECT_TRUE(q.x >= 12 - kTol && q.x <= 128 + kTol && q.y >= 7 - kTol && q.y < 80) << static_cast<int>(kind);
        EXPECT_FALSE(q.x > 58 && q.x < 82 && q.y > 28 && q.y < 52) << static_cast<int>(kind);
      }
    ++kinds;
  }
  EXPECT_EQ(kinds, 8);
}

TEST(Fretwork, AWindowClipsTheHolesToItShrunkByABar) {
  FretRegion region = square(100);
  region.window = {*window_shape("circle", 50, 50, 60)};
  for (bool whole : {false, true}) {
    FretPattern pattern = pattern_of(FretKind::Circles, 10, 2);
    pattern.whole = whole;
    const std::vector<Polygon> holes = fretwork(pattern, region);
    ASSERT_FALSE(holes.empty());
    for (const Polygon& hole : holes) {
      if (whole) {
        EXPECT_EQ(hole.size(), 48u);  // whole circles only
      }
      for (Point q : hole) EXPECT_LE(std::hypot(q.x - 50, q.y - 50), 28 + 1e-3);
    }
  }
}

FretPattern tile_of(std::vector<Polygon> contours, double w, double h, double cell, double bar) {
  FretPattern pattern = pattern_of(FretKind::Tile, cell, bar);
  pattern.tile = {std::move(contours), w, h};
  return pattern;
}

// A band across a 10 × 10 tile meets its neighbours at the seams: on a 100 × 50 face with cell 10 and
// bar 1 the copies join into five stripes, each shrunk by half a bar (y 24.5 to 25.5 and every 10 mm
// from there) and cut off one bar inside the face (x 1 to 99).
TEST(TileFill, ShapesMeetingAtTheSeamsJoin) {
  for (bool clockwise : {false, true}) {
    Polygon band = geometry::rectangle(0, 4, 10, 2);
    if (clockwise) band = geometry::reversed(band);
    const std::vector<Polygon> holes = fretwork(tile_of({band}, 10, 10, 10, 1), {.x0 = 0, .y0 = 0, .x1 = 100, .y1 = 50});
    ASSERT_EQ(holes.size(), 5u);
    for (std::size_t k = 0; k < holes.size(); ++k) {
      const geometry::Box box = geometry::box_of(std::span<const Point>(holes[k]));
      EXPECT_NEAR(box.min_x, 1, 1e-3);
      EXPECT_NEAR(box.max_x, 99, 1e-3);
      EXPECT_NEAR(box.height(), 1, 1e-3);
    }
  }
}

// A 4 × 4 square in the middle of a 20 × 10 tile (cell 20: the tile keeps its 2:1 shape), shrunk by
// half of bar 0.5 to 3.5 × 3.5. On a 100 × 50 face the squares sit at x 10 … 90 and y 5 … 45 (25 whole).
// Brick moves the two odd rows by 10: four whole each and one cut by the face's edge at each end
// (1.25 × 3.5 inside the window). Half drops the two odd columns by 5 likewise.
TEST(TileFill, CopiesFollowTheGrid) {
  const Polygon square = geometry::rectangle(8, 3, 4, 4);
  struct Case {
    MotifGrid grid;
    int whole, cut;
  };
  const Case cases[] = {{MotifGrid::Auto, 25, 0}, {MotifGrid::Brick, 23, 4}, {MotifGrid::Half, 23, 4}, {MotifGrid::Mirror, 25, 0}};
  for (const Case& c : cases) {
    FretPattern pattern = tile_of({square}, 20, 10, 20, 0.5);
    pattern.grid = c.grid;
    int whole = 0, cut = 0;
    for (const Polygon& hole : fretwork(pattern, {.x0 = 0, .y0 = 0, .x1 = 100, .y1 = 50})) {
      const double area = std::abs(geometry::signed_area(hole));
      whole += std::abs(area - 12.25) < 1e-3;
      cut += std::abs(area - 4.375) < 1e-3;
    }
    EXPECT_EQ(whole, c.whole) << static_cast<int>(c.grid);
    EXPECT_EQ(cut, c.cut) << static_cast<int>(c.grid);
  }
}

// A tile of 1,000 points on a 300 × 200 face at cell 4 would need thousands of copies: the tile grows
// until its copies hold at most 120,000 points, so at most 120 whole copies remain and each is larger.
TEST(TileFill, ALargeTileIsEnlargedToTheCap) {
  Polygon ring;
  for (int k = 0; k < 1000; ++k) ring.push_back({5 + 3 * std::cos(k * M_PI / 500), 5 + 3 * std::sin(k * M_PI / 500)});
  const std::vector<Polygon> holes = fretwork(tile_of({ring}, 10, 10, 4, 0.5), {.x0 = 0, .y0 = 0, .x1 = 300, .y1 = 200});
  ASSERT_FALSE(holes.empty());
  EXPECT_LE(holes.size(), 120u);
  EXPECT_GT(geometry::box_of(std::span<const Point>(holes[0])).width(), 4);
  // Nothing without a drawing or a frame.
  EXPECT_TRUE(fretwork(tile_of({}, 10, 10, 4, 0.5), square(40)).empty());
  EXPECT_TRUE(fretwork(tile_of({ring}, 0, 10, 4, 0.5), square(40)).empty());
}

TEST(ShrinkByHalfKerf, EachEdgeMovesInByTheKerfSeenAcrossIt) {
  const Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (const Polygon& hole : {square, geometry::reversed(square)}) {
    const Polygon shrunk = shrink_by_half_kerf(hole, 0.2, 0.4);
    const geometry::Box box = geometry::box_of(std::span<const Point>(shrunk));
    EXPECT_NEAR(box.min_x, 0.1, kTol);
    EXPECT_NEAR(box.max_x, 9.9, kTol);
    EXPECT_NEAR(box.min_y, 0.2, kTol);
    EXPECT_NEAR(box.max_y, 9.8, kTol);
  }
  // A diamond's edges lean at 45°: each moves in by half of hypot(kx, ky)/√2.
  const Polygon diamond{{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
  const Polygon shrunk = shrink_by_half_kerf(diamond, 0.2, 0.4);
  const double move = 0.5 * std::hypot(0.2, 0.4) / std::sqrt(2.0);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(geometry::distance_to_segment(shrunk[i], diamond[i], diamond[(i + 1) % 4]), move, 1e-9);
}

}  // namespace
}  // namespace corvane::hinges
