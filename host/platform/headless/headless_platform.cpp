/*
 * Implements the headless backend's services in memory. The views, the opener and the credential
 * store record what they are asked under their own mutex, and the dialogs read their answer from
 * the environment. HeadlessPlatform wires these members, with its own or the given timers, into
 * one Platform.
 */
#include "host/platform/headless/headless_platform.h"

#include <algorithm>

namespace corvane::host {

// Every event is kept in call order, for inspection through events().
void HeadlessViews::emit(std::string_view label, std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::string(label), std::string(event), payload});
}

// Presenting only records the label; it does not add a window to open_.
void HeadlessViews::present(std::string_view label) {
  std::lock_guard lock(mutex_);
  presented_.emplace_back(label);
}

void HeadlessViews::close(std::string_view label) {
  std::lock_guard lock(mutex_);
  closed_.emplace_back(label);
  // All entries equal to label leave open_, even when a test opened it twice. closed_ records the
  // call even for a label that was never open.
  std::erase(open_, label);
}

bool HeadlessViews::exists(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return std::find(open_.begin(), open_.end(), label) != open_.end();
}

void HeadlessViews::open(std::string label) {
  std::lock_guard lock(mutex_);
  open_.push_back(std::move(label));
}

// Returns a copy made under the lock, so tests can read while commands keep recording.
std::vector<std::string> HeadlessViews::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<EmittedEvent> HeadlessViews::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> HeadlessViews::presented() const {
  std::lock_guard lock(mutex_);
  return presented_;
}

// Every request gets the same answer, whatever its kind or title.
std::optional<std::filesystem::path> EnvironmentDialogs::ask(const DialogRequest&) {
  auto answer = environment_("CORVANE_DIALOG_ANSWER");
  if (!answer || answer->empty()) return std::nullopt;
  return std::filesystem::path(*answer);
}

bool RecordingOpener::open_uri(const std::string& uri) {
  std::lock_guard lock(mutex_);
  opened_.push_back(uri);
  return true;
}

bool RecordingOpener::reveal(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  // Reveals go into the same list with a "reveal:" prefix, so the order of both kinds is kept.
  opened_.push_back("reveal:" + file.string());
  return true;
}

std::vector<std::string> RecordingOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

CredentialStatus MemoryCredentialStore::read(std::string& secret) {
  std::lock_guard lock(mutex_);
  // Nothing has been written yet, or the secret was erased.
  if (!secret_) return CredentialStatus::missing;
  secret = *secret_;
  return CredentialStatus::ok;
}

CredentialStatus MemoryCredentialStore::write(std::string_view secret) {
  std::lock_guard lock(mutex_);
  secret_ = std::string(secret);
  return CredentialStatus::ok;
}

CredentialStatus MemoryCredentialStore::erase() {
  std::lock_guard lock(mutex_);
  secret_.reset();
  return CredentialStatus::ok;
}

// Uses the platform's own ThreadTimers. timers_ is declared before platform_, so it is built
// before platform_ is.
HeadlessPlatform::HeadlessPlatform(UserFolders folders, EnvironmentReader environment)
    : HeadlessPlatform(std::move(folders), std::move(environment), timers_) {}

HeadlessPlatform::HeadlessPlatform(UserFolders folders, EnvironmentReader environment, Timers& timers)
    : dialogs_(std::move(environment)),
      platform_{views_, dialogs_, opener_, credentials_, clock_, random_, timers, std::move(folders)} {}

}  // namespace corvane::host
