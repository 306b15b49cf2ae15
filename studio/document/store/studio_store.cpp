/*
 * Keeps JSON records and raw blobs in one SQLite table keyed by text, through a single connection.
 * Every public call holds db_mutex while its statement runs. Writes and removals run one prepared
 * statement, release the database lock, then call each subscribed listener with the key and the
 * kind of change. JSON is stored as its dumped text and parsed back on read. The kind column (0
 * for JSON, 1 for blob) decides which field of StoredValue is filled. open() must succeed before
 * any other call, since it creates the table.
 */
#include "studio/document/store/studio_store.h"
#include "studio/document/json_text.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <utility>

namespace corvane::store {
namespace {

constexpr const char* kCannotOpen = "The studio's storage could not be opened.";
constexpr const char* kCannotRead = "The studio's storage could not be read.";
constexpr const char* kCannotWrite = "Could not save to the studio's storage.";

// Wall-clock milliseconds since the Unix epoch, written as each row's updated column.
std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Owns one prepared statement for the duration of a call.
class Statement {
 public:
  // A failed prepare leaves ok_ false, so callers check ok() before binding. Finalizing a null
  // statement in the destructor does nothing.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return stmt_; }
  bool bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the string_view only needs to
    // live until the bind returns.
    return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool bind_blob(int index, std::string_view bytes) {
    // A zero-length blob must still be a blob, not NULL.
    return sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  bool bind_int(int index, std::int64_t value) { return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }
  int step() { return sqlite3_step(stmt_); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

std::string column_bytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  // SQLite returns a null pointer for a zero-length blob, which becomes an empty string here.
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

// Keys with a LIKE-free prefix match: every key k with prefix <= k < prefix followed by 0xFF bytes.
std::string prefix_end(std::string_view prefix) {
  // For example, prefix "crv-" gives an upper bound of "crv-" followed by four 0xFF bytes. The
  // query reads keys from "crv-" up to that bound, and list() then keeps only those that truly
  // start with the prefix.
  std::string end(prefix);
  end.append(4, '\xff');
  return end;
}

}  // namespace

struct StudioStore::Impl {
  sqlite3* db = nullptr;
  mutable std::mutex db_mutex;  // one connection shared by every thread
  std::mutex listeners_mutex;
  std::vector<std::pair<int, ChangeListener>> listeners;
  int next_listener = 1;

  ~Impl() { sqlite3_close_v2(db); }

  // Listeners are copied under listeners_mutex and called after it is released. This lets a
  // listener subscribe or unsubscribe without locking the same non-recursive mutex twice.
  void notify(std::string_view key, Change change) {
    std::vector<ChangeListener> copy;
    {
      std::lock_guard lock(listeners_mutex);
      for (const auto& [id, listener] : listeners) copy.push_back(listener);
    }
    for (const ChangeListener& listener : copy) listener(key, change);
  }

  // One upsert statement replaces the kind, value and time of an existing key. The lock is dropped
  // before notify, so a listener may call get() or list() without deadlocking on db_mutex.
  StoreStatus write(std::string_view key, ValueKind kind, std::string_view bytes) {
    {
      std::lock_guard lock(db_mutex);
      Statement insert(db,
                       "INSERT INTO entries(key, kind, value, updated) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value, "
                       "updated = excluded.updated");
      const bool bound = insert.ok() && insert.bind_text(1, key) &&
                         insert.bind_int(2, kind == ValueKind::json ? 0 : 1) && insert.bind_blob(3, bytes) &&
                         insert.bind_int(4, now_ms());
      // Any failed bind or step returns before notify, so listeners hear only about successful
      // writes.
      if (!bound || insert.step() != SQLITE_DONE) return {StoreError{kCannotWrite}};
    }
    notify(key, Change::written);
    return {};
  }
};

StudioStore::StudioStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StudioStore::~StudioStore() = default;

std::filesystem::path StudioStore::default_file(const std::filesystem::path& data_folder) {
  return data_folder / "studio.sqlite3";
}

StoreResult<std::unique_ptr<StudioStore>> StudioStore::open(const std::filesystem::path& file) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) return {std::nullopt, StoreError{kCannotOpen}};

