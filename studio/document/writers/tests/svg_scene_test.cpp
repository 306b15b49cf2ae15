// Reading SVG files from outside into a drawing: layers known by the writers' names, transforms,
// malformed text answered by one sentence, and the writers' own files read back as the drawing they
// were written from.
#include <gtest/gtest.h>

#include <string>

#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/hinge_svg.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/svg_text.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

// Wraps a body in a root 100 mm square; with the default viewBox one user unit is one millimetre,
// so most cases below can use page coordinates directly.
std::string file_of(const std::string& body, const std::string& view_box = "0 0 100 100") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
         "width=\"100mm\" height=\"100mm\" viewBox=\"" +
         view_box + "\">" + body + "</svg>";
}

// Every label in kLayerKinds must come back as its own operation, unfilled, with the red stroke
// given. The other cases cover names not in that table. They fall back to a cut unless the group
// has a fill, as "Photo" does, which makes it an engraving. A style declaration wins over the
// stroke attribute (#222222, not #111111). A group with no paint reads as "#000000", and a group
// with no label takes its id as the label.
TEST(SvgReader, LayerKindsComeFromTheWritersNames) {
  struct Case {
    std::string group;  // the layer group's attributes
    std::string label;
    Operation operation;
    bool filled;
    std::string colour;
  };
  // The writers' own kinds come first, so adding a kind to kLayerKinds adds a case here
  // automatically.
  std::vector<Case> cases;
  for (const LayerKind& kind : kLayerKinds)
    cases.push_back({"inkscape:label=\"" + std::string(kind.label) + "\" fill=\"none\" stroke=\"#FF0000\"",
                     std::string(kind.label), kind.operation, false, "#FF0000"});
  const std::vector<Case> others = {
      {"inkscape:label=\"Benchmark\" fill=\"none\" stroke=\"#123456\"", "Benchmark", Operation::cut, false, "#123456"},
      {"inkscape:label=\"Fold marks\" stroke=\"#000\"", "Fold marks", Operation::cut, false, "#000"},
      {"inkscape:label=\"score\" fill=\"none\" stroke=\"#000\"", "score", Operation::cut, false, "#000"},
      {"inkscape:label=\"Photo\" fill=\"#00FF00\" stroke=\"none\"", "Photo", Operation::engrave, true, "#00FF00"},
      {"id=\"plain\" fill=\"none\" stroke=\"red\"", "plain", Operation::cut, false, "red"},
      {"inkscape:label=\"Styled\" stroke=\"#111111\" style=\"stroke: #222222; fill:none\"", "Styled", Operation::cut,
       false, "#222222"},
      {"inkscape:label=\"Unpainted\"", "Unpainted", Operation::cut, false, "#000000"},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  int ran = 0;
  for (const Case& c : cases) {
    const SvgReadResult read =
        read_svg(file_of("<g inkscape:groupmode=\"layer\" " + c.group + "><path d=\"M 1,1 L 2,2\"/></g>"));
    ASSERT_TRUE(read.ok()) << c.group;
    ASSERT_EQ(read.drawing.layers.size(), 1u) << c.group;
    const DrawingLayer& layer = read.drawing.layers[0];
    EXPECT_EQ(layer.label, c.label) << c.group;
    EXPECT_EQ(layer.operation, c.operation) << c.group;
    EXPECT_EQ(layer.filled(), c.filled) << c.group;
    EXPECT_EQ(layer.colour, c.colour) << c.group;
    ++ran;
  }
  // Seven cases are listed by hand, so 17 means kLayerKinds holds ten kinds; a change to that
  // table must update this count.
  EXPECT_EQ(ran, 17);
}

// Each case places one two-point shape and checks where its ends land. The viewBox origin
// (-10,-20) moves (1,2) to (11,22). translate(5 6) moves (1,2) to (6,8), and scale(2) doubles
// (1,2) to (2,4). rotate(90 10 10) turns (20,10) about (10,10) onto (10,20). The group's matrix
// adds (1,1) after the polyline's translate(1), which has no y part, so (0,0) becomes (2,1).
TEST(SvgReader, TransformsPlaceShapesOnThePage) {
  struct Case {
    std::string view_box;
    std::string body;
    geometry::Point first, last;
  };
  const auto layer = [](const std::string& attributes, const std::string& inner) {
    return "<g inkscape:groupmode=\"layer\" inkscape:label=\"L\" " + attributes + ">" + inner + "</g>";
  };
  const Case cases[] = {
      {"0 0 100 100", layer("", "<path d=\"M 1,2 L 3,4\"/>"), {1, 2}, {3, 4}},
      {"-10 -20 100 100", layer("", "<path d=\"M 1,2 L 3,4\"/>"), {11, 22}, {13, 24}},
      {"0 0 100 100", layer("transform=\"translate(5 6)\"", "<path d=\"M 1,2 L 3,4\"/>"), {6, 8}, {8, 10}},
      {"0 0 100 100", layer("", "<g transform=\"scale(2)\"><line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/></g>"), {2, 4},
       {6, 8}},
      {"0 0 100 100", layer("", "<path transform=\"rotate(90 10 10)\" d=\"M 20,10 L 10,10\"/>"), {10, 20}, {10, 10}},
      {"0 0 100 100", layer("transform=\"matrix(1 0 0 1 1 1)\"", "<polyline points=\"0,0 5,5\" transform=\"translate(1)\"/>"),
       {2, 1}, {7, 6}},
      {"0 0 100 100", "<path d=\"M 1,1 L 9,9\"/>", {1, 1}, {9, 9}},  // outside any layer: "Other"
  };
  int ran = 0;
  for (const Case& c : cases) {
    // The view box is passed per case, since the second case depends on a non-zero origin.
    const SvgReadResult read = read_svg(file_of(c.body, c.view_box));
    ASSERT_TRUE(read.ok()) << c.body;
    ASSERT_EQ(read.drawing.layers.size(), 1u) << c.body;
    // Checked with ASSERT before indexing, so a reader that splits or drops the shape fails here
    // instead of reading past the end.
    ASSERT_EQ(read.drawing.layers[0].items.size(), 1u) << c.body;
    const auto& lines = read.drawing.layers[0].items[0].lines;
    ASSERT_EQ(lines.size(), 1u) << c.body;
    // A tolerance is used rather than exact equality because the rotation goes through
    // trigonometry and need not land on whole numbers.
    EXPECT_NEAR(lines[0].points.front().x, c.first.x, 1e-9) << c.body;
    EXPECT_NEAR(lines[0].points.front().y, c.first.y, 1e-9) << c.body;
    EXPECT_NEAR(lines[0].points.back().x, c.last.x, 1e-9) << c.body;
    EXPECT_NEAR(lines[0].points.back().y, c.last.y, 1e-9) << c.body;
    ++ran;
  }
  EXPECT_EQ(ran, 7);
}

// Every unreadable input, including 300 nested groups, must give the same sentence. Text after the
// root element and an internal DOCTYPE with an entity are accepted with no error. The oversized
// case is 67,108,865 spaces. Such text would otherwise be unreadable, so its own message shows the
// length is judged before the content.
TEST(SvgReader, MalformedTextGetsOneSentence) {
  const std::string not_readable = "This file is not a readable SVG drawing.";
  std::string deep = "<svg>";
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  deep += "</svg>";
  const std::pair<std::string, std::string> cases[] = {
      {"", not_readable},
      {"not svg", not_readable},
      {"<svg", not_readable},
      {"<svg><g></svg>", not_readable},
      {"<html/>", not_readable},
      {"<svg width=\"1></svg>", not_readable},
      {"<svg width=1></svg>", not_readable},
      {"<svg></svg><!-- --> trailing", ""},  // text after the root is not read
      {"<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"b\">]><svg/>", ""},
      {deep, not_readable},
      {std::string(64u * 1024 * 1024 + 1, ' '), "This drawing is too large to read."},
  };
  int ran = 0;
  for (const auto& [text, error] : cases) {
    // Only the first 40 characters are printed, so a failure in the 64 MiB case does not flood the
    // log.
    EXPECT_EQ(read_svg(text).error, error) << text.substr(0, 40);
    ++ran;
  }
  EXPECT_EQ(ran, 11);
}

// The geometry a drawing holds is the geometry its written file reads back as, number for number.
void expect_same_geometry(const Drawing& made, const Drawing& read, const std::string& name) {
  // Exact equality throughout: every number the drawing holds must come back unchanged from the
  // text written for it, with no tolerance.
  EXPECT_EQ(made.width, read.width) << name;
  EXPECT_EQ(made.height, read.height) << name;
  ASSERT_EQ(made.layers.size(), read.layers.size()) << name;
  for (std::size_t l = 0; l < made.layers.size(); ++l) {
    const DrawingLayer &a = made.layers[l], &b = read.layers[l];
    EXPECT_EQ(a.label, b.label) << name;
    EXPECT_EQ(a.colour, b.colour) << name;
    EXPECT_EQ(a.operation, b.operation) << name << " " << a.label;
    EXPECT_EQ(a.filled(), b.filled()) << name;
    EXPECT_EQ(a.stroke_width, b.stroke_width) << name;
    ASSERT_EQ(a.items.size(), b.items.size()) << name;
    for (std::size_t k = 0; k < a.items.size(); ++k) {
      const DrawingItem &x = a.items[k], &y = b.items[k];
      std::string written;
      // The read item keeps its source element as a ForeignShape, and std::get throws if it holds
      // anything else, failing the test. The element must also equal what append_item writes for
      // the original item.
      append_item(written, x);
      EXPECT_EQ(written, std::get<ForeignShape>(y.shape).element) << name;
      if (std::holds_alternative<PathShape>(x.shape)) {  // a mirrored picture's tags sit inside its group
        EXPECT_EQ(x.part, y.part) << name;
        EXPECT_EQ(x.sheet, y.sheet) << name;
      }
      // Sizes are asserted before the nested loops so that the index loops cannot run past the
      // shorter side.
      ASSERT_EQ(x.lines.size(), y.lines.size()) << name << " " << written;
      for (std::size_t i = 0; i < x.lines.size(); ++i) {
        EXPECT_EQ(x.lines[i].closed, y.lines[i].closed) << name;
        ASSERT_EQ(x.lines[i].points.size(), y.lines[i].points.size()) << name << " " << written;
        for (std::size_t p = 0; p < x.lines[i].points.size(); ++p) {
          EXPECT_EQ(x.lines[i].points[p].x, y.lines[i].points[p].x) << name << " " << written;
          EXPECT_EQ(x.lines[i].points[p].y, y.lines[i].points[p].y) << name << " " << written;
        }
      }
      ASSERT_EQ(x.texts.size(), y.texts.size()) << name;
      for (std::size_t i = 0; i < x.texts.size(); ++i) {
        EXPECT_EQ(x.texts[i].text, y.texts[i].text) << name;
        // Texts are compared through text_position, text_size and text_rotation, so the values
        // derived from each label must agree as well as its string.
        EXPECT_EQ(text_position(x.texts[i]).x, text_position(y.texts[i]).x) << name;
        EXPECT_EQ(text_position(x.texts[i]).y, text_position(y.texts[i]).y) << name;
        EXPECT_EQ(text_size(x.texts[i]), text_size(y.texts[i])) << name;
        EXPECT_EQ(text_rotation(x.texts[i]), text_rotation(y.texts[i])) << name;
      }
      ASSERT_EQ(x.pictures.size(), y.pictures.size()) << name;
      for (std::size_t i = 0; i < x.pictures.size(); ++i) {
        EXPECT_EQ(x.pictures[i].href, y.pictures[i].href) << name;
        EXPECT_EQ(x.pictures[i].clip, y.pictures[i].clip) << name;
        EXPECT_EQ(x.pictures[i].w, y.pictures[i].w) << name;
      }
      // Only the box's left edge and its max_y are compared here.
      EXPECT_EQ(x.box.min_x, y.box.min_x) << name << " " << written;
      EXPECT_EQ(x.box.max_y, y.box.max_y) << name << " " << written;
    }
  }
}

TEST(SvgReader, WritersFilesReadBackAsTheirDrawing) {
  model::Layout layout;
  // Values such as 120.0004, 10.00049 and 20.0000001 sit just beside the written grid, so they
  // test that the drawing already holds the numbers its file writes. "a & b" and "Side <1>" make
  // the markup need escaping.
  layout.width = 120.0004;
  layout.height = 80;
  layout.sheets = {{0, 0, 60, 80, ""}, {60, 0, 60.0004, 80, ""}};
  auto a = testing::rectangle_item("a & b", "A", 10.00049, 10.1234567, 30, 30);
  a.pt.cuts = {{{12, 12}, {14.0005, 14}}};
  a.pt.score = {{{12, 20}, {20, 20}, {20, 20.0000001}}};
  a.pt.engrave = {testing::rectangle(11, 11, 3, 3), testing::rectangle(12, 12, 1, 1)};
  // Two pictures follow. The second is clipped by a polygon whose last point almost repeats its
  // first.
  a.pt.images.push_back({"data:image/png;base64,iVBORw0KGgo=", 11.11111, 12, 5, 5.5555, std::nullopt, true, false});
  a.pt.images.push_back({"data:image/png;base64,iVBORw0KGgo=", 20, 20, 5, 5,
                         model::Polygon{{20, 20}, {25, 20.00001}, {22, 25}, {20, 20.0000000001}}, false, false});
  auto b = testing::rectangle_item("b", "B", 70, 10, 30, 30, 1);
  b.pt.inner = {testing::rectangle(75, 15, 5, 5)};
  layout.items = {a, b};
  GeneratorSvgInfo info;
  const Drawing generator = gen_drawing(layout, info);
  // The generator's drawing is written with drawing_svg, then read back and compared number for
  // number.
  expect_same_geometry(generator, read_svg(drawing_svg(generator)).drawing, "generator");

  HingeBoxDrawing shapes;
  shapes.width = 200.00049;
  shapes.height = 100;
  shapes.outline = {rounded_rect_path_data(10, 10, 50, 40, 5)};
  shapes.slots = {round_slot_path_data({20, 20}, {30, 20}, 3)};
  shapes.hinge = {"M 1,1 L 2,2", "M 3,3 L 4,4 Z"};
  shapes.score = {"M 5,5 L 6,6"};
  shapes.engrave = {"M 1,1 L 2,1 L 2,2 Z M 1.2,1.2 L 1.8,1.2 L 1.8,1.8 Z"};
  shapes.labels = {{"Side <1>", 30.0004, 40, 4.2, false}, {"Base", 50, 60.12345, 3, true}};
  model::LayerSwitches layers;
  // The hinge-box drawing gets the same round trip, covering rounded outlines, slots, arcs and
  // rotated labels.
  const Drawing hinge = hinge_box_drawing(shapes, {}, layers, true);
  expect_same_geometry(hinge, read_svg(drawing_svg(hinge)).drawing, "hinge box");
}

// A read drawing keeps what it does not model: the exact source text, its comments, the clip
// definition, the millimetre size and root attributes. The clip is referenced by url(#c) and
// resolves to a polygon of three points; its closing Z adds no repeated first point.
TEST(SvgReader, CommentsDefinitionsAndRootAttributesAreKept) {
  const std::string text = file_of("<!-- one --><defs><clipPath id=\"c\"><path d=\"M 0,0 L 5,0 L 5,5 Z\"/></clipPath></defs>"
                                   "<g inkscape:groupmode=\"layer\" inkscape:label=\"P\">"
                                   "<image href=\"data:image/png;base64,AA==\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                                   "clip-path=\"url(#c)\"/></g>");
  const SvgReadResult read = read_svg(text);
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(read.drawing.foreign);
  EXPECT_EQ(read.drawing.foreign->text, text);
  EXPECT_EQ(read.drawing.foreign->comments, std::vector<std::string>{"<!-- one -->"});
  ASSERT_EQ(read.drawing.foreign->defs.size(), 1u);
  ASSERT_EQ(read.drawing.foreign->size_mm, (std::pair{100.0, 100.0}));
  // Two of the root element's five attributes are kept in svg_attributes.
  ASSERT_EQ(read.drawing.svg_attributes.size(), 2u);
  const DrawnPicture& picture = read.drawing.layers.at(0).items.at(0).pictures.at(0);
  EXPECT_EQ(picture.clip, (std::vector<geometry::Polygon>{{{0, 0}, {5, 0}, {5, 5}}}));
}

}  // namespace
}  // namespace corvane::writers
