#pragma once
// The parts of a build with a web service that run for the whole process: the account, the
// website view's controller and the updater.
#include <functional>

#include "account/account_service.h"
#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"
#include "host/updates/updater.h"
#include "webview/website.h"

namespace corvane::host {

// Website downloads go where exports go: a free name in the export folder, or in the folder the
// view proposed, under the save-name rules.
class DownloadFolder final : public webview::DownloadTargets {
 public:
  DownloadFolder(AppState& state, Platform& platform) : state_(state), platform_(platform) {}
  std::optional<std::filesystem::path> claim(const std::filesystem::path& suggested) override;
  void saved(const std::filesystem::path& path) override;
  void abandoned(const std::filesystem::path& path) override;

 private:
  AppState& state_;
  Platform& platform_;
};

struct OnlineServices {
  OnlineServices(AppState& state, Platform& platform);

  account::AccountService account;
  DownloadFolder downloads;
  webview::WebsiteController website;
  Updater updater;
  // Starts the installed program again and ends this one; the desktop may replace it.
  std::function<void()> restart;
};

// update_check, update_install and update_state, with "update-state" events to `main`.
void register_update_commands(commands::CommandTable& table, AppState& state, Platform& platform, OnlineServices& online);

}  // namespace corvane::host
