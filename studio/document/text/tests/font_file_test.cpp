/*
 * Tests font file handling from upload to load: WOFF unpacking and its damaged-file errors, the
 * order of checks in prepare_font_file, what LoadedFont::open refuses, metrics read from bundled
 * fonts, and the round trip through the upload store. Fixtures come from TEXT_FIXTURES_DIR and
 * bundled fonts from CORVANE_SOURCE_FONTS_DIR. Damaged inputs are made by changing bytes of a good
 * WOFF at offsets in its 44-byte header and its 20-byte table directory entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/text/font_file.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/uploads.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::text {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
std::string fixture(const char* name) { return read_file(std::filesystem::path(TEXT_FIXTURES_DIR) / name); }

// Writes v big-endian, as WOFF stores its numbers, at byte `at`; the caller must make sure four
// bytes exist there.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

// The unpacked sfnt must be a whole number of four-byte words, and the font must map 'A' but not
// the accented letter the ASCII-only fixture lacks, which shows its tables came through.
TEST(Woff, UnpacksToTheSfntItCarries) {
  const auto sfnt = woff_to_sfnt(fixture("ascii-only.woff"));
  ASSERT_TRUE(sfnt.ok()) << sfnt.error;
  EXPECT_EQ(font_signature(sfnt.bytes), FontSignature::sfnt);
  EXPECT_EQ(sfnt.bytes.size() % 4, 0u);
  auto opened = LoadedFont::open("x", sfnt.bytes, "x");
  ASSERT_TRUE(std::holds_alternative<FontPtr>(opened));
  const auto& font = *std::get<FontPtr>(opened);
  EXPECT_NE(font.glyph_of('A'), 0u);
  EXPECT_EQ(font.glyph_of(U'\u00e9'), 0u);
}

TEST(Woff, DamagedFilesGiveOneSentence) {
  const std::string good = fixture("ascii-only.woff");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Forty bytes cannot hold the 44-byte header; the second case keeps the header and only two
  // directory entries.
  cases.push_back({"short header", good.substr(0, 40)});
  cases.push_back({"truncated directory", good.substr(0, 44 + 20 * 2)});
  std::string none = good;
  // Bytes 12 and 13 hold the table count, so zeroing them leaves a file with no tables.
  none[12] = 0, none[13] = 0;
  cases.push_back({"no tables", none});
  std::string outside = good;
  // Offset 4 within the first directory entry is that table's offset; pointing it near 2^31 puts
  // the table outside the file.
  put_u32(outside, 44 + 4, 0x7fffffff);
  cases.push_back({"table outside the file", outside});
  std::string larger = good;
  put_u32(larger, 44 + 12, 1);  // original smaller than compressed
  cases.push_back({"compressed above original", larger});
  std::string wrong_length = good;
  // The first compressed table inflates to fewer bytes than declared.
  for (std::size_t i = 0; i < 10; ++i) {
    // Each entry is read big-endian: bytes 8 to 11 are the compressed length and 12 to 15 the
    // original length. The first entry with compressed < original is a compressed table, and
    // declaring its original length 7 bytes longer makes inflation come out short.
    const std::size_t at = 44 + 20 * i;
    const auto compressed = (std::uint8_t(good[at + 8]) << 24) | (std::uint8_t(good[at + 9]) << 16) |
                            (std::uint8_t(good[at + 10]) << 8) | std::uint8_t(good[at + 11]);
    const auto original = (std::uint8_t(good[at + 12]) << 24) | (std::uint8_t(good[at + 13]) << 16) |
                          (std::uint8_t(good[at + 14]) << 8) | std::uint8_t(good[at + 15]);
    if (compressed < original) {
      put_u32(wrong_length, at + 12, std::uint32_t(original + 7));
      break;
    }
  }
  cases.push_back({"inflated length differs", wrong_length});
  std::string huge = good;
  // The loop runs over the table count from bytes 12 and 13 and sets every original length near
  // 2^32, so adding even two of them overflows 32 bits.
  for (std::size_t i = 0; i < std::size_t((std::uint8_t(good[12]) << 8) | std::uint8_t(good[13])); ++i)
    put_u32(huge, 44 + 20 * i + 12, 0xfffffff0);  // declared sizes that sum past 32 bits
  cases.push_back({"declared total far too large", huge});
  for (const auto& c : cases) EXPECT_EQ(woff_to_sfnt(c.bytes).error, kWoffDamaged) << c.what;
  // A plain TrueType file is not a damaged WOFF; it gets a different error.
  EXPECT_EQ(woff_to_sfnt(fixture("ascii-only.ttf")).error, kNotWoff);
}

TEST(FontUpload, ChecksNameSizeAndSignatureInOrder) {
  const std::string ttf = fixture("ascii-only.ttf");
  struct Case {
    std::string name;
    std::string bytes;
    std::string_view error;
  };
  // The cases follow the order of checks: extension before size, size (21 MiB here) before
  // signature, WOFF2 refused by its signature. "Font.TTF" shows the extension check ignores case,
  // and a .woff name holding TTF bytes passes, so the bytes' signature decides the format.
  const std::vector<Case> cases{
      {"font.txt", ttf, kWrongFontExtension},
      {"big.ttf", std::string(21 * 1024 * 1024, '\0'), kFontTooLarge},
      {"web.woff2", "wOF2" + std::string(100, '\0'), kWoff2Refused},
      {"cut.woff", fixture("ascii-only.woff").substr(0, 60), kWoffDamaged},
      {"Font.TTF", ttf, ""},
      {"really-a-ttf.woff", ttf, ""},
      {"web.woff", fixture("ascii-only.woff"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(prepare_font_file(c.name, c.bytes).error, c.error) << c.name;
}

TEST(LoadedFontTest, RefusesWhatIsNotAFont) {
  // Bytes with a WOFF signature are refused as packed: LoadedFont::open takes the sfnt that
  // prepare_font_file makes, not the WOFF itself.
  EXPECT_EQ(std::get<std::string>(LoadedFont::open("x", "wOFF....", "x")), kWebFontPacked);
  EXPECT_EQ(std::get<std::string>(LoadedFont::open("x", std::string(200, 'a'), "x")), kNotAFont);
  // A real TrueType file cut to its first 300 bytes is refused with the same message as bytes that
  // are no font at all.
  EXPECT_EQ(std::get<std::string>(LoadedFont::open("x", fixture("ascii-only.ttf").substr(0, 300), "x")), kNotAFont);
}

TEST(LoadedFontTest, MetricsComeFromTheFontWithTheCapHeightChecked) {
  FontLibrary library(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  const auto fredoka = library.get("fredoka");
  ASSERT_TRUE(fredoka.font) << fredoka.error;
  EXPECT_EQ(fredoka.font->units_per_em(), 1000);
  EXPECT_EQ(fredoka.font->cap_height(), 700);
  EXPECT_EQ(fredoka.font->name(), "Fredoka Bold");
  // Courgette's OS/2 table says 301 units; its "H" is far taller, so the top of "H" is used.
  const auto courgette = library.get("courgette");
  ASSERT_TRUE(courgette.font);
  EXPECT_GT(courgette.font->cap_height(), 1000);
  EXPECT_EQ(library.get("playfair-display").font->name(), "Corvane Display Black");
  EXPECT_EQ(library.get("comic").error, "Unknown font \u201ccomic\u201d. Pick another font.");
  EXPECT_EQ(library.get("upload:abc").error, kUploadMissing);
  FontLibrary empty([](std::string_view) { return std::nullopt; }, nullptr);
  EXPECT_EQ(empty.get("anton").error, "Could not load Anton (404).");
}

class UploadStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_.get()) << store_.error(); }
  store::testing::TemporaryStore store_{"text"};
  std::uint64_t next_ = 1;
  // A counter times a fixed constant gives a repeatable sequence of values, so each upload gets a
  // different id and every run gets the same ones.
  model::RandomSource random_ = [this] { return next_++ * 0x9E3779B97F4A7C15ull; };
};

TEST_F(UploadStore, AddedFontsAreListedOldestFirstAndRemoved) {
  const auto first = add_font_file(*store_, "mine.woff", fixture("ascii-only.woff"), 2000, random_);
  ASSERT_TRUE(first.error.empty()) << first.error;
  EXPECT_TRUE(first.id.starts_with("upload:"));
  EXPECT_EQ(first.name, "Fredoka Bold");
  // The second font is added later but with an earlier time, so the list, sorted by "added", puts
  // it first.
  const auto second = add_font_file(*store_, "other.ttf", fixture("ascii-only-2048.ttf"), 1000, random_);
  ASSERT_TRUE(second.error.empty());
  const auto listed = list_uploaded_fonts(*store_);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value->size(), 2u);
  EXPECT_EQ((*listed.value)[0].id, second.id);
  EXPECT_EQ((*listed.value)[1].fileName, "mine.woff");
  // Stored as an sfnt, whatever was uploaded.
  EXPECT_EQ(font_signature(read_uploaded_font(*store_, first.id)->bytes), FontSignature::sfnt);

  FontLibrary library(nullptr, store_.get());
  EXPECT_TRUE(library.get(first.id).font);
  ASSERT_TRUE(delete_uploaded_font(*store_, first.id));
  // forget drops the library's copy of the font, so the next get goes back to the store and finds
  // the upload missing.
  library.forget(first.id);
  EXPECT_EQ(library.get(first.id).error, kUploadMissing);

  // A refused file writes nothing: the list still holds only the one remaining upload.
  const auto refused = add_font_file(*store_, "bad.ttf", std::string(100, 'x'), 0, random_);
  EXPECT_EQ(refused.error, kNotAFont);
  EXPECT_EQ(list_uploaded_fonts(*store_).value->size(), 1u);
}

}  // namespace
}  // namespace corvane::text
