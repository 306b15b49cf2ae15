/*
 * Tests drawing_archive, which turns an SVG or DXF file's bytes into either a Studio archive or a
 * one-sentence refusal. The first test reads each archive back through read_studio_archive, so a
 * pass also shows that the writer and the reader agree. The second test checks the exact refusal
 * sentence for three inputs: text that is not SVG, an SVG with only text, and a malformed DXF.
 */
#include <gtest/gtest.h>

#include <string>

#include "studio/document/project/drawing_archive.h"
#include "studio/document/project/studio_archive.h"

namespace corvane::project {
namespace {

constexpr std::string_view kDot =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// An SVG drawing with one stroked rectangle and one embedded PNG picture. The archive must carry
// exactly one asset, and the report must count two paths.
std::string svg_with_picture() {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' viewBox='0 0 100 50'>"
         "<rect x='10' y='10' width='30' height='20' fill='none' stroke='#FF0000'/>"
         "<image x='50' y='10' width='20' height='20' href='data:image/png;base64," +
         std::string(kDot) + "'/></svg>";
}

// An ASCII DXF holding one LWPOLYLINE with four vertices, (0,0), (40,0), (40,30) and (0,30). Group
// 70 set to 1 marks the polyline closed, so it makes one path.
constexpr std::string_view kSquareDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(DrawingArchive, ADrawingBecomesAProjectFileThatOpens) {
  struct Case {
    std::string file_name, bytes, save_name;
    double sheet_w;
    int objects;  // the picture counts as one
    std::size_t assets;
  };
  // The expected sheet is 10 units wider than the drawing in both cases: 100 becomes 110 and 40
  // becomes 50. The save name drops any folder and the old extension, ignoring its case, and adds
  // ".crvp".
  const Case cases[] = {
      {"Tea tray.svg", svg_with_picture(), "Tea tray.crvp", 110, 2, 1},
      {"parts/bracket.DXF", std::string(kSquareDxf), "bracket.crvp", 50, 1, 0},
  };
  // Counts the finished cases, so a loop that silently ran nothing would fail.
  int ran = 0;
  for (const Case& c : cases) {
    auto made = drawing_archive(c.file_name, c.bytes, 1'767'225'600'000);
    ASSERT_TRUE(std::holds_alternative<DrawingArchive>(made)) << c.file_name << ": " << std::get<std::string>(made);
    const DrawingArchive& archive = std::get<DrawingArchive>(made);
    EXPECT_EQ(archive.name, c.save_name);
    // The report describes the drawing's paths and must not carry the document built from it.
    EXPECT_FALSE(archive.report.contains("document"));
    EXPECT_EQ(archive.report["paths"], c.objects) << c.file_name;
    // Opening the made bytes as an ordinary project archive must succeed, yield one sheet and
    // include the drawn thumbnail.
    const StudioArchive read = read_studio_archive(archive.bytes);
    ASSERT_TRUE(read.error.empty()) << read.error;
    ASSERT_EQ(read.document->sheets.size(), 1u);
    EXPECT_EQ(read.document->sheets[0].w, c.sheet_w) << c.file_name;
    EXPECT_EQ(read.assets.size(), c.assets) << c.file_name;
    EXPECT_TRUE(read.thumbnail) << c.file_name;
    ++ran;
  }
  EXPECT_EQ(ran, 2);
}

TEST(DrawingArchive, AFileThatCannotBeCutSaysWhyInOneSentence) {
  const struct {
    std::string_view file_name, bytes, sentence;
  } cases[] = {
      {"notes.svg", "hello", "This file is not an SVG drawing."},
      {"words.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>Hi</text></svg>",
       "The SVG has no paths to cut. Convert text to paths and try again."},
      {"plan.dxf", "0\nSECTION\nnot a code\n", "This is not an ASCII DXF file."},
  };
  for (const auto& c : cases) {
    auto made = drawing_archive(c.file_name, c.bytes, 0);
    ASSERT_TRUE(std::holds_alternative<std::string>(made)) << c.file_name;
    EXPECT_EQ(std::get<std::string>(made), c.sentence) << c.file_name;
  }
}

}  // namespace
}  // namespace corvane::project
