/*
 * Registers four commands on a command table; each lambda keeps a reference to the store, so the
 * store must outlive the table's use of them. Every command first checks its key or prefix against
 * the studio's naming rule, then calls the store and turns any StoreError into a "storage"
 * CommandError that carries the store's sentence. Reads and listings show only JSON records, so
 * blobs stay hidden from the page.
 */
#include "studio/document/store/store_commands.h"

namespace corvane::store {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

constexpr std::size_t kMaxKeyLength = 200;
constexpr std::size_t kMaxValueText = 4'000'000;

// A key passes only if it has 1 to 200 characters, starts with "corvane-" or "crv-", and holds no
// control character below 0x20 and no DEL. For example, "corvane" alone fails because it lacks the
// hyphen.
bool is_studio_key(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  if (!key.starts_with("corvane-") && !key.starts_with("crv-")) return false;
  for (char c : key)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

CommandError not_a_key() { return {"invalid", "That is not a storage key of the studio."}; }
CommandError storage_failed(const StoreError& error) { return {"storage", error.message}; }

}  // namespace

void register_store_commands(commands::CommandTable& table, StudioStore& store) {
  table.add("store_get", [&store](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    if (!is_studio_key(key)) return not_a_key();
    auto read = store.get(key);
    if (!read) return storage_failed(*read.error);
    // A missing key and a key that holds a blob both answer null, so the page cannot tell them
    // apart.
    if (!read.value || read.value->kind != ValueKind::json) return Json(nullptr);
    return read.value->json;
  });
  table.add("store_set", [&store](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    const Json& value = args.value("value");
    if (!is_studio_key(key)) return not_a_key();
    // The limit applies to the serialized text. A 4,000,000-character string dumps to 4,000,002
    // characters with its quotes, so it is refused before the store is touched.
    if (value.dump().size() >= kMaxValueText) return CommandError{"storage", "This record is too large to keep."};
    const StoreStatus written = store.set_json(key, value);
    if (!written) return storage_failed(*written.error);
    return Json(nullptr);
  });
  table.add("store_remove", [&store](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    if (!is_studio_key(key)) return not_a_key();
    const StoreStatus removed = store.remove(key);
    if (!removed) return storage_failed(*removed.error);
    return Json(nullptr);
  });
  table.add("store_list", [&store](const Args& args) -> CommandOutcome {
    const std::string prefix = args.text("prefix");
    // Only the prefix rule is checked here, not the length or control characters. An empty prefix
    // is refused.
    if (!prefix.starts_with("corvane-") && !prefix.starts_with("crv-")) return not_a_key();
    auto listed = store.list(prefix);
    if (!listed) return storage_failed(*listed.error);
    Json keys = Json::array();
    for (const StoredKey& entry : *listed.value)
      if (entry.kind == ValueKind::json) keys.push_back({{"key", entry.key}, {"updated", entry.updated}, {"size", entry.size}});
    return keys;
  });
}

}  // namespace corvane::store
