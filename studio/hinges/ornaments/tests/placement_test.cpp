/*
 * Checks where decorations land on a face. free_area takes a thickness and a margin off the face's
 * edges, holes, hinge cuts and pictures, and counts the features it kept clear of.
 * place_decoration sizes and repeats an ornament for its layout inside that area, trims it, or
 * refuses with a reason. decorate does this for every decoration of a design, and decor_issues
 * turns its reports into issues whose fixes edit the design parameters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "studio/document/geometry/shapes.h"
#include "studio/hinges/ornaments/decorate.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using geometry::Polygon;

// A square frame with a cross: lines, plus one small filled diamond.
const OrnamentArt kArt{40, 40,
                       {{"M2 2 H38 V38 H2 Z M20 2 V38 M2 20 H38", false, 1},
                        {"M20 14 L26 20 L20 26 L14 20 Z", true, 1}}};

Face rectangle_face(double w, double h) {
  Face f;
  f.id = "LID";
  f.name = "Lid";
  f.outer = geometry::rectangle(0, 0, w, h);
  return f;
}

// A user decoration on LID with kArt as its own art; every other field keeps the Decoration
// default.
Decoration decoration(std::string layout, std::string op = "score") {
  Decoration d;
  d.id = "d1";
  d.src = "user";
  d.own = OwnArt{"Cross", kArt};
  d.surface = "LID";
  d.layout = std::move(layout);
  d.op = std::move(op);
  return d;
}

// A point counts as free if it lies in any piece, or within 0.001 of a piece's outer edge or of
// one of its holes. Points on a boundary therefore pass despite rounding.
bool inside_free(const Point& p, const FreeArea& area) {
  return std::ranges::any_of(area.pieces, [&](const geometry::Region& r) {
    return geometry::point_in_region(p, r) || geometry::distance_to_polygon(p, r.outer) < 1e-3 ||
           std::ranges::any_of(r.holes, [&](const Polygon& h) { return geometry::distance_to_polygon(p, h) < 1e-3; });
  });
}

TEST(FreeArea, KeepsClearOfEdgesHolesCutsAndMarks) {
  struct Case {
    const char* what;
    Face face;
    double w, h;
    int protected_features;
  };
  Face holed = rectangle_face(50, 50);
  holed.holes.push_back(geometry::rectangle(20, 20, 10, 10));
  Face slit = rectangle_face(50, 50);
  for (int i = 0; i < 6; ++i) slit.cuts.push_back({{20.0 + i, 0}, {20.0 + i, 20}});
  Face pictured = rectangle_face(50, 50);
  pictured.pictures.push_back({40, 0, 50, 50});
  const Case cases[] = {
      {"plain", rectangle_face(50, 50), 38, 38, 0},
      {"hole", holed, 38, 38, 1},
      {"six cuts are one box", slit, 38, 38, 1},
      {"picture", pictured, 34, 38, 1},
  };
  for (const Case& c : cases) {
    // With thickness 3 and margin 3, each edge gives up 6, so a 50 × 50 face keeps 38 × 38. A hole
    // leaves the box unchanged, and six close cuts count as one protected feature. A picture
    // starting at x = 40 ends the box there, so it runs from 6 to 40 and is 34 wide.
    const FreeArea area = free_area(c.face, 3, 3);
    EXPECT_NEAR(area.box.width(), c.w, 0.01) << c.what;
    EXPECT_NEAR(area.box.height(), c.h, 0.01) << c.what;
    EXPECT_EQ(area.protected_features, c.protected_features) << c.what;
  }
  EXPECT_EQ(std::size(cases), 4u);
  // A 12 mm face loses all 12 mm to its two edges, which leaves no free area.
  EXPECT_EQ(free_area(rectangle_face(12, 12), 3, 3).reason, kNoFreeArea);
  const FreeArea area = free_area(holed, 3, 3);
  // The hole spans 20 to 30; with 6 of clearance, the free area stops at x = 14.
  EXPECT_FALSE(inside_free({25, 25}, area));
  EXPECT_FALSE(inside_free({14.5, 25}, area));  // a hole keeps the thickness and the margin clear
  EXPECT_TRUE(inside_free({13.5, 25}, area));
}

// Sizes follow the free area's shorter side, 28. Single takes 0.8 of it (22.4), grid takes 0.3 ×
// 0.8 (6.72) and corners takes 0.45 × 0.8 (10.08). A kept value near 1 means nothing was trimmed.
TEST(Placement, LayoutsFrameTheirCopies) {
  struct Case {
    const char* layout;
    double face_w, face_h;
    int copies;
    double size;
  };
  // Free area of 100 x 40 is 88 x 28.
  const Case cases[] = {
      {"single", 100, 40, 1, 28 * 0.8},
      {"grid", 100, 40, 16, 28 * 0.3 * 0.8},
      {"corners", 100, 40, 4, 28 * 0.45 * 0.8},
      {"corners", 40, 400, 4, 28 * 0.45 * 0.8},  // a long narrow face scales by its shorter side
  };
  ArtCache cache;
  for (const Case& c : cases) {
    const Placed placed = place_decoration(rectangle_face(c.face_w, c.face_h), decoration(c.layout), kArt, 3, cache);
    EXPECT_FALSE(placed.rejected()) << c.layout << placed.reason;
    EXPECT_NEAR(placed.size, c.size, 1e-6) << c.layout;
    EXPECT_EQ(placed.copies, c.copies) << c.layout;
    EXPECT_NEAR(placed.kept, 1, 1e-3) << c.layout;
  }
  EXPECT_EQ(std::size(cases), 4u);
  Decoration left = decoration("single");
  left.align = "left";
  // Aligned left, the 22.4 copy sits against the free area's left edge at 6, so its centre is 6 +
  // 11.2 = 17.2. The 65.6 of slack divided by 200 gives a nudge of 0.328.
  const Placed flush = place_decoration(rectangle_face(100, 40), left, kArt, 3, cache);
  EXPECT_NEAR(flush.box.centre.x, 6 + 22.4 / 2, 1e-6);
  EXPECT_NEAR(flush.box.nudge_x, (88 - 22.4) / 200, 1e-6);
}

TEST(Placement, GridCountsWhatFits) {
  ArtCache cache;
  const Placed placed = place_decoration(rectangle_face(100, 40), decoration("grid"), kArt, 3, cache);
  // Copies of 6.72 mm with 4 mm between them: (88 + 4) / 10.72 = 8 across, (28 + 4) / 10.72 = 2 down.
  EXPECT_EQ(placed.copies, 16);
  // Eight copies with seven gaps of 4 between them: 8 × 10.72 − 4 = 81.76.
  EXPECT_NEAR(placed.box.w, 8 * 10.72 - 4, 1e-6);
}

TEST(Placement, MarksNeverCrossCutsOrLeaveTheFreeArea) {
  // The face is 120 × 80, with a cut along x = 60 from y 0 to 50 and a round hole of radius 8 at
  // (30, 40). Every layout with each operation must keep every mark point in the free area. Along
  // the cut's span, each point must also stay at least the margin away from the cut.
  Face slit = rectangle_face(120, 80);
  slit.cuts.push_back({{60, 0}, {60, 50}});
  slit.holes.push_back(geometry::ellipse({30, 40}, 8, 8, 48));
  ArtCache cache;
  int placed_count = 0;
  for (const char* layout : {"single", "grid", "corners", "border"})
    for (const char* op : {"score", "engrave"}) {
      const Decoration d = decoration(layout, op);
      const Placed placed = place_decoration(slit, d, kArt, 3, cache);
      ASSERT_FALSE(placed.rejected()) << layout << " " << op << ": " << placed.reason;
      ++placed_count;
      // Built with the decoration's own margin, so the check uses the clearance the decoration
      // asked for.
      const FreeArea area = free_area(slit, 3, d.margin);
      for (const auto* marks : {&placed.score, &placed.engrave})
        for (const Polygon& mark : *marks)
          for (const Point& p : mark) {
            ASSERT_TRUE(inside_free(p, area)) << layout << " " << op << " " << p.x << "," << p.y;
            if (p.y <= 50) {
              ASSERT_GE(std::abs(p.x - 60), d.margin - 1e-3) << layout << " " << op;
            }
          }
    }
  EXPECT_EQ(placed_count, 8);
}

TEST(Placement, RefusesWithItsReason) {
  ArtCache cache;
  struct Case {
    const char* what;
    Face face;
    Decoration d;
    std::string reason;
  };
  Decoration fine = decoration("single");
  // With density 1, a path of level 2 is not drawn, so level_two leaves nothing to draw.
  fine.density = 1;
  const OrnamentArt level_two{10, 10, {{"M0 0 L10 10", false, 2}}};
  Decoration big_hole = decoration("single");
  Face ring = rectangle_face(80, 80);
  ring.holes.push_back(geometry::rectangle(20, 20, 40, 40));
  Decoration band = decoration("border");
  // A 10 × 10 face has no free area after 12 of clearance. A border on an 18-wide face keeps only
  // 6 across. A single copy on the ring mostly covers the 40 × 40 hole.
  const Case cases[] = {
      {"no free area", rectangle_face(10, 10), decoration("single"), kNoFreeArea},
      {"too narrow for a frame", rectangle_face(18, 200), band, kTooNarrowForFrame},
      {"mostly over a hole", ring, big_hole, "Only 1 % of it fits the free area of this surface."},
  };
  for (const Case& c : cases) {
    const Placed placed = place_decoration(c.face, c.d, kArt, 3, cache);
    EXPECT_EQ(placed.reason, c.reason) << c.what;
    EXPECT_TRUE(placed.score.empty() && placed.engrave.empty()) << c.what;
  }
  EXPECT_EQ(std::size(cases), 3u);
  EXPECT_EQ(place_decoration(rectangle_face(60, 60), fine, level_two, 3, cache).reason, kNothingToDraw);
}

TEST(Decorate, ReportsEveryDecorationAndOffersFixes) {
  model::BuildResult result;
  model::Part part;
  part.id = "LID";
  part.name = "Lid";
  part.outer = geometry::rectangle(0, 0, 100, 60);
  result.parts.push_back(part);
  Json own{{"name", "Cross"}, {"art", to_json(kArt)}};
  Json list = Json::array({
      Json{{"id", "a"}, {"src", "user"}, {"own", own}, {"surface", "LID"}, {"op", "engrave"}, {"stroke", 0.2}},
      Json{{"id", "b"}, {"src", "user"}, {"own", own}, {"surface", "LID#2"}},
  });
  const model::DesignParams params(Json{{"T", 3}, {"ornaments", list}});
  ArtCache cache;
  // Decoration a engraves LID. Decoration b names LID#2, which no part has, so its report carries
  // kSurfaceGone. Each decoration gets a report, plain keeps the parts without the engraving, and
  // parts gain it.
  const model::BuildResult out = decorate(result, params, cache);
  ASSERT_EQ(out.decor.size(), 2u);
  EXPECT_EQ(out.plain.size(), 1u);
  EXPECT_TRUE(out.plain[0].engrave.empty());
  EXPECT_FALSE(out.parts[0].engrave.empty());
  EXPECT_EQ(out.decor[1]["reason"], kSurfaceGone);
  EXPECT_TRUE(out.decor[0].contains("marks"));

  // Decoration a, engraved with 0.2 lines, gives a thin-stroke issue whose fix sets the stroke to
  // 0.4. The refusal of b gives one fix, which removes it from the ornaments list.
  const std::vector<model::Issue> issues = decor_issues(out.decor);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].code, "DECOR_THIN_STROKE");
  EXPECT_EQ(issues[0].message, "“Cross” on LID is engraved with 0.2 mm lines; 0.3 mm or more burns evenly.");
  EXPECT_EQ(issues[1].code, "DECOR_REJECTED");
  ASSERT_EQ(issues[1].fixes.size(), 1u);
  const model::DesignParams removed = issues[1].fixes[0].apply(params);
  EXPECT_EQ(removed.json()["ornaments"].size(), 1u);
  EXPECT_EQ(issues[0].fixes[0].apply(params).json()["ornaments"][0]["stroke"], 0.4);

  // Reports for decoration a with one problem each: only half kept, a size of 8 below its 20
  // minimum, and refused with 10 % kept. The fixes edit the matching ornament in params.
  const Json reports = Json::array({Json{{"id", "a"}, {"name", "N"}, {"surface", "S"}, {"kept", 0.5}, {"size", 8},
                                         {"minSize", 20}, {"op", "score"}, {"stroke", 0.6}},
                                    Json{{"id", "a"}, {"name", "N"}, {"surface", "S"}, {"rejected", true},
                                         {"copies", 1}, {"reason", "Only 10 % of it fits the free area of this surface."}}});
  const std::vector<model::Issue> more = decor_issues(reports);
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(more[0].message, "“N” on S is trimmed to keep clear of edges, joints, holes and hinge cuts (50 % kept).");
  EXPECT_EQ(more[1].message, "“N” on S is 8 mm; below 20 mm its finest lines run together on the laser. Make it larger or lower its detail.");
  const Json fitted = more[0].fixes[0].apply(params).json()["ornaments"][0];
  // Keeping half the area scales the size by √0.5, then by a further 0.9.
  EXPECT_NEAR(fitted["size"].get<double>(), 80 * std::sqrt(0.5) * 0.9, 1e-9);
  EXPECT_EQ(more[1].fixes[0].apply(params).json()["ornaments"][0]["density"], 2);
  EXPECT_EQ(more[2].fixes[0].label, "Make it smaller");
  EXPECT_EQ(more[2].fixes[0].apply(params).json()["ornaments"][0]["size"], 48);
  EXPECT_EQ(decorate(result, model::DesignParams(Json{{"T", 3}}), cache).decor.size(), 0u);
}

}  // namespace
}  // namespace corvane::hinges
