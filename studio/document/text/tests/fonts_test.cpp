/*
 * Tests the font catalogue and the bundled font files: the catalogue's size, order, unique ids,
 * categories and license files; how retired ids resolve; search; preview family names; the script
 * tags text gets; and whether bundled fonts can set accented Latin letters. Font files are read
 * from CORVANE_SOURCE_FONTS_DIR through a FontLibrary with no store. kWithoutLatinExtended splits
 * the catalogue for the last two tests: every other font must set each name in kNames, and four of
 * the listed fonts only the accented letters they compose from their own base letters and accents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/text/font_file.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/shaping.h"

namespace corvane::text {
namespace {

TEST(FontCatalogue, HasThirtyTwoFontsInOrderWithTheirFiles) {
  ASSERT_EQ(kFontCatalogue.size(), 32u);
  EXPECT_EQ(kFontCatalogue.front().id, "fredoka");
  EXPECT_EQ(kFontCatalogue[15].id, "playfair-display");
  EXPECT_EQ(kFontCatalogue.back().id, "allerta-stencil");
  std::set<std::string_view> ids, categories;
  for (const auto& c : kFontCategories) categories.insert(c.id);
  for (const auto& entry : kFontCatalogue) {
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
    EXPECT_TRUE(categories.count(entry.category)) << entry.id;
    // Each entry's file must exist, and so must a license file in the licenses folder named after
    // the file's stem with "-OFL.txt" added.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(CORVANE_SOURCE_FONTS_DIR) / entry.file))
        << entry.file;
    // The stem is the file name up to its last dot.
    const auto stem = std::string(entry.file.substr(0, entry.file.rfind('.')));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(CORVANE_SOURCE_FONTS_DIR) / "licenses" /
                                                 (stem + "-OFL.txt")))
        << stem;
  }
  ASSERT_EQ(kFontCategories.size(), 7u);
  EXPECT_EQ(kFontCategories.front().label, "Sans");
  EXPECT_EQ(kFontCategories.back().label, "Calligraphy");
}

TEST(FontCatalogue, RetiredIdsResolveToFontsOfTheCatalogue) {
  // A retired id resolves to its catalogue replacement; a catalogue id and an upload id come back
  // unchanged.
  EXPECT_EQ(resolve_font_id("amiri"), "playfair-display");
  EXPECT_EQ(resolve_font_id("vazirmatn-regular"), "poppins");
  EXPECT_EQ(resolve_font_id("fredoka"), "fredoka");
  EXPECT_EQ(resolve_font_id("upload:abc"), "upload:abc");
  // find_font takes retired ids too and returns the replacement's entry, but gives nullptr for the
  // upload id and the unknown id tried here.
  for (const auto& retired : kRetiredFonts) EXPECT_NE(find_font(retired.id), nullptr) << retired.id;
  EXPECT_EQ(find_font("aref-ruqaa")->id, "lobster");
  EXPECT_EQ(find_font("upload:abc"), nullptr);
  EXPECT_EQ(find_font("comic-sans"), nullptr);
}

TEST(FontCatalogue, SearchMatchesNameNoteAndCategory) {
  struct Case {
    std::string_view query, category;
    std::size_t count;
  };
  // "STENCIL" shows that query matching ignores case; an empty query with no category returns all
  // 32 entries, while a category with no entries gives 0 rather than everything.
  for (const auto& c : std::initializer_list<Case>{{"", "", 32},
                                                   {"STENCIL", "", 3},
                                                   {"wedding", "", 1},
                                                   {"rounded heavy", "", 1},
                                                   {"", "script", 9},
                                                   {"", "calligraphy", 0},
                                                   {"zzz", "", 0}})
    EXPECT_EQ(search_fonts(c.query, c.category).size(), c.count) << c.query << "/" << c.category;
}

TEST(FontCatalogue, PreviewFamilyNamesKeepOnlySafeCharacters) {
  EXPECT_EQ(preview_family_name("fredoka"), "crv-fredoka");
  // After the prefix, the colon, the underscore and the space each become a hyphen.
  EXPECT_EQ(preview_family_name("upload:a_b c"), "crv-upload-a-b-c");
}

TEST(FontCatalogue, ScriptTagsNameTextTheFontsScriptsDoNotCover) {
  const std::vector<std::string_view> latin{"latin"}, arabic{"arabic"}, both{"latin", "arabic"};
  struct Case {
    std::u32string_view text;
    const std::vector<std::string_view>& scripts;
    std::string_view tag;
  };
  // Arabic text with a Latin-only font asks for an upload, Latin letters with an Arabic-only font
  // get kNoLatin, and the other cases, digits and symbols included, get no tag.
  const Case cases[] = {
      {U"\u0141\u00f3d\u017a", latin, ""},
      {U"\u0633\u0644\u0627\u0645 2026", latin, kUploadForScript},
      {U"Anna \u0633\u0644\u0627\u0645", both, ""},
      {U"G\u00fcl\u015fen", arabic, kNoLatin},
      {U"12 \u00d7 3 \u2014 \u0661\u0662", arabic, ""},
      {U"\u05e9\u05dc\u05d5\u05dd", latin, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(script_tag(c.text, c.scripts), c.tag) << encode_utf8(c.text);
}


// Names of twelve languages written in Latin letters beyond Latin-1.
const std::vector<std::pair<std::string_view, std::string_view>> kNames{
    {"Polish", "\u0141\u00f3d\u017a \u017b\u00f3\u0142\u0107 G\u0119\u015b Ma\u0142gorzata \u0104\u0144"},
    {"Turkish", "G\u00fcl\u015fen A\u011fr\u0131 \u0130zmir \u00c7a\u011fla \u015e\u0131k"},
    {"Czech", "\u0158e\u0159icha \u0160\u0165astn\u00fd \u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148 \u010ceb\u011b"},
    {"Hungarian", "Erd\u0151s Gy\u0151z\u0151 \u0170r\u00f6s \u0171z\u0151"},
    {"Romanian", "\u0218tef\u0103nescu \u021aar\u0103 \u00cenv\u0103\u021b\u0103m\u00e2nt \u0219i"},
    {"Croatian", "\u0110ur\u0111evi\u0107 \u010ca\u010dak \u0160ibenik"},
    {"Slovak", "\u013dubom\u00edr \u010eur\u010do \u013e\u00fa\u0165 \u0155\u010f\u013a\u00f4"},
    {"Latvian", "Kri\u0161j\u0101nis \u0122irts \u0145ina \u0136\u0113ni\u0146\u0161 \u013c\u012b\u0123\u016b"},
    {"Lithuanian", "\u017demait\u0117 \u0104\u017euolas \u012f\u0173 \u0116\u012e\u0172"},
    {"Estonian", "J\u00f5geva \u00d5un \u0160\u00e4\u00e4r\u00fc \u017e"},
    {"Icelandic", "\u00de\u00f3r\u00f0ur \u00c6varsson \u00d0\u00fe\u00e6"},
    {"Welsh", "\u0174yn \u0176r \u0175\u0177 D\u0175r"},
};

// The sources of these fonts carry no Latin Extended letters (or only a handful); the others carry them all.
const std::set<std::string_view> kWithoutLatinExtended{"fredoka", "lilita-one", "stardos-stencil", "dancing-script",
                                                      "allerta-stencil"};

TEST(BuiltInFonts, SetNamesOfEveryLatinScriptLanguage) {
  FontLibrary library(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  std::size_t fonts_checked = 0;
  for (const auto& entry : kFontCatalogue) {
    // The five fonts without Latin Extended sources are skipped, leaving 27 of the 32 to check.
    if (kWithoutLatinExtended.count(entry.id)) continue;
    const FontLoad load = library.get(entry.id);
    ASSERT_TRUE(load.font) << entry.id << ": " << load.error;
    ++fonts_checked;
    // missing_chars must come back empty for every name, so each checked font maps every letter of
    // all twelve languages.
    for (const auto& [language, name] : kNames)
      EXPECT_TRUE(missing_chars(*load.font, name).empty()) << entry.id << ", " << language << ": " << name;
  }
  EXPECT_EQ(fonts_checked, 27u);
  EXPECT_EQ(kNames.size(), 12u);
}

// Fonts without Latin Extended sources draw the letters made of a base letter and an accent they have,
// TrueType ones as components and CFF ones as drawn outlines.
TEST(BuiltInFonts, ComposeAccentedLettersFromTheirOwnParts) {
  FontLibrary library(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  const std::string_view accents = "\u010c\u0159\u0151\u0170\u015f\u0219\u021b\u017c\u0117\u0130\u016f\u013e";  // \u010c\u0159\u0151\u0170\u015f\u0219\u021b\u017c\u0117\u0130\u016f\u013e
  const std::string_view macron = "\u0101";  // \u0101: only where the font has a spacing macron
  const struct {
    std::string_view id;
    bool has_macron;
  } fonts[] = {{"fredoka", true}, {"stardos-stencil", true}, {"dancing-script", false}, {"allerta-stencil", false}};
  for (const auto& [id, has_macron] : fonts) {
    const FontLoad load = library.get(id);
    ASSERT_TRUE(load.font) << id;
    EXPECT_TRUE(missing_chars(*load.font, accents).empty()) << id;
    // The expectation follows has_macron, so a font that gains or loses the macron letter fails
    // either way.
    EXPECT_EQ(missing_chars(*load.font, macron).empty(), has_macron) << id;
    // Composed glyphs have outlines of their own parts: the base letter and the accent.
    const std::uint32_t c_caron = load.font->glyph_of(U'\u010c');
    // The outline of the C with caron must be larger than that of plain C, which shows the accent
    // was drawn in with the base letter.
    EXPECT_GT(load.font->outline(c_caron)->size(), load.font->outline(load.font->glyph_of(U'C'))->size()) << id;
  }
}

}  // namespace
}  // namespace corvane::text
