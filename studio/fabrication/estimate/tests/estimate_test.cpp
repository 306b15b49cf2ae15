// The job estimate and user materials: measuring cut files, time and money texts, the stored list
// and the materials file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "studio/document/commands/command_table.h"
#include "studio/fabrication/estimate/estimate.h"
#include "studio/fabrication/estimate/fabrication_commands.h"
#include "studio/fabrication/materials/user_materials.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::fabrication {
namespace {

// The built-in machine profile the time tests measure against; its name appears inside every
// expected job time line below.
const catalogue::MachineProfile& co2_50() { return *catalogue::find_machine("co2-50"); }

// Rounding at the unit edges: 59.4 s shows as 59 s, but 3599 s rounds up to 1 h rather than 60
// min, and an infinite time gets a dash instead of a number.
TEST(EstimateFormats, Durations) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "1 s"}, {59.4, "59 s"}, {3540, "59 min"}, {3599, "1 h"}, {5400, "1 h 30 min"}, {7200, "2 h"},
      {std::numeric_limits<double>::infinity(), "\u2014"}};
  // The streamed seconds name the failing case in the test output.
  for (auto [seconds, text] : cases) EXPECT_EQ(format_duration(seconds), text) << seconds;
}

// Metric lengths switch from mm to m at 1000 mm, and inch lengths switch to feet by 2 ft (609.6 mm
// = 24 in). Areas come in as mm², so 1234 mm² reads 12.3 cm² and 200 in² (645.16 mm² each) is 200
// / 144 = 1.39 ft².
TEST(EstimateFormats, LengthsAreasMoney) {
  EXPECT_EQ(format_length(999.4, false), "999 mm");
  EXPECT_EQ(format_length(1234, false), "1.23 m");
  EXPECT_EQ(format_length(254, true), "10.0 in");
  EXPECT_EQ(format_length(609.6, true), "2.0 ft");
  EXPECT_EQ(format_area(1234, false), "12.3 cm\u00b2");
  EXPECT_EQ(format_area(150000, false), "0.150 m\u00b2");
  EXPECT_EQ(format_area(645.16 * 200, true), "1.39 ft\u00b2");
  EXPECT_EQ(format_money("$", 8), "$8.00");
  EXPECT_EQ(format_sheet_size(304.8, 304.8, true), "12.0 \u00d7 12.0 in");
}

// One 100 x 50 cut outline, one 40 mm score line, a 1000 mm² engraved square.
constexpr const char* kCutFile =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
    "width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\">\n"
    "<g id=\"labels\" inkscape:groupmode=\"layer\" inkscape:label=\"00 Engrave\" fill=\"#000000\" stroke=\"none\">\n"
    "  <path d=\"M 0,0 L 10,0 L 10,100 L 0,100 Z\"/>\n</g>\n"
    "<g id=\"score\" inkscape:groupmode=\"layer\" inkscape:label=\"05 Score lines\" fill=\"none\" stroke=\"#FF8000\">\n"
    "  <path d=\"M 30,10 L 70,10\"/>\n</g>\n"
    "<g id=\"outline\" inkscape:groupmode=\"layer\" inkscape:label=\"02 Outline cut\" fill=\"none\" stroke=\"#FF0000\">\n"
    "  <path d=\"M 70,10 L 170,10 L 170,60 L 70,60 Z\"/>\n</g>\n</svg>\n";

TEST(Measure, LayerKindsTravelAndArea) {
  // No sheets are passed, yet the measure below still holds exactly one sheet.
  auto measure = measure_cut_file(kCutFile, {});
  ASSERT_TRUE(measure);
  EXPECT_DOUBLE_EQ(measure->engraveArea, 1000);
  EXPECT_DOUBLE_EQ(measure->score, 40);
  EXPECT_DOUBLE_EQ(measure->cut, 300);
  // Only two of the three paths are counted; the filled engrave square does not add to this
  // number.
  EXPECT_EQ(measure->paths, 2);
  // From (0,0) to the score line's start, then from its end (70,10) to the outline's start.
  EXPECT_NEAR(measure->travel, std::hypot(30, 10), 1e-9);
  // The closed outline encloses 100 × 50 = 5000 mm², which is what partsArea reports.
  EXPECT_NEAR(measure->partsArea, 5000, 1e-6);
  ASSERT_EQ(measure->sheets.size(), 1u);
  // Text that is not SVG gives no measure at all, rather than a zero measure.
  EXPECT_FALSE(measure_cut_file("not svg", {}));
}

