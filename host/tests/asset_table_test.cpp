/*
 * Tests asset lookup, content types and the page policy against an in-memory source, and checks
 * that embedded assets inflate from one zlib-packed blob. MapAssets serves fixed files by key. The
 * embedded test compresses its own files and builds the blob and entry table itself.
 */
#include "host/assets/asset_table.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <vector>

namespace corvane::host {
namespace {

class MapAssets final : public AssetSource {
 public:
  // std::less<> lets find take a string_view key without building a string.
  explicit MapAssets(std::map<std::string, std::string, std::less<>> files) : files_(std::move(files)) {}
  std::optional<std::string> read(std::string_view key) const override {
    auto found = files_.find(key);
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

TEST(FindAsset, TriesTheExactKeyThenHtmlThenIndex) {
  const MapAssets assets({{"index.html", "root"},
                          {"about.html", "about page"},
                          {"about", "exact wins"},
                          {"help.html", "help"},
                          {"docs/index.html", "docs"},
                          {"assets/studio.js", "js"}});
  // Lookups try the exact key, then the key plus ".html", then key/index.html; a leading slash is
  // dropped and an empty path means the root. So "/about" finds "about" even though "about.html"
  // exists.
  const std::pair<const char*, const char*> found[] = {
      {"/", "index.html"},        {"", "index.html"},          {"/about", "about"},
      {"/help", "help.html"},     {"docs", "docs/index.html"}, {"/assets/studio.js", "assets/studio.js"},
  };
  for (const auto& [request, key] : found) {
    auto asset = find_asset(assets, request);
    ASSERT_TRUE(asset) << request;
    EXPECT_EQ(asset->key, key);
  }
  // "/assets" has neither a file nor an index; "/../index.html" shows that parent steps are
  // refused; "/docs/" shows that a trailing slash does not map to the folder's index.
  for (const char* missing : {"/nothing", "/assets", "/../index.html", "/docs/"}) EXPECT_FALSE(find_asset(assets, missing)) << missing;
}

TEST(FindAsset, PagesAreHtmlAndCarryThePolicy) {
  const MapAssets assets({{"index.html", "<!doctype html>"}, {"assets/studio.css", "body{}"}});
  // is_html and the HTML content type follow from the ".html" key that the root resolves to.
  EXPECT_TRUE(find_asset(assets, "/")->is_html);
  EXPECT_EQ(find_asset(assets, "/")->content_type, "text/html; charset=utf-8");
  EXPECT_FALSE(find_asset(assets, "/assets/studio.css")->is_html);
  EXPECT_EQ(content_type_of("a/b.wasm"), "application/wasm");
  EXPECT_EQ(content_type_of("noextension"), "application/octet-stream");

  const std::string policy = content_security_policy();
  // Each directive is searched for as a substring, so the policy may hold other directives and
  // list them in any order.
  for (const char* directive : {"default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "connect-src 'self'",
                                "object-src 'none'", "base-uri 'none'", "form-action 'none'", "frame-src 'none'"})
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
}

TEST(EmbeddedAssets, InflatesEachFileFromTheBlob) {
  // The empty file checks zero-length output, and the 10000-byte run packs far smaller than it
  // unpacks.
  const std::vector<std::string> files = {"", "hello", std::string(10000, 'x')};
  std::string blob;
  std::vector<EmbeddedEntry> entries;
  const char* keys[] = {"a-empty", "b-hello", "c-long"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    // compressBound gives a buffer large enough for any input of that size; compress then lowers
    // size to the packed length, which resize applies.
    uLongf size = compressBound(static_cast<uLong>(files[i].size()));
    std::string packed(size, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                       reinterpret_cast<const Bytef*>(files[i].data()), static_cast<uLong>(files[i].size())),
              Z_OK);
    packed.resize(size);
    // Each entry gets the key, the offset of the packed bytes in the blob, their packed length and
    // their unpacked length, in that order.
    entries.push_back({keys[i], blob.size(), packed.size(), files[i].size()});
    blob += packed;
  }
  const EmbeddedAssets assets(entries, reinterpret_cast<const unsigned char*>(blob.data()));
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(assets.read(keys[i]), files[i]);
  // "b" is a prefix of "b-hello" but finds nothing, so only whole keys match.
  EXPECT_FALSE(assets.read("b"));
  EXPECT_FALSE(assets.read("zzz"));
}

}  // namespace
}  // namespace corvane::host
