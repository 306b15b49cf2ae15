#include "host/host.h"

#include "host/app_identity.h"
#include "host/engine_commands.h"
#include "host/files/file_commands.h"
#include "host/prefs/prefs_commands.h"
#include "host/service_commands.h"
#include "host/splash/splash.h"
#include "host/startup/open_requests.h"
#include "studio/document/model/document_commands.h"

namespace corvane::host {

Host::Host(Platform& platform, commands::CommandTable& table, ServiceConfig service)
    : platform_(platform), table_(table) {
  state_.service = std::move(service);
  const auto file = prefs_file(platform.folders.config);
  state_.prefs.with([&](PrefsSlot& slot) { slot = {load_prefs(file), file}; });

  auto opened = store::StudioStore::open(store::StudioStore::default_file(platform.folders.data));
  if (opened) {
    store_ = std::move(*opened.value);
  } else {
    store_error_ = opened.error;
  }
  register_app_commands(table_, state_.service);
  register_service_commands(table_, state_.service);
  register_prefs_commands(table_, state_, platform_);
  register_file_commands(table_, state_, platform_);
  register_splash_commands(table_, state_, platform_);
  register_engine_commands(table_);
  if (store_) {
    model::DocumentCommandOptions options;
    options.now_ms = [&platform] { return platform.clock.now_ms(); };
    model::register_document_commands(table_, *store_, std::move(options));
    register_engine_store_commands(table_, *store_);
  }
}

Host::~Host() = default;

void Host::take_command_line(std::span<const std::string> arguments, const std::filesystem::path& working_folder) {
  if (auto path = find_project_argument(arguments, working_folder))
    state_.open_request.with([&](std::optional<std::string>& slot) { slot = std::move(path); });
}

ServiceConfig built_in_service() { return ServiceConfig{kApiBase}; }

}  // namespace corvane::host
