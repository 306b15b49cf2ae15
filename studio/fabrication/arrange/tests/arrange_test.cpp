/*
 * Checks the arrangement layer end to end: the scale search in fit_to_sheets, arrange_design
 * turning a design into labelled sheets laid out in one column, and sheet_issues turning an
 * arrangement into issues with fixes. The helpers build rectangle parts and a design whose build
 * callback multiplies every listed size by the requested scale. Each design test builds a fresh
 * nesting::NestCache and passes it to arrange_design. Some tests replace the build callback to
 * produce stock tags, broken outlines or exceptions.
 */
#include "studio/fabrication/arrange/arrange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "studio/document/geometry/shapes.h"

namespace corvane::arrange {
namespace {

// id is copied into part.id before it is moved into name, so both fields hold the same text.
model::Part rect_part(std::string id, double w, double h) {
  model::Part part;
  part.id = id;
  part.name = std::move(id);
  part.outer = geometry::rectangle(0, 0, w, h);
  return part;
}

// A design of rectangles that scales; `seen` counts the builds.
DesignSource rect_design(Json params, std::vector<std::array<double, 2>> sizes, int* seen = nullptr) {
  // can_scale is set, so arrange_design may rebuild the parts at a scale below 1 when fitting to a
  // sheet count.
  DesignSource design;
  design.params = model::DesignParams(std::move(params));
  design.can_scale = true;
  // sizes is captured by value, so the callback stays valid after rect_design returns; each call
  // bumps *seen when a counter was given.
  design.build = [sizes, seen](const model::DesignParams&, double scale) {
    if (seen) ++*seen;
    model::BuildResult out;
    // Parts are named p0, p1, … in list order, which is why the oversized third part is reported
    // as "p2" below.
    for (std::size_t i = 0; i < sizes.size(); ++i)
      out.parts.push_back(rect_part("p" + std::to_string(i), sizes[i][0] * scale, sizes[i][1] * scale));
    return out;
  };
  return design;
}

TEST(FitToSheets, EndsAtTheLargestFittingScaleWithinTolerance) {
  // A 5 mm margin on a 600 x 400 sheet leaves the 590 x 390 room used in the area reported below.
  PackSheet sheet{600, 400, 5, 0};
  struct Case {
    double limit;  // largest fitting scale
    double scale;
    bool fits;
  } cases[] = {{1.5, 1, true}, {0.6, 0.6, true}, {0.123, 0.123, true}, {0.01, 1, false}};
  // A limit of 1.5 must still end at scale 1, and a limit of 0.01 that nothing reaches reports
  // fits false with the scale left at 1.
  for (const Case& c : cases) {
    int calls = 0;
    std::map<double, int> per_scale;
    FitSearch search = fit_to_sheets(
        [&](double scale) {
          ++calls;
          ++per_scale[scale];
          // The reported area is three full rooms at scale 1 and shrinks with the square of the
          // scale, e.g. 0.5 gives a quarter.
          return FitTry{scale <= c.limit, 3 * 590.0 * 390.0 * scale * scale};
        },
        sheet, 1);
    EXPECT_EQ(search.fits, c.fits) << c.limit;
    // The search may stop below the true limit by at most a factor of 1.004, but never above it.
    EXPECT_LE(search.scale, c.scale + 1e-12) << c.limit;
    EXPECT_GE(search.scale, c.scale / 1.004) << c.limit;
    // per_scale counts the tries of each scale, so a repeated try of the same scale fails here.
    for (const auto& [scale, times] : per_scale) EXPECT_EQ(times, 1) << "scale " << scale << " evaluated twice";
  }
}

TEST(ArrangeDesign, ThreeSheetsAtFullSizeFitOneSheetAtTheLargestScale) {
  // Three 490 x 320 parts, no turns: one per sheet at full size; two side by side and one below fit a
  // 590 x 390 room from 590 / 980 = 0.602 down.
  Json params{{"T", 3}, {"K", 0}, {"bedW", 600}, {"bedH", 400}, {"gap", 0},
              {"sheet", {{"rotate", "none"}}}, {"fit", {{"mode", "auto"}, {"sheets", 1}}}};
  // Each 490 x 320 part fills one sheet at full size, so auto mode reports 3 sheets at scale 1.
  DesignSource design = rect_design(params, {{490, 320}, {490, 320}, {490, 320}});
  nesting::NestCache cache;
  Arrangement full = arrange_design(design, cache);
  ASSERT_FALSE(full.error);
  EXPECT_EQ(full.fit->sheets, 3);
  EXPECT_DOUBLE_EQ(full.fit->scale, 1);

  // with() returns params whose fit is switched to a one-sheet target; the same cache is reused
  // for the second run.
  design.params = design.params.with("fit", Json{{"mode", "sheets"}, {"sheets", 1}});
  Arrangement fitted = arrange_design(design, cache);
  ASSERT_FALSE(fitted.error);
  ASSERT_TRUE(fitted.fit);
  EXPECT_TRUE(fitted.fit->fits);
  EXPECT_EQ(fitted.fit->sheets, 1);
  EXPECT_EQ(fitted.fit->target, 1);
  // Two 490-wide parts side by side need 980 mm in a 590 mm room, so the scale can be at most 590
  // / 980 ≈ 0.602.
  double limit = 590.0 / 980.0;
  EXPECT_LE(fitted.fit->scale, limit + 1e-9);
  EXPECT_GE(fitted.fit->scale, limit / 1.004);
}

// The kerf of 0.2, the 2 mm gap and a calibration reserve all shape the sheet sizes and positions
// checked here.
TEST(ArrangeDesign, LaysSheetsInOneColumnWithLabels) {
  Json params{{"T", 3}, {"K", 0.2}, {"bedW", 300}, {"bedH", 200}, {"gap", 2},
              {"sheet", {{"calibration", true}}}};
  // The third part is 500 wide on a 300 wide bed, so it gets an oversize sheet of its own.
  DesignSource design = rect_design(params, {{250, 150}, {250, 150}, {500, 150}});
  nesting::NestCache cache;
  Arrangement arrangement = arrange_design(design, cache);
  ASSERT_FALSE(arrangement.error);
  ASSERT_EQ(arrangement.sheets.size(), 3u);
  EXPECT_EQ(arrangement.sheets[0].label, "Sheet 1 of 3");
  // An oversize sheet carries the extra label text and the warn flag.
  EXPECT_EQ(arrangement.sheets[2].label, "Sheet 3 of 3 · part larger than the sheet");
  EXPECT_TRUE(arrangement.sheets[2].warn);
  // The calibration reserve is given back: normal sheets keep the bed's height, 30 mm apart.
  EXPECT_DOUBLE_EQ(arrangement.sheets[0].h, 200);
  // The second sheet starts at 200 + 30 = 230: the first sheet's height plus the 30 mm spacing.
  EXPECT_DOUBLE_EQ(arrangement.sheets[1].y, 230);
  // The oversize sheet is the part width plus 0.2 kerf plus 5 mm margin on each side: 500 + 0.2 +
  // 10.
  EXPECT_DOUBLE_EQ(arrangement.sheets[2].w, 500.2 + 10);
  // The column is as wide as its widest sheet, here the oversize one.
  EXPECT_DOUBLE_EQ(arrangement.lay.width, 510.2);
  EXPECT_FALSE(arrangement.fit->fits);
  for (const model::LayoutItem& item : arrangement.lay.items) {
    // Each sheet holds one item here, so an item's index in lay.items is also its sheet's index.
    const ArrangedSheet& sheet = arrangement.sheets[std::size_t(&item - &arrangement.lay.items[0])];
    // An item's corner on the layout is its cut box corner plus its offset.
    double x0 = item.pt.bbox.x0 + item.ox, y0 = item.pt.bbox.y0 + item.oy;
    EXPECT_NEAR(x0, sheet.x + 5, 1e-9);
    EXPECT_NEAR(y0, sheet.y + 5, 1e-9);
    if (!sheet.warn) {
      // Normal sheets keep parts above the 15 mm calibration reserve and the 5 mm margin at the
      // bottom.
      EXPECT_LE(y0 + item.h, sheet.y + sheet.h - 15 - 5 + 1e-9) << "inside the reserve";
    }
  }
  // The oversize part makes TOO_BIG the first issue.
  std::vector<model::Issue> issues = sheet_issues(design, arrangement);
  ASSERT_FALSE(issues.empty());
  EXPECT_EQ(issues[0].code, "TOO_BIG");
  EXPECT_EQ(issues[0].message, "A part is larger than the sheet.");
  EXPECT_EQ(issues[0].partIds, std::vector<std::string>{"p2"});
  std::vector<std::string> labels;
  for (const auto& fix : issues[0].fixes) labels.push_back(fix.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Nest on as many sheets as needed", "Resize to fit 1 sheet",
                                              "Use a 600 × 400 mm sheet"}));
  EXPECT_TRUE(issues[0].fixes[0].safe);
  // Applying the third fix gives params with a 600 x 400 bed, matching its label.
  model::DesignParams bigger = issues[0].fixes[2].apply(design.params);
  EXPECT_EQ(bigger.number("bedW"), 600);
  EXPECT_EQ(bigger.number("bedH"), 400);
}

