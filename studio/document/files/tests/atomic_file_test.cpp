/*
 * Checks write_file_atomically and is_permission_error against a real file system. Each fixture
 * test gets its own folder under the system temp directory, which SetUp clears and recreates and
 * TearDown removes. files_in_folder lets a test prove that no temporary file was left beside the
 * target. The tests cover replacing content (including embedded NUL bytes and an empty string),
 * keeping permission bits, failing cleanly, and telling permission errors apart from other errors.
 */
#include "studio/document/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::files {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs apart, and remove_all first clears anything left
    // by an earlier run with the same id.
    folder_ = fs::temp_directory_path() / ("corvane-atomic-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::size_t files_in_folder() const {
    // Counts only the direct entries, so a subfolder such as "taken" counts as one entry whatever
    // it holds.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(AtomicFileTest, WritesAndReplacesWholeFilesLeavingNoTemporaryFile) {
  const fs::path target = folder_ / "prefs.json";
  // An empty error_code converts to false, so ASSERT_FALSE means the write succeeded.
  ASSERT_FALSE(write_file_atomically(target, "{\"a\":1}"));
  EXPECT_EQ(read(target), "{\"a\":1}");
  // The explicit length of 7 keeps the embedded NUL; a plain literal would end at it.
  ASSERT_FALSE(write_file_atomically(target, std::string("bin\0ary", 7)));
  EXPECT_EQ(read(target), std::string("bin\0ary", 7));
  ASSERT_FALSE(write_file_atomically(target, ""));
  EXPECT_EQ(read(target), "");
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  const fs::path target = folder_ / "plate.svg";
  ASSERT_FALSE(write_file_atomically(target, "old"));
  ::chmod(target.c_str(), 0600);
  ASSERT_FALSE(write_file_atomically(target, "new"));
  // Masking with perms::all keeps only the permission bits, so the expected value is exactly 0600.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheTargetAndTheFolderAsTheyWere) {
  // A folder standing where the file should go cannot be replaced by a file.
  fs::create_directories(folder_ / "taken" / "inside");
  const auto error = write_file_atomically(folder_ / "taken", "x");
  EXPECT_TRUE(error);
  EXPECT_TRUE(fs::is_directory(folder_ / "taken" / "inside"));
  // The single entry is "taken" itself, so the failed write left no temporary file.
  EXPECT_EQ(files_in_folder(), 1u);

  // A missing parent folder must give an error, since the temporary file cannot be created there.
  EXPECT_TRUE(write_file_atomically(folder_ / "missing" / "file.txt", "x"));
}

TEST(PermissionErrors, AreToldApartFromOtherFailures) {
  EXPECT_TRUE(is_permission_error(std::make_error_code(std::errc::permission_denied)));
  EXPECT_TRUE(is_permission_error(std::make_error_code(std::errc::operation_not_permitted)));
  EXPECT_TRUE(is_permission_error(std::make_error_code(std::errc::read_only_file_system)));
  EXPECT_FALSE(is_permission_error(std::make_error_code(std::errc::no_space_on_device)));
  EXPECT_FALSE(is_permission_error(std::make_error_code(std::errc::no_such_file_or_directory)));
}

}  // namespace
}  // namespace corvane::files
