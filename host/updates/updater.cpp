/*
 * Checks the service for a newer release, downloads and verifies it, and installs it over the
 * running program. Updater::check asks the service about this target, architecture and version,
 * then hands the JSON answer to read_manifest, which returns a Release only when its version is
 * later. Updater::download requires the release URL to share the service's origin and downloads
 * within a time and size cap. It returns the bytes only after the minisign signature, and a
 * trusted comment naming this version and system, both check out. Updater::install writes exactly
 * those bytes over the program and keeps it runnable; update_failure_message turns any failure
 * text into a user sentence.
 */
#include "host/updates/updater.h"

#include <sys/stat.h>

#include <charconv>
#include <vector>

#include "account/failure_mapping.h"
#include "account/service_base.h"
#include "studio/document/files/atomic_file.h"
#include "host/files/path_rules.h"
#include "host/updates/minisign.h"
#include "studio/document/model/text_util.h"
#include "studio/document/json_text.h"

namespace corvane::host {
namespace {

// Limits: 30 seconds for the manifest request, 30 minutes and 1 GiB for the download, and 5,000
// characters of release notes.
constexpr std::chrono::milliseconds kCheckLimit{30'000};
constexpr std::chrono::milliseconds kDownloadLimit{30 * 60'000};
constexpr std::size_t kLargestDownload = 1024u * 1024u * 1024u;
constexpr std::size_t kLongestNotes = 5'000;

// Parses "v1.40.0-beta" as {1, 40, 0}: an optional leading v and everything from the first - or +
// are dropped. Every dot-separated piece must then be a whole unsigned number, so an empty piece,
// as in "1..2", an empty text or a letter gives nothing.
std::optional<std::vector<std::uint64_t>> version_numbers(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  text = text.substr(0, text.find_first_of("-+"));  // pre-release and build parts are not compared
  std::vector<std::uint64_t> numbers;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    numbers.push_back(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return numbers;
}

}  // namespace

bool is_later_version(std::string_view candidate, std::string_view running) {
  auto later = version_numbers(candidate);
  auto current = version_numbers(running);
  if (!later || !current) return false;
  // The shorter list is padded with zeros so "1.2" equals "1.2.0". The vectors then compare
  // element by element: {1,40,0} > {1,39,46} because 40 > 39.
  const std::size_t length = std::max(later->size(), current->size());
  later->resize(length, 0);
  current->resize(length, 0);
  return *later > *current;
}

Json release_info(const Release& release, std::string_view current_version) {
  return Json{{"version", release.version},
              {"current", std::string(current_version)},
              {"notes", release.notes},
              {"date", release.date},
              {"size", release.size ? Json(*release.size) : Json(nullptr)}};
}

std::variant<std::optional<Release>, std::string> read_manifest(const Json& manifest, const UpdateSettings& settings) {
  if (!manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string())
    return std::string("invalid manifest: no version");
  Release release;
  release.version = manifest["version"].get<std::string>();
  // A version that is not later is a valid answer of no update. It is checked before the platform
  // entry, so an up-to-date manifest needs no entry for this system.
  if (!is_later_version(release.version, settings.current_version)) return std::optional<Release>();
  const auto text = [](const Json& object, const char* key) {
    return object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : std::string();
  };
  // Notes come from "notes" when that key is present, else from "body". A present but non-string
  // notes value gives an empty text rather than falling back to body.
  release.notes = model::first_characters(manifest.contains("notes") ? text(manifest, "notes") : text(manifest, "body"), kLongestNotes);
  release.date = text(manifest, "pub_date");
  // The size is kept only when it is a positive number; a fractional value is truncated by the
  // cast.
  if (manifest.contains("size") && manifest["size"].is_number() && manifest["size"].get<double>() > 0)
    release.size = static_cast<std::uint64_t>(manifest["size"].get<double>());
  // With the default settings the platform key looked up is "linux-x86_64".
  const std::string platform = settings.target + "-" + settings.arch;
  if (!manifest.contains("platforms") || !manifest["platforms"].is_object() || !manifest["platforms"].contains(platform))
    return std::string("invalid manifest: no release for " + platform);
  const Json& entry = manifest["platforms"][platform];
  if (!entry.is_object()) return std::string("invalid manifest: platform entry");
  release.url = text(entry, "url");
  release.signature = text(entry, "signature");
  if (release.url.empty() || release.signature.empty()) return std::string("invalid manifest: url or signature missing");
  return std::optional<Release>(std::move(release));
}

std::string release_trusted_comment(std::string_view version, const UpdateSettings& settings) {
  return "corvane " + std::string(version) + " " + settings.target + "-" + settings.arch;
}

std::string update_failure_message(std::string_view failure) {
  const std::string text = ascii_lower(failure);
  const auto mentions = [&text](std::initializer_list<const char*> words) {
    for (const char* word : words)
      if (text.find(word) != std::string::npos) return true;
    return false;
  };
  // Tests run in this order, so a text mentioning both a signature word and a network word counts
  // as a verification failure. Matching is on lower-cased substrings, so "Timeout" and
  // "verification" both match.
  if (mentions({"signature", "signed for", "verif", "minisign", "public key", "pubkey", "tampered", "key id"}))
    return "The update could not be verified, so it was not installed. Your current version is unchanged.";
  if (mentions({"network", "connect", "dns", "time out", "timeout", "request", "tls", "certificate", "sending"}))
    return "Corvane found the update, but could not download it. Check your connection and try again, or open the "
           "official download page.";
  if (mentions({"json", "parse", "invalid", "manifest", "deserialize"}))
    return "The update information was not valid, so nothing was installed.";
  return "The update failed. Your current version is unchanged. Try again later.";
}

Updater::Updater(const account::ServiceClient& client, UpdateSettings settings)
    : client_(client), settings_(std::move(settings)) {}

std::variant<std::optional<Release>, std::string> Updater::check() const {
  account::HttpRequest request;
  // With the default settings this path ends in /linux/x86_64/ followed by the running version.
  request.path = "/api/desktop/update/" + settings_.target + "/" + settings_.arch + "/" + settings_.current_version;
  request.time_limit = kCheckLimit;
  const auto outcome = client_.send(request);
  if (std::holds_alternative<commands::CommandError>(outcome)) return std::string("network request failed");
  const auto& answer = std::get<account::HttpAnswer>(outcome);
  // 204 means the service has no newer release, treated the same as a manifest whose version is
  // not later.
  if (answer.status == 204) return std::optional<Release>();
  if (!account::is_success(answer.status)) return "request failed with status " + std::to_string(answer.status);
  // A body that is not JSON is signalled by a discarded value, which is checked next.
  const Json manifest = read_json_text(answer.body).value;
  if (manifest.is_discarded()) return std::string("the manifest is not JSON");
  return read_manifest(manifest, settings_);
}

std::variant<VerifiedDownload, std::string> Updater::download(const Release& release, const Progress& progress) const {
  // The key is parsed before any network traffic, so a bad configured key fails without
  // downloading anything.
  const auto key = read_minisign_key(settings_.public_key);
  if (!key) return std::string("the update public key is not a minisign key");
  // Downloads come from the service itself, never from an address a manifest could point elsewhere.
  const auto ours = account::origin_of(client_.settings().base);
  const auto theirs = account::origin_of(release.url);
  // Origins are compared as parsed by origin_of; if either fails to parse, the download is
  // refused.
  if (!ours || !theirs || !(*ours == *theirs)) return std::string("invalid manifest: the download is not on the service");

  account::HttpRequest request;
  request.path = release.url;
  request.time_limit = kDownloadLimit;
  // answer_cap bounds the body at kLargestDownload, and the progress callbacks pass to the client
  // to report the announced length and each received piece.
  request.answer_cap = kLargestDownload;
  request.on_body_start = progress.started;
  request.on_body_piece = progress.piece;
  auto outcome = client_.send(request);
  if (std::holds_alternative<commands::CommandError>(outcome)) return std::string("network download failed");
  auto& answer = std::get<account::HttpAnswer>(outcome);
  if (!account::is_success(answer.status)) return "download request failed with status " + std::to_string(answer.status);

  const SignatureCheck check = check_minisign(*key, release.signature, answer.body);
  if (!check.verified) return check.problem;
  // The trusted comment must name this exact version and system, so a correctly signed file for
  // another release is still refused.
  if (check.trusted_comment != release_trusted_comment(release.version, settings_))
    return std::string("the update was signed for another version or system");
  // Folder creation errors are ignored and the copy's result is discarded, so keeping the copy
  // never fails the download.
  std::error_code ignored;
  std::filesystem::create_directories(settings_.download_folder, ignored);
  ::chmod(settings_.download_folder.c_str(), 0700);
  // A copy for the record; what is installed is the verified bytes in memory, never this file.
  (void)files::write_file_atomically(settings_.download_folder / ("corvane-" + release.version), answer.body);
  return VerifiedDownload{std::move(answer.body)};
}

std::optional<std::string> Updater::install(const Release& release, const VerifiedDownload& verified) const {
  // The version is checked again here, so install refuses a Release that is not newer even when it
  // did not come through check.
  if (!is_later_version(release.version, settings_.current_version)) return std::string("the release is not newer");
  // The new program takes over the old one's permissions (written beside it, renamed over it), so
  // an install never opens it to more people; it stays runnable by whoever may read it.
  if (const std::error_code error = files::write_file_atomically(settings_.program, verified.bytes))
    return "installing failed: " + error.message();
  struct stat installed {};
  if (::stat(settings_.program.c_str(), &installed) != 0) return std::string("installing failed: permissions");
  const mode_t mode = installed.st_mode & 07777;
  // Each read bit shifted right by two becomes the matching execute bit. For example, mode 0640
  // gives 0640 | 0110 = 0750, so whoever may read the program may also run it.
  const mode_t runnable = mode | ((mode & 0444) >> 2);
  // chmod runs only when some execute bit is still missing.
  if (runnable != mode && ::chmod(settings_.program.c_str(), runnable) != 0)
    return std::string("installing failed: permissions");
  return std::nullopt;
}

}  // namespace corvane::host
