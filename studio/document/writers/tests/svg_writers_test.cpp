// The layered SVG writers: conventions, generator and hinge-box files, labels, calibration bar and
// clean-up, each file also drawn by rsvg-convert.
#include <gtest/gtest.h>
#include <unistd.h>

#include "studio/document/writers/calibration.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/hinge_svg.h"
#include "studio/document/writers/part_labels.h"
#include "studio/document/writers/repair.h"
#include "studio/document/writers/stroke_font.h"
#include "studio/document/writers/svg_text.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

using testing::rectangle;
using testing::rectangle_item;

// Doubled dashes are split by a space, so comment text cannot contain "--". Control characters
// other than tab and newline are removed first, which is why "a-\x01-b" still ends as "a- -b". A
// trailing dash is left in place by comment_safe. append_comment then puts a space before the
// closing marker, so the output never contains "--->".
TEST(SvgText, CommentsCannotEndEarly) {
  const std::pair<std::string, std::string> cases[] = {
      {"a--b", "a- -b"},
      {"a---b", "a- - -b"},
      {"a-\x01-b", "a- -b"},            // a removed control character does not separate the dashes
      {"x\x0b\x0cy\x1f", "xy"},
      {"tab\tand\nline", "tab\tand\nline"},
      {"-", "-"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(comment_safe(input), expected) << input;
  std::string out;
  append_comment(out, "ends with -");
  EXPECT_EQ(out, "<!-- ends with - -->\n");
  // The apostrophe is left as it is, while &, <, > and the double quote are escaped.
  EXPECT_EQ(escape_xml("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
}

// Base is 50 by 40 at (5,5). Lid sits beside it at x 60 with index 1 and one inner hole. Lid's
// name contains &, < and > to test escaping.
model::Layout two_part_layout() {
  model::Layout layout;
  layout.width = 120;
  layout.height = 60;
  layout.items.push_back(rectangle_item("base", "Base", 5, 5, 50, 40));
  layout.items.push_back(rectangle_item("lid", "Lid & <top>", 60, 5, 50, 40, 1));
  layout.items[1].pt.inner = {rectangle(70, 15, 10, 10)};
  return layout;
}

// The header is compared exactly. No hinge or labels layer is written because neither holds a
// path. "Test--box" appears as "Test- -box" inside the comment, and part names are escaped there.
TEST(GeneratorSvg, WritesOnlyLayersWithPathsAndListsEveryPart) {
  GeneratorSvgInfo info;
  info.generator_name = "Boxes";
  info.design_name = "Test--box";
  info.summary = "Two parts";
  const std::string svg = gen_svg(two_part_layout(), info);
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                              "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"120mm\" "
                              "height=\"60mm\" viewBox=\"0 0 120 60\">\n"));
  EXPECT_EQ(svg.find("id=\"hinge\""), std::string::npos);
  EXPECT_EQ(svg.find("id=\"labels\""), std::string::npos);
  EXPECT_NE(svg.find("<!-- Corvane Boxes: Test- -box. Two parts. Material 3 mm, kerf 0.15 mm (compensated). "
                     "Parts: Base, Lid &amp; &lt;top&gt;. -->"),
            std::string::npos);
  EXPECT_NE(svg.find("<g id=\"outline\" inkscape:groupmode=\"layer\" inkscape:label=\"02 Outline cut\" fill=\"none\" "
                     "stroke=\"#FF0000\" stroke-width=\"0.1\">\n  <path d=\"M 5,5 L 55,5 L 55,45 L 5,45 Z\"/>\n"),
            std::string::npos);
  EXPECT_NE(svg.find("inkscape:label=\"03 Inner cuts\""), std::string::npos);
  EXPECT_EQ(svg.find("data-part"), std::string::npos);  // no sheets known
  EXPECT_TRUE(svg.ends_with("</g>\n</svg>\n"));
  // EXPECT_RENDERS skips the rest of the test when rsvg-convert is missing; it comes last, so
  // every earlier check has already run.
  EXPECT_RENDERS(svg, "generator.svg");
}

// The quote in the id is escaped as &quot;. Base spans x 5 to 55 inside the first sheet (0 to 58)
// and Lid spans 60 to 110 inside the second (58 to 120), so sheets are numbered from 1.
TEST(GeneratorSvg, TagsPathsWithPartAndSheet) {
  model::Layout layout = two_part_layout();
  layout.items[0].pt.id = "a\"b";
  layout.sheets = {{0, 0, 58, 60, "Sheet 1 of 2"}, {58, 0, 62, 60, "Sheet 2 of 2"}};
  const std::string svg = gen_svg(layout, {});
  EXPECT_NE(svg.find("<path data-part=\"a&quot;b\" data-sheet=\"1\" d=\"M 5,5"), std::string::npos);
  EXPECT_NE(svg.find("data-part=\"lid\" data-sheet=\"2\""), std::string::npos);
}

// Offset ox = 1 shifts the picture and its clip from x 10 to 11, so the clip runs 11 to 31. The
// flip maps x to 42 - x, and 42 = 11 + 31, so the image mirrors within its own span. The address
// outside a data URL and the picture with its last flag set are not written. The xlink namespace
// appears because an image is written.
TEST(GeneratorSvg, PicturesAreCheckedClippedAndFlipped) {
  model::Layout layout = two_part_layout();
  model::PartPicture good{"data:image/png;base64,iVBORw0KGgo=", 10, 10, 20, 10, rectangle(10, 10, 20, 10), true, false};
  model::PartPicture outside{"https://example.com/x.png\" onload=\"x", 10, 10, 20, 10, std::nullopt, false, false};
  model::PartPicture preview{"data:image/png;base64,AAAA", 10, 10, 20, 10, std::nullopt, false, true};
  layout.items[0].pt.images = {good, outside, preview};
  layout.items[0].ox = 1;
  std::string svg = gen_svg(layout, {});
  EXPECT_NE(svg.find("xmlns:xlink=\"http://www.w3.org/1999/xlink\""), std::string::npos);
  EXPECT_NE(svg.find("<clipPath id=\"engrave-clip-0\"><path d=\"M 11,10 L 31,10 L 31,20 L 11,20 Z\"/></clipPath>"),
            std::string::npos);
  EXPECT_NE(svg.find("<g clip-path=\"url(#engrave-clip-0)\"><image x=\"11\" y=\"10\" width=\"20\" height=\"10\" "
                     "preserveAspectRatio=\"none\" transform=\"translate(42 0) scale(-1 1)\""),
            std::string::npos);
  EXPECT_EQ(svg.find("example.com"), std::string::npos);
  EXPECT_EQ(svg.find("AAAA"), std::string::npos);
  EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') > 0, true);

  // With the labels layer switched off, no image or xlink namespace is written and no labels layer
  // appears, even though the part now has an engraving.
  GeneratorSvgInfo no_labels;
  no_labels.layers.labels.exp = false;
  layout.items[0].pt.engrave = {rectangle(10, 30, 5, 5)};
  svg = gen_svg(layout, no_labels);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_EQ(svg.find("id=\"labels\""), std::string::npos);
  EXPECT_EQ(svg.find("xmlns:xlink"), std::string::npos);
}

// The SVG-only write formats the layout's polygons straight into the file; it must match, byte for
// byte, the SVG of the complete drawing every other writer reads.
TEST(GeneratorSvg, SvgOnlyWriteMatchesTheCompleteDrawing) {
  model::Layout layout = two_part_layout();
  layout.items[0].ox = 0.0004;  // rounds to 0 on the written grid
  // A small negative offset checks that both writers round the other side of zero alike.
  layout.items[0].oy = -0.0004;
  layout.items[1].ox = 1.23456;
  layout.items[1].pt.cuts = {{{62, 50}, {70, 52}}};
  layout.items[1].pt.score = {{{62, 8}, {100, 8}}};
  // The third engraving is an open two-point line, not a closed shape.
  layout.items[1].pt.engrave = {rectangle(80, 30, 5, 5), rectangle(81, 31, 2, 2), {{90, 30}, {91, 31}}};
  layout.items[0].pt.images = {{"data:image/png;base64,iVBORw0KGgo=", 10, 10, 20, 10, rectangle(10, 10, 20, 10)}};
  model::Layout on_sheets = layout;
  on_sheets.sheets = {{0, 0, 58, 60, "Sheet 1 of 2"}, {58, 0, 62, 60, "Sheet 2 of 2"}};
  int compared = 0;
  // Both the layout without sheets and the one with sheets are checked, since sheets add data-part
  // and data-sheet tags.
  for (const model::Layout* each : {&layout, &on_sheets}) {
    const Drawing complete = gen_drawing(*each, {});
    ASSERT_EQ(complete.layers.size(), 5u);
    for (const DrawingLayer& drawn : complete.layers)
      for (const DrawingItem& item : drawn.items) EXPECT_FALSE(item.box.empty()) << drawn.id;
    // Byte equality: the direct SVG write and drawing_svg of the complete drawing must produce
    // identical text.
    EXPECT_EQ(gen_svg(*each, {}), drawing_svg(complete));
    ++compared;
  }
  EXPECT_EQ(compared, 2);
}

// With two distinct tags, parts are grouped by tag with a note about separate sheets. The untagged
// Foot comes last, and names stay unescaped in this plain text.
TEST(GeneratorSvg, PartListGroupsTwoOrMoreTags) {
  model::Layout layout = two_part_layout();
  layout.items[0].pt.tag = "Birch";
  layout.items[1].pt.tag = "Acrylic";
  layout.items.push_back(rectangle_item("foot", "Foot", 0, 50, 5, 5, 2));
  EXPECT_EQ(part_list_text(layout),
            "Birch: Base; Acrylic: Lid & <top> (each material or stock on its own sheets); Foot");
}

TEST(CalibrationBar, RulerLengthFollowsTheSheetWidth) {
  // Thresholds: below 74 mm there is no bar; from 74 mm the ruler is 50 mm; from 124 mm it is 100
  // mm. Each threshold is the ruler length plus 24.
  const std::pair<double, double> cases[] = {{73, 0}, {74, 50}, {123.9, 50}, {124, 100}, {600, 100}};
  for (auto [width, ruler] : cases) {
    auto item = calibration_item({0, 0, width, 100, ""}, 0.2);
    if (ruler == 0) {
      EXPECT_FALSE(item) << width;
      continue;
    }
    ASSERT_TRUE(item) << width;
    // Index -1 marks the item as the calibration bar instead of a numbered part.
    EXPECT_EQ(item->i, -1);
    EXPECT_EQ(item->pt.id, "calibration");
    const auto& baseline = item->pt.score.front();
    EXPECT_DOUBLE_EQ(baseline.back().x - baseline.front().x, ruler) << width;
    EXPECT_DOUBLE_EQ(item->ox, 5);
    // The bar sits 5 mm from the sheet's left edge and 5 mm above its bottom; with a 100 mm sheet
    // and a 12 mm tall bar that is 100 - 5 - 12 = 83.
    EXPECT_DOUBLE_EQ(item->oy, 100 - 5 - 12);
    // The test square is 10 mm grown by half the kerf on every side.
    const auto box = model::bounding_box(item->pt.outline);
    EXPECT_NEAR(box.x1 - box.x0, 10.2, 1e-9);
    // The square starts 4 mm past the ruler, less half of the 0.2 kerf: 50 + 4 - 0.1 = 53.9 for
    // the 50 mm ruler.
    EXPECT_NEAR(box.x0, ruler + 4 - 0.1, 1e-9);
  }
  model::Layout layout;
  layout.width = 300;
  layout.height = 100;
  layout.sheets = {{0, 0, 150, 100, ""}, {150, 0, 150, 100, ""}};
  const std::string svg = gen_svg(with_calibration(layout, 0.1), {});
  // The bar placed on the second sheet has the id calibration-2 and is tagged with sheet 2.
  EXPECT_NE(svg.find("data-part=\"calibration-2\" data-sheet=\"2\""), std::string::npos);
  EXPECT_RENDERS(svg, "calibration.svg");
}

TEST(StrokeFont, MetricsAndGlyphs) {
  EXPECT_DOUBLE_EQ(stroke_text_width("", 6), 0);
  // At size 6 each character takes 5 units with one unit dropped at the end, so "AB" measures 2 *
  // 5 - 1 = 9.
  EXPECT_DOUBLE_EQ(stroke_text_width("AB", 6), 2 * 5 - 1);
  // "été" is five UTF-8 bytes but three characters, so it measures 14.
  EXPECT_DOUBLE_EQ(stroke_text_width("\u00e9t\u00e9", 6), 3 * 5 - 1);  // characters, not bytes
  const auto one = stroke_text("1", 6, {0, 10});
  ASSERT_EQ(one.size(), 2u);
  // The baseline is the given origin's y (10), and the glyph reaches 6 units above it, to y 4.
  EXPECT_EQ(one[0], (model::Polygon{{1, 5}, {2, 4}, {2, 10}}));
  // Lower case: the capital at 0.75 scale, half a unit right; unknown characters draw as "-".
  EXPECT_EQ(stroke_text("l", 6, {0, 0})[0].back(), (model::Point{0.5 + 3, 0}));
  EXPECT_EQ(stroke_text("~", 6, {0, 0}), stroke_text("-", 6, {0, 0}));
}

// The label's strokes must stay more than 1 mm inside the 60 by 30 outline. An 8 by 4 part is too
// small for a label, and here the one cut line inside the full-size part is enough to suppress it.
TEST(PartLabels, PlacedInsideAndOnlyWhereTheyFit) {
  model::CutPart part;
  part.name = "Side 1";
  part.outline = {rectangle(0, 0, 60, 30)};
  auto label = part_label(part);
  ASSERT_TRUE(label);
  for (const auto& stroke : *label)
    for (const auto& p : stroke) {
      EXPECT_GT(p.x, 1);
      EXPECT_LT(p.x, 59);
      EXPECT_GT(p.y, 1);
      EXPECT_LT(p.y, 29);
    }
  part.outline = {rectangle(0, 0, 8, 4)};
  EXPECT_FALSE(part_label(part));
  part.outline = {rectangle(0, 0, 60, 30)};
  part.cuts = {{{1, 1}, {5, 5}}};
  EXPECT_FALSE(part_label(part));
}

TEST(Repair, RemovesRepeatsEmptiesAndLinesCutTwice) {
  model::Layout layout;
  layout.width = layout.height = 100;
  auto item = rectangle_item("p", "P", 0, 0, 40, 20);
  // The same outline again, reversed and starting from another corner.
  item.pt.outline.push_back({{40, 20}, {40, 0}, {0, 0}, {0, 20}});
  layout.items.push_back(item);
  RepairResult result = repair_layout(layout);
  EXPECT_EQ(result.layout.items[0].pt.outline.size(), 1u);
  EXPECT_EQ(repair_summary(result.counts), "Cleaned up: removed 1 line cut twice.");

  auto messy = rectangle_item("q", "Q", 0, 0, 10, 10);
  // Points 0.00001 and 0.00005 from the corner count as two repeated points. The collinear inner
  // shape counts as one empty shape, and the reversed cut as one line cut twice.
  messy.pt.outline[0].insert(messy.pt.outline[0].begin() + 1, {0.00001, 0});
  messy.pt.outline[0].push_back({0, 0.00005});
  messy.pt.inner = {{{1, 1}, {2, 1}, {3, 1}}};
  messy.pt.cuts = {{{1, 1}, {5, 5}}, {{5, 5}, {1, 1}}};
  layout.items = {messy};
  result = repair_layout(layout);
  EXPECT_EQ(repair_summary(result.counts),
            "Cleaned up: removed 2 repeated points, 1 empty shape, 1 line cut twice.");
  // With no counts the summary is empty, not a sentence.
  EXPECT_EQ(repair_summary({}), "");

  // The calibration bar keeps both of its identical outlines; repair leaves this item's repeats in
  // place.
  model::LayoutItem bar = rectangle_item("calibration", "Calibration bar", 0, 0, 1, 1, -1);
  bar.pt.outline.push_back(bar.pt.outline[0]);
  layout.items = {bar};
  EXPECT_EQ(repair_layout(layout).layout.items[0].pt.outline.size(), 2u);
}

// Sides with no length get no L command. With radius 15 on a height of 30 the vertical sides
// vanish. A 20 by 20 square with radius 10 becomes four arcs, and radius 0 gives a plain rectangle
// closed by an explicit L back to the start.
TEST(HingeSvg, RoundedRectanglesWriteOnlySidesWithLength) {
  const std::pair<std::string, std::string> cases[] = {
      {rounded_rect_path_data(10, 10, 80, 30, 15),
       "M 25,10 L 75,10 A15,15 0 0 1 90,25 A15,15 0 0 1 75,40 L 25,40 A15,15 0 0 1 10,25 A15,15 0 0 1 25,10 Z"},
      {rounded_rect_path_data(0, 0, 20, 20, 10),
       "M 10,0 A10,10 0 0 1 20,10 A10,10 0 0 1 10,20 A10,10 0 0 1 0,10 A10,10 0 0 1 10,0 Z"},
      {rounded_rect_path_data(0, 0, 4, 2, 0), "M 0,0 L 4,0 L 4,2 L 0,2 L 0,0 Z"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

// The slot between (120,20) and (150,20) with width 4 has radius 2, so it spans y 18 to 22. The
// wall label's last flag writes it rotated by -90 degrees about its own point. The layers are
// written labels, slots, hinge, outline, as the ordering checks require.
TEST(HingeSvg, ArcsLayersAndComment) {
  HingeBoxDrawing drawing;
  drawing.width = 200;
  drawing.height = 100;
  drawing.outline = {rounded_rect_path_data(10, 10, 80, 60, 5)};
  drawing.slots = {round_slot_path_data({120, 20}, {150, 20}, 4)};
  drawing.labels = {{"Wall", 150, 60, wall_label_size(44, true), true}};
  HingeBoxInfo info;
  info.W = 80;
  info.D = 60;
  info.H = 50;
  info.lid = "lift-off";
  info.pattern = "straight";
  info.Ky = 0.2;
  std::string svg = layered_svg(drawing, info, {}, true);
  EXPECT_NE(svg.find("M 15,10 L 85,10 A5,5 0 0 1 90,15 L 90,65 A5,5 0 0 1 85,70"), std::string::npos);
  EXPECT_NE(svg.find("M 120,22 L 150,22 A2,2 0 0 0 150,18 L 120,18 A2,2 0 0 0 120,22 Z"), std::string::npos);
  EXPECT_NE(svg.find("Corvane living-hinge box: 80x60 x 50 mm, lift-off lid, straight pattern. Material 3 mm, kerf "
                     "0.15 mm across vertical edges and 0.2 mm across horizontal ones (compensated). Cut order: "
                     "slots, hinge, outline."),
            std::string::npos);
  EXPECT_NE(svg.find("transform=\"rotate(-90 150 60)\">Wall</text>"), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"hinge\""), std::string::npos);  // written empty while its switch is on
  EXPECT_LT(svg.find("id=\"labels\""), svg.find("id=\"slots\""));
  EXPECT_LT(svg.find("id=\"slots\""), svg.find("id=\"hinge\""));
  EXPECT_LT(svg.find("id=\"hinge\""), svg.find("id=\"outline\""));
  EXPECT_RENDERS(svg, "hinge.svg");

  info.shape = BoxShape::round;
  // For a round box only the width is given, after the diameter sign.
  EXPECT_EQ(box_size_text(info), "cylinder \u00d880");
  EXPECT_DOUBLE_EQ(part_label_size(std::nullopt, 100, 20), 3);
  EXPECT_DOUBLE_EQ(part_label_size(4, 100, 20), 2);
}

}  // namespace
}  // namespace corvane::writers
