/*
 * Tests the outcome serialisers and the command table against four handlers. One reads two
 * arguments and counts its body runs, one answers a CommandError, one throws, and one is open to
 * the splash. The fixture rebuilds the table for every test, so the counter starts at zero each
 * time.
 */
#include "studio/document/commands/command_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::commands {
namespace {

TEST(CommandError, SerialisesFieldsInOrderAndOmitsAbsentOnes) {
  struct Case {
    CommandError error;
    const char* json;
  };
  const Case cases[] = {
      {{"not_found", "That file is no longer there.", {}, {}, {}},
       R"({"kind":"not_found","message":"That file is no longer there."})"},
      {{"rate_limited", "You're going a little fast. Wait a moment and try again.", 429, 3600, {}},
       R"({"kind":"rate_limited","message":"You're going a little fast. Wait a moment and try again.","status":429,"retryAfter":3600})"},
      {{"update_required", "Update.", 426, {}, "1.40.0"},
       R"({"kind":"update_required","message":"Update.","status":426,"minimumVersion":"1.40.0"})"},
      {{"server", "x", 0, {}, {}}, R"({"kind":"server","message":"x","status":0})"},
  };
  // Compares dumped text, so both field order and the omission of absent fields are checked; the
  // last case shows that a status of 0 is kept.
  for (const Case& c : cases) EXPECT_EQ(to_json(c.error).dump(), c.json);
}

TEST(CommandOutcome, EnvelopesTellTheThreeAnswersApart) {
  // A null Json is still the ok alternative, so its envelope is {"ok":null}, not a failure.
  EXPECT_EQ(to_envelope(Json(nullptr)).dump(), R"({"ok":null})");
  EXPECT_EQ(to_envelope(CommandError{"io", "Could not save settings."}).dump(),
            R"({"error":{"kind":"io","message":"Could not save settings."}})");
  EXPECT_EQ(to_envelope(PlainFailure{"bad"}).dump(), R"({"failure":"bad"})");
}

class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add("echo_path", [this](const Args& args) -> CommandOutcome {
      const std::optional<std::string> path = args.text_or_null("path");
      const bool flag = args.boolean("flag");
      ++body_runs_;  // handlers read every argument first, so a bad one stops them here
      return Json{{"path", path ? Json(*path) : Json(nullptr)}, {"flag", flag}};
    });
    table_.add("fails", [](const Args&) -> CommandOutcome { return CommandError{"io", "The file could not be read."}; });
    table_.add("throws", [](const Args&) -> CommandOutcome { throw std::runtime_error("internal detail"); });
    table_.add(
        "splash_state", [](const Args&) -> CommandOutcome { return Json{{"ready", false}}; },
        Callers::main_and_splash);
  }
  CommandTable table_;
  int body_runs_ = 0;
};

TEST_F(CommandTableTest, RunsTheHandlerWithItsArguments) {
  const CommandOutcome outcome = table_.call("echo_path", Json{{"path", nullptr}, {"flag", true}});
  ASSERT_TRUE(std::holds_alternative<Json>(outcome));
  EXPECT_EQ(std::get<Json>(outcome).dump(), R"({"path":null,"flag":true})");
}

TEST_F(CommandTableTest, UnreadableArgumentsFailAsPlainTextBeforeTheBodyRuns) {
  // Covers a missing key, a number given for the text, a text given for the boolean, and two
  // non-objects; the non-objects fail in the table before any key is read.
  const Json bad_args[] = {Json::object(), Json{{"path", 5}, {"flag", true}}, Json{{"path", "a"}, {"flag", "yes"}},
                           Json::array(), Json("text")};
  for (const Json& args : bad_args) {
    const CommandOutcome outcome = table_.call("echo_path", args);
    ASSERT_TRUE(std::holds_alternative<PlainFailure>(outcome)) << args.dump();
    EXPECT_NE(std::get<PlainFailure>(outcome).text.find("echo_path"), std::string::npos);
  }
  // The missing key is the first one read: the message names it.
  EXPECT_NE(std::get<PlainFailure>(table_.call("echo_path", Json::object())).text.find("\"path\""),
            std::string::npos);
  // Six calls were made and none reached the counter, since each one failed while reading
  // arguments or before the handler ran.
  EXPECT_EQ(body_runs_, 0);
}

TEST_F(CommandTableTest, ErrorsUnknownNamesAndFaultsEachAnswerOnce) {
  EXPECT_EQ(std::get<CommandError>(table_.call("fails", Json::object())).message, "The file could not be read.");
  EXPECT_EQ(std::get<PlainFailure>(table_.call("no_such", Json::object())).text, "Unknown command \"no_such\".");
  // A handler fault never leaks its internal text.
  EXPECT_EQ(std::get<PlainFailure>(table_.call("throws", Json::object())).text, "Something went wrong.");
}

TEST_F(CommandTableTest, TheSplashReachesOnlyWhatItIsAllowed) {
  EXPECT_TRUE(std::holds_alternative<Json>(table_.call("splash_state", Json::object(), "splash")));
  // fails is main_only, so the splash gets a plain failure rather than the command's CommandError.
  EXPECT_TRUE(std::holds_alternative<PlainFailure>(table_.call("fails", Json::object(), "splash")));
  // Only main and splash are known labels, so web is refused even for a command open to the
  // splash.
  EXPECT_TRUE(std::holds_alternative<PlainFailure>(table_.call("splash_state", Json::object(), "web")));
}

TEST_F(CommandTableTest, ANameIsRegisteredOnce) {
  // The second add throws and leaves the first handler in place, so the count stays at the four
  // from SetUp.
  EXPECT_THROW(table_.add("fails", [](const Args&) -> CommandOutcome { return Json(); }), std::logic_error);
  EXPECT_TRUE(table_.contains("fails"));
  EXPECT_EQ(table_.names().size(), 4u);
}

}  // namespace
}  // namespace corvane::commands
