/*
 * Checks the summary against hand-built layouts: which sheet each part lands on, where its stock
 * comes from, its lengths, area and layer paths, each sheet's used extent, the totals, and the
 * label, list-name and CSV helpers. rect_part and placed turn plain rectangles at chosen offsets
 * into layout items.
 */
#include "studio/fabrication/summary/summary.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"

namespace corvane::summary {
namespace {

// The id is copied from name before name is moved into part.name; swapping these two lines would
// give the id a moved-from string.
model::Part rect_part(std::string name, double w, double h, std::optional<std::string> stock = {}) {
  model::Part part;
  part.id = name;
  part.name = std::move(name);
  part.outer = geometry::rectangle(0, 0, w, h);
  part.stock = std::move(stock);
  return part;
}

// Wraps a part as a layout item at (ox, oy), with width and height taken from the outline's
// bounding box. An index of -1 is what the request's default skip leaves out.
model::LayoutItem placed(model::Part part, double ox, double oy, int index = 0) {
  model::CutPart cut;
  cut.src = part;
  cut.id = part.id;
  cut.name = part.name;
  cut.outline = {part.outer};
  cut.inner = part.holes;
  cut.score = part.score;
  cut.bbox = model::bounding_box(cut.outline);
  return {cut, index, cut.bbox.x1 - cut.bbox.x0, cut.bbox.y1 - cut.bbox.y0, ox, oy};
}

TEST(Summary, AssignsSheetsStocksAndUsedExtents) {
  model::Layout layout;
  layout.width = 600;
  layout.height = 830;
  layout.sheets = {{0, 0, 600, 400, "Sheet 1 of 3"},
                   {0, 430, 600, 400, "Sheet 2 of 3 · Walnut · part larger than the sheet"},
                   {0, 860, 600, 400, "Sheet 3 of 3 · part larger than the sheet"}};
  model::Part holed = rect_part("Plate", 100, 50);
  holed.holes = {geometry::rectangle(10, 10, 10, 10)};
  holed.score = {{{0, 0}, {30, 40}}};
  layout.items = {placed(holed, 5, 5),
                  placed(rect_part("Edge", 10, 10), 5, 400),  // top edge on the boundary: the first sheet
                  placed(rect_part("Walnut part", 20, 20), 5, 435),
                  placed(rect_part("Own", 20, 20, "Cherry"), 40, 435),
                  placed(rect_part("Plain", 20, 20), 5, 865),
                  placed(rect_part("Calibration", 100, 5), 5, 1000, -1)};
  SummaryRequest request;
  request.product = "Box";
  request.layout = &layout;
  request.material = {"Birch", 3, 0.15, 0.15};
  FabricationSummary summary = summarize(request);
  ASSERT_EQ(summary.parts.size(), 5u) << "the calibration bar is left out";
  EXPECT_EQ(summary.parts[0].sheet, 0);
  // Cut is the outer perimeter 2 × (100 + 50) = 300 plus the hole's 40; score is the 30-40-50
  // segment; area is 5000 less the 100 mm² hole.
  EXPECT_DOUBLE_EQ(summary.parts[0].cut, 300 + 40);
  EXPECT_DOUBLE_EQ(summary.parts[0].score, 50);
  EXPECT_DOUBLE_EQ(summary.parts[0].area, 4900);
  // The part's own paths by layer: the layers it has, in part millimetres.
  const Json ops = to_json(summary)["parts"][0]["ops"];
  EXPECT_EQ(ops.size(), 3u) << ops.dump();
  EXPECT_EQ(ops.value("score", ""), "M 0,0 L 30,40");
  EXPECT_EQ(ops["outline"].get<std::string>().front(), 'M');
  EXPECT_TRUE(ops.contains("inner"));
  // Edge has neither holes nor score, so only its outline layer appears.
  EXPECT_EQ(to_json(summary)["parts"][1]["ops"].size(), 1u);
  EXPECT_EQ(summary.parts[1].sheet, 0);
  // A part's own stock (Cherry) wins over the sheet label (Walnut), and the material name (Birch)
  // is used when the label names none, as on sheet 3.
  EXPECT_EQ(summary.parts[2].stock, "Walnut");
  EXPECT_EQ(summary.parts[3].stock, "Cherry");
  EXPECT_EQ(summary.parts[4].stock, "Birch");
  EXPECT_TRUE(summary.sheets[1].oversize);
  EXPECT_EQ(summary.sheets[1].stock, "Walnut");
  // Both tests expect 5 past the farthest edge: the plate's right edge at 105 gives 110 here, and
  // 60 gives 65 below. Edge reaches y 410, so the height is held to the sheet's 400.
  EXPECT_DOUBLE_EQ(summary.sheets[0].used.w, 110);
  EXPECT_DOUBLE_EQ(summary.sheets[0].used.h, 400) << "capped at the sheet";
  // Each stock appears once, in the order the parts first use it.
  EXPECT_EQ(summary.totals.stocks, (std::vector<std::string>{"Birch", "Walnut", "Cherry"}));
  EXPECT_NEAR(summary.totals.usage, summary.totals.partArea / (3 * 600.0 * 400.0), 1e-12);
  EXPECT_EQ(used_size(summary).text, "3 sheets, up to 110 × 400 each");
  EXPECT_EQ(used_size(summary).parts, 5);
}

TEST(Summary, WithoutSheetsTheBedIsTheOneSheet) {
  model::Layout layout;
  layout.items = {placed(rect_part("A", 50, 40), 10, 10)};
  SummaryRequest request;
  request.layout = &layout;
  request.bedW = 300;
  request.bedH = 200;
  request.material.name = "MDF";
  FabricationSummary summary = summarize(request);
  ASSERT_EQ(summary.sheets.size(), 1u);
  EXPECT_EQ(summary.parts[0].sheet, 0);
  EXPECT_EQ(summary.sheets[0].stock, "MDF");
  // Part A reaches 60 × 50, and a single sheet uses the plain "w × h" form.
  EXPECT_EQ(used_size(summary).text, "65 × 55");
}

TEST(StockInLabel, ReadsTheTextAfterTheFirstSeparator) {
  EXPECT_EQ(stock_in_label("Sheet 2 of 3 · Walnut · part larger than the sheet"), "Walnut");
  EXPECT_EQ(stock_in_label("Sheet 2 of 3 · part larger than the sheet"), std::nullopt);
  EXPECT_EQ(stock_in_label("Sheet 1 of 1"), std::nullopt);
  EXPECT_EQ(stock_in_label("Sheet 1 of 2 · Second material"), "Second material");
}

TEST(ListName, DropsACopyNumberAtTheEndOrBeforeABracket) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"Leg 1", "Leg"}, {"Leg 2 (left)", "Leg (left)"}, {" Side 12 ", "Side"},
               {"Leg2", "Leg2"}, {"Part 3 of box", "Part 3 of box"}, {"7", "7"}};
  // Leg2 has no blank before its digits, and "Part 3 of box" has text after its number, so both
  // stay as they are. A name that is only a number also stays.
  for (const Case& c : cases) EXPECT_EQ(list_name(c.name), c.shown) << c.name;
}