// Layers are known by the writers' names: words inside other names ("Benchmark", "Fold marks") say
// nothing, so those layers are cut; a filled layer is engraved whatever its name.
TEST(Measure, LayerOperationComesFromTheWritersNames) {
  // One layer per case: its label, its paint attributes, and the cut length, score length and
  // engraved area expected for the same 40 mm line.
  struct Case {
    const char* label;
    const char* paint;
    double cut, score, engrave;
  };
  // A blue stroke alone does not make a score layer ("Hinge slits" is cut). The filled case
  // expects 0 everywhere because its only path is an open line that encloses no area and is
  // neither cut nor scored.
  const Case cases[] = {
      {"01 Score lines", "fill=\"none\" stroke=\"#0000FF\"", 0, 40, 0},
      {"01 Hinge slits", "fill=\"none\" stroke=\"#0000FF\"", 40, 0, 0},
      {"Benchmark", "fill=\"none\" stroke=\"#000000\"", 40, 0, 0},
      {"Fold marks", "fill=\"none\" stroke=\"#000000\"", 40, 0, 0},
      {"Anything", "fill=\"#000000\" stroke=\"none\"", 0, 0, 0},
  };
  // Counting passes checks that the loop reached all five cases.
  int ran = 0;
  for (const Case& c : cases) {
    // Each case wraps the same 40 mm line from (30,10) to (70,10) in one layer with the case's
    // label and paint.
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                                        "viewBox=\"0 0 100 100\"><g inkscape:groupmode=\"layer\" inkscape:label=\"") +
                            c.label + "\" " + c.paint + "><path d=\"M 30,10 L 70,10\"/></g></svg>";
    auto measure = measure_cut_file(svg, {});
    ASSERT_TRUE(measure) << c.label;
    EXPECT_EQ(measure->cut, c.cut) << c.label;
    EXPECT_EQ(measure->score, c.score) << c.label;
    EXPECT_EQ(measure->engraveArea, c.engrave) << c.label;
    ++ran;
  }
  EXPECT_EQ(ran, 5);
}

// Cutting 6000 mm at 10 mm/s in one pass takes 600 s, the 10 min in the line. The 5000 mm of moves
// take the 10 s shown, which is 500 mm/s on this machine. The last argument, 0.1, is the engraving
// interval used by the area to length step further down.
TEST(JobTime, TimeLineAndMissingSpeeds) {
  CutMeasure measure;
  measure.cut = 6000;
  measure.travel = 5000;
  MachineSpeeds speeds;
  speeds.cut = OperationSpeed{10, 1};
  JobTime time = job_time(measure, co2_50(), speeds, nullptr, 0.1);
  EXPECT_EQ(job_time_line(time, co2_50().name, std::nullopt), "Job time on Generic CO\u2082 50 W: about 10 min (cut 10 min, moves 10 s)");

  // A score length with no score speed leaves the total unset, and the line asks for that speed
  // instead of giving a partial time.
  measure.score = 100;
  time = job_time(measure, co2_50(), speeds, nullptr, 0.1);
  EXPECT_FALSE(time.total);
  EXPECT_EQ(job_time_line(time, co2_50().name, std::nullopt),
            "Job time: enter your score speed for Generic CO\u2082 50 W. Corvane does not guess laser speeds.");
  measure.engraveArea = 1000;
  // With no speeds at all and a material name given, the line lists all three missing operations
  // and offers saving them with that material.
  time = job_time(measure, co2_50(), {}, nullptr, 0.1);
  EXPECT_EQ(job_time_line(time, co2_50().name, std::string_view("My birch")),
            "Job time: enter your cut and score and engrave speeds for Generic CO\u2082 50 W or save them with "
            "\u201cMy birch\u201d. Corvane does not guess laser speeds.");

  // The material's own settings win; engraving length is area / interval.
  LaserSettings laser;
  laser.engrave = LaserSetting{100, 20, 1};
  laser.cut = LaserSetting{10, 80, 2};
  laser.score = LaserSetting{50, 10, 1};
  // The speeds argument is empty, so every time comes from the material. Cut takes 6000 mm × 2
  // passes / 10 mm/s = 1200 s. Engraving is 1000 mm² / 0.1 mm interval = 10000 mm of lines at 100
  // mm/s = 100 s.
  time = job_time(measure, co2_50(), {}, &laser, 0.1);
  ASSERT_TRUE(time.total);
  EXPECT_DOUBLE_EQ(time.parts[0].second, 6000.0 * 2 / 10);
  EXPECT_DOUBLE_EQ(time.parts[2].second, 10000.0 / 100);
}

// At 4 per sheet, two 100 × 100 sheets cost 8.00. The parts cover 5000 of the 20000 mm², so their
// share is 8 × 0.25 = 2.00. With one sheet the share is 4 × 5000 / 10000 = 2.00. Without a price
// there is no cost at all.
TEST(JobCost, SheetsAndShare) {
  CutMeasure measure;
  measure.sheets = {{100, 100}, {100, 100}};
  measure.partsArea = 5000;
  auto cost = material_cost(measure, 4);
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost_line(*cost, "$"), "Material cost: $8.00 for 2 sheets \u00b7 $2.00 for the parts alone");
  EXPECT_FALSE(material_cost(measure, std::nullopt));
  measure.sheets = {{100, 100}};
  EXPECT_EQ(cost_line(*material_cost(measure, 4), "\u20ac"), "Material cost: \u20ac4.00 for 1 sheet \u00b7 \u20ac2.00 for the parts alone");
}

