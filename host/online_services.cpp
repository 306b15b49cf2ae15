/*
 * Runs the online parts for the whole process. DownloadFolder places website downloads under the
 * save-name rules and records them. OnlineServices builds the account, the website controller and
 * the updater, which share the account's client. The update commands move UpdateState through
 * checking, available, downloading, installing, restarting or error, and each change goes through
 * publish, which edits the state under its lock and sends the record as an "update-state" event to
 * the main view.
 */
#include "host/online_services.h"

#include <unistd.h>

#include "host/app_identity.h"
#include "host/files/project_files.h"

namespace corvane::host {
namespace {

using commands::Args;
using commands::CommandOutcome;

// An empty path or any filesystem error counts as no folder; the error_code overload keeps
// is_directory from throwing.
bool is_folder(const std::filesystem::path& folder) {
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error);
}

// The Linux link to this process's program file; on error the path is empty.
std::filesystem::path running_program() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

// execv replaces this process with program, passing only the program path as argv, so no project
// argument is carried over. When execv succeeds it does not return.
void restart_program(const std::filesystem::path& program) {
  const std::string path = program.string();
  char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), arguments);
}

// The updater verifies releases with the service's update key and downloads into an "updates"
// folder under the data folder.
UpdateSettings update_settings(const AppState& state, const Platform& platform) {
  UpdateSettings settings;
  settings.public_key = state.service.update_key;
  settings.current_version = kVersion;
  settings.program = running_program();
  settings.download_folder = platform.folders.data / "updates";
  return settings;
}

// The change and the JSON record are made under one lock, so the event carries exactly the state
// the change left. The event is sent after the lock is released.
void publish(AppState& state, Platform& platform, const std::function<void(UpdateState&)>& change) {
  const Json record = state.update.with([&](UpdateState& update) {
    change(update);
    return to_json(update, kVersion);
  });
  platform.views.emit("main", "update-state", record);
}

}  // namespace

// Each field appears only in the phases that use it. info needs a release and one of the listed
// phases; done and total appear only while downloading, with total null when unknown; message
// appears only on error; checkedAt appears only in "none". For example, a check that found nothing
// gives {"phase":"none","checkedAt":...}.
Json to_json(const UpdateState& state, std::string_view current_version) {
  Json record{{"phase", state.phase}};
  if (state.release && (state.phase == "available" || state.phase == "downloading" || state.phase == "installing" ||
                        state.phase == "restarting" || state.phase == "error"))
    record["info"] = release_info(*state.release, current_version);
  if (state.phase == "downloading") {
    record["done"] = state.done;
    record["total"] = state.total ? Json(*state.total) : Json(nullptr);
  }
  if (state.phase == "error") record["message"] = state.message;
  if (state.phase == "none" && state.checked_at) record["checkedAt"] = *state.checked_at;
  return record;
}

std::optional<std::filesystem::path> DownloadFolder::claim(const std::filesystem::path& suggested) {
  // The view's suggested name goes through the same cleaning as saves. A name without an allowed
  // extension refuses the download.
  const auto name = clean_save_name(suggested.filename().string());
  if (!name) return std::nullopt;
  const auto export_dir = state_.prefs.with([](const PrefsSlot& slot) { return slot.prefs.exportDir; });
  std::filesystem::path folder;
  // The export folder wins when it exists; otherwise the view's own folder is used. When neither
  // is a folder, the download is refused.
  if (export_dir && is_folder(*export_dir)) folder = *export_dir;
  else if (is_folder(suggested.parent_path())) folder = suggested.parent_path();
  else return std::nullopt;
  // The clock gives milliseconds, so dividing by 1000 gives the seconds used as the last numbered
  // fallback.
  const ClaimedPath claimed = claim_free_path(folder, *name, platform_.clock.now_ms() / 1000);
  // Any claim error refuses the download instead of writing elsewhere.
  if (claimed.error) return std::nullopt;
  return claimed.path;
}

void DownloadFolder::saved(const std::filesystem::path& path) {
  // Recording the path lets web_open_file hand this file back to the website later.
  state_.session_files.with([&](std::set<std::string>& files) { files.insert(path.string()); });
  if (state_.prefs.with([](const PrefsSlot& slot) { return slot.prefs.openAfterExport; })) platform_.opener.reveal(path);
}

