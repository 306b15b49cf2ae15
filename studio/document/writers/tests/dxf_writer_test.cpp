// The DXF writer: layer names and colours, units, closed polylines and texts, and the file read back
// and audited by ezdxf.
#include <gtest/gtest.h>

#include <sstream>

#include "studio/document/writers/dxf_writer.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/tests/real_readers.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

// The value lines that follow each group code line equal to `code` after the line `after`.
std::vector<std::string> values_after(const std::string& dxf, std::string_view after, std::string_view code,
                                      std::size_t count) {
  // Splits the DXF into lines and finds the first line equal to `after`. It then reads the lines
  // after it as code/value pairs, keeping the value of each pair whose code is `code` until
  // `count` are found. The scan runs on past the entity's end and never looks at later copies of
  // `after`. Example: $EXTMAX followed by 10, 10, 20, 5 with code 20 gives {"5"}.
  std::vector<std::string> lines;
  std::istringstream in(dxf);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> found;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != after) continue;
    for (std::size_t k = i + 1; k + 1 < lines.size() && found.size() < count; k += 2)
      if (lines[k] == code) found.push_back(lines[k + 1]);
    break;
  }
  return found;
}

// Records a non-fatal failure carrying the reader's error, yet still returns the drawing so the
// calling test goes on.
Drawing drawing_of(const std::string& svg) {
  SvgReadResult read = read_svg(svg);
  EXPECT_TRUE(read.ok()) << read.error;
  return read.drawing;
}

// A generator file with every layer: an engraved area, score lines, a hole, an open cut and the outline.
model::Layout generator_layout() {
  // One 100 × 60 mm plate at (10, 10) on a 120 × 80 sheet, given a hole, an open cut, a score line
  // and an engraved rectangle besides its outline, so every generator layer has content: five
  // shapes, counted below as five entities.
  model::Layout layout;
  layout.width = 120;
  layout.height = 80;
  model::LayoutItem item = testing::rectangle_item("p", "Plate", 10, 10, 100, 60);
  item.pt.inner = {testing::rectangle(20, 20, 10, 10)};
  item.pt.cuts = {{{40, 20}, {60, 20}}};
  item.pt.score = {{{20, 50}, {100, 50}}};
  item.pt.engrave = {testing::rectangle(70, 25, 20, 10)};
  layout.items.push_back(item);
  return layout;
}

// The cases show the name rules: spaces and dots become underscores, brackets and other
// punctuation except hyphens are dropped, underscores at the ends are trimmed, and a label with
// nothing left becomes layer 0. A colour that is no colour, such as url(#g), falls back to 7.
TEST(DxfWriter, LayerNamesAndColours) {
  struct Case {
    const char* label;
    const char* colour;
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"03 Inner cuts", "#00E000", "03_Inner_cuts", 3},
      {"03 Inner cuts (slots)", "#00E000", "03_Inner_cuts_slots", 3},
      {"  05 Score lines ", "#FF8000", "05_Score_lines", 30},
      {"02 Outline cut", "#FF0000", "02_Outline_cut", 1},
      {"01 Hinge slits", "#0000FF", "01_Hinge_slits", 5},
      {"00 Engrave", "#000000", "00_Engrave", 7},
      {"__Mixed.Case--name!!", "#808080", "Mixed_Case--name", 8},
      {"(((", "#c0c0c0", "0", 9},
      {"", "url(#g)", "0", 7},
      {"layer", "#F0F", "layer", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dxf_layer_name(c.label), c.name) << c.label;
    EXPECT_EQ(dxf_colour_index(c.colour), c.index) << c.colour;
  }
  // Names are cut to 60 characters.
  EXPECT_EQ(dxf_layer_name(std::string(80, 'a')), std::string(60, 'a'));
}

