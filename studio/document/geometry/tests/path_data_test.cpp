/*
 * Checks path-data parsing, writing and fitting, and glyph flattening. Most parsing cases come
 * from a JSON table read from a directory fixed at build time. Each case either names an expected
 * error or describes its contours through optional keys. The other tests trace exact numbers:
 * rounding and offsets when writing, centring when fitting a contour into a box, and a font-unit
 * glyph mapped to millimetres.
 */
#include "studio/document/geometry/path_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "studio/document/geometry/path.h"
#include "studio/document/json.h"

namespace corvane::geometry {
namespace {

// GEOMETRY_CASES_DIR must be defined by the build; the file name is joined to it with a slash.
Json read_cases(const char* file) {
  std::ifstream in(std::string(GEOMETRY_CASES_DIR) + "/" + file);
  return Json::parse(in);
}

// A point in the case table is a two-element array, x then y.
Point point_of(const Json& pair) { return {pair[0].get<double>(), pair[1].get<double>()}; }

// Both coordinates must lie within 1e-9; `where` names the case, contour and point when a check
// fails.
void expect_near(Point actual, Point expected, const std::string& where) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << where;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << where;
}

// A case with "error" must give exactly that message and no contours. Otherwise every key on a
// contour is optional: "points" lists all points, "count" only their number, "first"/"last" the
// ends, and "through" lists points the outline must pass within 0.05.
TEST(ParsePathData, Cases) {
  for (const Json& c : read_cases("path_data.json")) {
    std::string name = c["name"].get<std::string>();
    PathDataResult result = parse_path_data(c["data"].get<std::string>());
    if (c.contains("error")) {
      EXPECT_EQ(result.error, c["error"].get<std::string>()) << name;
      EXPECT_TRUE(result.contours.empty()) << name;
      continue;
    }
    ASSERT_TRUE(result.ok()) << name << ": " << result.error;
    const Json& expected = c["contours"];
    ASSERT_EQ(result.contours.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Contour& contour = result.contours[i];
      const Json& e = expected[i];
      std::string where = name + " contour " + std::to_string(i);
      EXPECT_EQ(contour.closed, e["closed"].get<bool>()) << where;
      if (e.contains("points")) {
        ASSERT_EQ(contour.points.size(), e["points"].size()) << where;
        for (std::size_t k = 0; k < contour.points.size(); ++k)
          expect_near(contour.points[k], point_of(e["points"][k]), where + " point " + std::to_string(k));
      }
      if (e.contains("count")) {
        EXPECT_EQ(contour.points.size(), e["count"].get<std::size_t>()) << where;
      }
      if (e.contains("first")) expect_near(contour.points.front(), point_of(e["first"]), where + " first");
      if (e.contains("last")) expect_near(contour.points.back(), point_of(e["last"]), where + " last");
      // value() falls back to an empty array, so contours without "through" skip this loop.
      for (const Json& through : e.value("through", Json::array())) {
        Point p = point_of(through);
        double nearest = distance_to_polygon(p, contour.points);
        EXPECT_LT(nearest, 0.05) << where << " passes near " << p.x << "," << p.y;
      }
    }
  }
}

TEST(ParsePathData, HugeArcsAndCurvesStayBounded) {
  // A 1e7 radius would need very many flattened points; the test only allows up to 4097.
  PathDataResult arc = parse_path_data("M0 0 A1e7 1e7 0 1 1 1 0");
  ASSERT_TRUE(arc.ok());
  EXPECT_LE(arc.contours[0].points.size(), 4097u);
  // Control points and radii of 1e300 must still give a bounded contour, here at most 4200 points.
  PathDataResult curve = parse_path_data("M0 0 C1e300 0 -1e300 1e300 1 1 A1e300 1e300 0 0 1 5 5");
  ASSERT_TRUE(curve.ok());
  EXPECT_LE(curve.contours[0].points.size(), 4200u);
}

TEST(PolygonPathData, WritesRoundedNumbersWithAnOffset) {
  const Polygon triangle{{0, 0}, {10.00049, -0.0001}, {1.23456, 7}};
  // Numbers are rounded to three decimals after the offset is added, so 10.00049 gives 10, -0.0001
  // gives 0 rather than -0, and 1.23456 + 1 gives 2.235.
  EXPECT_EQ(polygon_path_data(triangle), "M 0,0 L 10,0 L 1.235,7 Z");
  EXPECT_EQ(polygon_path_data(triangle, {1, 2}), "M 1,2 L 11,2 L 2.235,9 Z");
  EXPECT_EQ(polygon_path_data(Polygon{}), "");
  // What is written reads back as the same polygon.
  PathDataResult back = parse_path_data(polygon_path_data(triangle));
  ASSERT_EQ(back.contours.size(), 1u);
  // Three points come back, so the written Z does not add a repeated closing point.
  EXPECT_EQ(back.contours[0].points.size(), 3u);
}

TEST(FitPathData, LargestClosedContourCentredInTheBox) {
  // The open line reaches farther, but only the closed 100 x 100 square counts. Scaled into 20 x
  // 10 it becomes 10 x 10, centred so x runs from (20 - 10) / 2 = 5 to 15.
  std::optional<Polygon> fitted = fit_path_data("M0 0 L100 0 L100 100 L0 100 Z M0 0 L1000 1000", 20, 10);
  ASSERT_TRUE(fitted);
  Box box = box_of(std::span<const Point>(*fitted));
  EXPECT_NEAR(box.min_x, 5, 1e-9);
  EXPECT_NEAR(box.max_x, 15, 1e-9);
  EXPECT_NEAR(box.height(), 10, 1e-9);
  EXPECT_FALSE(fit_path_data("M0 0 L10 0 L10 10", 20, 10)) << "open contours do not count";
  // All three points lie on y = 0, so the contour has zero area and zero height.
  EXPECT_FALSE(fit_path_data("M0 0 L10 0 L20 0 Z", 20, 10)) << "a flat contour has no box to fit";
}

TEST(FlattenOutline, GlyphCurvesWithinTheTolerance) {
  using Kind = OutlineCommand::Kind;
  // A glyph in font units (1000 per em, y up) mapped to a 10 mm em with y down.
  const Affine to_mm{0.01, 0, 0, -0.01, 0, 10};
  const OutlineCommand commands[] = {
      {Kind::move, {}, {}, {0, 0}},
      {Kind::line, {}, {}, {1000, 0}},
      {Kind::quadratic, {1000, 1000}, {}, {500, 1000}},
      {Kind::cubic, {200, 1000}, {0, 700}, {0, 0.5}},  // ends 0.005 mm from the start
      {Kind::close, {}, {}, {}},
      {Kind::move, {}, {}, {0, 0}},  // a contour of two points is dropped
      {Kind::line, {}, {}, {100, 0}},
      {Kind::close, {}, {}, {}},
  };
  std::vector<Polygon> contours = flatten_outline(commands, to_mm);
  ASSERT_EQ(contours.size(), 1u);
  const Polygon& glyph = contours[0];
  EXPECT_EQ(glyph.front(), (Point{0, 10}));
  EXPECT_GT(distance(glyph.back(), glyph.front()), 0.01) << "the closing point near the start is dropped";
  // Each step between consecutive points is at least 0.01 mm.
  for (std::size_t i = 1; i < glyph.size(); ++i) EXPECT_GE(distance(glyph[i - 1], glyph[i]), 0.01);
  // The quadratic from (10, 10) through control (10, 0) to (5, 0): its flattened points lie on the curve.
  Segment quadratic_as_cubic{{10, 10}, {10, 10.0 / 3}, {10 - 5.0 / 3, 0}, {5, 0}, false};
  for (const Point& p : glyph) {
    // Skips the points on the first line (y = 10) and those on the closing cubic (x < 5), leaving
    // only the quadratic's points.
    if (p.y >= 10 - 1e-9 || p.x < 5) continue;
    double nearest = 1e9;
    // The curve is sampled at 2001 parameter values; each flattened point must lie within 0.01 mm
    // of the nearest sample.
    for (int k = 0; k <= 2000; ++k) nearest = std::min(nearest, distance(p, point_on(quadratic_as_cubic, k / 2000.0)));
    EXPECT_LT(nearest, 0.01);
  }
}

}  // namespace
}  // namespace corvane::geometry
