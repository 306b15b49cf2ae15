// SVG drawings from outside as Studio path nodes: sizes and units, view boxes, transforms, the CSS
// cascade, layers by colour, tolerant reading of broken files, entity limits, and the studio's own
// SVG read back to the same outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_json.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/hinge_svg.h"
#include "studio/document/writers/svg_import.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/svg_text.h"
#include "studio/document/writers/tests/import_round_trip.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

// The default root maps a 100-unit viewBox onto 100 mm, so body coordinates are millimetres.
std::string svg_of(const std::string& body, const std::string& root = "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

// fields["subpaths"] holds the node's outlines in the path JSON form that read_subpaths decodes.
std::vector<geometry::Subpath> subpaths_of(const model::StudioNode& node) {
  return geometry::read_subpaths(node.fields.at("subpaths"));
}

// Each case imports one shape and checks its box in millimetres, the layer its colour gets, and
// the page size.
TEST(SvgImport, SizesTransformsAndStylesPlaceEachShape) {
  // The layer numbers seen in the cases: red is 2, blue 1, #00E000 3, #FF8000 5, #FF00FF 7, and a
  // shape that is only filled is 0.
  struct Case {
    std::string name, svg;
    geometry::Box box;  // mm
    int layer;
    double page_w, page_h;
  };
  const std::string square = "<rect x=\"1\" y=\"1\" width=\"1\" height=\"1\" stroke=\"#FF0000\" fill=\"none\"/>";
  // Traces. A 200-unit viewBox on 100 mm gives 0.5 mm per unit, so x 20 becomes 10. 96 px is 25.4
  // mm, and the Illustrator comment switches to 72 px per inch. 72 pt is 25.4 mm, so 10 mm + 72 pt
  // reaches 35.4. A 10 × 20 viewBox in a 100 mm square scales by 5, leaving 50 mm centred at
  // 25–75; with "none" it stretches to 0–100. In the nested case, scale(2) then translate(10)
  // moves x 1 to 12. rotate(90 1 1) takes (3, 1) to (1, 3). The nested svg scales by 10 from (10,
  // 10), so 1 becomes 20.
  const Case cases[] = {
      {"view box scaled to mm", svg_of("<rect x=\"20\" y=\"10\" width=\"20\" height=\"10\" stroke=\"red\" fill=\"none\"/>",
                                       "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\""),
       {10, 5, 20, 10}, 2, 100, 50},
      {"pixels at 96 per inch", svg_of("<rect x=\"96\" y=\"0\" width=\"96\" height=\"48\" fill=\"#000\"/>", "width=\"192\" height=\"96px\""),
       {25.4, 0, 50.8, 12.7}, 0, 50.8, 25.4},
      {"Adobe Illustrator at 72 per inch",
       "<!-- Generator: Adobe Illustrator 27 -->" +
           svg_of("<rect x=\"0\" y=\"0\" width=\"72\" height=\"36\" stroke=\"#00F\" fill=\"none\"/>", "width=\"72px\" height=\"72px\""),
       {0, 0, 25.4, 12.7}, 1, 25.4, 25.4},
      {"other units", svg_of("<rect x=\"1in\" y=\"10mm\" width=\"2cm\" height=\"72pt\" stroke=\"#00E000\" fill=\"none\"/>", "width=\"100mm\" height=\"100mm\""),
       {25.4, 10, 45.4, 35.4}, 3, 100, 100},
      {"height from the view box's aspect", svg_of(square, "width=\"50mm\" viewBox=\"0 0 10 20\""), {5, 5, 10, 10}, 2, 50, 100},
      {"aspect kept: centred", svg_of("<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" stroke=\"red\" fill=\"none\"/>",
                                      "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 10 20\""),
       {25, 0, 75, 100}, 2, 100, 100},
      {"aspect: none stretches", svg_of("<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" stroke=\"red\" fill=\"none\"/>",
                                        "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 10 20\" preserveAspectRatio=\"none\""),
       {0, 0, 100, 100}, 2, 100, 100},
      {"nested transforms", svg_of("<g transform=\"translate(10,0)\"><g transform=\"scale(2)\">" + square + "</g></g>"),
       {12, 2, 14, 4}, 2, 100, 100},
      {"rotate about a point", svg_of("<g transform=\"rotate(90 1 1)\"><line x1=\"1\" y1=\"1\" x2=\"3\" y2=\"1\" stroke=\"red\"/></g>"),
       {1, 1, 1, 3}, 2, 100, 100},
      {"nested svg with its own view box",
       svg_of("<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\" viewBox=\"0 0 2 2\">" + square + "</svg>"), {20, 20, 30, 30}, 2, 100, 100},
      {"use with an offset", svg_of("<defs><rect id=\"s\" width=\"2\" height=\"2\" stroke=\"#00F\" fill=\"none\"/></defs>"
                                    "<use href=\"#s\" x=\"5\" y=\"6\"/>"),
       {5, 6, 7, 8}, 1, 100, 100},
      {"tag rule beats the attribute", svg_of("<style>rect { stroke: #0000FF }</style>" + square), {1, 1, 2, 2}, 1, 100, 100},
      {"class beats tag", svg_of("<style>.c { stroke: #00E000 } rect { stroke: #0000FF }</style>"
                                 "<rect class=\"x c\" x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"none\"/>"),
       {1, 1, 2, 2}, 3, 100, 100},
      {"id beats class", svg_of("<style>#r { stroke: #FF0000 } .c { stroke: #00E000 }</style>"
                                "<rect id=\"r\" class=\"c\" x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"none\"/>"),
       {1, 1, 2, 2}, 2, 100, 100},
      {"style attribute beats id", svg_of("<style>#r { stroke: #FF0000 }</style>"
                                          "<rect id=\"r\" style=\"stroke:#FF8000\" x=\"1\" y=\"1\" width=\"1\" height=\"1\" fill=\"none\"/>"),
       {1, 1, 2, 2}, 5, 100, 100},
      {"inherited stroke", svg_of("<g stroke=\"rgb(0, 224, 0)\" fill=\"none\"><g>" + std::string("<circle cx=\"5\" cy=\"5\" r=\"2\"/>") + "</g></g>"),
       {3, 3, 7, 7}, 3, 100, 100},
      {"currentColor", svg_of("<g color=\"#FF00FF\"><path d=\"M1 1 L4 4\" stroke=\"currentColor\"/></g>"), {1, 1, 4, 4}, 7, 100, 100},
      {"fill only is engraved", svg_of("<ellipse cx=\"5\" cy=\"5\" rx=\"3\" ry=\"1\"/>"), {2, 4, 8, 6}, 0, 100, 100},
      {"svg: prefixes", "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\">"
                        "<svg:polygon points=\"1,1 3,1 3,2\" stroke=\"red\"/></svg:svg>",
       {1, 1, 3, 2}, 2, 10, 10},
  };
  // The CSS cases follow specificity: a tag rule over the presentation attribute, then class over
  // tag, id over class, and the style attribute over id.
  int ran = 0;
  for (const Case& c : cases) {
    const SvgImport read = import_svg(c.svg);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error;
    ASSERT_TRUE(read.group) << c.name;
    ASSERT_EQ(read.group->children.size(), 1u) << c.name;
    EXPECT_NEAR(read.box.min_x, c.box.min_x, 1e-4) << c.name;
    EXPECT_NEAR(read.box.min_y, c.box.min_y, 1e-4) << c.name;
    EXPECT_NEAR(read.box.max_x, c.box.max_x, 1e-4) << c.name;
    EXPECT_NEAR(read.box.max_y, c.box.max_y, 1e-4) << c.name;
    EXPECT_EQ(read.group->children[0].layer, c.layer) << c.name;
    EXPECT_NEAR(read.page_w, c.page_w, 1e-9) << c.name;
    EXPECT_NEAR(read.page_h, c.page_h, 1e-9) << c.name;
    ++ran;
  }
  // There are 19 cases; the count shows that none were passed over.
  EXPECT_EQ(ran, 19);
}

// Each case either fails with one sentence and no objects, or imports what can be parsed.
TEST(SvgImport, BrokenFilesAndEntitiesGetOneSentenceOrWhatCanBeRead) {
  // One 500-character entity used 9,000 times expands to 4,500,000 characters, past the
  // 4,000,000-character cap.
  std::string bomb = "<!DOCTYPE svg [<!ENTITY a \"" + std::string(500, 'x') + "\">]>";
  std::string body;
  for (int i = 0; i < 9000; ++i) body += "&a;";
  bomb += svg_of("<title>" + body + "</title>");
  // Each entity from l1 to l9 refers ten times to the one before it, so l9 would grow by a factor
  // of ten at each level. The expected title "l9" shows it is not expanded.
  std::string laughs = "<!DOCTYPE svg [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int k = 0; k < 10; ++k) refs += "&l" + std::to_string(i - 1) + ";";
      return refs;
    }() + "\">";
  laughs += "]>" + svg_of("<title>&l9;</title><path d=\"M1 1 L2 2\" stroke=\"red\"/>");
  const std::string path = "<path d=\"M1 1 L2 2\" stroke=\"red\"/>";
  struct Case {
    std::string name, svg, error;
    int objects;
    std::string title;
  };
  // "Stray closing tags" yields 2 objects because the inner path takes the group's unquoted
  // stroke=red. A reference the reader does not expand keeps only its name, set off by a space, as
  // the titles "Plate lid u" and "a x" show.
  const Case cases[] = {
      {"empty", "", "This file is not an SVG drawing.", 0, ""},
      {"not SVG", "<html><body>hi</body></html>", "This file is not an SVG drawing.", 0, ""},
      {"unclosed elements", "<svg width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"><g><path d=\"M0 0 L5 5\" stroke=\"red\">", "", 1, ""},
      {"stray closing tags and bare attributes", svg_of("</p><g hidden-flag stroke=red><path d=\"M1 1 L2 2\"/></g></x>" + path), "", 2, ""},
      {"junk before the root", "garbage<?xml version=\"1.0\"?>" + svg_of(path), "", 1, ""},
      {"a malformed path keeps its start", svg_of("<path d=\"M1 1 L5 1 L5 x 9\" stroke=\"red\"/>"), "", 1, ""},
      {"internal entities", "<!DOCTYPE svg [<!ENTITY t \"Plate lid\"><!ENTITY u \"&#38;\">]>" + svg_of("<title>&t;&u;</title>" + path), "", 1, "Plate lid u"},
      {"external entities are never read", "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + svg_of("<title>a&x;</title>" + path), "", 1, "a x"},
      {"nested entities are not expanded", laughs, "", 1, "l9"},
      {"entity expansion is capped", bomb, "The file's entities expand to more than 4,000,000 characters.", 0, ""},
  };
  int ran = 0;
  for (const Case& c : cases) {
    const SvgImport read = import_svg(c.svg);
    EXPECT_EQ(read.error, c.error) << c.name;
    EXPECT_EQ(read.objects, c.objects) << c.name;
    EXPECT_EQ(read.title, c.title) << c.name;
    ++ran;
  }
  EXPECT_EQ(ran, 10);
  // The path breaks at "x", and the two anchors read before it, (1, 1) and (5, 1), are kept.
  const SvgImport broken = import_svg(svg_of("<path d=\"M1 1 L5 1 L5 x 9\" stroke=\"red\"/>"));
  ASSERT_TRUE(broken.group);
  EXPECT_EQ(subpaths_of(broken.group->children[0]).at(0).nodes.size(), 2u);
}

// The data-URL picture is kept. The file-href picture, the texts, the external use, the hidden
// path and the path with no paint are counted and skipped.
TEST(SvgImport, CountsWhatItLeavesOutAndWarns) {
  const std::string png = "data:image/png;base64,iVBORw0KGgo=";
  const SvgImport read = import_svg(svg_of(
      "<text x=\"1\" y=\"1\">a</text><text>b</text><image href=\"photo.png\" width=\"5\" height=\"5\"/>"
      "<image href=\"" + png + "\" x=\"1\" y=\"2\" width=\"5\" height=\"5\"/><use href=\"other.svg#a\"/>"
      "<path d=\"M1 1 L2 2\" stroke=\"red\"/><path d=\"M1 1 L2 2\" stroke=\"red\" display=\"none\"/>"
      "<path d=\"M1 1 L2 2\" fill=\"none\"/><path id=\"path12\" d=\"M1 1 L2 2 Z\" stroke=\"red\" stroke-width=\"0\"/>"
      "<path id=\"Lid hinge!\" d=\"M1 1 L2 2 L1 2 Z\" stroke=\"#00F\" fill=\"none\"/>"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{"2 text objects were skipped. Convert text to paths before exporting the SVG.",
                                      "1 embedded image was skipped. Use File ▸ Import image to trace bitmaps.",
                                      "1 reference to other files was ignored.",
                                      "1 open path on cut layers: the laser cuts it as lines, not closed parts."}));
  // "hidden" counts 2: the display="none" path and the fill="none" path with no stroke.
  EXPECT_EQ(read.skipped, (std::map<std::string, int>{{"text", 2}, {"image", 1}, {"external", 1}, {"hidden", 2}}));
  ASSERT_EQ(read.pictures.size(), 1u);
  EXPECT_EQ(read.pictures[0].mime, "image/png");
  ASSERT_TRUE(read.group);
  ASSERT_EQ(read.group->children.size(), 4u);  // the picture, the red line, the filled triangle, the blue one
  EXPECT_EQ(read.group->children[0].type, model::NodeType::image);
  EXPECT_EQ(read.group->children[0].fields.at("assetId"), read.pictures[0].asset_id);
  // "path12" reads as a generated id, so the node falls back to "Path". It is filled by default,
  // since stroke-width 0 draws no stroke, and so goes to layer 0.
  EXPECT_EQ(read.group->children[2].name, "Path");  // a generated id is no name
  EXPECT_EQ(read.group->children[2].layer, 0);
  // Characters such as '!' are dropped from an id used as a name.
  EXPECT_EQ(read.group->children[3].name, "Lid hinge");
  EXPECT_EQ(read.objects, 4);
}

// 32 distinct stroke colours: 30 made up, the palette's exact blue, and #123456, which the caller
// maps.
TEST(SvgImport, EachStrokeColourGetsItsLayer) {
  std::string body;
  for (int i = 0; i < 30; ++i) {
    char colour[8];
    // Each colour is different, for example i = 0 gives #0AC800.
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", 10 + i, 200 - i, 7 * i);
    body += "<path d=\"M1 1 L2 2\" stroke=\"" + std::string(colour) + "\"/>";
  }
  body += "<path d=\"M1 1 L2 2\" stroke=\"#0000ff\"/><path d=\"M1 1 L2 2\" stroke=\"#123456\"/>";
  SvgImportOptions options;
  options.layer_map = {{"#123456", 9}};
  const SvgImport read = import_svg(svg_of(body), options);
  ASSERT_EQ(read.layers.size(), 32u);
  // The first 28 new colours take free layers 2 to 29 in the order they appear.
  for (int i = 0; i < 28; ++i) EXPECT_EQ(read.layers[static_cast<std::size_t>(i)].layer, i + 2) << i;
  EXPECT_GE(read.layers[28].layer, 2);  // every layer taken: the nearest palette colour
  EXPECT_EQ(read.layers[30].layer, 1);  // blue, exactly the palette's, and still free
  EXPECT_EQ(read.layers[31].layer, 9);  // the caller's map first
}

// Five open paths of three anchors each.
TEST(SvgImport, LimitsDropFurtherObjectsWithAWarning) {
  std::string body;
  for (int i = 0; i < 5; ++i) body += "<path d=\"M1 1 L2 2 L3 3\" stroke=\"red\"/>";
  SvgImportOptions options;
  options.max_objects = 3;
  const SvgImport read = import_svg(svg_of(body), options);
  EXPECT_EQ(read.objects, 3);
  EXPECT_EQ(read.warnings.back(), "The drawing is very large: only the first 3 objects were imported.");
  options.max_objects = 100;
  options.max_anchors = 7;
  // With a limit of 7 anchors, two paths use 6, and a third would reach 9, so only 2 objects are
  // imported.
  EXPECT_EQ(import_svg(svg_of(body), options).objects, 2);
}

// The text-only "Base" makes no sheet. The unnamed file takes its title "Sides", and its rectangle
// runs past the page, from x = -20 to 80.
TEST(SvgImport, SeveralFilesBecomeSheetsOfOneDocument) {
  const std::vector<SvgFile> files = {
      {"Lid", svg_of("<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" stroke=\"red\" fill=\"none\"/>"), {}, 96},
      {"Base", svg_of("<text>x</text>", "width=\"10mm\" height=\"10mm\""), {}, 96},
      {"", "<svg width=\"50mm\" height=\"20mm\" viewBox=\"0 0 50 20\"><title>Sides</title>"
           "<rect x=\"-20\" y=\"0\" width=\"100\" height=\"20\" stroke=\"#00F\" fill=\"none\"/></svg>", {}, 96},
  };
  const SvgDocument made = svg_document(files, {.id = "doc-1", .name = "Box", .now = "2026-01-01T00:00:00Z"});
  ASSERT_TRUE(made.ok()) << made.error;
  const model::StudioDocument& doc = *made.doc;
  ASSERT_EQ(doc.sheets.size(), 2u);
  EXPECT_EQ(doc.sheets[0].name, "Lid");
  // The page, 100 mm, plus a 5 mm margin on each side gives 110.
  EXPECT_EQ(doc.sheets[0].w, 110);  // the page, 100 mm, with 5 mm all round
  EXPECT_EQ(doc.sheets[1].name, "Sides");
  EXPECT_EQ(doc.sheets[1].x, 130);
  EXPECT_EQ(doc.sheets[1].w, 110);  // off the page: the drawing's own box
  // 155 is the sheet's x of 130, plus the 5 mm margin, plus 20 to bring the drawing's left edge at
  // -20 onto the margin; y is the margin, 5.
  EXPECT_EQ(doc.root.children[1].transform, (model::Transform{1, 0, 0, 1, 155, 5}));
  EXPECT_EQ(made.warnings, (std::vector<std::string>{
                               "Base: 1 text object was skipped. Convert text to paths before exporting the SVG.",
                               "Base: nothing to cut was found."}));
  EXPECT_EQ(made.objects, 2);
  // The built document, written as JSON and opened again, must still be a valid studio document.
  EXPECT_TRUE(std::holds_alternative<model::StudioDocument>(model::open_studio_document(model::to_json(doc))));
  // On its own, a file with nothing to cut fails with an error instead of a warning.
  EXPECT_EQ(svg_document({files[1]}, {.id = "d"}).error, "The SVG has no paths to cut. Convert text to paths and try again.");
}

// Gathers contours in layer, item and line order, the document order the round-trip helper pairs
// subpaths in. More than 10 compared anchors keeps an empty or tiny import from passing.
void expect_round_trip(const Drawing& made, const std::string& name) {
  std::vector<geometry::Contour> written;
  for (const DrawingLayer& layer : made.layers)
    for (const DrawingItem& item : layer.items)
      for (const geometry::Contour& contour : item.lines) written.push_back(contour);
  EXPECT_GT(testing::expect_import_round_trip(written, drawing_svg(made), name), 10) << name;
}

// Coordinates such as 10.00049 and 14.0005 sit close to the 0.001 mm tolerance, so rounding on
// export or import would show up. Two layouts go through this: a generator drawing on two sheets,
// and a hinge box made of rounded, slotted, open and closed paths.
TEST(SvgImport, OwnExportReadsBackWithinAMicron) {
  model::Layout layout;
  layout.width = 120;
  layout.height = 80;
  layout.sheets = {{0, 0, 60, 80, ""}, {60, 0, 60, 80, ""}};
  auto a = testing::rectangle_item("a", "A", 10.00049, 10.1234567, 30, 30);
  a.pt.cuts = {{{12, 12}, {14.0005, 14}}};
  a.pt.engrave = {testing::rectangle(11, 11, 3, 3)};
  auto b = testing::rectangle_item("b", "B", 70, 10, 30, 30, 1);
  b.pt.inner = {testing::rectangle(75, 15, 5, 5)};
  layout.items = {a, b};
  GeneratorSvgInfo info;
  expect_round_trip(gen_drawing(layout, info), "generator");

  HingeBoxDrawing shapes;
  shapes.width = 200.00049;
  shapes.height = 100;
  shapes.outline = {rounded_rect_path_data(10, 10, 50, 40, 5)};
  shapes.slots = {round_slot_path_data({20, 20}, {30, 20}, 3)};
  shapes.hinge = {"M 1,1 L 2,2", "M 3,3 L 4,4 L 3,4 Z"};
  shapes.score = {"M 5,5 L 6,6"};
  model::LayerSwitches layers;
  expect_round_trip(hinge_box_drawing(shapes, {}, layers, false), "hinge box");
}

}  // namespace
}  // namespace corvane::writers
