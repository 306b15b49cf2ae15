#pragma once
// The host's shared state and its command table, assembled for one platform backend.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/app_commands.h"
#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"
#include "host/service_commands.h"
#include "studio/document/store/studio_store.h"

namespace corvane::host {

class AssetSource;

class Host {
 public:
  // Reads the preferences, opens the studio store and registers every command into table; the
  // table, the platform and `files` must outlive the host's use of them. `online` registers the
  // commands of a build with a web service (none in a program made without the online parts).
  // `files` are the program's own files, where the built-in fonts are read from; without them only
  // uploaded fonts set text.
  Host(Platform& platform, commands::CommandTable& table, ServiceConfig service, OnlineCommands online,
       const AssetSource* files = nullptr);
  ~Host();

  Platform& platform() { return platform_; }
  AppState& state() { return state_; }
  const commands::CommandTable& commands() const { return table_; }
  // Null when the store could not be opened; store_error() says why.
  store::StudioStore* store() { return store_.get(); }
  const std::optional<store::StoreError>& store_error() const { return store_error_; }

  // The project file named on the program's own command line waits in the open-request slot until
  // the studio asks; no event is sent, the page is not there yet. `arguments` excludes the program.
  void take_command_line(std::span<const std::string> arguments, const std::filesystem::path& working_folder);

 private:
  Platform& platform_;
  commands::CommandTable& table_;
  AppState state_;
  std::unique_ptr<store::StudioStore> store_;
  std::optional<store::StoreError> store_error_;
};

// The service this build was made for (CORVANE_API_BASE, empty for local mode).
ServiceConfig built_in_service();

}  // namespace corvane::host
