/*
 * Builds the host. The constructor loads the preferences, opens the studio store and fills the
 * command table from each command group, all sharing one AppState and Platform. The document and
 * store-backed engine commands are registered only when the store opened; otherwise store() stays
 * null and store_error_ keeps the reason. built_in_service checks the compiled-in service address
 * before any of this runs.
 */
#include "host/host.h"

#include <cstdlib>
#include <iostream>

#include "account/service_base.h"
#include "host/app_identity.h"
#include "host/engine_commands.h"
#include "host/files/file_commands.h"
#include "host/prefs/prefs_commands.h"
#include "host/service_commands.h"
#include "host/splash/splash.h"
#include "host/startup/open_requests.h"
#include "studio/document/model/document_commands.h"
#include "studio/hinges/hinge_effect.h"

namespace corvane::host {

Host::Host(Platform& platform, commands::CommandTable& table, ServiceConfig service, OnlineCommands online,
           const AssetSource* files)
    : platform_(platform), table_(table) {
  state_.service = std::move(service);
  const auto file = prefs_file(platform.folders.config);
  // The loaded prefs and the file they came from are kept together in one locked slot.
  state_.prefs.with([&](PrefsSlot& slot) { slot = {load_prefs(file), file}; });

  auto opened = store::StudioStore::open(store::StudioStore::default_file(platform.folders.data));
  if (opened) {
    store_ = std::move(*opened.value);
  } else {
    store_error_ = opened.error;
  }
  // The sign-in test is a lambda, so commands see the session as it is at each call, not as it was
  // at registration.
  register_app_commands(table_, state_.service, [this] { return state_.session.signed_in(); });
  register_service_commands(table_, state_, platform_, online);
  register_prefs_commands(table_, state_, platform_);
  register_file_commands(table_, state_, platform_);
  register_splash_commands(table_, state_, platform_);
  // One font library for every command that sets text: the built-in fonts from the program's own
  // files, uploaded ones from the store (none when it could not be opened).
  auto fonts = std::make_shared<text::FontLibrary>(files ? embedded_font_reader(*files) : text::FontFileReader{},
                                                   store_.get());
  register_engine_commands(table_, fonts);
  if (store_) {
    model::DocumentCommandOptions options;
    // Captures platform by reference and asks it for the time at each use, so the platform must
    // outlive the table's use of these commands.
    options.now_ms = [&platform] { return platform.clock.now_ms(); };
    options.library_shapes = motif_shapes();
    options.effects.living_hinge = hinges::living_hinge_effect;
    model::register_document_commands(table_, *store_, std::move(options));
    // fonts was copied into the engine commands above, so moving it here leaves both groups on the
    // same library.
    register_engine_store_commands(table_, *store_, std::move(fonts));
  }
}

Host::~Host() = default;

// When no project argument is found, the open-request slot is left as it was.
void Host::take_command_line(std::span<const std::string> arguments, const std::filesystem::path& working_folder) {
  if (auto path = find_project_argument(arguments, working_folder))
    state_.open_request.with([&](std::optional<std::string>& slot) { slot = std::move(path); });
}

ServiceConfig built_in_service() {
  ServiceConfig service{kApiBase, kUpdateKey};
  // The address is fixed when the program is built; one that cannot be used stops the start.
  const auto loopback = kAcceptsLoopbackHttp ? account::LoopbackHttp::accepted : account::LoopbackHttp::refused;
  // Local mode has no address to check. Any other build whose address is refused prints the
  // problem and exits with status 1, before any window exists.
  if (const auto problem = service.local_mode() ? std::nullopt : account::base_address_problem(service.api_base, loopback)) {
    std::cerr << *problem << std::endl;
    std::exit(1);
  }
  return service;
}

}  // namespace corvane::host
