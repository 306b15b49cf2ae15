/*
 * Runs the store commands against a fresh store in a temporary folder owned by each test. It
 * covers a round trip of records through get, set, list and remove, and the refusals for foreign
 * keys, oversized records and a missing value argument.
 */
#include "studio/document/store/store_commands.h"
#include "studio/document/store/tests/temporary_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace corvane::store {
namespace {

namespace fs = std::filesystem;

class StoreCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test before registration if the store failed to open, printing the store's error
    // sentence.
    ASSERT_TRUE(store_.get()) << store_.error();
    register_store_commands(table_, *store_);
  }
  commands::CommandOutcome call(const char* name, Json args) { return table_.call(name, args); }

  testing::TemporaryStore store_{"store-commands"};
  commands::CommandTable table_;
};

TEST_F(StoreCommandsTest, RecordsRoundTripAndList) {
  const Json prefs = {{"theme", "system"}, {"uiZoom", 100}, {"openLast", false}};
  // A key that was never written reads as null, not as an error.
  EXPECT_EQ(std::get<Json>(call("store_get", {{"key", "crv-prefs-v1"}})), Json(nullptr));
  EXPECT_EQ(std::get<Json>(call("store_set", {{"key", "crv-prefs-v1"}, {"value", prefs}})), Json(nullptr));
  EXPECT_EQ(std::get<Json>(call("store_set", {{"key", "crv-favorites-v1"}, {"value", Json::array()}})), Json(nullptr));
  // Comparing dumped text checks that the record comes back as the same text, not only as an equal
  // value.
  EXPECT_EQ(std::get<Json>(call("store_get", {{"key", "crv-prefs-v1"}})).dump(), prefs.dump());

  const Json listed = std::get<Json>(call("store_list", {{"prefix", "crv-"}}));
  ASSERT_EQ(listed.size(), 2u);
  // The listing is in key order, and "crv-favorites-v1" sorts before "crv-prefs-v1".
  EXPECT_EQ(listed[0]["key"], "crv-favorites-v1");

  EXPECT_EQ(std::get<Json>(call("store_remove", {{"key", "crv-prefs-v1"}})), Json(nullptr));
  EXPECT_EQ(std::get<Json>(call("store_get", {{"key", "crv-prefs-v1"}})), Json(nullptr));
}

TEST_F(StoreCommandsTest, OnlyTheStudiosKeysAndSizes) {
  // Each key breaks one rule: it is empty, lacks a studio prefix, holds a control character, or is
  // "corvane" without its hyphen.
  for (const char* key : {"", "prefs", "other-key", "crv-\x01", "corvane"}) {
    const auto outcome = call("store_set", {{"key", key}, {"value", 1}});
    ASSERT_TRUE(std::holds_alternative<commands::CommandError>(outcome)) << key;
    EXPECT_EQ(std::get<commands::CommandError>(outcome).message, "That is not a storage key of the studio.");
  }
  // The quotes make the JSON text 4,000,002 characters long, which reaches the limit.
  const auto big = call("store_set", {{"key", "crv-big"}, {"value", std::string(4'000'000, 'x')}});
  ASSERT_TRUE(std::holds_alternative<commands::CommandError>(big));
  EXPECT_EQ(std::get<commands::CommandError>(big).message, "This record is too large to keep.");
  EXPECT_EQ(std::get<Json>(call("store_get", {{"key", "crv-big"}})), Json(nullptr));  // nothing half-kept
  // A call without a value argument ends as a PlainFailure, not a CommandError.
  EXPECT_TRUE(std::holds_alternative<commands::PlainFailure>(call("store_set", {{"key", "crv-x"}})));
}

}  // namespace
}  // namespace corvane::store