  auto impl = std::make_unique<Impl>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  // SQLITE_OPEN_FULLMUTEX puts the connection in serialized mode on top of db_mutex. The early
  // returns destroy impl, whose destructor closes whatever handle sqlite3_open_v2 left behind.
  if (sqlite3_open_v2(file.c_str(), &impl->db, flags, nullptr) != SQLITE_OK)
    return {std::nullopt, StoreError{kCannotOpen}};
  // A locked database is retried for up to 5000 ms before a statement fails with a busy error.
  sqlite3_busy_timeout(impl->db, 5000);
  // WITHOUT ROWID stores each row inside the primary-key index on key, which the lookups and range
  // scans below use.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS entries("
      "  key TEXT PRIMARY KEY NOT NULL,"
      "  kind INTEGER NOT NULL,"
      "  value BLOB NOT NULL,"
      "  updated INTEGER NOT NULL) WITHOUT ROWID;";
  if (sqlite3_exec(impl->db, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
    return {std::nullopt, StoreError{kCannotOpen}};
  return {std::unique_ptr<StudioStore>(new StudioStore(std::move(impl))), std::nullopt};
}

StoreResult<StoredValue> StudioStore::get(std::string_view key) const {
  std::lock_guard lock(impl_->db_mutex);
  Statement select(impl_->db, "SELECT kind, value, updated FROM entries WHERE key = ?1");
  if (!select.ok() || !select.bind_text(1, key)) return {std::nullopt, StoreError{kCannotRead}};
  const int step = select.step();
  // No row means success with no value, which callers read as a missing key.
  if (step == SQLITE_DONE) return {};
  if (step != SQLITE_ROW) return {std::nullopt, StoreError{kCannotRead}};

  StoredValue value;
  value.kind = sqlite3_column_int(select.get(), 0) == 0 ? ValueKind::json : ValueKind::blob;
  value.updated = sqlite3_column_int64(select.get(), 2);
  std::string bytes = column_bytes(select.get(), 1);
  if (value.kind == ValueKind::blob) {
    value.blob = std::move(bytes);
  } else {
    // Stored text that fails to parse comes back discarded and is reported as a read failure
    // instead of being returned as JSON.
    value.json = read_json_text(bytes).value;
    if (value.json.is_discarded()) return {std::nullopt, StoreError{kCannotRead}};
  }
  return {std::move(value), std::nullopt};
}

StoreStatus StudioStore::set_json(std::string_view key, const Json& value) {
  std::string text;
  try {
    text = value.dump();
  } catch (const Json::exception&) {  // text that is not UTF-8
    return {StoreError{kCannotWrite}};
  }
  return impl_->write(key, ValueKind::json, text);
}

StoreStatus StudioStore::set_blob(std::string_view key, std::string_view bytes) {
  return impl_->write(key, ValueKind::blob, bytes);
}

StoreStatus StudioStore::remove(std::string_view key) {
  int changed = 0;
  {
    std::lock_guard lock(impl_->db_mutex);
    Statement erase(impl_->db, "DELETE FROM entries WHERE key = ?1");
    if (!erase.ok() || !erase.bind_text(1, key) || erase.step() != SQLITE_DONE) return {StoreError{kCannotWrite}};
    // sqlite3_changes is read while db_mutex is still held, so it counts this DELETE and not
    // another thread's statement. Removing an absent key succeeds and sends no notification.
    changed = sqlite3_changes(impl_->db);
  }
  if (changed > 0) impl_->notify(key, Change::removed);
  return {};
}

StoreResult<std::vector<StoredKey>> StudioStore::list(std::string_view prefix) const {
  std::lock_guard lock(impl_->db_mutex);
  // A range on the primary key is used instead of LIKE, whose wildcards inside a prefix would need
  // escaping. length(value) gives the size of the stored blob or JSON text.
  Statement select(impl_->db,
                   "SELECT key, kind, updated, length(value) FROM entries "
                   "WHERE key >= ?1 AND key < ?2 ORDER BY key");
  if (!select.ok() || !select.bind_text(1, prefix) || !select.bind_text(2, prefix_end(prefix)))
    return {std::nullopt, StoreError{kCannotRead}};
  std::vector<StoredKey> keys;
  int step;
  while ((step = select.step()) == SQLITE_ROW) {
    StoredKey entry;
    entry.key = column_bytes(select.get(), 0);
    entry.kind = sqlite3_column_int(select.get(), 1) == 0 ? ValueKind::json : ValueKind::blob;
    entry.updated = sqlite3_column_int64(select.get(), 2);
    entry.size = sqlite3_column_int64(select.get(), 3);
    // The range can admit keys that do not begin with the prefix, so this check keeps only real
    // matches. For an empty prefix the range runs from "" to four 0xFF bytes.
    if (entry.key.starts_with(prefix)) keys.push_back(std::move(entry));
  }
  // If the loop ends on anything other than SQLITE_DONE, the gathered keys are dropped and a read
  // failure is reported.
  if (step != SQLITE_DONE) return {std::nullopt, StoreError{kCannotRead}};
  return {std::move(keys), std::nullopt};
}

int StudioStore::subscribe(ChangeListener listener) {
  std::lock_guard lock(impl_->listeners_mutex);
  // Ids start at 1 and grow by one per subscription. Unsubscribing an id that is not present
  // removes nothing.
  const int id = impl_->next_listener++;
  impl_->listeners.emplace_back(id, std::move(listener));
  return id;
}

void StudioStore::unsubscribe(int id) {
  std::lock_guard lock(impl_->listeners_mutex);
  std::erase_if(impl_->listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace corvane::store