TEST(DxfWriter, InchesUnitsAndTurnedUpY) {
  // A 254 × 127 mm drawing, so its inch extents are exactly 10 by 5. SVG y runs down and DXF y
  // runs up, so y becomes height − y: the first point (25.4, 0) is written as (1, 5) in inches and
  // (25.4, 127) in millimetres.
  const Drawing drawing = drawing_of(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
      R"(width="254mm" height="127mm" viewBox="0 0 254 127">)"
      R"(<g inkscape:groupmode="layer" inkscape:label="03 Inner cuts" stroke="#00E000" fill="none">)"
      R"(<path d="M 25.4 0 L 50.8 25.4 L 25.4 0 Z"/><line x1="0" y1="127" x2="254" y2="127"/></g></svg>)");
  const DxfResult inches = write_dxf(drawing, true);
  EXPECT_EQ(values_after(inches.dxf, "$EXTMAX", "10", 1), std::vector<std::string>{"10"});
  EXPECT_EQ(values_after(inches.dxf, "$EXTMAX", "20", 1), std::vector<std::string>{"5"});
  EXPECT_EQ(values_after(inches.dxf, "$INSUNITS", "70", 1), std::vector<std::string>{"1"});
  // Layer 0 comes first beside the drawing's one layer, and the path and the line give two
  // polylines.
  EXPECT_EQ(inches.layers, (std::vector<std::string>{"0", "03_Inner_cuts"}));
  EXPECT_EQ(inches.polylines, 2);
  // The closed path repeats its first point: a closed polyline (flag 1) of two vertices.
  EXPECT_EQ(values_after(inches.dxf, "POLYLINE", "70", 1), std::vector<std::string>{"1"});
  EXPECT_EQ(values_after(inches.dxf, "VERTEX", "10", 1), std::vector<std::string>{"1"});
  EXPECT_EQ(values_after(inches.dxf, "VERTEX", "20", 1), std::vector<std::string>{"5"});
  const DxfResult mm = write_dxf(drawing, false);
  EXPECT_EQ(values_after(mm.dxf, "$INSUNITS", "70", 1), std::vector<std::string>{"4"});
  EXPECT_EQ(values_after(mm.dxf, "VERTEX", "20", 1), std::vector<std::string>{"127"});
  // The layer table record: name, flags 0, colour index 3 for the green stroke, linetype
  // CONTINUOUS.
  EXPECT_NE(mm.dxf.find("0\nLAYER\n2\n03_Inner_cuts\n70\n0\n62\n3\n6\nCONTINUOUS\n"), std::string::npos);
  EXPECT_TRUE(mm.dxf.ends_with("0\nENDSEC\n0\nEOF\n"));
}

// The first text is 10 high and turned −90° in SVG's y-down frame, and it comes out 7 high and
// turned +90° in the DXF's y-up frame. Middle anchor and baseline become codes 1 and 2, and its
// anchor y of 20 is written as 50 − 20 = 30. The & entity is decoded, and é becomes the \U+00E9
// escape.
TEST(DxfWriter, TextsKeepAnchorRotationAndSize) {
  const Drawing drawing = drawing_of(
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
      R"(viewBox="0 0 100 50"><g inkscape:groupmode="layer" inkscape:label="00 Engrave" fill="#000">)"
      R"(<text x="10" y="20" font-size="10" text-anchor="middle" dominant-baseline="middle" )"
      R"svg(transform="rotate(-90 10 20)">A &amp; B</text><text x="1" y="2" font-size="5">caf&#233;</text></g></svg>)svg");
  const DxfResult dxf = write_dxf(drawing, false);
  ASSERT_EQ(dxf.texts, 2);
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "1", 1), std::vector<std::string>{"A & B"});
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "40", 1), std::vector<std::string>{"7"});
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "50", 1), std::vector<std::string>{"90"});
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "72", 1), std::vector<std::string>{"1"});
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "21", 1), std::vector<std::string>{"30"});
  EXPECT_EQ(values_after(dxf.dxf, "TEXT", "73", 1), std::vector<std::string>{"2"});
  EXPECT_NE(dxf.dxf.find("\n1\ncaf\\U+00E9\n"), std::string::npos);
}

TEST(DxfWriter, EzdxfReadsTheGeneratorFileWithItsLayers) {
  // The expected report has each layer with its colour index, five entities and units 4, the
  // millimetre value also written as $INSUNITS above.
  CORVANE_REQUIRE_EZDXF();
  GeneratorSvgInfo info;
  info.generator_name = "test";
  ExportSettings settings;
  settings.format = "dxf";
  const ExportBundle bundle = export_drawing(gen_drawing(generator_layout(), info), settings, "plate");
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.file.name, "plate.dxf");
  EXPECT_EQ(bundle.file.mime, "application/dxf");
  const auto [ok, report] = testing::ezdxf_report({{"plate.dxf", bundle.file.data}});
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report,
            "file plate.dxf\naudit 0 0\nlayer 0 7\nlayer 00_Engrave 7\nlayer 01_Score_lines 5\nlayer 03_Inner_cuts 3\n"
            "layer 02_Outline_cut 1\nentities 5 0 0\nunits 4\n");
}