// Each bad field falls back on its own. The unknown machine id becomes the given default, the
// negative price is dropped, the currency keeps only "US$", and the out-of-range interval becomes
// 0.1. For speeds, 2.6 passes rounds to 3, a zero score speed is dropped, and a machine whose only
// speed is negative is dropped entirely.
TEST(EstimateSettings, Normalised) {
  const Json stored = {{"machine", "bad id!"},
                       {"price", -1},
                       {"currency", "US$ 12"},
                       {"interval", 5},
                       {"speeds", {{"k40", {{"cut", {{"speed", 12}, {"passes", 2.6}}}, {"score", {{"speed", 0}}}}},
                                   {"empty", {{"cut", {{"speed", -1}}}}}}}};
  EstimateSettings s = estimate_settings_from_json(stored, "co2-50");
  EXPECT_EQ(s.machine, "co2-50");
  EXPECT_FALSE(s.price);
  EXPECT_EQ(s.currency, "US$");
  EXPECT_EQ(s.interval, 0.1);
  ASSERT_EQ(s.speeds.size(), 1u);
  EXPECT_EQ(s.speeds["k40"].cut->passes, 3);
  EXPECT_FALSE(s.speeds["k40"].score);
}

// The smallest record the reader accepts: the given id and name, thickness 3 and kerf 0.15.
Json material(const std::string& id, const std::string& name = "M") {
  return {{"id", id}, {"name", name}, {"T", 3}, {"kx", 0.15}};
}

// Expected results: the name loses "<", ">" and the control byte and is trimmed to "bBirch". ky 9
// is over 5 and is dropped. The cut row gets 1 pass by default, and the score row, having no
// power, is dropped. The notes have each bad character replaced by a space and are then trimmed to
// "a b". Grain "x" with no rotate choice resolves to half turns.
TEST(UserMaterials, NormalisedRecords) {
  Json stored = material("my-a", " <b>Birch\x01 ");
  stored["ky"] = 9;
  stored["laser"] = {{"cut", {{"speed", 10}, {"power", 80}}}, {"score", {{"speed", 10}}}};
  stored["grain"] = "x";
  stored["calibration"] = {{"date", "2026-02-03T10:00:00Z and more text"}, {"notes", "a<b>\x02"}};
  auto m = user_material_from_json(stored);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, "bBirch");
  EXPECT_FALSE(m->ky);
  ASSERT_TRUE(m->laser.cut);
  EXPECT_EQ(m->laser.cut->passes, 1);
  EXPECT_FALSE(m->laser.score);
  EXPECT_EQ(m->calibration->date.size(), 24u);
  EXPECT_EQ(m->calibration->notes, "a b");
  auto resolved = resolve_material("my-a", {*m});
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->rotate, NestingTurns::Half);
  EXPECT_TRUE(resolved->tested);
  EXPECT_EQ(resolve_material("birch3", {})->kx, 0.15);
  // Rejected in turn: no "my-" prefix, nothing after the prefix, an upper-case letter, a name that
  // cleans to empty, and a thickness under 0.05.
  for (const Json& bad : {material("a-1"), material("my-"), material("my-Up"), material("my-a", "<>"),
                          Json{{"id", "my-a"}, {"name", "x"}, {"T", 0}, {"kx", 0.1}}})
    EXPECT_FALSE(user_material_from_json(bad)) << bad.dump();
  // A copied built-in is named "My" plus its name; "custom" takes the fallback thickness.
  EXPECT_EQ(new_material_from_builtin("mdf3", "my-x").name, "My MDF 3 mm");
  EXPECT_EQ(new_material_from_builtin("custom", "my-x", 4).T, 4);
  // A speed without a power is a problem. A speed and a power with empty passes is accepted.
  EXPECT_EQ(laser_row_problem("Cut", 10, std::nullopt, std::nullopt),
            "Cut: enter a speed (0.1\u20135000 mm/s), a power (0\u2013100 %) and passes (1\u201350), or leave all three empty.");
  EXPECT_FALSE(laser_row_problem("Cut", 10, 50, std::nullopt));
}

