// The contract every registered generator keeps, run over each built one. The golden files
// tests/golden/<id>.svg are each generator's default design as exported. After a change that is meant
// to alter them, regenerate with
//   CORVANE_UPDATE_GOLDEN=1 ctest -R GeneratorContract
// and review the difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/text/font_file.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/registry/registry.h"

namespace corvane::generators {
namespace {

// Every contract test builds with these fonts. The context holds a pointer to the fonts, so it is
// declared after them to point at a member that is already built.
class GeneratorContract : public ::testing::Test {
 protected:
  text::FontLibrary fonts{text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr};
  BuildContext context{&fonts};
};

// Every shape of JSON a stored record could hold, laid over each key of the defaults.
Json garbage_for(const Json& defaults) {
  Json out = Json::object();
  // Six kinds of junk are given to the keys in turn. The first and seventh keys get "x", the
  // second gets -1e308, and so on.
  const Json junk[] = {Json("x"), Json(-1e308), Json::array({1, 2}), Json(nullptr), Json(true), Json{{"a", 1}}};
  std::size_t i = 0;
  for (const auto& [key, value] : defaults.items()) out[key] = junk[i++ % std::size(junk)];
  // A key the defaults lack. merge must drop it, which the test checks.
  out["unknownKey"] = 5;
  return out;
}

void check_golden(const std::string& id, const std::string& svg) {
  const std::filesystem::path golden = std::filesystem::path(GENERATORS_GOLDEN_DIR) / (id + ".svg");
  // With the variable set, the golden file is overwritten and the check is skipped, so that run
  // passes whatever was exported.
  if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << svg;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << " is missing; see the top of this file.";
  std::stringstream expected;
  expected << in.rdbuf();
  // The SVG is compared byte for byte. Both files are opened in binary mode, so line endings are
  // not translated.
  EXPECT_TRUE(svg == expected.str()) << id << "'s default SVG changed. If that is intended, regenerate " << golden;
}

TEST_F(GeneratorContract, EveryBuiltGeneratorKeepsIt) {
  int ran = 0;
  for (const Definition* d : built_definitions()) {
    SCOPED_TRACE(d->id);
    ASSERT_NE(find_info(d->id), nullptr);
    // Merging an empty object yields the generator's defaults.
    const model::DesignParams defaults = merge(*d, Json::object());
    const Arranged a = arrange_generator(*d, defaults, context);
    ASSERT_TRUE(a.ok()) << a.arrangement.error.value_or("");
    // The default design's parts must fit the machine bed. Each preset is held to the same rule
    // below.
    EXPECT_TRUE(parts_fit_bed(a.result, defaults));
    EXPECT_FALSE(d->file_name(defaults).empty());
    for (const Preset& preset : d->presets) {
      const model::DesignParams p = merge(*d, preset.params);
      const Arranged built = arrange_generator(*d, p, context);
      EXPECT_TRUE(built.ok()) << preset.id << ": " << built.arrangement.error.value_or("");
      EXPECT_TRUE(parts_fit_bed(built.result, p)) << preset.id;
      // Every key a preset sets must survive merge, so a preset that names an unknown key fails
      // here.
      for (const auto& [key, value] : preset.params.items()) EXPECT_TRUE(p.json().contains(key)) << preset.id << " " << key;
    }
    // Defaults overlaid with junk of every type must still merge into params that arrange without
    // error.
    const model::DesignParams repaired = merge(*d, garbage_for(defaults.json()));
    EXPECT_FALSE(repaired.json().contains("unknownKey"));
    EXPECT_TRUE(arrange_generator(*d, repaired, context).ok());
    for (const SchemaSection& section : d->sections)
      for (const SchemaField& field : section.fields) EXPECT_NE(value_at(defaults.json(), field.key), nullptr) << field.key;
    const writers::ExportBundle svg = export_generator(*d, a, {});
    ASSERT_FALSE(svg.error);
    check_golden(d->id, svg.file.data);
    ++ran;
  }
  // Exactly two generators are built, so the loop must run twice.
  EXPECT_EQ(ran, 2);  // charm, keychain
}

TEST(Registry, ListsTheTwentyIdsInTheirOrders) {
  ASSERT_EQ(generator_infos().size(), 20u);
  EXPECT_EQ(generator_infos()[9].id, "paperbox");
  EXPECT_EQ(find_info("paperbox")->name, "Boxes & Packaging");
  EXPECT_EQ(find_info("keychain")->blurb,
            "Personalized name keychains, pet tags and charms with shapes, motifs, raised lettering and reinforced ring "
            "tabs.");
  std::vector<std::string> products;
  for (const Product& p : picker_products()) products.push_back(p.product);
  const std::vector<std::string> first{"hinge", "boxes", "parametric", "shadowbox", "popup", "miniature", "letters", "creative"};
  // Seven editors and products come first, then fourteen other generators: 21 in all. The first
  // entries are compared up to "creative", the first of the fourteen.
  ASSERT_EQ(products.size(), 7u + 14u);
  EXPECT_EQ(std::vector<std::string>(products.begin(), products.begin() + 8), first);
  EXPECT_EQ(products.back(), "floorplan");
  // paperbox never appears as a product of its own.
  EXPECT_EQ(std::count(products.begin(), products.end(), "paperbox"), 0);
  EXPECT_EQ(unavailable_text("clock"), "Clock is not made yet.");
  EXPECT_EQ(unavailable_text("nope"), "Unknown generator “nope”.");
}

}  // namespace
}  // namespace corvane::generators
