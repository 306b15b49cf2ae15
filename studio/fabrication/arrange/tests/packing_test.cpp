#include "studio/fabrication/arrange/packing.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"
#include "studio/fabrication/arrange/cut_part.h"

namespace corvane::arrange {
namespace {

model::CutPart rect_cut(std::string id, double w, double h, std::optional<std::string> stock = {}) {
  model::Part part;
  part.id = std::move(id);
  part.outer = geometry::rectangle(0, 0, w, h);
  part.stock = std::move(stock);
  model::CutPart cut = cut_part(part, 0);
  if (cut.src.stock) cut.tag = cut.src.stock;
  return cut;
}

// Every box of a packing inside the sheet's margins and apart from the others by the gap.
void expect_sound(const NestResult& result, const std::vector<model::CutPart>& parts, const PackSheet& sheet) {
  for (const NestSheet& nest_sheet : result.sheets) {
    std::vector<std::array<double, 4>> boxes;
    for (const NestItem& item : nest_sheet.items) {
      model::CutPart turned = turn_cut_part(parts[std::stoul(item.id)], item.angle);
      double w = turned.bbox.x1 - turned.bbox.x0, h = turned.bbox.y1 - turned.bbox.y0;
      EXPECT_GE(item.x, sheet.margin - 1e-9);
      EXPECT_GE(item.y, sheet.margin - 1e-9);
      EXPECT_LE(item.x + w, nest_sheet.w - sheet.margin + 1e-9);
      EXPECT_LE(item.y + h, nest_sheet.h - sheet.margin + 1e-9);
      for (const auto& other : boxes)
        EXPECT_TRUE(item.x + w + sheet.gap <= other[0] + 1e-9 || other[0] + other[2] + sheet.gap <= item.x + 1e-9 ||
                    item.y + h + sheet.gap <= other[1] + 1e-9 || other[1] + other[3] + sheet.gap <= item.y + 1e-9)
            << "item " << item.id << " overlaps another";
      boxes.push_back({item.x, item.y, w, h});
    }
  }
}

TEST(BoxPacker, WithoutQuarterTurnsPacksAtZeroOnly) {
  // 20 x 10 fits the 30 x 15 room inside the margins only as it stands.
  std::vector<model::CutPart> parts{rect_cut("a", 20, 10)};
  PackSheet sheet{40, 25, 5, 0};
  Packing packing = box_packer({0})(parts, sheet);
  ASSERT_EQ(packing.result.sheets.size(), 1u);
  EXPECT_EQ(packing.result.sheets[0].items[0].angle, 0);
  EXPECT_TRUE(packing.result.tooBig.empty());
}

TEST(BoxPacker, TurnsABoxWhenThatSavesSheetsOrOversizeSheetsAndReportsItsCorner) {
  std::vector<model::CutPart> parts{rect_cut("a", 10, 30), rect_cut("b", 10, 30)};
  // Room 35 x 20: standing they fit no sheet; turned, one fits each sheet. Two normal sheets beat
  // two oversize ones although the count is the same.
  Packing turned_apart = box_packer({0, 90})(parts, {45, 30, 5, 2});
  EXPECT_TRUE(turned_apart.result.tooBig.empty());
  EXPECT_EQ(turned_apart.result.sheets.size(), 2u);
  // Room 40 x 24: turned, both fit one sheet.
  PackSheet sheet{50, 34, 5, 2};
  Packing upright = box_packer({0})(parts, sheet);
  EXPECT_EQ(upright.result.tooBig.size(), 2u);
  Packing turned = box_packer({0, 90})(parts, sheet);
  EXPECT_TRUE(turned.result.tooBig.empty());
  ASSERT_EQ(turned.result.sheets.size(), 1u);
  for (const NestItem& item : turned.result.sheets[0].items) EXPECT_EQ(item.angle, 90);
  expect_sound(turned.result, parts, sheet);
}

TEST(PackHulls, TooBigPartGetsAnOversizeSheetOfItsSmallerBox) {
  HullPart big{"0000", {geometry::rectangle(0, 0, 300, 100)}, 30000, std::nullopt};
  HullPacking packing = pack_hulls({big}, {200, 250, 5, 0, Grain::none});
  ASSERT_EQ(packing.tooBig, std::vector<std::string>{"0000"});
  ASSERT_EQ(packing.sheets.size(), 1u);
  const NestSheet& sheet = packing.sheets[0].sheet;
  EXPECT_TRUE(sheet.oversize);
  // Equal areas at 0 and 90 degrees: the turn that overshoots the 190 x 240 room less (90 degrees).
  EXPECT_DOUBLE_EQ(sheet.w, 110);
  EXPECT_DOUBLE_EQ(sheet.h, 310);
}

TEST(PackHulls, TurnsALeaningPartToItsEdgeWhenThatShrinksItsBox) {
  // A long bar at 45 degrees: its box at 0 or 90 is far larger than along its edge.
  geometry::Polygon bar = geometry::place(geometry::rectangle(0, 0, 200, 10), {0, 0, 45});
  HullPacking packing = pack_hulls({{"0000", {bar}, 2000, std::nullopt}}, {260, 60, 5, 0, Grain::none});
  EXPECT_TRUE(packing.tooBig.empty());
  ASSERT_EQ(packing.sheets.size(), 1u);
  EXPECT_GT(packing.sheets[0].usage, 0.1);
  // With the grain along x the bar may not turn and does not fit.
  EXPECT_EQ(pack_hulls({{"0000", {bar}, 2000, std::nullopt}}, {260, 60, 5, 0, Grain::along_x}).tooBig.size(), 1u);
}

TEST(PackHulls, ManyBoxesStayApartAndInsideTheMargins) {
  std::vector<model::CutPart> parts;
  for (int i = 0; i < 40; ++i) parts.push_back(rect_cut(index_id(std::size_t(i)), 20 + (i * 37) % 90, 15 + (i * 53) % 70));
  PackSheet sheet{300, 200, 5, 3};
  Packing packing = box_packer({0, 90})(parts, sheet);
  EXPECT_TRUE(packing.result.tooBig.empty());
  std::size_t placed = 0;
  for (const NestSheet& s : packing.result.sheets) placed += s.items.size();
  EXPECT_EQ(placed, parts.size());
  expect_sound(packing.result, parts, sheet);
}

TEST(ConvexHull, DropsInnerAndCollinearPoints) {
  geometry::Polygon hull = convex_hull({{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}});
  EXPECT_EQ(hull.size(), 4u);
}

TEST(ByMaterial, PacksEachStockApartMainFirstAndMapsIdsBack) {
  std::vector<model::CutPart> parts{rect_cut("w1", 50, 50, "Walnut"), rect_cut("m1", 50, 50),
                                    rect_cut("w2", 50, 50, "Walnut")};
  Packing packing = by_material(box_packer({0}))(parts, {200, 200, 5, 0});
  ASSERT_EQ(packing.result.sheets.size(), 2u);
  EXPECT_FALSE(packing.tags[0]);
  EXPECT_EQ(packing.tags[1], "Walnut");
  ASSERT_EQ(packing.result.sheets[0].items.size(), 1u);
  EXPECT_EQ(packing.result.sheets[0].items[0].id, "0001");
  std::vector<std::string> walnut;
  for (const NestItem& item : packing.result.sheets[1].items) walnut.push_back(item.id);
  std::sort(walnut.begin(), walnut.end());
  EXPECT_EQ(walnut, (std::vector<std::string>{"0000", "0002"}));
}

TEST(OutlinePacker, QueuedRequestShowsTheBoxPackingAndAnAnswerLandsAtBoxCorners) {
  nesting::NestCache cache;
  std::vector<model::CutPart> parts;
  model::Part shifted;
  shifted.id = "s";
  shifted.outer = geometry::rectangle(-30, 12, 40, 20);  // its box does not start at the origin
  parts.push_back(cut_part(shifted, 0));
  PackSheet sheet{100, 100, 5, 0};
  Packer packer = outline_packer(cache, {0, 90}, box_packer({0, 90}));

  std::vector<nesting::NestJob> jobs;
  cache.store({"warm-up", {}, {100, 100, 0, 0, {}}}, {}, 1e6);  // makes every request look slow
  Packing queued = cache.capture_jobs([&](const nesting::NestJob& job) { jobs.push_back(job); },
                                      [&] { return packer(parts, sheet); });
  EXPECT_EQ(jobs.size(), 1u);
  ASSERT_EQ(queued.result.sheets.size(), 1u);
  EXPECT_DOUBLE_EQ(queued.result.sheets[0].items[0].x, 5);  // the box packer's corner

  Packing nested = packer(parts, sheet);  // no queue: nests at once
  ASSERT_EQ(nested.result.sheets.size(), 1u);
  const NestItem& item = nested.result.sheets[0].items[0];
  EXPECT_NEAR(item.x, 5.75, 1e-9);
  EXPECT_NEAR(item.y, 5.75, 1e-9);
}

}  // namespace
}  // namespace corvane::arrange
