/*
 * Tests the generator framework against a small Squares generator made from its own field table
 * plus the common fields. The generator throws for a size of 99, and its `apply` hook makes the
 * "big" style rewrite size and thickness. These two hooks let the tests reach the failure paths of
 * merge, the pipeline and Randomise. Further tests cover batches, decorations, exports, mark
 * clipping and labels, assembly steps, the schema view, auto-fix and file names.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "studio/document/archive/zip.h"
#include "studio/document/geometry/shapes.h"
#include "studio/generators/framework/assembly.h"
#include "studio/generators/framework/decorable.h"
#include "studio/generators/framework/item_labels.h"
#include "studio/generators/framework/names.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/framework/pipeline.h"
#include "studio/generators/framework/randomise.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/framework/typed.h"

namespace corvane::generators {
namespace {

// A small generator: `count` squares of `size` mm; a size of 99 throws.
struct Squares : CommonParams {
  // The clearance's last key segment is an advanced name, so the schema folds it away though the
  // field does not say so.
  double size = 20, clearance = 0.2;
  int count = 3;
  std::string style = "plain";
  bool dots = false;
  std::string picture;  // engraved over each square
};

constexpr std::array<fields::Choice, 3> kStyles{{{"plain", "Plain"}, {"thick", "Thick"}, {"big", "Big"}}};

using F = fields::Field<Squares>;
// Style is the only shuffle field, so Randomise's final draw covers style alone; its `offered`
// hides "thick" for sizes below 10.
const auto kOwn = std::to_array<F>({
    {.key = "size", .access = {.number = &fields::ref<Squares, &Squares::size>}, .lo = 5, .hi = 200, .section = "main",
     .label = "Size", .unit = "mm", .step = 0.5},
    {.key = "clearance", .access = {.number = &fields::ref<Squares, &Squares::clearance>}, .lo = 0, .hi = 2,
     .section = "main", .label = "Clearance", .unit = "mm", .step = 0.05},
    {.key = "count", .type = fields::FieldType::integer, .access = {.integer = &fields::ref<Squares, &Squares::count>},
     .lo = 1, .hi = kMaxCount, .section = "main", .label = "Count"},
    {.key = "style", .type = fields::FieldType::choice, .access = {.text = &fields::ref<Squares, &Squares::style>},
     .choices = kStyles, .section = "main", .label = "Style", .shuffle = true,
     .offered = [](const Squares& q, std::string_view v) { return v != "thick" || q.size >= 10; }},
    {.key = "dots", .type = fields::FieldType::flag, .access = {.flag = &fields::ref<Squares, &Squares::dots>},
     .section = "main", .label = "Dots", .advanced = true,
     .note_for = [](const Squares& q) { return q.dots ? "Dots are engraved." : std::string(); }},
    {.key = "picture", .type = fields::FieldType::text, .access = {.text = &fields::ref<Squares, &Squares::picture>},
     .hi = 100000, .section = "main", .label = "Picture", .editor = "image"},
});
// The common fields supply the shared keys the tests also set, such as T, K, material, name, job
// and sheet.
const auto kFields = join_fields(kOwn, common_fields<Squares>());
// "main" sits on a dimensions step, so its fields can be drawn; the material step never is.
constexpr std::array<SectionLayout, 2> kSections{{{"main", "Main", "dimensions"}, {"material", "Material", "material"}}};

Definition squares() {
  Definition d;
  d.id = "squares";
  d.name = "Squares";
  use_field_table(d, std::span<const F>(kFields), std::span(kSections));
  d.build = [](const model::DesignParams& params, const BuildContext&) {
    const Squares s = typed_record(std::span<const F>(kFields), params);
    // A size of exactly 99 is the tests' way to make a build fail.
    if (s.size == 99) throw std::runtime_error("broken");
    model::BuildResult out;
    for (int i = 0; i < s.count; ++i) {
      model::Part part;
      part.id = "sq" + std::to_string(i);
      part.name = "Square " + std::to_string(i + 1);
      part.outer = geometry::rectangle(0, 0, s.size, s.size);
      if (!s.picture.empty()) part.images.push_back({s.picture, 0, 0, s.size, s.size, {}, false, false});
      out.parts.push_back(std::move(part));
    }
    return out;
  };
  d.file_name = [](const model::DesignParams& p) { return design_file_name("squares", p.text("name").value_or(""), ""); };
  d.batch = "name";
  // "big" makes every other field big too, thickness included: Randomise must put that back.
  d.apply = [](const model::DesignParams& p, std::string_view key, std::string_view value) -> std::optional<ChoiceApplied> {
    // Only the "big" style has an effect here; any other key or value falls through to the plain
    // write.
    if (key != "style" || value != "big") return std::nullopt;
    return ChoiceApplied{p.with("style", "big").with("size", 60).with("T", 9).json(), "Big squares."};
  };
  return d;
}

TEST(DeepMerge, TakesValuesOfTheDefaultsTypeAndDropsUnknownKeys) {
  // Mixed defaults: a number, text, boolean, a nested object holding a list, and an empty object.
  const Json defaults{{"a", 1}, {"b", "x"}, {"c", true}, {"d", Json{{"e", 2}, {"f", Json::array()}}}, {"g", Json::object()}};
  struct Case {
    Json stored;
    Json merged;
  } cases[] = {
      {Json{{"a", "7"}, {"b", 3}, {"c", 1}, {"zz", 1}}, defaults},
      {Json{{"a", 7.5}, {"b", "y"}, {"c", false}}, Json{{"a", 7.5}, {"b", "y"}, {"c", false}, {"d", defaults["d"]}, {"g", Json::object()}}},
      {Json{{"d", Json{{"e", 5}, {"q", 1}}}}, Json{{"a", 1}, {"b", "x"}, {"c", true}, {"d", Json{{"e", 5}, {"f", Json::array()}}}, {"g", Json::object()}}},
      {Json{{"d", Json{{"f", Json::object()}}}}, Json{{"a", 1}, {"b", "x"}, {"c", true}, {"d", Json{{"e", 2}, {"f", Json::object()}}}, {"g", Json::object()}}},
      {Json::array({1, 2}), defaults},
      {Json("text"), defaults},
  };
  for (const Case& c : cases) EXPECT_EQ(deep_merge(defaults, c.stored), c.merged) << c.stored;
}

TEST(Merge, RepairsWrongTypesUnknownChoicesAndCapsCounts) {
  const Definition d = squares();
  const Json merged =
      merge(d, Json{{"size", "big"}, {"count", 1e9}, {"style", "zzz"}, {"extra", 1}, {"sheet", Json{{"copies", 1e6}}}}).json();
  // "big" is text where a number belongs, so the default of 20 stays.
  EXPECT_EQ(merged["size"], 20);
  // The count of 1e9 is capped at kMaxCount, the unknown style falls back to "plain" and the
  // copies are capped at 50.
  EXPECT_EQ(merged["count"], kMaxCount);
  EXPECT_EQ(merged["style"], "plain");
  EXPECT_FALSE(merged.contains("extra"));
  EXPECT_EQ(merged["sheet"]["copies"], 50);
  // A record that is not an object gives exactly the defaults.
  EXPECT_EQ(merge(d, Json("garbage")).json(), d.defaults());
}

TEST(Pipeline, AThrowingBuildGivesTheBuildFailedSentence) {
  const Definition d = squares();
  const Arranged a = arrange_generator(d, merge(d, Json{{"size", 99}}), {});
  ASSERT_FALSE(a.ok());
  EXPECT_EQ(*a.arrangement.error, "These settings can't make this design. Undo the last change or change a setting back.");
  ASSERT_EQ(a.issues.size(), 1u);
  EXPECT_EQ(a.issues[0].code, "BUILD");
}

// Forty squares for 60 names would make 2400 parts, past the limit of 2000.
TEST(Pipeline, BatchesNameEveryCopyAndRefuseMoreThan2000Parts) {
  const Definition d = squares();
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "Name " + std::to_string(i) + "\n";
  const Arranged refused = arrange_generator(d, merge(d, Json{{"count", 40}, {"job", Json{{"names", sixty}}}}), {});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(*refused.arrangement.error,
            "A batch of 60 would cut 2400 parts; the limit is 2000. Use fewer names or a simpler design.");
  // Two names and two squares give 4 parts. The third is the first square of the second name: its
  // id gains "~n2" and its name the person's name.
  const model::BuildResult two = build_batch(d, merge(d, Json{{"count", 2}, {"job", Json{{"names", "Ann\nBo"}}}}), {});
  ASSERT_EQ(two.parts.size(), 4u);
  EXPECT_EQ(two.parts[2].id, "sq0~n2");
  EXPECT_EQ(two.parts[2].name, "Square 1 (Bo)");
  EXPECT_EQ(two.stats.back().value, "2 names, one set each");
}

// A decorable generator cleans its decorations on merge, places them on the part they name and reports
// them in its checks; wrapping it again changes nothing.
TEST(Pipeline, DecorationsArePlacedOnTheirPartsAndChecked) {
  const Definition once = decorable(squares());
  // Wrapping twice must behave as wrapping once.
  const Definition twice = decorable(once);
  const Json art{{"w", 10}, {"h", 10}, {"paths", Json::array({Json{{"d", "M1 1 H9 V9 H1 Z"}}})}};
  const Json ornaments = Json::array({
      Json{{"src", "user"}, {"own", Json{{"art", art}}}, {"surface", "sq1"}, {"op", "engrave"}, {"stroke", 0.25}},
      Json{{"src", "user"}, {"own", Json{{"art", art}}}, {"surface", "gone"}, {"size", 400}},
      Json{{"src", "no-such-ornament"}, {"surface", "sq0"}},
  });
  const model::DesignParams params = merge(twice, Json{{"size", 60}, {"ornaments", ornaments}});
  // The ornament with an unknown source is dropped in the merge, and the size of 400 is capped at
  // 100.
  EXPECT_EQ(params.json()["ornaments"].size(), 2u);
  EXPECT_EQ(params.json()["ornaments"][1]["size"], 100);
  EXPECT_EQ(twice.defaults()["ornaments"], Json::array());
  const model::BuildResult built = run_build(twice, params, {});
  ASSERT_EQ(built.decor.size(), 2u);
  // The first ornament names "sq1", so it lands on the second part only.
  EXPECT_FALSE(built.parts[1].engrave.empty());
  EXPECT_TRUE(built.parts[0].engrave.empty());
  EXPECT_EQ(built.decor[1]["reason"], "Its surface is no longer part of the design.");
  std::vector<std::string> codes;
  for (const model::Issue& issue : twice.check(params, built)) codes.push_back(issue.code);
  // The stroke of 0.25 is reported as thin, and the ornament on a missing surface as rejected.
  EXPECT_EQ(codes, (std::vector<std::string>{"DECOR_THIN_STROKE", "DECOR_REJECTED"}));
}

// A cut-path fault reaches the editor as a FAB_ issue whose fix turns the clean-up on; with it on, a
// note says what the clean-up removed and offers to keep the paths as built.
TEST(Pipeline, ABatchRowGetsTheChosenPhotoOfItsFileName) {
  const Definition d = squares();
  // The first row's photo is padded, in a folder and upper-case, yet matches the chosen "ann.png";
  // Bo's photo was never chosen, so that row is skipped.
  const std::vector<writers::BatchRow> rows{{"Ann", "", " Pics/Ann.PNG "}, {"Bo", "", "bo.png"}};
  const BatchPhotos photos{{"ann.png", "data:image/png;base64,QUJD"}};
  const BatchExport batch = export_batch(d, merge(d, Json{{"count", 1}}), rows, photos, {}, {});
  EXPECT_EQ(batch.status, "Saved squares-batch.zip: 1 of 2 rows, 1 skipped (see summary.csv)");
  const archive::ZipReadResult zip = archive::read_zip(batch.bundle.file.data);
  ASSERT_EQ(zip.entries.size(), 2u);
  EXPECT_NE(zip.entries[0].bytes.find("data:image/png;base64,QUJD"), std::string::npos);
  // The skipped row appears in the summary with its reason.
  EXPECT_NE(zip.entries[1].bytes.find("2,Bo,,bo.png,Photo “bo.png” was not chosen."), std::string::npos);
}

TEST(Pipeline, CutPathFaultsOfferTheCleanUp) {
  Definition d = squares();
  d.build = [](const model::DesignParams&, const BuildContext&) {
    model::BuildResult out;
    model::Part part;
    part.id = "sq0";
    part.name = "Square";
    part.outer = geometry::rectangle(0, 0, 20, 20);
    part.cuts = {{{5, 10}, {15, 10}}, {{5, 10}, {15, 10}}};  // one line cut twice
    out.parts.push_back(std::move(part));
    return out;
  };
  auto find = [](const std::vector<model::Issue>& issues, std::string_view code) {
    auto it = std::find_if(issues.begin(), issues.end(), [&](const model::Issue& i) { return i.code == code; });
    return it == issues.end() ? nullptr : &*it;
  };
  const Arranged plain = arrange_generator(d, merge(d, Json::object()), {});
  const model::Issue* fault = find(plain.issues, "FAB_DUPLICATE_CUT");
  ASSERT_NE(fault, nullptr);
  ASSERT_EQ(fault->fixes.size(), 1u);
  EXPECT_EQ(fault->fixes[0].label, "Clean up the cut paths");
  // Before the clean-up is turned on there is no note about repairs.
  EXPECT_EQ(find(plain.issues, "FAB_REPAIRED"), nullptr);

  // The fix switches on the sheet's `repair` flag.
  const model::DesignParams repaired = fault->fixes[0].apply(plain.params);
  ASSERT_TRUE(repaired.sheet() && repaired.sheet()->repair);
  const Arranged cleaned = arrange_generator(d, repaired, {});
  // After the clean-up the duplicate is either gone or reported with no fix left to offer.
  EXPECT_TRUE(find(cleaned.issues, "FAB_DUPLICATE_CUT") == nullptr ||
              find(cleaned.issues, "FAB_DUPLICATE_CUT")->fixes.empty());
  const model::Issue* note = find(cleaned.issues, "FAB_REPAIRED");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->level, model::IssueLevel::info);
  EXPECT_TRUE(note->message.ends_with(" The design itself is unchanged.")) << note->message;
  ASSERT_EQ(note->fixes.size(), 1u);
  // The note's fix switches the repair back off.
  EXPECT_FALSE(note->fixes[0].apply(repaired).sheet()->repair);
}

// The export dialog's parts list: named after the design's file, a byte-order mark first, copies of one
// size on one line; a design that does not build gives its sentence instead.
TEST(Output, PartsListFileGroupsTheArrangedParts) {
  const Definition d = squares();
  const writers::ExportBundle file =
      parts_list_file(d, arrange_generator(d, merge(d, Json{{"name", "Trays"}, {"count", 2}, {"size", 20}}), {}));
  ASSERT_FALSE(file.error);
  EXPECT_EQ(file.file.name, design_file_name("squares", "Trays", "") + "-parts.csv");
  EXPECT_EQ(file.file.mime, "text/csv");
  ASSERT_TRUE(file.file.data.starts_with("\xEF\xBB\xBF# Trays\r\n"));
  // The two 20 by 20 squares share one line with a count of 2.
  EXPECT_NE(file.file.data.find("\r\nSquare,2,20,20,"), std::string::npos) << file.file.data;

  // The same build failure reaches the parts list as the shared build-failed sentence.
  const writers::ExportBundle failed = parts_list_file(d, arrange_generator(d, merge(d, Json{{"size", 99}}), {}));
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(*failed.error, kBuildFailed);
}

TEST(Pipeline, MarksAreClippedToTheOutline) {
  model::Part part;
  part.outer = geometry::rectangle(0, 0, 10, 10);
  // The first score line runs from -5 to 15 across a part 0..10 wide; the engraved square 5..15
  // overlaps the part in a 5 by 5 corner, 25 mm².
  part.score = {{{-5, 5}, {5, 5}, {15, 5}}, {{2, 2}, {8, 2}}};
  part.engrave = {geometry::rectangle(5, 5, 10, 10)};
  clip_marks(part);
  ASSERT_EQ(part.score.size(), 2u);
  EXPECT_EQ(part.score[0].front().x, 0);
  EXPECT_EQ(part.score[0].back().x, 10);
  EXPECT_EQ(part.score[1].size(), 2u);
  ASSERT_EQ(part.engrave.size(), 1u);
  EXPECT_NEAR(std::abs(geometry::signed_area(part.engrave[0])), 25, 1e-6);
}

TEST(ItemLabels, TheSmallestGrownItemBoxHoldingTheMarkNamesIt) {
  // "Text" is 20 x 10 mm at the origin: grown by 1.5 + 6 % of 20 = 2.7 mm to -2.7..22.7 x -2.7..12.7.
  const std::vector<MarkItem> items{{"Text", {geometry::rectangle(0, 0, 20, 10)}},
                                    {"Motif", {geometry::rectangle(-10, -10, 60, 40)}},
                                    {"Hidden", {}}};
  const model::BoundingBox grown = grown_item_box(items[0]);
  EXPECT_NEAR(grown.x0, -2.7, 1e-9);
  EXPECT_NEAR(grown.y1, 12.7, 1e-9);
  struct Case {
    geometry::Polygon mark;
    std::string label;
  } cases[] = {
      {geometry::rectangle(2, 2, 3, 3), "Text"},              // inside both: the smaller box wins
      {geometry::rectangle(-2.6, -2.6, 25.2, 15.2), "Text"},  // just inside the grown box
      {geometry::rectangle(-2.8, 0, 10, 5), "Motif"},         // just past it
      {geometry::rectangle(30, 20, 10, 10), "Motif"},
      {{{-20, 0}, {0, 0}}, ""},                               // a score line outside every box
      {geometry::rectangle(100, 100, 10, 10), ""},
  };
  std::vector<geometry::Polygon> marks;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(item_label(c.mark, items), c.label);
    marks.push_back(c.mark);
    expected.push_back(c.label);
  }
  // Labelling all marks at once must agree with labelling them one at a time.
  EXPECT_EQ(mark_labels(marks, items), expected);
}

// A score line cut into two runs and an area cut back both keep their labels, one per piece; the
// labels reach the part's JSON and only when there are any.
TEST(ItemLabels, LabelsSurviveClippingAndReachThePartJsonOnlyWhenGiven) {
  model::Part part;
  part.outer = {{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 5}, {10, 5}, {10, 10}, {0, 10}};  // a notch on top
  part.score = {{{2, 8}, {15, 8}, {28, 8}}, {{2, 2}, {28, 2}}};
  part.score_labels = {"Name", ""};
  part.engrave = {geometry::rectangle(25, 5, 10, 4)};
  part.engrave_labels = {"Motif"};
  const Json unlabelled = model::to_json(model::Part{});
  EXPECT_FALSE(unlabelled.contains("scoreLabels") || unlabelled.contains("engraveLabels"));
  clip_marks(part);
  // The upper line at y 8 crosses the notch between x 10 and 20, so it splits in two and both
  // pieces keep "Name"; the line at y 2 stays whole.
  ASSERT_EQ(part.score.size(), 3u);
  EXPECT_EQ(part.score_labels, (std::vector<std::string>{"Name", "Name", ""}));
  EXPECT_EQ(part.score[0].back().x, 10);
  EXPECT_EQ(part.score[1].front().x, 20);
  // The engraving from x 25 to 35 is cut back to the part's edge at 30 and keeps its label.
  ASSERT_EQ(part.engrave.size(), 1u);
  EXPECT_EQ(part.engrave_labels, std::vector<std::string>{"Motif"});
  const Json json = model::to_json(part);
  EXPECT_EQ(json["scoreLabels"], Json::array({"Name", "Name", ""}));
  EXPECT_EQ(model::part_from_json(json).engrave_labels, part.engrave_labels);
}

TEST(Assembly, StepsTakeTheirPartsOnceAndTheRestComeLast) {
  model::BuildResult built;
  for (const char* id : {"base", "peg~n1", "peg~n2", "lid", "spare"}) {
    model::Part part;
    part.id = id;
    part.name = std::string(id).starts_with("peg") ? "Peg" : id;
    built.parts.push_back(std::move(part));
  }
  const struct {
    Json plan;
    Json steps;
  } cases[] = {
      {Json::array(), Json::array()},  // no plan, no steps
      {Json::array({Json{{"title", "Base"}, {"text", "Lay it flat."}, {"ids", {"base", "nothing", "base"}}},
                    Json{{"title", "Pegs"}, {"text", "Push them in."}, {"ids", {"peg"}}},
                    Json{{"title", "Again"}, {"text", "Nothing new."}, {"ids", {"base"}}}}),
       Json::array({Json{{"title", "Base"}, {"text", "Lay it flat."}, {"parts", {"base"}}},
                    Json{{"title", "Pegs"}, {"text", "Push them in."}, {"parts", {"Peg ×2"}}},
                    Json{{"title", "Remaining parts"}, {"text", "Fit the remaining parts."}, {"parts", {"lid", "spare"}}}})},
  };
  int ran = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(to_json(assembly_steps(c.plan, built)), c.steps);
    ++ran;
  }
  // Guards against the case table being empty, which would make the loop prove nothing.
  EXPECT_EQ(ran, 2);
}

TEST(Schema, AdvancedFieldsSitInTheFold) {
  const Definition d = squares();
  EXPECT_TRUE(find_field(d, "dots")->advanced);       // says so
  EXPECT_TRUE(find_field(d, "clearance")->advanced);  // a fine adjustment by its name
  EXPECT_FALSE(find_field(d, "size")->advanced);
}

TEST(Schema, TheViewListsTheOfferedChoicesAndTheNotesOfTheRecord) {
  const Definition d = squares();
  const ViewState plain = d.view(merge(d, Json::object()));
  // At size 20 every style is offered, in table order.
  EXPECT_EQ(plain.options["style"], Json::array({"plain", "thick", "big"}));
  EXPECT_FALSE(plain.notes.contains("dots"));
  const ViewState small = d.view(merge(d, Json{{"size", 6}, {"dots", true}}));
  // Below size 10 "thick" is no longer offered, and the note appears once dots are on.
  EXPECT_EQ(small.options["style"], Json::array({"plain", "big"}));
  EXPECT_EQ(small.notes["dots"], "Dots are engraved.");
}

TEST(Schema, ASeedFieldAsksForItsNewButton) {
  // The seed field borrows the count's accessor; only its `random` flag is under test.
  const F seed{.key = "seed", .type = fields::FieldType::integer, .access = {.integer = &fields::ref<Squares, &Squares::count>},
               .lo = 1, .hi = 9999, .section = "main", .label = "Pattern", .random = true};
  EXPECT_TRUE(typed_detail::schema_field(seed).random);
  EXPECT_FALSE(find_field(squares(), "size")->random);
}

TEST(AutoFix, StopsAfterEightRounds) {
  Definition d = squares();
  // Every round finds a new issue whose safe fix adds a square.
  d.check = [](const model::DesignParams& p, const model::BuildResult&) {
    const int count = static_cast<int>(p.number("count").value_or(1));
    model::IssueFix fix{"more", "One more", true, [count](const model::DesignParams& q) { return q.with("count", count + 1); }};
    return std::vector<model::Issue>{{"STEP" + std::to_string(count), model::IssueLevel::warn, "More.", {fix}, {}, {}}};
  };
  const model::AutoFixResult fixed = model::auto_fix_all(merge(d, Json::object()), checker_of(d, {}));
  EXPECT_EQ(fixed.applied.size(), 8u);
  // The count starts at 3, and eight rounds each add one, giving 11.
  EXPECT_EQ(fixed.params.number("count"), 11);
  EXPECT_EQ(autofix_message({"A", "B"}), "Auto-fix: A, B. Ctrl+Z undoes it.");
  EXPECT_EQ(autofix_message({}), "Nothing to fix automatically");
}

TEST(Randomise, NeverTouchesThicknessKerfMaterialOrLockedFields) {
  const Definition d = squares();
  // Thickness, kerf and material sit outside the drawn steps, and count is locked below.
  const model::DesignParams start = merge(d, Json{{"T", 4.2}, {"K", 0.21}, {"material", "walnut"}, {"count", 2}});
  int runs = 0, changed = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const RandomiseOutcome r = randomise(d, start, {"count"}, seed, {});
    for (const char* key : {"T", "K", "material", "count"}) EXPECT_EQ(r.params.json()[key], start.json()[key]) << seed;
    // Dots is advanced and not a shuffle field, so it keeps its default of false.
    EXPECT_EQ(r.params.json()["dots"], false);  // advanced: never drawn
    changed += r.changed;
    ++runs;
  }
  EXPECT_EQ(runs, 200);
  // Most seeds should find a valid draw; a low count would mean draws keep failing.
  EXPECT_GT(changed, 150);
}

// A small square does not offer the thick style: no draw picks it. A view that names no offered
// choices for a field leaves every option open.
TEST(Randomise, DrawsOnlyTheChoicesTheRecordOffers) {
  Definition named = squares();
  Definition unnamed = squares();
  // Clearing the view's options lets every style be drawn again, whatever the size.
  unnamed.view = [view = named.view](const model::DesignParams& p) {
    ViewState v = view(p);
    v.options = Json::object();
    return v;
  };
  struct Case {
    const Definition* definition;
    double size;
    bool thick_drawn;
  } cases[] = {{&named, 6, false}, {&named, 20, true}, {&unnamed, 6, true}};
  int runs = 0;
  for (const Case& c : cases) {
    const model::DesignParams start = merge(*c.definition, Json{{"size", c.size}});
    int thick = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed, ++runs)
      thick += randomise(*c.definition, start, {"size"}, seed, {}).params.json()["style"] == "thick";
    EXPECT_EQ(thick > 0, c.thick_drawn) << c.size;
  }
  EXPECT_EQ(runs, 180);
}

TEST(Randomise, KeepsTheRecordWhenNoDrawWorks) {
  Definition d = squares();
  // Every build throws, so every draw fails, whatever the seed.
  d.build = [](const model::DesignParams&, const BuildContext&) -> model::BuildResult { throw std::runtime_error("no"); };
  const model::DesignParams start = merge(d, Json::object());
  const RandomiseOutcome r = randomise(d, start, {}, 7, {});
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.params, start);
  EXPECT_EQ(r.message, kRandomiseKept);
}

TEST(Names, SlugsAndFileNames) {
  struct Case {
    std::string_view kind, name, variant, file;
  } cases[] = {
      {"clock", "Emma & Joe's Clock!", "wall", "emma-joe-s-clock-wall"},
      {"clock", "Emma & Joe's", "wall", "clock-emma-joe-s-wall"},
      {"clock", "Clockwork", "", "clock-clockwork"},
      {"sign", "!!! ???", "door", "sign-door"},
      {"sign", "", "", "sign"},
      {"keychain", "ÉLODIE", "round", "keychain-lodie-round"},
  };
  for (const Case& c : cases) EXPECT_EQ(design_file_name(c.kind, c.name, c.variant), c.file) << c.name;
  EXPECT_EQ(name_slug("Emma & Joe's Clock!"), "emma-joe-s-clock");
}

TEST(Names, UserPresetNames) {
  struct Case {
    std::string typed, name;
  } cases[] = {
      {"  My   cool\tbox ", "My cool box"},
      {"", "My preset"},
      {" \n ", "My preset"},
      {std::string(70, 'a'), std::string(60, 'a')},
      {std::string(59, 'a') + " b", std::string(59, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(preset_name(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace corvane::generators
