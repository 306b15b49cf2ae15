#pragma once
// A studio store of one test's own: a fresh folder under the temporary folder, named by the area, the
// process and the running test so tests running side by side never share it, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "studio/document/store/studio_store.h"

namespace corvane::store::testing {

class TemporaryStore {
 public:
  explicit TemporaryStore(std::string_view area) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "corvane-" + std::string(area) + "-" + std::to_string(::getpid());
    if (test != nullptr) name += "-" + std::string(test->name());
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    auto opened = StudioStore::open(folder_ / "studio.sqlite3");
    if (opened) store_ = std::move(*opened.value);
    else error_ = opened.error->message;
  }
  ~TemporaryStore() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TemporaryStore(const TemporaryStore&) = delete;
  TemporaryStore& operator=(const TemporaryStore&) = delete;

  // Null when the store could not be opened; error() says why.
  StudioStore* get() const { return store_.get(); }
  StudioStore& operator*() const { return *store_; }
  StudioStore* operator->() const { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<StudioStore> store_;
  std::string error_;
};

}  // namespace corvane::store::testing
