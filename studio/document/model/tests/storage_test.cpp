/*
 * Exercises the storage side of the document model against a temporary store: autosave records and
 * the crash flag, user preferences and how they are repaired on read, the list of local projects
 * with their assets, and the same rules reached by command name through a command table. Most
 * tests share StoreFixture, which gives each test its own store. Each test either writes through
 * the model functions or writes raw values with set_json. It then reads back through the model to
 * check what survives, what is repaired and what is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "studio/document/commands/command_table.h"
#include "studio/document/model/autosave.h"
#include "studio/document/model/document_commands.h"
#include "studio/document/model/local_projects.h"
#include "studio/document/model/prefs.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::model {
namespace {

// Shorthand for writing expected values as JSON text.
Json parse(const char* text) { return Json::parse(text); }

// Gives each test a fresh temporary store. A fatal assertion in SetUp stops the test before its
// body runs, so no test works on a store that failed to open, and the store's error text is
// printed.
class StoreFixture : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store_.get()) << store_.error(); }
  store::testing::TemporaryStore store_{"model"};
};

// Builds an autosave record whose params hold only w, with units mm, so tests tell records apart
// by params["w"].
AutosaveRecord record(int width) { return {Json{{"w", width}}, "mm", 3}; }

using Autosave = StoreFixture;

// A known-good record at 10 and a newer plain record at 99 are followed by a crash flag. Restore
// must then answer 10 from the known-good copy, not the later 99.
TEST_F(Autosave, AfterACrashTheKnownGoodRecordWinsEvenWhenThePlainOneIsNewer) {
  ASSERT_TRUE(write_autosave(*store_, "corvane-v1", record(10)));
  ASSERT_TRUE(write_known_good(*store_, "corvane-v1", record(10)));
  ASSERT_TRUE(write_autosave(*store_, "corvane-v1", record(99)));
  ASSERT_TRUE(record_crash(*store_, 1767225600000));
  EXPECT_EQ(restore_autosave(*store_, "corvane-v1")->params["w"], 10);

  // Two quiet seconds with the restored design: the flag goes, and the plain key is used again.
  ASSERT_TRUE(write_known_good(*store_, "corvane-v1", record(10)));
  ASSERT_TRUE(write_autosave(*store_, "corvane-v1", record(12)));
  EXPECT_EQ(restore_autosave(*store_, "corvane-v1")->params["w"], 12);
}

// Restore gives nothing for a missing key, for a record that is not an object, and for params that
// are not an object. A record with object params is read, with the stored cm coming back as mm and
// the v field not carried into the output.
TEST_F(Autosave, UnreadableRecordsGiveNothing) {
  EXPECT_FALSE(restore_autosave(*store_, "corvane-v1"));
  ASSERT_TRUE(store_->set_json("corvane-v1", parse("[1,2]")));
  EXPECT_FALSE(restore_autosave(*store_, "corvane-v1"));
  ASSERT_TRUE(store_->set_json("corvane-v1", parse(R"({"params":"x"})")));
  EXPECT_FALSE(restore_autosave(*store_, "corvane-v1"));
  ASSERT_TRUE(store_->set_json("corvane-v1", parse(R"({"params":{},"units":"cm","v":"2"})")));
  EXPECT_EQ(to_json(*restore_autosave(*store_, "corvane-v1")), parse(R"({"params":{},"units":"mm"})"));
}

// initial_units falls back to mm with no prefs record, follows units in the prefs record, and
// write_units replaces it. last_section stays empty until a section is written.
TEST_F(Autosave, InitialUnitsAndLastSection) {
  EXPECT_EQ(initial_units(*store_), "mm");
  ASSERT_TRUE(store_->set_json(kPrefsKey, parse(R"({"units":"in"})")));
  EXPECT_EQ(initial_units(*store_), "in");
  ASSERT_TRUE(write_units(*store_, "mm"));
  EXPECT_EQ(initial_units(*store_), "mm");

  EXPECT_FALSE(last_section(*store_, nullptr));
  ASSERT_TRUE(write_last_section(*store_, "letters"));
  EXPECT_EQ(last_section(*store_, nullptr), "letters");
  // Writing straight into the store bypasses write_last_section, so the read side must refuse the
  // unknown name by itself.
  ASSERT_TRUE(store_->set_json(kLastSectionKey, "Not A Section"));
  EXPECT_FALSE(last_section(*store_, nullptr));
}

// Bad values are repaired one by one instead of discarding the whole record. An unknown theme
// becomes light, a text onboarded becomes false, an unknown material becomes birch3, non-string
// dismissed entries and malformed recent entries are dropped, and unknown keys such as bogus are
// removed. The numbers show each out-of-range value replaced.
TEST(Prefs, NormalisedOnRead) {
  const Json prefs = normalize_prefs(parse(R"({"theme":"neon","accent":"teal","units":"pt","machineId":"k40",
      "materialId":"unobtainium","onboarded":"yes","dismissed":["a",3,"b"],"offsetStep":-2,"snapAngle":400,
      "recentGenerators":[{"id":"clock","at":"2026-01-01"},{"id":5}],"bogus":1,
      "editor":{"decimals":1.5,"dockW":100,"shade":"edges","autosave":"no","detail":"basic"}})"));
  EXPECT_EQ(prefs["theme"], "light");
  EXPECT_EQ(prefs["accent"], "teal");
  EXPECT_EQ(prefs["units"], "pt");
  EXPECT_EQ(prefs["machineId"], "k40");
  EXPECT_EQ(prefs["materialId"], "birch3");
  EXPECT_EQ(prefs["onboarded"], false);
  EXPECT_EQ(prefs["dismissed"], parse(R"(["a","b"])"));
  EXPECT_EQ(prefs["offsetStep"], 1);
  EXPECT_EQ(prefs["snapAngle"], 90);
  EXPECT_EQ(prefs["recentGenerators"], parse(R"([{"id":"clock","at":"2026-01-01"}])"));
  EXPECT_FALSE(prefs.contains("bogus"));
  EXPECT_EQ(prefs["editor"]["decimals"], 1);
  EXPECT_EQ(prefs["editor"]["dockW"], 280);
  EXPECT_EQ(prefs["editor"]["shade"], "edges");
  EXPECT_EQ(prefs["editor"]["autosave"], true);
  EXPECT_EQ(prefs["editor"]["detail"], "advanced");
  // A material id outside the built-in ones can still be kept: my-oak survives where unobtainium
  // was replaced.
  EXPECT_EQ(normalize_prefs(parse(R"({"materialId":"my-oak"})"))["materialId"], "my-oak");
  // Input that is not an object yields exactly the defaults.
  EXPECT_EQ(normalize_prefs(Json("broken")), default_prefs());
}

using PrefsStore = StoreFixture;

// The older view keys feed the editor prefs only while the prefs record has no editor object. Once
// one is stored, quad returns to its default true and the old false no longer counts.
TEST_F(PrefsStore, OlderViewKeysCountOnlyWithoutAnEditorRecord) {
  ASSERT_TRUE(store_->set_json(kOldView3dKey, R"({"quad":false,"shade":"edges"})"));
  ASSERT_TRUE(store_->set_json(kOldDims3dKey, "0"));
  Json editor = load_prefs(*store_)["editor"];
  EXPECT_EQ(editor["quad"], false);
  EXPECT_EQ(editor["shade"], "edges");
  EXPECT_EQ(editor["dims3d"], false);
  ASSERT_TRUE(store_->set_json(kPrefsKey, parse(R"({"editor":{"uiSize":"large"}})")));
  editor = load_prefs(*store_)["editor"];
  EXPECT_EQ(editor["quad"], true);
  EXPECT_EQ(editor["uiSize"], "large");
}

// Two editor saves merge into one editor object. A later save_prefs without an editor field keeps
// the stored editor instead of wiping it, so all three values load.
TEST_F(PrefsStore, SavingKeepsTheStoredEditorAndEditorSavesMerge) {
  ASSERT_TRUE(save_editor_prefs(*store_, parse(R"({"keepSetup":true})")));
  ASSERT_TRUE(save_editor_prefs(*store_, parse(R"({"decimals":2})")));
  ASSERT_TRUE(save_prefs(*store_, parse(R"({"theme":"dark","themeChosen":true})")));
  const Json prefs = load_prefs(*store_);
  EXPECT_EQ(prefs["theme"], "dark");
  EXPECT_EQ(prefs["editor"]["keepSetup"], true);
  EXPECT_EQ(prefs["editor"]["decimals"], 2);
}

// Twelve distinct ids are added but only ten are kept. Re-adding g5 moves it to the front with its
// new time instead of adding a second entry, so g11, the newest of the first twelve, is next, and
// no later entry is g5.
TEST(Prefs, RecentGeneratorsMoveToTheFront) {
  Json prefs = default_prefs();
  for (int i = 0; i < 12; ++i) prefs = with_recent_generator(prefs, "g" + std::to_string(i), "t" + std::to_string(i));
  prefs = with_recent_generator(prefs, "g5", "later");
  const Json& recent = prefs["recentGenerators"];
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent[0], parse(R"({"id":"g5","at":"later"})"));
  EXPECT_EQ(recent[1]["id"], "g11");
  for (std::size_t i = 1; i < recent.size(); ++i) EXPECT_NE(recent[i]["id"], "g5");
}

// Fixed id, name and creation time let saved projects be compared with exact JSON.
StudioDocument document(std::string id, std::string name) {
  CreateDocumentOptions options;
  options.id = std::move(id);
  options.name = std::move(name);
  options.now = "2026-01-01T00:00:00.000Z";
  return create_studio_document(options);
}

using LocalStore = StoreFixture;

// local-a is touched after local-b is saved, so it lists first. Resaving it with a later time
// changes the name but keeps openedAt from the touch. updatedAt comes from the document's own
// creation time, not from the save time.
TEST_F(LocalStore, ListsNewestOpenedFirstAndKeepsOpenedAtOnResave) {
  ASSERT_TRUE(save_local_project(*store_, document("local-a", "A"), "<svg/>", "2026-01-02T00:00:00.000Z"));
  ASSERT_TRUE(save_local_project(*store_, document("local-b", "B"), std::nullopt, "2026-01-03T00:00:00.000Z"));
  ASSERT_TRUE(touch_local_project(*store_, "local-a", "2026-01-04T00:00:00.000Z"));
  ASSERT_TRUE(save_local_project(*store_, document("local-a", "A2"), "<svg/>", "2026-01-05T00:00:00.000Z"));
  const auto listed = list_local_projects(*store_);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value->size(), 2u);
  EXPECT_EQ(to_json((*listed.value)[0]), parse(R"({"id":"local-a","name":"A2","updatedAt":"2026-01-01T00:00:00.000Z",
      "openedAt":"2026-01-04T00:00:00.000Z","generators":[],"thumbnail":"<svg/>"})"));
  EXPECT_EQ((*listed.value)[1].id, "local-b");
  // Touching an id that was never saved succeeds as a call but reports false in its value.
  EXPECT_FALSE(*touch_local_project(*store_, "local-missing", "now").value);
}

// A missing id loads no document. An entry with no schemaVersion and an empty cutLayers list is
// upgraded on load to 30 cut layers. Raising schemaVersion to 9 makes load report the
// newer-version message instead.
TEST_F(LocalStore, LoadMigratesAndReportsDocumentsThatCannotOpen) {
  EXPECT_FALSE(load_local_project(*store_, "local-none").document);
  Json entry{{"id", "local-old"}, {"doc", to_json(document("local-old", "Old"))}};
  entry["doc"].erase("schemaVersion");
  entry["doc"]["cutLayers"] = Json::array();
  // The entry is written under the projects prefix plus the id, the key load_local_project reads.
  ASSERT_TRUE(store_->set_json(std::string(kProjectsPrefix) + "local-old", entry));
  const LoadedProject loaded = load_local_project(*store_, "local-old");
  ASSERT_TRUE(loaded.document);
  EXPECT_EQ(loaded.document->cutLayers.size(), 30u);

  entry["doc"]["schemaVersion"] = 9;
  ASSERT_TRUE(store_->set_json(std::string(kProjectsPrefix) + "local-old", entry));
  EXPECT_EQ(load_local_project(*store_, "local-old").error,
            "This document was made by a newer version of Corvane. Reload the app to update it.");
}

// local-ab begins with local-a, so deleting local-a must match its own asset keys exactly and
// leave local-ab's asset in place. An id holding a slash, as project id or asset id, is refused by
// put_local_asset.
TEST_F(LocalStore, DeletingAProjectDeletesOnlyItsOwnAssets) {
  ASSERT_TRUE(save_local_project(*store_, document("local-a", "A"), std::nullopt, "t"));
  // The explicit length 5 keeps the embedded zero byte, which the char-pointer constructor alone
  // would cut off. The round trip checks that bytes are stored whole.
  ASSERT_TRUE(put_local_asset(*store_, "local-a", "pic", std::string("\x89PNG\0", 5)));
  ASSERT_TRUE(put_local_asset(*store_, "local-ab", "pic", "other"));
  EXPECT_EQ(*get_local_asset(*store_, "local-a", "pic").value, std::string("\x89PNG\0", 5));
  ASSERT_TRUE(delete_local_project(*store_, "local-a"));
  EXPECT_FALSE(load_local_project(*store_, "local-a").document);
  EXPECT_FALSE(get_local_asset(*store_, "local-a", "pic").value);
  EXPECT_EQ(*get_local_asset(*store_, "local-ab", "pic").value, "other");
  EXPECT_FALSE(put_local_asset(*store_, "local-a/b", "pic", "x"));
  EXPECT_FALSE(put_local_asset(*store_, "local-a", "../pic", "x"));
}

using Commands = StoreFixture;

// Reaches the same storage rules through a CommandTable, with a fixed clock and a random source
// that always returns 7, so timestamps and created ids are predictable. ok expects a Json result
// and error expects a CommandError. Each prints the outcome envelope on a mismatch and returns an
// empty value so the test can go on.
TEST_F(Commands, StorageRulesThroughTheTable) {
  commands::CommandTable table;
  register_document_commands(table, *store_, {[] { return std::int64_t{1767225600000}; }, [] { return 7ull; }, nullptr});
  const auto ok = [&](const char* name, const Json& args) {
    const auto outcome = table.call(name, args);
    EXPECT_TRUE(std::holds_alternative<Json>(outcome)) << name << ": " << commands::to_envelope(outcome).dump();
    return std::holds_alternative<Json>(outcome) ? std::get<Json>(outcome) : Json();
  };
  const auto error = [&](const char* name, const Json& args) {
    const auto outcome = table.call(name, args);
    const auto* failure = std::get_if<commands::CommandError>(&outcome);
    EXPECT_TRUE(failure) << name << ": " << commands::to_envelope(outcome).dump();
    return failure ? failure->message : std::string();
  };

  EXPECT_EQ(ok("autosave_write", parse(R"({"key":"corvane-gen-clock-v1","record":{"params":{"a":1},"units":"in"}})")),
            parse(R"({"status":"Autosaved locally"})"));
  EXPECT_EQ(ok("autosave_restore", parse(R"({"key":"corvane-gen-clock-v1"})")),
            parse(R"({"params":{"a":1},"units":"in"})"));
  // Only design autosave keys are accepted, so the prefs key is refused by name.
  EXPECT_EQ(error("autosave_write", parse(R"({"key":"corvane-prefs","record":{"params":{}}})")),
            "\"corvane-prefs\" is not a design's autosave key.");
  ok("autosave_crashed", Json::object());
  // The crash flag holds the fixed clock value as text.
  EXPECT_EQ(store_->get(kCrashedKey).value->json, "1767225600000");
  // After the crash there is no known-good record for this key, so restore answers null even
  // though a plain autosave exists.
  EXPECT_TRUE(ok("autosave_restore", parse(R"({"key":"corvane-gen-clock-v1"})")).is_null());

  // With autosave turned off in the editor prefs, autosave_state reports it disabled even when the
  // caller says it is allowed.
  ok("editor_prefs_save", parse(R"({"editor":{"autosave":false}})"));
  EXPECT_EQ(ok("autosave_state", parse(R"({"allowed":true})")), parse(R"({"enabled":false,"status":"Autosave is off"})"));

  // The created id comes from the fixed random source and createdAt from the fixed clock. Portrait
  // turns the default sheet, so its height is 300.
  const Json created = ok("studio_document_create", parse(R"({"name":"Tags","orientation":"portrait"})"));
  EXPECT_EQ(created["id"], "00000000-0000-4007-8000-000000000007");
  EXPECT_EQ(created["createdAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(created["sheets"][0]["h"], 300);
  Json doc = created;
  doc["id"] = "local-1";
  // Saving under a local id, then listing, shows openedAt equal to the clock time. Loading returns
  // the same JSON that was saved.
  ok("local_project_save", Json{{"doc", doc}, {"thumbnail", "<svg/>"}});
  EXPECT_EQ(ok("local_project_list", Json::object())[0]["openedAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(ok("local_project_load", parse(R"({"id":"local-1"})")), doc);
  // Asset bytes travel as Base64. Four characters give three bytes, reported as the stored size,
  // and get returns the same text. Three characters are not a whole Base64 group and are refused.
  EXPECT_EQ(ok("local_asset_put", parse(R"({"projectId":"local-1","assetId":"a","bytes":"Zm9v"})")),
            parse(R"({"bytes":3})"));
  EXPECT_EQ(ok("local_asset_get", parse(R"({"projectId":"local-1","assetId":"a"})")), "Zm9v");
  EXPECT_EQ(error("local_asset_put", parse(R"({"projectId":"local-1","assetId":"a","bytes":"Zm9"})")),
            "The picture's bytes are not valid Base64.");
  // A newer schemaVersion is refused even when every other field is missing.
  EXPECT_EQ(error("studio_document_open", parse(R"({"doc":{"schemaVersion":2}})")),
            "This document was made by a newer version of Corvane. Reload the app to update it.");
  EXPECT_EQ(error("last_section_set", parse(R"({"section":"Nope"})")), "There is no section \"Nope\".");
  // A 2 by 2 rect yields one subpath and an empty skipped list.
  const Json geometry = ok("studio_node_geometry", parse(R"({"node":{"id":"n","type":"shape",
      "shape":{"kind":"rect","w":2,"h":2}},"units":"in"})"));
  EXPECT_EQ(geometry["subpaths"].size(), 1u);
  EXPECT_EQ(geometry["skipped"], Json::array());
}

}  // namespace
}  // namespace corvane::model
