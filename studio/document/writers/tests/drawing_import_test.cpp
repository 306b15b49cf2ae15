// Picture files as documents: one image node on the engrave layer, sized at 96 pixels per inch up to
// 300 mm wide, on a sheet 20 mm larger; a file whose header gives no size is refused in one sentence.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "studio/document/writers/drawing_import.h"

namespace corvane::writers {
namespace {

// Big-endian: the most significant byte first.
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)}; }
// Little-endian, as the RIFF sizes need.
std::string le32(std::uint32_t v) { return {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)}; }

// Width and then height go in big-endian right after the fixed 16-byte start.
std::string png(std::uint32_t w, std::uint32_t h) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(w) + be32(h) + std::string(5, '\x08'); }
std::string jpeg(std::uint16_t w, std::uint16_t h) {
  return std::string("\xff\xd8\xff\xe0\x00\x04xx\xff\xc0\x00\x11\x08", 13) + char(h >> 8) + char(h & 0xff) + char(w >> 8) +
         char(w & 0xff) + std::string("\x03", 1) + std::string(9, '\0');
}
std::string webp_lossless(std::uint32_t w, std::uint32_t h) {
  // Packs width minus 1 into the low 14 bits and height minus 1 above them: 100 x 50 gives 99 | 49
  // << 14.
  return "RIFF" + le32(30) + "WEBPVP8L" + le32(10) + '\x2f' + le32((w - 1) | (h - 1) << 14) + std::string(5, '\0');
}

// At 96 px per inch, 960 px is 254 mm. 2000 px would be about 529 mm, so it is capped at 300 with
// the height kept in proportion. 100 px is 26.4583 mm. The expected sheets are 20 mm larger,
// rounded up to whole millimetres: 46.46 becomes 47 and 33.23 becomes 34.
TEST(PictureImport, APictureBecomesOneImageOnTheEngraveLayer) {
  const struct {
    std::string name, bytes, mime;
    double w, h, sheet_w, sheet_h;
  } cases[] = {
      {"Photo.PNG", png(960, 480), "image/png", 254, 127, 274, 147},
      {"wide.jpg", jpeg(2000, 1000), "image/jpeg", 300, 150, 320, 170},  // at most 300 mm wide
      {"logo.webp", webp_lossless(100, 50), "image/webp", 26.4583, 13.2292, 47, 34},
  };
  int ran = 0;
  for (const auto& c : cases) {
    auto read = read_drawing(c.name, c.bytes);
    ASSERT_TRUE(std::holds_alternative<DrawingFile>(read)) << c.name << ": " << std::get<std::string>(read);
    const DrawingFile& file = std::get<DrawingFile>(read);
    ASSERT_TRUE(file.document) << c.name;
    const model::StudioDocument& doc = *file.document;
    ASSERT_EQ(doc.sheets.size(), 1u);
    EXPECT_EQ(doc.sheets[0].w, c.sheet_w) << c.name;
    EXPECT_EQ(doc.sheets[0].h, c.sheet_h) << c.name;
    ASSERT_EQ(doc.root.children.size(), 1u);
    const model::StudioNode& image = doc.root.children[0];
    EXPECT_EQ(image.type, model::NodeType::image);
    EXPECT_EQ(image.layer, 0);
    // The picture sits 10 mm in from the sheet's corner, half of the 20 mm added.
    EXPECT_EQ(image.transform, (model::Transform{1, 0, 0, 1, 10, 10})) << c.name;
    EXPECT_NEAR(image.fields["w"].get<double>(), c.w, 1e-4) << c.name;
    EXPECT_NEAR(image.fields["h"].get<double>(), c.h, 1e-4) << c.name;
    ASSERT_EQ(file.pictures.size(), 1u);
    EXPECT_EQ(file.pictures[0].mime, c.mime);
    EXPECT_EQ(file.pictures[0].bytes, c.bytes);
    EXPECT_EQ(file.report["kind"], "picture");
    // The document must survive a round trip through JSON.
    EXPECT_TRUE(std::holds_alternative<model::StudioDocument>(model::open_studio_document(model::to_json(doc)))) << c.name;
    ++ran;
  }
  // Guards against the loop running fewer cases than listed.
  EXPECT_EQ(ran, 3);
  // Plain text, a zero width, a zero height and a truncated RIFF header must all be refused with
  // the same sentence.
  for (const std::string& bytes : {std::string("not a picture"), png(0, 10), jpeg(10, 0), std::string("RIFF\0\0\0\0WEBP", 12)})
    EXPECT_EQ(std::get<std::string>(read_drawing("photo.png", bytes)), "That image could not be read.");
}

}  // namespace
}  // namespace corvane::writers