// The list starts at 99 entries, one short of full, so of three new ids only the first fits. The
// other two are counted as skipped.
TEST(UserMaterials, ImportCountsAndMessages) {
  MaterialList list;
  for (int i = 0; i < 99; ++i) list.materials.push_back(*user_material_from_json(material("my-m" + std::to_string(i))));
  Json file = {{"app", "corvane"}, {"kind", "materials"}, {"version", 1},
               {"materials", {material("my-n1"), material("my-n2"), material("my-n3")}}};
  ImportResult result = import_materials(file.dump(), list);
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(import_message(result),
            "Imported: 1 added, 0 updated, 2 skipped (missing a name, thickness or kerf, or the list is full).");
  // A bare array is accepted as well as the wrapped file. An existing id is replaced in place, so
  // index 5 holds the new name.
  result = import_materials(Json::array({material("my-m5", "New name")}).dump(), list);
  EXPECT_EQ(import_message(result), "Imported: 0 added, 1 updated.");
  EXPECT_EQ(result.list.materials[5].name, "New name");
  EXPECT_EQ(import_materials("{", list).error, "This file is not a Corvane materials file (it is not JSON).");
  EXPECT_EQ(import_materials("{\"kind\":\"other\"}", list).error, "This file is not a Corvane materials file.");
  // Export and import give the same list back.
  ImportResult round = import_materials(export_materials(list), MaterialList{});
  EXPECT_EQ(round.added, 99);
  EXPECT_EQ(to_json(round.list), to_json(list));
}

// Each test gets a fresh temporary store. The random source always returns 42, so new material ids
// are repeatable.
class StoredMaterials : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.get()) << store_.error();
    // Commands are registered against the store, so calls read and write it directly.
    register_fabrication_commands(table_, *store_, [] { return 42ull; });
  }
  store::testing::TemporaryStore store_{"materials"};
  commands::CommandTable table_;
};

// Of 150 stored entries the dialog receives the first 100 and a count of 50 not shown. Saving the
// edited 100 writes the hidden 50 back after them, so the last entry comes back exactly as stored.
TEST_F(StoredMaterials, LongStoredListKeepsWhatTheDialogDoesNotShow) {
  Json stored = Json::array();
  for (int i = 0; i < 150; ++i) stored.push_back(material("my-m" + std::to_string(i)));
  ASSERT_TRUE(store_->set_json(kMaterialsKey, stored));
  auto loaded = table_.call("materials_load", Json::object());
  const Json& shown = std::get<Json>(loaded);
  EXPECT_EQ(shown["materials"].size(), 100u);
  EXPECT_EQ(shown["notShown"], 50);
  Json edited = shown["materials"];
  edited[0]["name"] = "Renamed";
  auto saved = table_.call("materials_save", Json{{"materials", edited}});
  ASSERT_TRUE(std::holds_alternative<Json>(saved));
  const Json after = store_->get(kMaterialsKey).value->json;
  ASSERT_EQ(after.size(), 150u);
  EXPECT_EQ(after[0]["name"], "Renamed");
  EXPECT_EQ(after[149], stored[149]);
}

// Only a cut speed is stored, so the time line asks for score and engrave speeds. With no sheets
// given, the price of 4 covers one sheet of the file's 200 × 100 page, and the 5000 mm² of parts
// are a quarter of it: 1.00.
TEST_F(StoredMaterials, EstimateCommandUsesTheUsersOwnSpeeds) {
  ASSERT_TRUE(store_->set_json(kEstimateKey, Json{{"machine", "co2-50"}, {"price", 4}, {"currency", "$"},
                                                   {"speeds", {{"co2-50", {{"cut", {{"speed", 10}}}}}}}}));
  auto answer = table_.call("estimate_job", Json{{"svg", kCutFile}, {"machine", "co2-50"}});
  const Json& out = std::get<Json>(answer);
  EXPECT_EQ(out["time"], "Job time: enter your score and engrave speeds for Generic CO\u2082 50 W. Corvane does not guess laser speeds.");
  EXPECT_EQ(out["cost"], "Material cost: $4.00 for 1 sheet \u00b7 $1.00 for the parts alone");
  EXPECT_EQ(out["travelSpeed"], 500);
  EXPECT_EQ(out["fromMaterial"], Json::array());
  // The layout's sheets count, not the file's page.
  const Json two = std::get<Json>(table_.call(
      "estimate_job", Json{{"svg", kCutFile}, {"machine", "co2-50"}, {"sheets", {{{"w", 100}, {"h", 100}}, {{"w", 100}, {"h", 100}}}}}));
  EXPECT_EQ(two["measure"]["sheets"], 2);
  EXPECT_EQ(two["cost"], "Material cost: $8.00 for 2 sheets \u00b7 $2.00 for the parts alone");
  auto made = table_.call("material_new", Json{{"key", "birch3"}});
  // A new id is "my-" plus 12 more characters, 15 in all.
  EXPECT_EQ(std::get<Json>(made)["id"].get<std::string>().size(), 15u);
}

}  // namespace
}  // namespace corvane::fabrication
