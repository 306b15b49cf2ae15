/*
 * Exercises StudioStore on a real database file in a folder owned by each test. It covers round
 * trips of JSON and blobs across reopening, overwriting and prefix listing, listener
 * notifications, concurrent writers, and failures to open or write. The failure tests make the
 * folder unusable, read-only or bound by a file size limit. They check both the sentence returned
 * and that the earlier value survives.
 */
#include "studio/document/store/studio_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <thread>

namespace corvane::store {
namespace {

namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep folders apart across tests and parallel runs. remove_all
    // clears anything an earlier aborted run left behind.
    folder_ = fs::temp_directory_path() /
              ("corvane-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Write permission is restored first, because one test leaves the folder read-only and
    // remove_all could not delete inside it otherwise.
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }
  std::unique_ptr<StudioStore> open_store() {
    auto opened = StudioStore::open(StudioStore::default_file(folder_));
    // EXPECT is used rather than ASSERT, because ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(opened) << opened.error->message;
    return std::move(*opened.value);
  }
  fs::path folder_;
};

TEST_F(StoreTest, JsonAndBlobsRoundTripAcrossReopening) {
  const Json record = Json::parse(R"({"z":1,"a":[1.5,"x",null],"nested":{"b":true}})");
  // The explicit length of 7 keeps the leading zero byte, where a plain C string would end.
  const std::string bytes("\x00\x01\xff png", 7);
  {
    auto store = open_store();
    ASSERT_TRUE(store->set_json("corvane-v1", record));
    ASSERT_TRUE(store->set_blob("crv-asset-1", bytes));
    // An empty blob exercises the bind_blob path that must store a zero-length blob rather than
    // NULL.
    ASSERT_TRUE(store->set_blob("crv-empty", ""));
  }
  auto store = open_store();
  auto json = store->get("corvane-v1");
  ASSERT_TRUE(json && json.value);
  EXPECT_EQ(json.value->kind, ValueKind::json);
  EXPECT_EQ(json.value->json.dump(), record.dump());  // key order kept
  // updated comes from the wall clock, so any write gives a positive time.
  EXPECT_GT(json.value->updated, 0);

  auto blob = store->get("crv-asset-1");
  ASSERT_TRUE(blob && blob.value);
  EXPECT_EQ(blob.value->kind, ValueKind::blob);
  EXPECT_EQ(blob.value->blob, bytes);
  EXPECT_EQ(store->get("crv-empty").value->blob, "");

  auto missing = store->get("corvane-nothing");
  EXPECT_TRUE(missing);
  EXPECT_FALSE(missing.value);
}

TEST_F(StoreTest, OverwriteRemoveAndListByPrefix) {
  auto store = open_store();
  // Four keys: three share "corvane-", and two of those share "corvane-gen-".
  for (const char* key : {"corvane-gen-clock-v1", "corvane-gen-box-v1", "corvane-v1", "crv-prefs-v1"})
    ASSERT_TRUE(store->set_json(key, Json{{"key", key}}));
  ASSERT_TRUE(store->set_json("corvane-v1", Json{{"second", true}}));
  EXPECT_EQ(store->get("corvane-v1").value->json, (Json{{"second", true}}));

  auto listed = store->list("corvane-gen-");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value->size(), 2u);
  EXPECT_EQ((*listed.value)[0].key, "corvane-gen-box-v1");
  EXPECT_EQ((*listed.value)[1].key, "corvane-gen-clock-v1");
  // An empty prefix lists all four keys.
  EXPECT_EQ(store->list("").value->size(), 4u);

  ASSERT_TRUE(store->remove("corvane-v1"));
  ASSERT_TRUE(store->remove("corvane-v1"));  // removing what is not there is no failure
  EXPECT_FALSE(store->get("corvane-v1").value);
  // After the removal, "corvane-" matches only the two gen keys.
  EXPECT_EQ(store->list("corvane-").value->size(), 2u);
}

TEST_F(StoreTest, ListenersHearWritesAndRemovalsUntilUnsubscribed) {
  auto store = open_store();
  std::vector<std::pair<std::string, Change>> heard;
  // The listener runs on this thread inside set_json and remove, so heard is filled without any
  // locking.
  const int id = store->subscribe([&](std::string_view key, Change change) { heard.emplace_back(key, change); });
  store->set_json("crv-local", 1);
  store->remove("crv-local");
  store->remove("crv-local");  // nothing removed, nothing heard
  store->unsubscribe(id);
  store->set_json("crv-local", 2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(std::string("crv-local"), Change::written));
  EXPECT_EQ(heard[1], std::make_pair(std::string("crv-local"), Change::removed));
}

TEST_F(StoreTest, ConcurrentWritersLoseNothing) {
  auto store = open_store();
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&store, w] {
      // The store itself applies no key rule, so "k-" keys are accepted here. Four writers with 50
      // distinct keys each must leave 200 rows.
      for (int i = 0; i < 50; ++i) store->set_json("k-" + std::to_string(w) + "-" + std::to_string(i), i);
    });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(store->list("k-").value->size(), 200u);
}

TEST_F(StoreTest, AnUnusableFolderIsAnErrorNotACrash) {
  // A regular file where the folder should be, and a read-only file system.
  std::ofstream(folder_ / "blocker") << "x";
  // The first path needs a folder where a regular file stands. The second lies under /proc, where
  // create_directories fails.
  for (const fs::path& file : {folder_ / "blocker" / "studio.sqlite3", fs::path("/proc/corvane/studio.sqlite3")}) {
    auto opened = StudioStore::open(file);
    EXPECT_FALSE(opened) << file;
    ASSERT_TRUE(opened.error.has_value());
    EXPECT_EQ(opened.error->message, "The studio's storage could not be opened.");
  }
}

TEST_F(StoreTest, AWriteToAReadOnlyFolderReportsFailureAndKeepsTheOldValue) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the root user";
  auto store = open_store();
  ASSERT_TRUE(store->set_json("corvane-v1", 1));
  store.reset();
  // The store is closed first, then the folder is made read and search only and each file read
  // only.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  for (const auto& entry : fs::directory_iterator(folder_))
    fs::permissions(entry.path(), fs::perms::owner_read);
  auto reopened = StudioStore::open(StudioStore::default_file(folder_));
  // Opening a read-only database may itself fail, so the write is checked only when the open
  // succeeds.
  if (reopened) {
    auto status = (*reopened.value)->set_json("corvane-v1", 2);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.error->message, "Could not save to the studio's storage.");
    EXPECT_EQ((*reopened.value)->get("corvane-v1").value->json, 1);
  }
}

TEST_F(StoreTest, AWriteTheFileSystemRefusesReportsFailureAndKeepsTheOldValue) {
  // A file size limit binds every user, root included: the large write cannot reach the disk.
  auto store = open_store();
  ASSERT_TRUE(store->set_json("corvane-v1", "kept"));
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // A 256 KiB file size limit, against a 4 MiB blob that cannot fit.
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const StoreStatus status = store->set_blob("corvane-v1", std::string(4 * 1024 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, SIG_DFL);

  ASSERT_FALSE(status);
  EXPECT_EQ(status.error->message, "Could not save to the studio's storage.");
  auto kept = store->get("corvane-v1");
  ASSERT_TRUE(kept && kept.value);
  // The failed blob write changed neither the kind nor the JSON value under the key.
  EXPECT_EQ(kept.value->json, "kept");
  EXPECT_TRUE(store->set_json("corvane-v1", "writable again"));
}

}  // namespace
}  // namespace corvane::store
