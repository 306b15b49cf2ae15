#pragma once
// Updates from the web service: the release manifest, the signed download and the installation of
// the verified program on Linux.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "account/service_client.h"
#include "studio/document/json.h"

namespace corvane::host {

struct UpdateSettings {
  std::string public_key;       // minisign public key (key line, file, or the file in Base64)
  std::string current_version;  // the running version
  std::string target = "linux";
  std::string arch = "x86_64";
  std::filesystem::path program;          // the installed program that an update replaces
  std::filesystem::path download_folder;  // private (0700): where verified downloads are kept
};

struct Release {
  std::string version;
  std::string notes;  // the first 5,000 characters
  std::string date;
  std::optional<std::uint64_t> size;
  std::string url;
  std::string signature;
};

// Downloaded bytes whose signature verified; only these can be installed.
struct VerifiedDownload {
  std::string bytes;
};

// {version, current, notes, date, size}: what the page's update dialog shows.
Json release_info(const Release& release, std::string_view current_version);

// Whether `candidate` is a later dotted version than `running` ("1.40.0" > "1.39.46"); texts that are
// not versions are never later.
bool is_later_version(std::string_view candidate, std::string_view running);

// The release for this system from a manifest, or nothing when it names none for it. A failure text
// when the manifest is not valid.
std::variant<std::optional<Release>, std::string> read_manifest(const Json& manifest, const UpdateSettings& settings);

// The trusted comment a release's signature must carry: "corvane <version> <target>-<arch>". The
// comment is covered by the signature, so a signed file cannot be offered as another version (an
// older one, to roll back) or for another system.
std::string release_trusted_comment(std::string_view version, const UpdateSettings& settings);

// The user's sentence for a failure text (by the words it contains).
std::string update_failure_message(std::string_view failure);

class Updater {
 public:
  Updater(const account::ServiceClient& client, UpdateSettings settings);

  // The later release, nothing when the running version is the latest, or a failure text.
  std::variant<std::optional<Release>, std::string> check() const;

  struct Progress {
    std::function<void(std::optional<std::uint64_t> length)> started;
    std::function<void(std::size_t length)> piece;
  };
  // Downloads the release and checks its signature: the verified bytes (also kept in the private
  // folder), or a failure text.
  std::variant<VerifiedDownload, std::string> download(const Release& release, const Progress& progress) const;

  // Replaces the installed program with exactly these verified bytes (written beside it, flushed and
  // renamed over it), keeping its permissions and its execute bits. A failure text, or nothing.
  std::optional<std::string> install(const Release& release, const VerifiedDownload& verified) const;

  const UpdateSettings& settings() const { return settings_; }

 private:
  const account::ServiceClient& client_;
  UpdateSettings settings_;
};

}  // namespace corvane::host
