// Editing rules, stored records, sizes, presets, file names, layout and Randomise.
#include <gtest/gtest.h>

#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/generators/hinge-box/sizes.h"

namespace corvane::hingebox {
namespace {

TEST(HingeBoxRecord, StoredRecordsAreNormalisedWhole) {
  const Json stored = Json::parse(R"({"W":"wide","D":1e9,"H":-5,"shape":"star","lid":"fixed","sides":40,
    "divX":99.6,"unknown":1,"pattern":"bone","layers":{"hinge":{"vis":false}},"name":7,"fit":{"mode":"x","sheets":500}})");
  const BoxParams p = mergeParams(stored);
  EXPECT_EQ(p.W, 140);
  EXPECT_EQ(p.D, kMaxSize);
  EXPECT_EQ(p.H, 10);
  EXPECT_EQ(p.shape, Shape::Rect);
  EXPECT_EQ(p.lid, LidKind::Fixed);
  EXPECT_EQ(p.sides, 12);
  EXPECT_EQ(p.divX, 8);
  EXPECT_EQ(p.hinge.pattern, hinges::HingePattern::Relief);
  EXPECT_EQ(p.hinge.cutStyle, hinges::CutStyle::Line);  // an old record without a cut style
  EXPECT_FALSE(p.layers.hinge.vis);
  EXPECT_EQ(p.name, "Untitled box");
  EXPECT_EQ(p.fit.mode, "off");
  EXPECT_EQ(p.fit.sheets, 20);
  EXPECT_FALSE(to_json(p).contains("unknown"));
  EXPECT_EQ(mergeParams(to_json(p)), p);  // a normalised record reads back unchanged
  EXPECT_EQ(mergeParams(Json::array()), defaults());
}

TEST(HingeBoxRecord, FileNamesAndProject) {
  EXPECT_EQ(fileBaseName(defaults()), "hingebox-140x90x70-3mm");
  EXPECT_EQ(fileBaseName(overlay(defaults(), Json::parse(R"({"shape":"cyl","dia":100,"H":120})"))), "hingebox-cyl100x120-3mm");
  EXPECT_EQ(fileBaseName(overlay(defaults(), Json::parse(R"({"name":"Mum's box"})"))), "Mum's box");
  const Json project = projectRecord(defaults());
  EXPECT_EQ(project["app"], "Corvane");
  EXPECT_EQ(project["product"], "hinge-box");
  EXPECT_EQ(project["version"], 1);
}

TEST(HingeBoxRecord, ScaleKeepsTheRadiusBuildable) {
  EXPECT_EQ(scaleHinge(defaults(), 0.5).R, 12);
  EXPECT_EQ(scaleHinge(defaults(), 0.1).R, 4);
  EXPECT_EQ(scaleHinge(defaults(), 0.5).W, 70);
  EXPECT_EQ(scaleHinge(defaults(), 1), defaults());
}

TEST(HingeBoxSizes, InsideSizesBecomeOutsideSizes) {
  EXPECT_EQ(standardSizes().size(), 50u);
  const StandardSize* tissue = findSize("tissue-regular");
  ASSERT_NE(tissue, nullptr);
  const BoxParams p = applySize(defaults(), *tissue);
  EXPECT_EQ(p.W, 236);
  EXPECT_EQ(p.D, 121);
  EXPECT_EQ(p.H, 79);
  EXPECT_EQ(p.R, 19);
  EXPECT_EQ(p.lidHole, LidHole::Tissue);
  EXPECT_EQ(matchingSize(p), tissue);
  EXPECT_EQ(sizeLabel(*tissue), "Regular tissue box (230 × 115 × 70 mm inside)");
  const BoxParams open = applySize(defaults(), *findSize("pen-cup"));
  EXPECT_EQ(open.H, 103);
  EXPECT_EQ(open.lidHole, LidHole::None);
}

TEST(HingeBoxPresets, EveryPresetBuildsAndFitsTheBed) {
  EXPECT_EQ(hingePresets().size(), 58u);
  for (const HingePreset& preset : hingePresets()) {
    const BoxParams p = presetParams(preset);
    const Arranged a = arrangeHinge(p);
    ASSERT_TRUE(a.model.ok()) << preset.id << ": " << a.model.error;
    EXPECT_TRUE(a.fits) << preset.id;
    EXPECT_NE(a.model.analysis.verdict, hinges::Verdict::Err) << preset.id;
  }
  EXPECT_EQ(presetGroup(presetParams(*findPreset("money-box"))), "Cylinders");
  EXPECT_EQ(presetGroup(presetParams(*findPreset("gift-box"))), "Rounded boxes");
}

TEST(HingeBoxLayout, APartWiderThanTheBedTakesOneRow) {
  model::CutPart wide;
  wide.outline = {{{0, 0}, {900, 0}, {900, 50}, {0, 50}}};
  wide.bbox = model::bounding_box(wide.outline);
  model::CutPart small = wide;
  small.outline = {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}};
  small.bbox = model::bounding_box(small.outline);
  const model::Layout lay = layoutParts({wide, small, wide}, 600, 5, true);
  ASSERT_EQ(lay.items.size(), 3u);
  EXPECT_DOUBLE_EQ(lay.items[0].oy, 5);
  EXPECT_DOUBLE_EQ(lay.items[1].oy, 60);
  EXPECT_DOUBLE_EQ(lay.items[2].oy, 115);
  EXPECT_DOUBLE_EQ(lay.height, 170);
}

TEST(HingeBoxRandomise, KeepsMaterialSheetAndLocksAndSaysWhatItDid) {
  BoxParams current = defaults();
  current.hinge.material = "mdf3";
  current.hinge.K = 0.18;
  current.bedW = 700;
  current.H = 90;
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    const RandomiseResult r = randomiseBox(current, {"H"}, seed);
    EXPECT_EQ(r.params.hinge.material, "mdf3");
    EXPECT_EQ(r.params.hinge.K, 0.18);
    EXPECT_EQ(r.params.bedW, 700);
    EXPECT_EQ(r.params.H, 90);
    if (r.newIdea) {
      EXPECT_EQ(r.message, r.params.name + ": a new box idea, locked settings kept. Ctrl+Z undoes it.");
      EXPECT_TRUE(computeModel(r.params).ok());
      EXPECT_FALSE(computeModel(r.params).leftOut());
    }
  }
  // A material no recipe can bend: the box is kept and the message says so.
  BoxParams stiff = defaults();
  stiff.hinge.T = 12;
  stiff.hinge.K = 0.2;
  const RandomiseResult kept = randomiseBox(stiff, {"T", "pattern"}, 7);
  if (!kept.newIdea) {
    EXPECT_EQ(kept.params, stiff);
    EXPECT_NE(kept.message.find("kept"), std::string::npos);
  }
}

}  // namespace
}  // namespace corvane::hingebox