// Parts without a stock go on sheets named after the main material and its thickness T; a part
// with a stock gets a sheet named after that stock.
TEST(ArrangeDesign, TagsSheetsByStock) {
  DesignSource design = rect_design({{"T", 3}, {"K", 0}}, {});
  design.build = [](const model::DesignParams&, double) {
    model::BuildResult out;
    out.parts = {rect_part("a", 50, 50), rect_part("b", 50, 50)};
    out.parts[1].stock = "Walnut";
    return out;
  };
  nesting::NestCache cache;
  Arrangement arrangement = arrange_design(design, cache);
  ASSERT_EQ(arrangement.sheets.size(), 2u);
  EXPECT_EQ(arrangement.sheets[0].label, "Sheet 1 of 2 · Main material 3 mm");
  EXPECT_EQ(arrangement.sheets[1].label, "Sheet 2 of 2 · Walnut");
}

// Every case has one bad setting, and an error leaves the sheet list empty.
TEST(ArrangeDesign, BadSettingsAndGeometryGiveOneSentence) {
  struct Case {
    Json params;
    const char* error;
  } cases[] = {
      {{{"T", 0}}, kInvalidSettings},
      {{{"K", -0.1}}, kInvalidSettings},
      {{{"bedW", 10}}, kInvalidSettings},
      {{{"gap", -1}}, kInvalidSettings},
      {{{"extra", {{"deep", std::nan("")}}}}, kInvalidSettings},
  };
  nesting::NestCache cache;
  for (const Case& c : cases) {
    Arrangement arrangement = arrange_design(rect_design(c.params, {{10, 10}}), cache);
    EXPECT_EQ(arrangement.error, c.error) << c.params.dump();
    EXPECT_TRUE(arrangement.sheets.empty());
  }
  DesignSource broken = rect_design(Json::object(), {});
  broken.build = [](const model::DesignParams&, double) {
    model::BuildResult out;
    out.parts.push_back(rect_part("a", 10, 10));
    // Cutting the outline down to two points makes the part's geometry invalid.
    out.parts[0].outer.resize(2);
    return out;
  };
  EXPECT_EQ(arrange_design(broken, cache).error, kInvalidGeometry);
  // An exception thrown by build is turned into kBuildFailed rather than escaping arrange_design.
  broken.build = [](const model::DesignParams&, double) -> model::BuildResult { throw std::runtime_error("x"); };
  EXPECT_EQ(arrange_design(broken, cache).error, kBuildFailed);
  // to_json carries the error under result.error.
  EXPECT_EQ(to_json(arrange_design(broken, cache))["result"]["error"], kBuildFailed);
}

