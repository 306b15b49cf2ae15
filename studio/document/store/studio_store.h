#pragma once
// The studio's key-value store: one SQLite database (WAL mode) in the user data folder holding JSON
// records and binary blobs under the studio's storage keys. Every failure comes back as a value with
// one user sentence; a failed write never changes what was stored before.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"

namespace corvane::store {

struct StoreError {
  std::string message;  // one sentence a user can read
};

// Either a value or the sentence saying why there is none.
template <typename T>
struct StoreResult {
  std::optional<T> value;
  std::optional<StoreError> error;
  explicit operator bool() const { return !error.has_value(); }
};

struct StoreStatus {
  std::optional<StoreError> error;
  explicit operator bool() const { return !error.has_value(); }
};

enum class ValueKind { json, blob };

struct StoredValue {
  ValueKind kind = ValueKind::json;
  Json json;                 // when kind == json
  std::string blob;          // raw bytes when kind == blob
  std::int64_t updated = 0;  // milliseconds since 1970-01-01 UTC of the last write
};

struct StoredKey {
  std::string key;
  ValueKind kind = ValueKind::json;
  std::int64_t updated = 0;
  std::int64_t size = 0;  // bytes of the stored text or blob
};

enum class Change { written, removed };
using ChangeListener = std::function<void(std::string_view key, Change change)>;

class StudioStore {
 public:
  // Opens (creating when needed) the database file; its folder must exist or be creatable.
  static StoreResult<std::unique_ptr<StudioStore>> open(const std::filesystem::path& file);
  // The store's usual place inside the user data folder.
  static std::filesystem::path default_file(const std::filesystem::path& data_folder);

  ~StudioStore();
  StudioStore(const StudioStore&) = delete;
  StudioStore& operator=(const StudioStore&) = delete;

  // A missing key is a value-less success; a read failure is an error.
  StoreResult<StoredValue> get(std::string_view key) const;
  StoreStatus set_json(std::string_view key, const Json& value);
  StoreStatus set_blob(std::string_view key, std::string_view bytes);
  StoreStatus remove(std::string_view key);
  // Keys starting with prefix, in key order.
  StoreResult<std::vector<StoredKey>> list(std::string_view prefix) const;

  // Listeners run after a successful write or removal, on the writing thread. Returns an id for
  // unsubscribe().
  int subscribe(ChangeListener listener);
  void unsubscribe(int id);

 private:
  struct Impl;
  explicit StudioStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::store