void DownloadFolder::abandoned(const std::filesystem::path& path) {
  // Removes the empty file that claim created; a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Members are built in declaration order, and each needs the one before it: the website uses
// account and downloads, updater uses account.client(), and restart reads updater.settings().
// Reordering the fields in the header would break this.
OnlineServices::OnlineServices(AppState& state, Platform& platform)
    : account({state.service.api_base, kVersion}, state.session, platform.credentials, platform.clock),
      downloads(state, platform),
      website(state.website, {account, platform.opener, platform.views, platform.clock, downloads}),
      updater(account.client(), update_settings(state, platform)),
      restart([program = updater.settings().program] { restart_program(program); }) {}

void register_update_commands(commands::CommandTable& table, AppState& state, Platform& platform, OnlineServices& online) {
  table.add("update_state", [&state](const Args&) -> CommandOutcome {
    return state.update.with([](const UpdateState& update) { return to_json(update, kVersion); });
  });

  table.add("update_check", [&state, &platform, &online](const Args&) -> CommandOutcome {
    // One check at a time: a second request while one runs answers the state as it is.
    const bool started = state.update.with([](UpdateState& update) {
      if (update.phase == "checking" || update.phase == "downloading" || update.phase == "installing") return false;
      update.phase = "checking";
      return true;
    });
    if (!started) return state.update.with([](const UpdateState& update) { return to_json(update, kVersion); });
    // Sent before the network check, which blocks this command until it answers.
    platform.views.emit("main", "update-state", Json{{"phase", "checking"}});
    // Runs outside the state lock, so update_state can still read the state meanwhile.
    auto found = online.updater.check();
    publish(state, platform, [&](UpdateState& update) {
      if (auto* failure = std::get_if<std::string>(&found)) {
        update.phase = "error";
        update.message = update_failure_message(*failure);
      } else if (auto& release = std::get<std::optional<Release>>(found)) {
        update.phase = "available";
        update.release = std::move(release);
      } else {
        update.phase = "none";
        update.release.reset();
        // checked_at changes only on a check that found nothing.
        update.checked_at = platform.clock.now_ms();
      }
    });
    return state.update.with([](const UpdateState& update) { return to_json(update, kVersion); });
  });

  table.add("update_install", [&state, &platform, &online](const Args&) -> CommandOutcome {
    // Only after a successful check, one at a time.
    const auto release = state.update.with([](UpdateState& update) -> std::optional<Release> {
      // A release must have been found and no other step may be running. In any other case the
      // current state is returned unchanged.
      if (!update.release || update.phase == "checking" || update.phase == "downloading" || update.phase == "installing")
        return std::nullopt;
      update.phase = "downloading";
      update.done = 0;
      // The expected total starts as the release's size and is replaced by the length the download
      // reports, if it reports one.
      update.total = update.release->size;
      return update.release;
    });
    if (!release) return state.update.with([](const UpdateState& update) { return to_json(update, kVersion); });
    // The change is a no-op; this only announces the "downloading" state set above.
    publish(state, platform, [](UpdateState&) {});

    Updater::Progress progress;
    // The callbacks capture by reference, which holds because download runs to its end inside this
    // command.
    progress.started = [&](std::optional<std::uint64_t> length) {
      if (length) publish(state, platform, [&](UpdateState& update) { update.total = length; });
    };
    progress.piece = [&](std::size_t length) {
      publish(state, platform, [&](UpdateState& update) { update.done += length; });
    };
    auto downloaded = online.updater.download(*release, progress);
    std::optional<std::string> failure;
    if (auto* problem = std::get_if<std::string>(&downloaded)) {
      failure = *problem;
    } else {
      publish(state, platform, [](UpdateState& update) { update.phase = "installing"; });
      // Installing starts only from a verified download. Either step's failure text ends in the
      // same "error" state.
      failure = online.updater.install(*release, std::get<VerifiedDownload>(downloaded));
    }
    if (failure) {
      publish(state, platform, [&](UpdateState& update) {
        update.phase = "error";
        update.message = update_failure_message(*failure);
      });
    } else {
      publish(state, platform, [](UpdateState& update) { update.phase = "restarting"; });
      // The restart is scheduled on the platform timers 500 ms later instead of being called
      // inside the command.
      platform.timers.after(std::chrono::milliseconds(500), online.restart);
    }
    return state.update.with([](const UpdateState& update) { return to_json(update, kVersion); });
  });
}

}  // namespace corvane::host
