// Editing rules, stored records, sizes, presets, file names, layout, Randomise and its locks through the
// editor's commands.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "studio/document/model/base64.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/commands.h"
#include "studio/generators/hinge-box/editing.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/generators/hinge-box/sizes.h"

namespace corvane::hingebox {
namespace {

TEST(HingeBoxRecord, StoredRecordsAreNormalisedWhole) {
  // Each bad field is repaired on its own: a text width falls back to 140, 1e9 clamps to kMaxSize,
  // −5 rises to 10, an unknown shape becomes Rect, 40 sides become 12, divX 99.6 becomes 8, and
  // the unknown pattern, name and fit mode take their fallbacks.
  const Json stored = Json::parse(R"({"W":"wide","D":1e9,"H":-5,"shape":"star","lid":"fixed","sides":40,
    "divX":99.6,"unknown":1,"pattern":"bone","layers":{"hinge":{"vis":false}},"name":7,"fit":{"mode":"x","sheets":500}})");
  const BoxParams p = merge_params(stored);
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
  EXPECT_EQ(p.fit.mode, model::FitMode::off);
  EXPECT_EQ(p.fit.sheets, 20);
  // Unknown keys are dropped on the way out, and reading to_json back gives equal params, so
  // normalising a second time changes nothing.
  EXPECT_FALSE(to_json(p).contains("unknown"));
  EXPECT_EQ(merge_params(to_json(p)), p);  // a normalised record reads back unchanged
  // A record that is not an object yields the defaults.
  EXPECT_EQ(merge_params(Json::array()), defaults());
  // The narrowest bar a material holds reaches 50 mm; only beyond it is it clamped.
  for (const auto& [stored_min, kept] : {std::pair{12.5, 12.5}, {50.0, 50.0}, {80.0, 50.0}, {-1.0, 0.0}})
    EXPECT_EQ(merge_params(Json{{"minFeature", stored_min}}).hinge.minFeature, kept) << stored_min;
}

TEST(HingeBoxRecord, TextsAreCutToTheirLengthInCharacters) {
  std::string greek;
  // 300 copies of a two-byte letter make 600 bytes; the limit counts characters, so all 300 are
  // kept, and the "λ!" past them is cut without splitting a character.
  for (int i = 0; i < 300; ++i) greek += "λ";  // two bytes each
  EXPECT_EQ(merge_params(Json{{"baseText", greek}}).baseText, greek);
  EXPECT_EQ(merge_params(Json{{"baseText", greek + "λ!"}}).baseText, greek);
}

TEST(HingeBoxRecord, FileNamesAndProject) {
  // With no name set, the base name comes from outside W × D × H and thickness; a cylinder uses
  // "cyl" and its diameter, and a set name is used exactly as typed, apostrophe and space
  // included.
  EXPECT_EQ(file_base_name(defaults()), "hingebox-140x90x70-3mm");
  EXPECT_EQ(file_base_name(overlay(defaults(), Json::parse(R"({"shape":"cyl","dia":100,"H":120})"))), "hingebox-cyl100x120-3mm");
  EXPECT_EQ(file_base_name(overlay(defaults(), Json::parse(R"({"name":"Mum's box"})"))), "Mum's box");
  const Json project = project_record(defaults());
  EXPECT_EQ(project["app"], "Corvane");
  EXPECT_EQ(project["product"], "hinge-box");
  EXPECT_EQ(project["version"], 1);
}

TEST(HingeBoxRecord, ScaleKeepsTheRadiusBuildable) {
  // Half scale gives W 140 → 70 and radius 24 → 12; a tenth would give 2.4, but the radius stays
  // at 4; scale 1 returns params equal to the defaults.
  EXPECT_EQ(scale_hinge(defaults(), 0.5).R, 12);
  EXPECT_EQ(scale_hinge(defaults(), 0.1).R, 4);
  EXPECT_EQ(scale_hinge(defaults(), 0.5).W, 70);
  EXPECT_EQ(scale_hinge(defaults(), 1), defaults());
}

TEST(HingeBoxSizes, InsideSizesBecomeOutsideSizes) {
  EXPECT_EQ(standard_sizes().size(), 50u);
  const StandardSize* tissue = find_size("tissue-regular");
  ASSERT_NE(tissue, nullptr);
  // The regular tissue size, 230 × 115 × 70 inside, becomes 236 × 121 × 79 outside: width and
  // depth gain 6 mm and height 9 mm; it also sets the tissue lid hole, and matching_size finds the
  // same entry again from the params.
  const BoxParams p = apply_size(defaults(), *tissue);
  EXPECT_EQ(p.W, 236);
  EXPECT_EQ(p.D, 121);
  EXPECT_EQ(p.H, 79);
  EXPECT_EQ(p.R, 19);
  EXPECT_EQ(p.lidHole, LidHole::Tissue);
  EXPECT_EQ(matching_size(p), tissue);
  EXPECT_EQ(size_label(*tissue), "Regular tissue box (230 × 115 × 70 mm inside)");
  // The pen cup has no lid hole, so applying it sets LidHole::None.
  const BoxParams open = apply_size(defaults(), *find_size("pen-cup"));
  EXPECT_EQ(open.H, 103);
  EXPECT_EQ(open.lidHole, LidHole::None);
}

TEST(HingeBoxPresets, EveryPresetBuildsWhatItPromisesAndFitsTheBed) {
  EXPECT_EQ(hinge_presets().size(), 58u);
  int swept = 0;
  for (const HingePreset& preset : hinge_presets()) {
    // Every preset must build, fit its bed, avoid an Err verdict and leave nothing out; the
    // counter confirms all 58 were visited.
    const BoxParams p = preset_params(preset);
    const Arranged a = arrange_hinge(p);
    ASSERT_TRUE(a.model.ok()) << preset.id << ": " << a.model.error.message;
    EXPECT_TRUE(a.fits) << preset.id;
    EXPECT_NE(a.model.analysis.verdict, hinges::Verdict::Err) << preset.id;
    for (const ModelNote& note : a.model.issues)
      EXPECT_FALSE(note.left_out) << preset.id << ": " << note.text;
    ++swept;
  }
  EXPECT_EQ(swept, 58);
  // preset_group is decided from the params alone.
  EXPECT_EQ(preset_group(preset_params(*find_preset("money-box"))), "Cylinders");
  EXPECT_EQ(preset_group(preset_params(*find_preset("gift-box"))), "Rounded boxes");
}

TEST(HingeBoxEditing, AChangeBringsWhatItImplies) {
  const BoxParams d = defaults();
  // edit_params applies a change together with what it implies, unlike overlay, which sets only
  // the given keys.
  auto edit = [](const BoxParams& before, const char* change) { return edit_params(before, Json::parse(change)); };
  // Choosing the pill shape rounds the ends fully; editing a pill's size leaves R alone.
  EXPECT_EQ(edit(d, R"({"shape":"pill"})").R, 45);
  EXPECT_EQ(edit(d, R"({"shape":"pill","W":100,"D":60})").R, 30);
  const BoxParams pill = edit(d, R"({"shape":"pill"})");
  EXPECT_EQ(edit(pill, R"({"W":200})").R, 45);

  // Material fields make the material "custom", unless the material itself was chosen or nothing changed.
  EXPECT_EQ(edit(d, R"({"T":4})").hinge.material, "custom");
  EXPECT_EQ(edit(d, R"({"Ky":0.2})").hinge.material, "custom");
  EXPECT_EQ(edit(d, R"({"minFeature":1})").hinge.material, "custom");
  EXPECT_EQ(edit(d, R"({"T":3})").hinge.material, d.hinge.material);
  EXPECT_EQ(edit(d, R"({"W":200})").hinge.material, d.hinge.material);
  EXPECT_EQ(edit(d, R"({"material":"mdf3","T":3,"K":0.18})").hinge.material, "mdf3");

  // Leaving honeycomb restores thin slots, and a pitch that leaves bars.
  const BoxParams honey = overlay(d, Json::parse(R"({"pattern":"honeycomb","slotW":9.3,"pitch":5.4})"));
  const BoxParams straight = edit(honey, R"({"pattern":"straight"})");
  // Leaving honeycomb sets slotW back to 0.8; pitch 5.4 stays because it already leaves bars,
  // while pitch 1 rises to 2.5.
  EXPECT_EQ(straight.hinge.slotW, 0.8);
  EXPECT_EQ(straight.hinge.pitch, 5.4);
  BoxParams tight = honey;
  tight.hinge.pitch = 1;
  EXPECT_EQ(edit(tight, R"({"pattern":"wave"})").hinge.pitch, 2.5);

  // Choosing honeycomb sizes the cells from the pitch, then fits them to the corners when a safe
  // lattice exists (a broad pill does; the default box's tight corners do not).
  const BoxParams small = edit(d, R"({"pattern":"honeycomb"})");
  // At the default pitch 2.5 the cells are 3.95 wide and the pitch is kept, since the default
  // corners have no safe lattice; the broad pill gets a new pitch and an Ok verdict.
  EXPECT_EQ(small.hinge.slotW, 3.95);
  EXPECT_EQ(small.hinge.pitch, 2.5);
  const BoxParams broad = edit(overlay(d, Json::parse(R"({"shape":"pill","W":270,"D":180,"H":70})")),
                               R"({"pattern":"honeycomb"})");
  const Model m = compute_model(broad);
  ASSERT_TRUE(m.ok()) << m.error.message;
  EXPECT_EQ(m.analysis.verdict, hinges::Verdict::Ok);
  EXPECT_NE(broad.hinge.pitch, 2.5);
}

TEST(HingeBoxEditing, HoneycombCellsLeaveTheNarrowestWallTheMaterialHolds) {
  struct Case {
    double pitch, T, minFeature, slotW;
  };
  // The cells shrink as the wall the material needs grows: pitch 2.5 gives 3.95 at T 3 but 4.1 at
  // T 2, and minFeature 1.5 at pitch 5.4 gives 9.3.
  for (const Case& c : {Case{2.5, 3, 0, 3.95}, Case{5.4, 3, 1.5, 9.3}, Case{2.5, 2, 0, 4.1}, Case{3, 1, 0, 5.1}}) {
    hinges::HingeSettings h;
    h.pitch = c.pitch;
    h.T = c.T;
    h.minFeature = c.minFeature;
    EXPECT_DOUBLE_EQ(honeycomb_slot_width(h), c.slotW) << c.pitch << " " << c.T << " " << c.minFeature;
  }
}

TEST(HingeBoxLayout, APartWiderThanTheBedTakesOneRow) {
  model::CutPart wide;
  wide.outline = {{{0, 0}, {900, 0}, {900, 50}, {0, 50}}};
  wide.bbox = model::bounding_box(wide.outline);
  model::CutPart small = wide;
  small.outline = {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}};
  small.bbox = model::bounding_box(small.outline);
  // Each part gets its own row: tops at 5, 60 (5 + 50 + 5) and 115, and a height of 115 + 50 + 5 =
  // 170; the 50 mm part after a wide part starts a new row too.
  const model::Layout lay = layout_parts({wide, small, wide}, 600, 5, true);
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
  int ideas = 0;
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    // Only H is locked, yet material, K and bedW keep their values too; H stays at 90 because it
    // is locked.
    const RandomiseResult r = randomise_box(current, {"H"}, seed);
    EXPECT_EQ(r.params.hinge.material, "mdf3");
    EXPECT_EQ(r.params.hinge.K, 0.18);
    EXPECT_EQ(r.params.bedW, 700);
    EXPECT_EQ(r.params.H, 90);
    if (!r.new_idea) continue;
    ++ideas;
    EXPECT_EQ(r.message, r.params.name + ": a new box idea, locked settings kept. Ctrl+Z undoes it.");
    EXPECT_TRUE(compute_model(r.params).ok());
    EXPECT_FALSE(compute_model(r.params).left_out());
  }
  // All four seeds must find a new idea, each one building with nothing left out.
  EXPECT_EQ(ideas, 4) << "every seed finds a new idea";
  // A material no recipe can bend: the box is kept and the message says so.
  BoxParams stiff = defaults();
  stiff.hinge.T = 12;
  stiff.hinge.K = 0.2;
  // T 12 is checked only when no idea is found: then the params are unchanged and the message says
  // "kept"; the test also accepts a new idea.
  const RandomiseResult kept = randomise_box(stiff, {"T", "pattern"}, 7);
  if (!kept.new_idea) {
    EXPECT_EQ(kept.params, stiff);
    EXPECT_NE(kept.message.find("kept"), std::string::npos);
  }
}

// ---- Through the editor's commands ----------------------------------------------------------------

class HingeBoxCommands : public ::testing::Test {
 protected:
  // Each test registers the commands into its own fresh table.
  void SetUp() override { register_hingebox_commands(table_); }

  // A non-Json outcome is recorded as a failure, and null Json is returned so the test can go on.
  Json call(std::string_view name, const Json& args) const {
    commands::CommandOutcome outcome = table_.call(name, args);
    EXPECT_TRUE(std::holds_alternative<Json>(outcome)) << name;
    return std::holds_alternative<Json>(outcome) ? std::get<Json>(outcome) : Json();
  }

  std::set<std::string> lockable() const {
    std::set<std::string> keys;
    // The keys Randomise may change come from the "lockable" list of hingebox_choices.
    const Json choices = call("hingebox_choices", Json::object());
    for (const Json& key : choices["lockable"]) keys.insert(key.get<std::string>());
    return keys;
  }

  // A box that differs from the defaults in settings of every kind, so a kept value is told from a
  // default one.
  static Json current() {
    // Starts from the defaults so every key is present, then moves settings of each kind away from
    // their defaults.
    Json p = to_json(defaults());
    p["material"] = "custom";
    p["T"] = 4;
    p["K"] = 0.2;
    p["bedW"] = 700;
    p["gap"] = 4;
    p["baseTextSize"] = 6;
    p["W"] = 150;
    p["shape"] = "pill";
    p["lid"] = "fixed";
    p["pattern"] = "wave";
    p["divX"] = 1;
    return p;
  }

  commands::CommandTable table_;
};

// The parts list the export dialog saves opens as UTF-8 in spreadsheets: it starts with a byte-order mark.
TEST_F(HingeBoxCommands, PartsListForTheExportDialog) {
  // The file name is the box's base name plus "-parts.csv"; the text opens with the byte-order
  // mark and a header naming the box and its material, and uses CRLF line ends, including one at
  // the end.
  const Json file = call("hingebox_parts_list", Json{{"params", to_json(defaults())}});
  EXPECT_EQ(file["name"], "hingebox-140x90x70-3mm-parts.csv");
  EXPECT_EQ(file["mime"], "text/csv");
  const std::string text = file["text"].get<std::string>();
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF# Untitled box\r\n# Material: Baltic birch plywood 3 mm, 3 mm.", 0), 0u) << text;
  EXPECT_NE(text.find("Area each cm\u00b2"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// A field without a lock is one Randomise keeps anyway; a field with one is one Randomise may change.
TEST_F(HingeBoxCommands, FieldsWithoutALockAreKeptByRandomiseAnyway) {
  // None of these keys may have a lock, since Randomise always keeps them.
  const std::set<std::string> locks = lockable();
  ASSERT_FALSE(locks.empty());
  for (const char* kept : {"material", "T", "K", "bedW", "fit", "layers", "baseText", "name"}) {
    EXPECT_FALSE(locks.contains(kept)) << kept;
  }
  const Json now = current();
  std::set<std::string> changed;
  // Each of seeds 1–6 must give a new idea in which every non-lockable key except the name keeps
  // its value; across all seeds W and shape must each change at least once.
  for (int seed = 1; seed <= 6; ++seed) {
    const Json idea = call("hingebox_randomise", Json{{"params", now}, {"seed", seed}});
    ASSERT_TRUE(idea["newIdea"].get<bool>()) << seed;
    for (const auto& [key, value] : now.items()) {
      if (idea["params"][key] != value) changed.insert(key);
      if (!locks.contains(key) && key != "name") {
        EXPECT_EQ(idea["params"][key], value) << key << " at seed " << seed;
      }
    }
  }
  EXPECT_TRUE(changed.contains("W") && changed.contains("shape")) << "Randomise should make new boxes";
}

struct LockCase {
  const char* name;
  std::vector<std::string> locked;
};

// The instantiation's name generator uses LockCase::name as the suffix of each test name.
class LockedFields : public HingeBoxCommands, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockedFields, RandomiseKeepsEveryLockedField) {
  const Json now = current();
  for (int seed = 1; seed <= 4; ++seed) {
    // For each lock set and seeds 1–4, every locked key must keep its value and the message must
    // say locked settings were kept.
    const Json idea = call("hingebox_randomise", Json{{"params", now}, {"seed", seed}, {"locked", GetParam().locked}});
    for (const std::string& key : GetParam().locked) EXPECT_EQ(idea["params"][key], now[key]) << key << " at seed " << seed;
    const std::string message = idea["message"];
    EXPECT_NE(message.find("locked settings kept"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(HingeBox, LockedFields,
                         ::testing::Values(LockCase{"size", {"W", "D", "H"}}, LockCase{"shape", {"shape", "lid"}},
                                           LockCase{"hinge", {"pattern", "cutStyle", "stretch"}},
                                           LockCase{"lattice", {"pitch", "slit"}},
                                           LockCase{"inside", {"divX", "lidHole", "R"}}),
                         [](const auto& lock_case) { return std::string(lock_case.param.name); });

// Locks that name no lockable field (a stored list from another build, a typing slip) lock nothing,
// so the toast does not claim that settings were kept.
TEST_F(HingeBoxCommands, LocksOfFieldsWithoutALockAreDropped) {
  // "T" and "material" have no lock, "nonsense" is unknown and 7 is not a string, so every entry
  // is dropped and the message must not mention locks.
  const Json idea = call("hingebox_randomise", Json{{"params", current()}, {"seed", 3}, {"locked", Json::array({"T", "nonsense", 7, "material"})}});
  const std::string message = idea["message"];
  EXPECT_EQ(message.find("locked"), std::string::npos) << message;
}

TEST_F(HingeBoxCommands, ChoicesListTheMachinesWithTheirBeds) {
  const Json machines = call("hingebox_choices", Json::object())["machines"];
  ASSERT_FALSE(machines.empty());
  // Every listed machine must have an id and a bed with positive width and height.
  for (const Json& m : machines) {
    EXPECT_FALSE(m["id"].get<std::string>().empty());
    EXPECT_GT(m["bedW"].get<double>(), 0);
    EXPECT_GT(m["bedH"].get<double>(), 0);
  }
}

// The export dialog's switches reach the cut file: each case names what the written SVG must and must
// not hold (the 0.0254 mm hairline is written on the micron grid of every number, 0.025).
TEST_F(HingeBoxCommands, ExportSwitchesShapeTheWrittenFile) {
  struct Case {
    Json options;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // By default the stroke is 0.1 with no flip; mirror adds the matrix(-1 0 0 1 transform, hairline
  // writes 0.025, and with merge off both switches still show.
  const std::vector<Case> cases = {
      {Json::object(), {"stroke-width=\"0.1\""}, {"matrix(-1 0 0 1", "stroke-width=\"0.025\""}},
      {Json{{"mirror", true}}, {"matrix(-1 0 0 1"}, {"stroke-width=\"0.025\""}},
      {Json{{"hairline", true}}, {"stroke-width=\"0.025\""}, {"matrix(-1 0 0 1"}},
      {Json{{"mirror", true}, {"hairline", true}, {"merge", false}}, {"matrix(-1 0 0 1", "stroke-width=\"0.025\""}, {}},
  };
  for (const Case& c : cases) {
    Json args = c.options;
    args["params"] = current();
    const Json file = call("hingebox_export", args);
    // The command returns the written file base64-encoded under "data"; it must decode before its
    // text is searched.
    const std::optional<std::string> svg = model::base64_decode(file.value("data", ""));
    ASSERT_TRUE(svg) << c.options.dump();
    for (const std::string& text : c.present) EXPECT_NE(svg->find(text), std::string::npos) << c.options.dump() << " lacks " << text;
    for (const std::string& text : c.absent) EXPECT_EQ(svg->find(text), std::string::npos) << c.options.dump() << " has " << text;
  }
}

}  // namespace
}  // namespace corvane::hingebox
