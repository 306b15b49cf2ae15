#pragma once
// The studio's files (pages, scripts, styles, fonts, drawings), served by path from a table compiled
// into the program. Lookup order for a request: the exact key, the key with ".html" appended, then
// the key followed by "/index.html"; anything else is not found.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::host {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The file's bytes, or nothing when no file has this key.
  virtual std::optional<std::string> read(std::string_view key) const = 0;
};

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string content_type;
  bool is_html = false;  // HTML answers carry the content security policy
};

// request_path is the path part of the address, with or without its leading "/".
std::optional<ServedAsset> find_asset(const AssetSource& source, std::string_view request_path);

std::string content_type_of(std::string_view key);

// The policy of every page served from the program. The page reaches nothing but its own origin;
// commands go through the view's message channel (desktop) or the same origin (browser).
std::string content_security_policy();

// One file of the compiled-in table: deflated bytes at offset in the blob.
struct EmbeddedEntry {
  const char* key;
  std::uint64_t offset;
  std::uint64_t compressed_size;
  std::uint64_t size;
};

class EmbeddedAssets final : public AssetSource {
 public:
  // entries sorted by key
  EmbeddedAssets(std::span<const EmbeddedEntry> entries, const unsigned char* blob)
      : entries_(entries), blob_(blob) {}
  std::optional<std::string> read(std::string_view key) const override;
  std::span<const EmbeddedEntry> entries() const { return entries_; }

 private:
  std::span<const EmbeddedEntry> entries_;
  const unsigned char* blob_;
};

// The studio's own files, compiled in by the build (defined in generated code).
const EmbeddedAssets& studio_assets();

}  // namespace corvane::host