TEST(SheetIssues, ThinFeaturesAreNamedOncePerSource) {
  // Two copies repeat the thin Stick, yet the issue names it only once.
  DesignSource design = rect_design({{"K", 0}, {"sheet", {{"minFeature", 2}, {"copies", 2}}}}, {});
  design.build = [](const model::DesignParams&, double) {
    model::BuildResult out;
    out.parts = {rect_part("Stick", 100, 1), rect_part("Plate", 100, 50)};
    return out;
  };
  nesting::NestCache cache;
  Arrangement arrangement = arrange_design(design, cache);
  std::vector<model::Issue> issues = sheet_issues(design, arrangement);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "THIN");
  EXPECT_EQ(issues[0].message,
            "Some features are narrower than the 2 mm your material holds: Stick. They may break or burn away.");
}

TEST(SheetIssues, PartWithoutAreaIsReported) {
  DesignSource design = rect_design({{"K", 0}, {"sheet", {{"nest", "outline"}}}}, {});
  design.build = [](const model::DesignParams&, double) {
    model::BuildResult out;
    // The zero-height Flat part has no area, so only Plate reaches the layout.
    out.parts = {rect_part("Flat", 100, 0), rect_part("Plate", 100, 50)};
    return out;
  };
  nesting::NestCache cache;
  Arrangement arrangement = arrange_design(design, cache);
  ASSERT_FALSE(arrangement.error);
  EXPECT_EQ(arrangement.lay.items.size(), 1u);
  std::vector<model::Issue> issues = sheet_issues(design, arrangement);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "EMPTY_PART");
  EXPECT_EQ(issues[0].message, "Some parts have no area to cut and are not on any sheet: Flat.");
}

}  // namespace
}  // namespace corvane::arrange
