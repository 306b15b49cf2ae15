#pragma once
// A studio store of one test's own, in a temporary folder of its own (see TemporaryFolder), closed and
// removed afterwards.
#include <memory>
#include <string>
#include <string_view>

#include "studio/document/store/studio_store.h"
#include "studio/document/store/tests/temporary_folder.h"

namespace corvane::store::testing {

class TemporaryStore {
 public:
  explicit TemporaryStore(std::string_view area) : folder_(area) {
    auto opened = StudioStore::open(folder_ / "studio.sqlite3");
    if (opened) store_ = std::move(*opened.value);
    else error_ = opened.error->message;
  }
  // The store closes before its folder goes.
  ~TemporaryStore() { store_.reset(); }
  TemporaryStore(const TemporaryStore&) = delete;
  TemporaryStore& operator=(const TemporaryStore&) = delete;

  // Null when the store could not be opened; error() says why.
  StudioStore* get() const { return store_.get(); }
  StudioStore& operator*() const { return *store_; }
  StudioStore* operator->() const { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  TemporaryFolder folder_;
  std::unique_ptr<StudioStore> store_;
  std::string error_;
};

}  // namespace corvane::store::testing
