/*
 * Resolves a request path to a file from an asset source and labels it with a content type taken
 * from the key's extension. find_asset tries up to three keys in turn and returns the first one
 * the source can read. EmbeddedAssets answers reads by a binary search over its sorted entries,
 * then inflates that entry's bytes from the blob with zlib.
 */
#include "host/assets/asset_table.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace corvane::host {

std::optional<ServedAsset> find_asset(const AssetSource& source, std::string_view request_path) {
  std::string_view key = request_path;
  while (key.starts_with('/')) key.remove_prefix(1);
  const std::string base(key);
  const std::array<std::string, 3> candidates =
      base.empty() ? std::array<std::string, 3>{"index.html", "", ""}
                   : std::array<std::string, 3>{base, base + ".html", base + "/index.html"};
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    if (auto bytes = source.read(candidate)) {
      std::string type = content_type_of(candidate);
      const bool html = type.starts_with("text/html");
      return ServedAsset{candidate, std::move(*bytes), std::move(type), html};
    }
  }
  return std::nullopt;
}

std::string content_type_of(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // The first extension that ends the key wins; a key with none of these falls back to a generic
  // byte type.
  for (const auto& [extension, type] : types)
    if (key.ends_with(extension)) return std::string(type);
  return "application/octet-stream";
}

std::string content_security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "worker-src 'self' blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' blob: data:; "
         "font-src 'self' data:; "
         "connect-src 'self'; "
         "object-src 'none'; "
         "base-uri 'none'; "
         "form-action 'none'; "
         "frame-src 'none'";
}

std::optional<std::string> EmbeddedAssets::read(std::string_view key) const {
  // lower_bound relies on entries_ being sorted by key; the equality check below rejects the
  // nearest larger key.
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const EmbeddedEntry& entry, std::string_view k) { return entry.key < k; });
  if (found == entries_.end() || found->key != key) return std::nullopt;
  // Empty files are answered without calling zlib.
  if (found->size == 0) return std::string();
  std::string bytes(found->size, '\0');
  uLongf size = static_cast<uLongf>(found->size);
  const int status = ::uncompress(reinterpret_cast<Bytef*>(bytes.data()), &size, blob_ + found->offset,
                                  static_cast<uLong>(found->compressed_size));
  // The output buffer holds exactly the recorded size, so an inflate that fails or yields fewer
  // bytes is reported as not found.
  if (status != Z_OK || size != found->size) return std::nullopt;
  return bytes;
}

}  // namespace corvane::host