// The vertices of each POLYLINE, in order.
std::vector<int> vertex_counts(const std::string& dxf) {
  // Looks only at lines that follow a 0 line, the code that starts an entity. A value line that
  // reads 0 also marks the next line, but that line is a group code and never POLYLINE or VERTEX.
  std::vector<int> counts;
  std::istringstream in(dxf);
  std::string previous;
  for (std::string line; std::getline(in, line); previous = line) {
    if (previous != "0") continue;
    if (line == "POLYLINE") counts.push_back(0);
    if (line == "VERTEX") ++counts.back();
  }
  return counts;
}

// Curves, arcs and ellipses go into a DXF in the writer's own 0.02 mm segment counts, from an SVG from
// outside and from the studio's own path data alike.
TEST(DxfWriter, CurvesTakeTheirSegmentCounts) {
  // Open curves have one vertex more than segments, so the cubic's 28 segments give 29. Closed
  // circles and ellipses list each vertex once, so radius 10 gives 50.
  struct Case {
    std::string element;
    int vertices;
  };
  const Case cases[] = {
      {R"(<circle cx="50" cy="50" r="10"/>)", 50},                   // ceil(pi / acos(1 - 0.02 / 10))
      {R"(<ellipse cx="50" cy="50" rx="40" ry="0.001"/>)", 100},     // the larger radius
      {R"(<circle cx="50" cy="50" r="0.001"/>)", 12},                // at least 12
      {R"(<circle cx="50" cy="50" r="90000"/>)", 256},               // at most 256
      {R"(<path d="M 0 0 C 0 10 10 10 10 0"/>)", 29},                // ceil(sqrt(30 / 0.02) * 0.7) = 28 segments
      {R"(<path d="M 0 0 Q 5 10 10 0"/>)", 25},                      // 24 segments
      {R"(<path d="M 0 0 C 0 0.01 0.01 0.01 0.01 0"/>)", 5},         // at least 4 segments
      {R"(<path d="M 0 0 A 5 5 0 0 1 10 0"/>)", 19},                 // half a turn on r = 5: 18 segments
      {R"(<path d="M 0 0 A 1 1 0 0 1 10 0"/>)", 19},                 // radius scaled up to 5
      {R"(<path d="M 0 0 L 10 0 L 10 10"/>)", 3},
  };
  ExportSettings settings;
  settings.format = "dxf";
  settings.merge = false;
  int ran = 0;
  for (const Case& c : cases) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )"
                            R"(width="100mm" height="100mm" viewBox="0 0 100 100"><g inkscape:groupmode="layer" )"
                            R"(inkscape:label="02 Outline cut" fill="none" stroke="#FF0000">)" + c.element + "</g></svg>";
    const ExportBundle bundle = export_svg_file(svg, {}, settings, "curves");
    ASSERT_FALSE(bundle.error) << c.element;
    EXPECT_EQ(vertex_counts(bundle.file.data), std::vector<int>{c.vertices}) << c.element;
    ++ran;
  }
  // Confirms that the loop went through all ten cases.
  EXPECT_EQ(ran, 10);
  // The studio's own path data, as the hinge box writes its slots and rounded corners.
  Drawing own;
  // A drawing built in code, bypassing the SVG reader: its arc gives the same 19 vertices as the
  // SVG arc case, and the closed path gives 3 without repeating its start.
  own.width = own.height = 100;
  DrawingLayer& layer = own.layers.emplace_back(writer_layer("outline", "02 Outline cut", LayerPaint::stroked, "#FF0000"));
  layer.items.push_back(path_data_item("M 0 0 A 5 5 0 0 1 10 0"));
  layer.items.push_back(path_data_item("M 0 0 L 10 0 L 10 10 Z"));
  EXPECT_EQ(vertex_counts(export_drawing(own, settings, "own").file.data), (std::vector<int>{19, 3}));
}

}  // namespace
}  // namespace corvane::writers
