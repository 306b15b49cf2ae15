// The DXF reader: units and the plausible-size rule, bulges, splines, blocks, paper space, extrusion,
// its error sentences, and the plain SVG it makes.
#include <gtest/gtest.h>

#include <cmath>

#include "studio/document/writers/dxf_reader.h"
#include "studio/document/writers/dxf_writer.h"
#include "studio/document/writers/svg_scene.h"

namespace corvane::writers {
namespace {

// A DXF of the given entities (group code and value lines), with an optional header and blocks.
std::string dxf_of(const std::string& entities, int insunits = 0, const std::string& blocks = "") {
  std::string out;
  if (insunits != 0) out += "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + std::to_string(insunits) + "\n0\nENDSEC\n";
  if (!blocks.empty()) out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  return out + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string line(double x0, double y0, double x1, double y1, const std::string& extra = "") {
  auto n = [](double v) { return std::to_string(v); };
  return "0\nLINE\n8\n0\n" + extra + "10\n" + n(x0) + "\n20\n" + n(y0) + "\n11\n" + n(x1) + "\n21\n" + n(y1) + "\n";
}

TEST(DxfReader, ErrorSentences) {
  const std::pair<std::string, std::string> cases[] = {
      {"AutoCAD Binary DXF\r\n\x1a", "This is not an ASCII DXF file."},
      {"0\nSECTION\nx\nENTITIES\n", "This is not an ASCII DXF file."},
      {dxf_of(""), "The DXF has no outlines."},
      {dxf_of("0\nTEXT\n1\nhello\n0\nCIRCLE\n40\n0\n"), "The DXF has no outlines."},
      {dxf_of(line(0, 0, 1, 0, "67\n1\n")), "The DXF has no outlines."},
  };
  for (const auto& [text, sentence] : cases) EXPECT_EQ(read_dxf(text).error, sentence) << text;
  const DxfReadResult counted = read_dxf(dxf_of("0\nTEXT\n1\nhello\n0\nPOLYLINE\n70\n64\n0\nSEQEND\n" + line(0, 0, 1, 1)));
  ASSERT_TRUE(counted.ok());
  EXPECT_EQ(counted.drawing.skipped, (std::map<std::string, int>{{"MESH", 1}, {"TEXT", 1}}));
}

TEST(DxfReader, UnitsAndThePlausibleSize) {
  struct Case {
    int insunits;
    double raw_width;
    double width;
    bool warned;
  };
  const Case cases[] = {{6, 2, 2000, false},   {6, 2000, 2000, true}, {1, 10, 254, false},
                        {0, 300, 300, false},  {4, 300, 300, false},  {5, 30, 300, false},
                        {1, 4000, 4000, true}, {3, 12, 12, false}};
  for (const Case& c : cases) {
    const DxfReadResult read = read_dxf(dxf_of(line(0, 0, c.raw_width, c.raw_width / 2), c.insunits));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_NEAR(read.drawing.width, c.width, 1e-9) << c.insunits << " " << c.raw_width;
    EXPECT_EQ(read.drawing.warnings.size(), c.warned ? 1u : 0u) << c.insunits << " " << c.raw_width;
  }
  EXPECT_EQ(read_dxf(dxf_of(line(0, 0, 2000, 1), 6)).drawing.warnings.front(),
            "The file says its units are m, but that would make it 2000 m wide, so it was read in millimetres.");
}

TEST(DxfReader, BulgeOfOneIsAHalfCircle) {
  const DxfReadResult read = read_dxf(dxf_of("0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n"));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.drawing.lines.size(), 1u);
  EXPECT_NEAR(read.drawing.width, 10, 1e-9);
  EXPECT_NEAR(read.drawing.height, 5, 1e-9);
  // Counter-clockwise from (0, 0) to (10, 0) with y up runs below the chord: y down, the half circle
  // hangs from the top edge around the centre (5, 0).
  for (const geometry::Point& p : read.drawing.lines[0].points) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-9);
  const double deviation = 5 * (1 - std::cos(M_PI / 2 / static_cast<double>(read.drawing.lines[0].points.size() - 1)));
  EXPECT_LE(deviation, 0.05);
}

TEST(DxfReader, ArcsEllipsesSplinesAndExtrusion) {
  const std::string entities =
      "0\nARC\n10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n"
      "0\nCIRCLE\n10\n100\n20\n100\n40\n5\n230\n-1\n"
      "0\nELLIPSE\n10\n50\n20\n50\n11\n20\n21\n0\n40\n0.5\n"
      // A clamped quadratic spline through (0, 0), (10, 20), (20, 0): its ends are its end points.
      "0\nSPLINE\n71\n2\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n10\n20\n20\n10\n20\n20\n0\n";
  const DxfReadResult read = read_dxf(dxf_of(entities));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.drawing.lines.size(), 4u);
  // Angles far beyond a turn are taken modulo a turn (they once looped without end).
  const DxfReadResult huge = read_dxf(dxf_of("0\nARC\n10\n0\n20\n0\n40\n5\n50\n3e13\n51\n-4e15\n"
                                             "0\nELLIPSE\n10\n0\n20\n0\n11\n5\n21\n0\n40\n0.5\n41\n1e300\n42\n-1e300\n"));
  ASSERT_TRUE(huge.ok()) << huge.error;
  EXPECT_EQ(huge.drawing.lines.size(), 2u);
  EXPECT_FALSE(read.drawing.lines[0].closed);
  EXPECT_TRUE(read.drawing.lines[1].closed);
  EXPECT_TRUE(read.drawing.lines[2].closed);
  // The mirrored circle stands at x = -100: the drawing spans -105 .. 70 (the ellipse's right end).
  EXPECT_NEAR(read.drawing.width, 175, 1e-9);
  const auto& spline = read.drawing.lines[3].points;
  EXPECT_NEAR(spline.front().x, 105, 1e-9);
  EXPECT_NEAR(spline.back().x, 125, 1e-9);
  EXPECT_EQ(spline.size(), 1u + 23u);  // one span, its control polygon 44.7 long: 23 steps
}

