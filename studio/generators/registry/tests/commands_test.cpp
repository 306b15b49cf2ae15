/*
 * Tests the JSON commands the editor calls for generators, through a command table filled afresh
 * for each test. The helper turns a command error into {"error": message}, so answers and failures
 * can be checked in the same way. The tests cover listing and schemas, updates with their issues
 * and layouts, picker tiles, job numbers that drop replaced arrangements, background nesting
 * polled through a state command, exports, batch zips with their summary, batch cancellation and
 * randomising with locks. Some tests call the framework directly (find_definition, merge,
 * run_build, export_batch) to check the results the commands wrap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

#include "studio/document/archive/zip.h"
#include "studio/document/model/base64.h"
#include "studio/document/text/font_file.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/registry/commands.h"
#include "studio/generators/registry/registry.h"

namespace corvane::generators {
namespace {

// Each test gets its own command table, registered over a font library that reads the source font
// folder.
class GeneratorCommands : public ::testing::Test {
 protected:
  GeneratorCommands() {
    register_generator_commands(table, std::make_shared<text::FontLibrary>(text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr));
  }
  // Flattens the outcome variant. A CommandError becomes {"error": message} and any other outcome
  // is returned as the command's JSON, so a test can read "error" from any answer.
  Json call(std::string_view name, const Json& args) {
    const commands::CommandOutcome outcome = table.call(name, args);
    if (const auto* error = std::get_if<commands::CommandError>(&outcome)) return Json{{"error", error->message}};
    return std::get<Json>(outcome);
  }
  commands::CommandTable table;
};

TEST_F(GeneratorCommands, ListAndSchema) {
  const Json list = call("generator_list", Json::object());
  // Twenty registry entries. The gallery has 18 because paperbox and leather are kept out of the
  // gallery list.
  EXPECT_EQ(list["generators"].size(), 20u);
  EXPECT_EQ(list["gallery"].size(), 18u);
  // The first product is the hinge editor, which is not a generator, so it carries a route. The
  // second, boxes, is not built and carries its "not made yet" text.
  EXPECT_EQ(list["products"][0]["route"], "/editor/hinge");
  EXPECT_EQ(list["products"][1]["notBuilt"], "Boxes & Packaging is not made yet.");
  const Json schema = call("generator_schema", Json{{"id", "keychain"}});
  EXPECT_EQ(schema["storageKey"], "corvane-gen-keychain-v1");
  EXPECT_EQ(schema["sections"][0]["fields"][0]["control"], "segmented");
  // "shape" may be locked for randomising, but none of T, K, material, ringWall or text may be.
  const Json& lockable = schema["lockable"];
  EXPECT_NE(std::find(lockable.begin(), lockable.end(), "shape"), lockable.end());
  for (const char* never : {"T", "K", "material", "ringWall", "text"})
    EXPECT_EQ(std::find(lockable.begin(), lockable.end(), never), lockable.end()) << never;
  EXPECT_FALSE(schema["choices"]["machines"].empty());
  EXPECT_EQ(call("generator_schema", Json{{"id", "clock"}})["error"], "Clock is not made yet.");
  EXPECT_EQ(call("generator_schema", Json{{"id", "x"}})["error"], "Unknown generator “x”.");
}

TEST_F(GeneratorCommands, UpdateAnswersTheChangeItsChecksAndLayout) {
  // With the default text the file name reads "emma". A ringWall of 1 is thin enough to raise the
  // RING_WALL issue.
  const Json answer = call("generator_update", Json{{"id", "keychain"}, {"change", Json{{"shape", "rect"}, {"ringWall", 1}}}});
  EXPECT_EQ(answer["params"]["shape"], "rect");
  EXPECT_EQ(answer["fileName"], "keychain-emma-rect");
  EXPECT_EQ(answer["layout"]["parts"].size(), 1u);
  EXPECT_EQ(answer["issues"][0]["code"], "RING_WALL");
  EXPECT_NE(std::find(answer["view"]["visible"].begin(), answer["view"]["visible"].end(), "H"), answer["view"]["visible"].end());
  // The autofix command, given the params with the thin wall, raises ringWall to 2.5 and returns a
  // message that says how to undo it.
  const Json fixed = call("generator_autofix", Json{{"id", "keychain"}, {"params", answer["params"]}});
  EXPECT_EQ(fixed["params"]["ringWall"], 2.5);
  EXPECT_EQ(fixed["message"], "Auto-fix: Wall of 2.5 mm round the hole. Ctrl+Z undoes it.");
}

TEST_F(GeneratorCommands, RaisedLettersFromASecondMaterialGoOnItsOwnSheetAtItsThickness) {
  // The start params ask for raised letters from a second material at T2 = 5. Choosing acrylic-red
  // in the change then replaces that 5 with 3.0.
  const Json raised{{"mark", "raised"}, {"raisedFrom", "second"}, {"mat", Json{{"T2", 5}}}};
  const Json answer = call("generator_update", Json{{"id", "keychain"}, {"params", raised}, {"change", Json{{"mat.mat2", "acrylic-red"}}}});
  EXPECT_EQ(answer["params"]["mat"], (Json{{"mat2", "acrylic-red"}, {"T2", 3.0}}));  // the material's own thickness
  const Json& visible = answer["view"]["visible"];
  EXPECT_NE(std::find(visible.begin(), visible.end(), "mat.T2"), visible.end());
  ASSERT_EQ(answer["layout"]["sheets"].size(), 2u);
  EXPECT_EQ(answer["layout"]["sheets"][1]["label"], "Sheet 2 of 2 · Red acrylic");
  // Item 1 is part 1, the raised name, placed on sheet index 1 (the red acrylic sheet) at the
  // given position.
  EXPECT_EQ(answer["layout"]["items"][1], (Json{{"part", 1}, {"sheet", 1}, {"x", 22.25}, {"y", 10.438}}));
  // Raised letters are glued on: the editor shows the steps.
  EXPECT_EQ(answer["assembly"][1], (Json{{"title", "Raised name"},
                                         {"text", "Glue it on inside the scored guide, the letters the right way round."},
                                         {"parts", {"Raised name"}}}));
  // Cut from the same sheet, the fields of the second material are not shown.
  const Json same = call("generator_update", Json{{"id", "keychain"}, {"params", answer["params"]}, {"change", Json{{"raisedFrom", "same"}}}});
  EXPECT_EQ(std::find(same["view"]["visible"].begin(), same["view"]["visible"].end(), "mat.mat2"), same["view"]["visible"].end());
  EXPECT_EQ(same["layout"]["sheets"].size(), 1u);
  // With neither params nor a change, the default keychain has a single part, so its answer
  // carries no assembly steps.
  EXPECT_FALSE(call("generator_update", Json{{"id", "keychain"}}).contains("assembly"));  // one part, no steps
}

TEST_F(GeneratorCommands, PickerTilesAreTheGeneratorsOwnDrawingsOfEachShape) {
  int ran = 0;
  // Each tuple names a generator, the picker field its tile shows and the value to draw. Both a
  // keychain heart and a charm tag must come back as 100 by 100 SVG tiles.
  for (const auto& [id, key, value] : {std::tuple{"keychain", "shape", "heart"}, std::tuple{"charm", "kind", "tag"}}) {
    const Json tile = call("generator_rail", Json{{"id", id}, {"key", key}, {"value", value}});
    const std::string svg = tile["svg"].get<std::string>();
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">")) << svg.substr(0, 80);
    // Counting 'Z' counts closed subpaths: exactly one outline and one ring hole.
    EXPECT_EQ(std::count(svg.begin(), svg.end(), 'Z'), 2) << id;  // the shape and its ring hole
    ++ran;
  }
  EXPECT_EQ(ran, 2);
}

TEST_F(GeneratorCommands, AKeychainLabelsItsMarksWithTheNameOrTheBorder) {
  const Definition& keychain = *find_definition("keychain");
  text::FontLibrary fonts(text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  // For each mark style, the score and engrave labels expected on the first built part when a
  // border is on.
  const struct {
    const char* mark;
    std::vector<std::string> score, engrave;
  } cases[] = {
      {"engrave", {"Border"}, std::vector<std::string>(5, "Name")},  // E, m, m, a and the counter of a
      {"raised", {"Border", "Name"}, {}},                              // the glue guide of the raised name
  };
  int ran = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    // merge lays the two keys over the generator's defaults, and run_build builds them with the
    // test's font library.
    const model::BuildResult built = run_build(keychain, merge(keychain, Json{{"border", true}, {"mark", c.mark}}), BuildContext{&fonts});
    ASSERT_FALSE(built.parts.empty());
    EXPECT_EQ(built.parts[0].score_labels, c.score);
    EXPECT_EQ(built.parts[0].engrave_labels, c.engrave);
    ++ran;
  }
  EXPECT_EQ(ran, 2);
}

TEST_F(GeneratorCommands, AGiftTagCharmIsNotOfferedATab) {
  // By default the charm offers both hanger options. Once kind is "tag", only "hole" is offered.
  EXPECT_EQ(call("generator_update", Json{{"id", "charm"}})["view"]["options"]["hanger"], Json::array({"hole", "tab"}));
  EXPECT_EQ(call("generator_update", Json{{"id", "charm"}, {"change", Json{{"kind", "tag"}}}})["view"]["options"]["hanger"],
            Json::array({"hole"}));
}

TEST_F(GeneratorCommands, AnArrangementANewerRequestReplacedIsDroppedButAChangeAlwaysRuns) {
  // Each request here is tagged with the same channel "editor-1" and a job number chosen by the
  // caller.
  const auto update = [&](std::uint64_t id, Json more) {
    more["id"] = "keychain";
    more["job"] = Json{{"channel", "editor-1"}, {"id", id}};
    return call("generator_update", more);
  };
  // Job 2 is answered and carries its build time. Job 1 sent afterwards without a change is
  // refused because job 2 is newer. Job 1 with a change W=50 still runs and returns the new
  // params. Job 3 is newer than any seen so far and gets a layout.
  EXPECT_TRUE(update(2, Json::object())["ms"].is_number());  // the build's own time
  EXPECT_EQ(update(1, Json::object())["error"], "A newer change replaced this one.");
  EXPECT_EQ(update(1, Json{{"change", Json{{"W", 50}}}})["params"]["W"], 50);
  EXPECT_TRUE(update(3, Json::object()).contains("layout"));
  // Another editor's numbers are its own, and a request without a number is always answered.
  EXPECT_TRUE(call("generator_update", Json{{"id", "keychain"}, {"job", Json{{"channel", "editor-2"}, {"id", 1}}}}).contains("layout"));
  EXPECT_TRUE(call("generator_update", Json{{"id", "keychain"}}).contains("layout"));
}

TEST_F(GeneratorCommands, TheViewCarriesNotesAndAReloadTurnsOffTheLabels) {
  // Returns the view's note for the "mark" field, or an empty string when there is none.
  const auto note = [&](const Json& change) {
    const Json view = call("generator_update", Json{{"id", "keychain"}, {"change", change}})["view"];
    return view["notes"].value("mark", std::string());
  };
  EXPECT_EQ(note(Json{{"mark", "engrave"}}), "");
  // Cutting the letters right through draws a note that mentions a stencil font. With the
  // allerta-stencil font chosen, the note goes away.
  EXPECT_NE(note(Json{{"mark", "cut"}}).find("stencil font"), std::string::npos);
  EXPECT_EQ(note(Json{{"mark", "cut"}, {"font", "allerta-stencil"}}), "");
  const Json schema = call("generator_schema", Json{{"id", "charm"}});
  EXPECT_EQ(schema["sections"][1]["fields"][1]["sample"], "Ava");
  // First sheet.labels is switched on through a change, and the answer's params show it.
  const Json labelled = call("generator_update", Json{{"id", "charm"}, {"change", Json{{"sheet.labels", true}}}})["params"];
  ASSERT_EQ(labelled["sheet"]["labels"], true);
  // Sending those params back with no change and no load returns no "params" at all. With load
  // set, the params come back with sheet.labels turned off again.
  EXPECT_FALSE(call("generator_update", Json{{"id", "charm"}, {"params", labelled}}).contains("params"));
  EXPECT_EQ(call("generator_update", Json{{"id", "charm"}, {"params", labelled}, {"load", true}})["params"]["sheet"]["labels"], false);
}

TEST_F(GeneratorCommands, NestTighterPacksTheLayoutTheEditorThenShows) {
  // Nine copies with outline nesting give the packer something to tighten.
  const Json sheet{{"copies", 9}, {"nest", "outline"}};
  const Json before = call("generator_update", Json{{"id", "keychain"}, {"params", Json{{"sheet", sheet}}}});
  const Json started = call("generator_nest_tighter", Json{{"id", "keychain"}, {"params", Json{{"sheet", sheet}}}});
  ASSERT_GT(started["run"].get<int>(), 0) << started.dump();
  Json state = started;
  // Polls up to 3000 times at 10 ms, about thirty seconds, until the run stops working. Each poll
  // replaces the state checked by the loop.
  for (int i = 0; i < 3000 && state["working"].get<bool>(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = call("nest_tighter_state", Json::object());
  }
  ASSERT_FALSE(state["working"].get<bool>());
  EXPECT_FALSE(state["stopped"].get<bool>());
  EXPECT_EQ(state["progress"], 1);
  EXPECT_FALSE(state.contains("error"));
  // The same params as before the run, asked for again once the run has finished.
  const Json after = call("generator_update", Json{{"id", "keychain"}, {"params", Json{{"sheet", sheet}}}});
  EXPECT_EQ(after["layout"]["parts"].size(), before["layout"]["parts"].size());
  EXPECT_NE(after["layout"], before["layout"]);  // the tighter layout, from the shared cache
  // Asking to stop a run that has already finished reports that nothing was stopped.
  EXPECT_EQ(call("nest_tighter_stop", Json{{"run", state["run"]}})["stopped"], false);  // nothing left to stop
}

TEST_F(GeneratorCommands, ExportAndBatch) {
  const Json svg = call("generator_export", Json{{"id", "keychain"}, {"format", "svg"}});
  // The default text and shape give keychain-emma-round. The format adds .svg.
  EXPECT_EQ(svg["name"], "keychain-emma-round.svg");
  const Json batch = call("generator_batch", Json{{"id", "keychain"}, {"names", Json::array({"Ann", "Bo"})}});
  EXPECT_EQ(batch["count"], 2);
  EXPECT_EQ(batch["status"], "Saved keychain-emma-round-batch.zip: 2 of 2 rows");
  // The zip comes back base64-encoded. Entry names are stored uncompressed in zip headers, so a
  // plain substring search of the bytes finds them.
  const std::string zip = model::base64_decode(batch["data"].get<std::string>()).value_or("");
  EXPECT_NE(zip.find("summary.csv"), std::string::npos);
  EXPECT_NE(zip.find("1-ann/ann.svg"), std::string::npos);
}

TEST_F(GeneratorCommands, ABatchRowCarriesItsDateAndPhotoAndABadRowSaysWhyInTheSummary) {
  // The date joins the name field's text, so a date the font cannot draw fails its row.
  const std::string csv = "Name;When;Photo\nAnn;2026;\nBo;;bo.jpg\nCy;漢;\n";
  const Json batch = call("generator_batch", Json{{"id", "keychain"}, {"csv", csv}});
  EXPECT_EQ(batch["status"], "Saved keychain-emma-round-batch.zip: 1 of 3 rows, 2 skipped (see summary.csv)");
  // Only the one row that built and summary.csv go into the zip, so there are two entries.
  const archive::ZipReadResult zip = archive::read_zip(model::base64_decode(batch["data"].get<std::string>()).value_or(""));
  ASSERT_EQ(zip.entries.size(), 2u);
  EXPECT_EQ(zip.entries[0].name, "01-ann/ann.svg");
  // The summary has one CRLF-ended line per input row in input order. Each line gives the row
  // number, the row's values and either "made" or the reason it failed.
  EXPECT_EQ(zip.entries[1].bytes,
            "\xEF\xBB\xBFrow,name,date,photo,result\r\n1,Ann,2026,,made\r\n"
            "2,Bo,,bo.jpg,This design has no photo to replace.\r\n3,Cy,漢,,The font has no “漢”.\r\n");
  // When every row fails, no zip is counted and the status gives the first row's reason.
  const Json none = call("generator_batch", Json{{"id", "keychain"}, {"csv", "Name,Photo\nBo,bo.jpg\n"}});
  EXPECT_EQ(none["count"], 0);
  EXPECT_EQ(none["status"], "No row could be built: This design has no photo to replace.");
}

TEST_F(GeneratorCommands, ABatchReportsItsRowsAndStopsBeforeTheNextOnceCancelled) {
  const Definition& keychain = *find_definition("keychain");
  text::FontLibrary fonts(text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  std::stop_source stop;
  std::vector<std::size_t> heard;
  // The watch records each progress report. It asks to stop once two rows are done, so the reports
  // are 0, 1 and 2 of 4 and the fourth row is never started.
  const BatchWatch watch{stop.get_token(), [&](std::size_t done, std::size_t rows) {
                           heard.push_back(done);
                           EXPECT_EQ(rows, 4u);
                           if (done == 2) stop.request_stop();
                         }};
  const std::vector<writers::BatchRow> rows{{"Ann", "", ""}, {"Bo", "", ""}, {"Cy", "", ""}, {"Di", "", ""}};
  // Four plain name rows with no date or photo, built from the keychain defaults under the watch.
  const BatchExport stopped = export_batch(keychain, merge(keychain, Json::object()), rows, {}, {}, BuildContext{&fonts}, watch);
  EXPECT_TRUE(stopped.cancelled);
  // A cancelled batch returns no file data at all, not a partial zip.
  EXPECT_TRUE(stopped.bundle.file.data.empty());
  EXPECT_EQ(heard, (std::vector<std::size_t>{0, 1, 2}));
  // Without a batch under that name there is nothing to follow or stop.
  EXPECT_EQ(call("generator_batch_progress", Json{{"job", "none"}, {"cancel", true}})["running"], false);
  // An empty CSV has no names, so the batch is refused with a message.
  EXPECT_EQ(call("generator_batch", Json{{"id", "keychain"}, {"csv", ""}})["error"], "Add at least one name to the list.");
  // A batch given a job name still runs to completion and counts its single row.
  EXPECT_EQ(call("generator_batch", Json{{"id", "keychain"}, {"names", Json::array({"Ann"})}, {"job", "b1"}})["count"], 1);
}

TEST_F(GeneratorCommands, RandomiseKeepsThicknessKerfMaterialAndLocks) {
  // The start params come from an update that sets T, K and material away from their defaults.
  const Json start = call("generator_update", Json{{"id", "keychain"}, {"change", Json{{"T", 4}, {"K", 0.2}, {"material", "mdf3"}}}})["params"];
  int runs = 0;
  // Across 200 seeds, every randomised answer must keep T, K and material, which are never
  // randomised, and the locked text and ringD, exactly as they started.
  for (int seed = 1; seed <= 200; ++seed) {
    const Json r = call("generator_randomise", Json{{"id", "keychain"}, {"params", start}, {"locked", Json::array({"text", "ringD"})}, {"seed", seed}});
    for (const char* key : {"T", "K", "material", "text", "ringD"}) ASSERT_EQ(r["params"][key], start[key]) << seed << key;
    ++runs;
  }
  EXPECT_EQ(runs, 200);
}

}  // namespace
}  // namespace corvane::generators
