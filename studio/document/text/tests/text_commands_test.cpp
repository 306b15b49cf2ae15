/*
 * Tests the font and text commands as they are called through a `CommandTable`, backed by a
 * temporary store and the source font folder. The fixture registers the commands with a fixed
 * clock and a font library that shares the store, so uploaded fonts can be listed, set and
 * deleted. `ok` expects a JSON answer; `refusal` turns an error into "kind: message" so each test
 * can compare one string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/geometry/path_data.h"
#include "studio/document/model/base64.h"
#include "studio/document/text/text_commands.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::text {
namespace {

class TextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration needs an open store, so setup stops here if the temporary store failed to open.
    ASSERT_TRUE(store_.get()) << store_.error();
    // The first function is the clock, which is why an upload is listed as added at 1000. The
    // library is given the store, so it can find fonts uploaded through `font_upload`.
    register_text_commands(table_, *store_,
                           {[] { return std::int64_t(1000); }, [] { return std::uint64_t(7); },
                            std::make_shared<FontLibrary>(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), store_.get())});
  }
  // On failure this records the error envelope and returns a null JSON, so the test keeps running.
  Json ok(std::string_view name, const Json& args) {
    auto outcome = table_.call(name, args);
    EXPECT_TRUE(std::holds_alternative<Json>(outcome)) << commands::to_envelope(outcome).dump();
    return std::holds_alternative<Json>(outcome) ? std::get<Json>(outcome) : Json();
  }
  // The error's kind and sentence, or the whole answer when it is not an error.
  std::string refusal(std::string_view name, const Json& args) {
    auto outcome = table_.call(name, args);
    if (const auto* error = std::get_if<commands::CommandError>(&outcome)) return error->kind + ": " + error->message;
    return commands::to_envelope(outcome).dump();
  }
  // Sends the fixture's bytes as base64 and returns the id the upload is given.
  std::string upload_fixture(const std::string& file_name) {
    std::ifstream in(std::filesystem::path(TEXT_FIXTURES_DIR) / file_name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ok("font_upload", Json{{"fileName", file_name}, {"data", model::base64_encode(bytes.str())}})["id"];
  }
  // Declared before `table_`, so the store exists when `SetUp` registers the commands.
  store::testing::TemporaryStore store_{"text-commands"};
  commands::CommandTable table_;
};

TEST_F(TextCommands, CatalogueCategoriesAndSearch) {
  const auto catalogue = ok("font_catalogue", Json::object());
  // The catalogue has 32 fonts, and entry 23 is flagged thin. `retired` maps an old id to the font
  // that replaces it.
  EXPECT_EQ(catalogue["fonts"].size(), 32u);
  EXPECT_EQ(catalogue["fonts"][23]["thin"], true);
  EXPECT_EQ(catalogue["retired"]["amiri"], "playfair-display");
  EXPECT_EQ(ok("font_categories", Json::object()).size(), 7u);
  // The search answers ids in this exact order.
  EXPECT_EQ(ok("font_search", Json{{"query", "brush"}})["ids"], (Json{"kaushan-script", "caveat-brush", "alex-brush"}));
}

TEST_F(TextCommands, CoverageListsFontsThatSetTheTextFirst) {
  const std::string upload = upload_fixture("ascii-only.woff");
  const Json fonts{upload, "fredoka", "nope", "amiri", "stardos-stencil"};
  const auto order = [](const Json& answer) {
    std::vector<std::string> ids;
    for (const Json& font : answer["fonts"]) ids.push_back(font["id"]);
    return ids;
  };
  // Stardos Stencil composes what it can but still lacks the Polish L with stroke.
  const auto polish = ok("font_coverage", Json{{"text", "\u0141\u00f3d\u017a"}, {"fonts", fonts}});
  // Fredoka and Amiri set all of the text, so they come first. They are followed by the upload,
  // which lacks three characters, then the unknown id, then Stardos Stencil.
  EXPECT_EQ(order(polish), (std::vector<std::string>{"fredoka", "amiri", upload, "nope", "stardos-stencil"}));
  // The upload has "d" but lacks the other three characters.
  EXPECT_EQ(polish["fonts"][2]["missing"], (Json{"\u0141", "\u00f3", "\u017a"}));
  EXPECT_EQ(polish["fonts"][3]["error"], "Unknown font \u201cnope\u201d. Pick another font.");
  // Arabic text: a built-in font is tagged; the maker's own is not, as its scripts are not known.
  const auto arabic = ok("font_coverage", Json{{"text", "\u0633\u0644\u0627\u0645"}, {"fonts", Json{"fredoka", upload}}});
  EXPECT_EQ(order(arabic), (std::vector<std::string>{"fredoka", upload}));
  EXPECT_EQ(arabic["fonts"][0]["tag"], "Upload a font for this script");
  EXPECT_FALSE(arabic["fonts"][1].contains("tag"));
  // More than 400 fonts, or more than 5,000 characters of text, is refused as invalid.
  EXPECT_EQ(refusal("font_coverage", Json{{"text", "a"}, {"fonts", Json(std::vector<std::string>(401, "fredoka"))}}),
            "invalid: Name at most 400 fonts as a list.");
  EXPECT_EQ(refusal("font_coverage", Json{{"text", std::string(5001, 'a')}, {"fonts", Json::array()}}),
            "invalid: That text is too long: at most 5,000 characters can be set.");
}

TEST_F(TextCommands, UploadListAndDelete) {
  const std::string id = upload_fixture("ascii-only.woff");
  const auto listed = ok("font_list", Json::object());
  ASSERT_EQ(listed.size(), 1u);
  // The listed name comes from the font itself, not from the file name it was uploaded under.
  EXPECT_EQ(listed[0]["name"], "Fredoka Bold");
  EXPECT_EQ(listed[0]["added"], 1000);
  ok("font_delete", Json{{"id", id}});
  EXPECT_TRUE(ok("font_list", Json::object()).empty());

  // The data begins with the WOFF2 signature, so the upload is refused with a sentence naming the
  // formats that can be read.
  const auto refused = table_.call("font_upload", Json{{"fileName", "web.woff2"}, {"data", model::base64_encode("wOF2xxxx")}});
  ASSERT_TRUE(std::holds_alternative<commands::CommandError>(refused));
  EXPECT_EQ(std::get<commands::CommandError>(refused).message,
            "WOFF2 fonts cannot be read yet. Use the .ttf, .otf or .woff version of the font.");
}

TEST_F(TextCommands, LayoutAnswersOutlinesInMillimetres) {
  const auto one = ok("text_layout", Json{{"text", "HITE"}, {"font", "fredoka"}, {"size", 10}});
  // A 10 mm size gives a 10 mm capital height. A full set of characters gives an empty `missing`
  // list and no `issue`.
  EXPECT_NEAR(one["height"].get<double>(), 10, 0.02);
  EXPECT_EQ(one["lines"], 1);
  EXPECT_EQ(one["missing"], Json::array());
  EXPECT_FALSE(one.contains("issue"));
  // The path data draws the box the answer gives, centred on 0, 0.
  const auto drawn = geometry::parse_path_data(one["pathData"].get<std::string>());
  ASSERT_TRUE(drawn.ok()) << drawn.error;
  geometry::Box box;
  for (const auto& contour : drawn.contours) box.add(geometry::box_of(contour.points));
  EXPECT_NEAR(box.width(), one["width"].get<double>(), 0.002);
  EXPECT_NEAR(box.height(), one["height"].get<double>(), 0.002);
  EXPECT_NEAR(box.centre().x, 0, 0.002);

  const auto styled = ok("text_layout", Json{{"text", "ab\n\ncd"}, {"font", "fredoka"}, {"size", 10},
                                             {"style", {{"case", "upper"}, {"stretch", 200}}}});
  // The empty middle line is not counted, so "ab", blank, "cd" makes 2 lines. Stretch 200 on
  // capitals makes the text wider than "HITE".
  EXPECT_EQ(styled["lines"], 2);
  EXPECT_GT(styled["width"].get<double>(), one["width"].get<double>());

  // An uploaded font loads through the same library; a character it lacks is named with the fix.
  const std::string upload = upload_fixture("ascii-only.woff");
  const auto missing = ok("text_layout", Json{{"text", "caf\u00e9"}, {"font", upload}, {"size", 10}});
  EXPECT_EQ(missing["missing"], Json{"\u00e9"});
  EXPECT_EQ(missing["issue"]["code"], "MISSING_GLYPHS");
  EXPECT_EQ(missing["issue"]["message"], "The font has no \u201c\u00e9\u201d.");
  // The fix offered for an uploaded font is the built-in font that covers the character.
  EXPECT_EQ(missing["issue"]["fixes"][0]["label"], "Use Fredoka");
}

TEST_F(TextCommands, LayoutRefusesBadArgumentsWithOneSentence) {
  const Json good{{"text", "Hi"}, {"font", "fredoka"}, {"size", 10}};
  const auto with = [&](const std::string& key, const Json& value) {
    Json args = good;
    // A discarded JSON value means the key should be removed rather than set.
    if (value.is_discarded()) args.erase(key);
    else args[key] = value;
    return args;
  };
  const Json absent = Json(Json::value_t::discarded);
  // Errors in the shape of the arguments have kind "invalid". A font that cannot be found has kind
  // "font". A size given as the string "10" is refused, not converted.
  const std::vector<std::pair<Json, std::string>> cases{
      {with("text", absent), "invalid: Give the text to lay out."},
      {with("text", 5), "invalid: Give the text to lay out."},
      {with("font", absent), "invalid: Name the font to set the text in."},
      {with("font", ""), "invalid: Name the font to set the text in."},
      {with("size", absent), "invalid: The size must be a number of millimetres above 0 and at most 10000."},
      {with("size", "10"), "invalid: The size must be a number of millimetres above 0 and at most 10000."},
      {with("size", 0), "invalid: The size must be a number of millimetres above 0 and at most 10000."},
      {with("size", 20000), "invalid: The size must be a number of millimetres above 0 and at most 10000."},
      {with("style", Json::array()), "invalid: The style must be a JSON object."},
      {with("text", std::string(20000, 'W')), "invalid: That text is too long: at most 5,000 characters can be set."},
      {with("font", "nope"), "font: Unknown font \u201cnope\u201d. Pick another font."},
      {with("font", "upload:gone"), std::string("font: ") + std::string(kUploadMissing)},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(refusal("text_layout", args), expected) << args.dump();
}

}  // namespace
}  // namespace corvane::text