TEST(DxfReader, BlocksNestAndAreCapped) {
  const std::string block = "0\nBLOCK\n2\nB\n10\n1\n20\n1\n" + line(1, 1, 2, 1) + "0\nENDBLK\n";
  const DxfReadResult read = read_dxf(dxf_of("0\nINSERT\n2\nB\n10\n10\n20\n0\n41\n2\n42\n2\n50\n90\n", 0, block));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.drawing.lines.size(), 1u);
  EXPECT_NEAR(read.drawing.width, 0, 1e-9);
  EXPECT_NEAR(read.drawing.height, 2, 1e-9);
  // Ten levels, each referring to the one below ten times: far too many lines.
  std::string blocks = "0\nBLOCK\n2\nL0\n" + line(0, 0, 1, 0) + "0\nENDBLK\n";
  for (int level = 1; level <= 10; ++level) {
    blocks += "0\nBLOCK\n2\nL" + std::to_string(level) + "\n";
    for (int k = 0; k < 10; ++k) blocks += "0\nINSERT\n2\nL" + std::to_string(level - 1) + "\n10\n" + std::to_string(k) + "\n";
    blocks += "0\nENDBLK\n";
  }
  EXPECT_EQ(read_dxf(dxf_of("0\nINSERT\n2\nL10\n", 0, blocks)).error, "The drawing is too detailed.");
  // Nine levels of empty blocks: no point at all, still stopped.
  std::string empty = "0\nBLOCK\n2\nE0\n0\nENDBLK\n";
  for (int level = 1; level <= 8; ++level) {
    empty += "0\nBLOCK\n2\nE" + std::to_string(level) + "\n";
    for (int k = 0; k < 40; ++k) empty += "0\nINSERT\n2\nE" + std::to_string(level - 1) + "\n";
    empty += "0\nENDBLK\n";
  }
  EXPECT_EQ(read_dxf(dxf_of(line(0, 0, 1, 1) + "0\nINSERT\n2\nE8\n", 0, empty)).error, "The drawing is too detailed.");
}

TEST(DxfReader, PlainSvgOfTheDrawing) {
  const DxfReadResult read = read_dxf(dxf_of(line(0, 0, 10, 0) + line(0, 0, 0, 0.001) + line(0, 0, 0, 5)));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(dxf_to_svg(read.drawing),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"5mm\" viewBox=\"0 0 10 5\">\n"
            "<path fill=\"none\" stroke=\"#FF0000\" stroke-width=\"0.2\" d=\"M 0 5 L10 5 M 0 5 M 0 5 L0 0\"/>\n</svg>\n");
  EXPECT_TRUE(read_svg(dxf_to_svg(read.drawing)).ok());
}

// What the writer writes comes back: the same lines, moved so the top-left corner is at 0, 0.
TEST(DxfReader, ReadsWhatTheWriterWrites) {
  const SvgReadResult svg = read_svg(
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 80"><path d="M 10 20 L 90 20 L 90 70 Z"/>)svg"
      R"svg(<circle cx="50" cy="40" r="10" stroke="#f00"/></svg>)svg");
  const DxfReadResult read = read_dxf(write_dxf(svg.drawing, false).dxf);
  ASSERT_TRUE(read.ok()) << read.error;
  const auto& layer = svg.drawing.layers.front();
  ASSERT_EQ(read.drawing.lines.size(), 2u);
  const auto& triangle = read.drawing.lines[0].points;
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_NEAR(triangle[1].x, 80, 1e-9);
  EXPECT_NEAR(triangle[2].y, 50, 1e-9);
  EXPECT_EQ(read.drawing.lines[1].points.size(), layer.items[1].lines[0].points.size());
}

}  // namespace
}  // namespace corvane::writers