TEST(PartsList, GroupsEqualPartsAndWritesCrLfLines) {
  model::Part holed = rect_part("Top, front", 100, 50);
  holed.holes = {geometry::rectangle(10, 10, 10, 10)};
  holed.engrave = {geometry::rectangle(30, 10, 5, 5)};
  std::vector<model::Part> parts{rect_part("Leg 1", 20, 80), rect_part("Leg 2", 20, 80), holed,
                                 rect_part("=SUM(A1)", 10, 10), rect_part("-1", 10, 10)};
  parts.back().t = 6;
  std::string csv = parts_list_csv(parts, "Hinge box", {"Birch", 3, 0.15, 0.15});
  // The two legs group into one line with Qty 2, since 20 × 80 = 1600 mm² is 16 cm². The Total
  // line multiplies by Qty: area 2 × 16 + 49 + 1 + 1 = 83, cut 2 × 200 + 340 + 40 + 40 = 820. A
  // comma in a name makes its cell quoted.
  EXPECT_EQ(csv,
            "# Hinge box\r\n"
            "# Material: Birch, 3 mm. Sizes are before kerf.\r\n"
            "Part,Qty,Width mm,Height mm,Thickness mm,Area each cm²,Cut each mm,Score each mm,Holes,Engraved\r\n"
            "Leg,2,20,80,3,16,200,0,0,no\r\n"
            "\"Top, front\",1,100,50,3,49,340,0,1,yes\r\n"
            "'=SUM(A1),1,10,10,3,1,40,0,0,no\r\n"
            "'-1,1,10,10,6,1,40,0,0,no\r\n"
            "Total,5,,,,83,820,0,,\r\n");
}

}  // namespace
}  // namespace corvane::summary
