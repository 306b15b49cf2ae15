// The motif library: every motif is a set of closed contours that never cross themselves or each
// other, scaled to its size and centred where it is asked for.
#include "studio/hinges/motifs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "studio/hinges/fretwork.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using geometry::Polygon;

bool segments_cross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The first crossing of two edges of the contours (edges sharing a vertex aside), as text.
std::string first_crossing(const std::vector<Polygon>& contours) {
  struct Edge {
    Point a, b;
    std::size_t contour, index;
  };
  std::vector<Edge> edges;
  for (std::size_t c = 0; c < contours.size(); ++c)
    for (std::size_t i = 0; i < contours[c].size(); ++i)
      edges.push_back({contours[c][i], contours[c][(i + 1) % contours[c].size()], c, i});
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const Edge &e = edges[i], &f = edges[j];
      if (e.contour == f.contour) {
        const std::size_t n = contours[e.contour].size();
        if (f.index == e.index + 1 || (e.index == 0 && f.index == n - 1)) continue;
      }
      if (segments_cross(e.a, e.b, f.a, f.b))
        return "contours " + std::to_string(e.contour) + " and " + std::to_string(f.contour) + " cross";
    }
  return "";
}

TEST(Motifs, EveryMotifIsAClosedSimpleOutlineOfItsSize) {
  int swept = 0;
  std::set<std::string_view> ids;
  for (const MotifInfo& info : motif_library()) {
    ids.insert(info.id);
    EXPECT_TRUE(is_motif(info.id));
    const std::vector<Polygon> contours = motif(info.id, 100, 50, 50);
    ASSERT_FALSE(contours.empty()) << info.id;
    for (const Polygon& contour : contours) {
      EXPECT_GE(contour.size(), 3u) << info.id;
      EXPECT_GT(std::abs(geometry::signed_area(contour)), 1.0) << info.id;
    }
    EXPECT_EQ(first_crossing(contours), "") << info.id;
    // Its larger side is the size, centred on (50, 50): it fits a 100-unit cell.
    const geometry::Box box = geometry::box_of(std::span<const Polygon>(contours));
    EXPECT_NEAR(std::max(box.width(), box.height()), 100, 1e-9) << info.id;
    EXPECT_NEAR(box.centre().x, 50, 1e-9) << info.id;
    EXPECT_NEAR(box.centre().y, 50, 1e-9) << info.id;
    EXPECT_TRUE(box.min_x >= -1e-9 && box.max_x <= 100 + 1e-9 && box.min_y >= -1e-9 && box.max_y <= 100 + 1e-9) << info.id;
    ++swept;
  }
  EXPECT_EQ(swept, 48);
  EXPECT_EQ(ids.size(), 48u);
}

TEST(Motifs, IdsAndLabels) {
  struct Case {
    std::size_t at;
    const char* id;
    const char* label;
  };
  const Case cases[] = {{0, "heart", "Heart"},          {9, "moon", "Crescent"},     {15, "stroller", "Pram"},
                        {35, "gem", "Diamond"},         {40, "triquetra", "Celtic knot"}, {47, "paisley", "Paisley"}};
  for (const Case& c : cases) {
    EXPECT_EQ(motif_library()[c.at].id, c.id);
    EXPECT_EQ(motif_library()[c.at].label, c.label);
  }
  EXPECT_FALSE(is_motif("dragon"));
  EXPECT_TRUE(motif("dragon", 100, 0, 0).empty());
  EXPECT_TRUE(motif("heart", 0, 0, 0).empty());
}

// A motif fill keeps every motif inside its cell: on a 60 × 60 face with cell 20 and bar 2, each
// motif is at most 18 wide and lies a bar inside the face.
TEST(Motifs, AMotifFillKeepsEachMotifInItsCell) {
  int swept = 0;
  for (const MotifInfo& info : motif_library()) {
    FretPattern pattern{.kind = FretKind::Motif, .cell = 20, .bar = 2, .unit = motif(info.id, 100, 0, 0)};
    const std::vector<Polygon> holes = fretwork(pattern, {.x0 = 0, .y0 = 0, .x1 = 60, .y1 = 60});
    ASSERT_FALSE(holes.empty()) << info.id;
    for (const Polygon& hole : holes)
      for (Point q : hole) EXPECT_TRUE(q.x >= 2 - 1e-9 && q.x <= 58 + 1e-9 && q.y >= 2 - 1e-9 && q.y <= 58 + 1e-9) << info.id;
    ++swept;
  }
  EXPECT_EQ(swept, 48);
}

}  // namespace
}  // namespace corvane::hinges
