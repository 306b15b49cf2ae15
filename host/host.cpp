#include "host/host.h"

#include "host/app_identity.h"

namespace corvane::host {

Host::Host(Platform& platform, commands::CommandTable& table, ServiceConfig service)
    : platform_(platform), table_(table) {
  auto opened = store::StudioStore::open(store::StudioStore::default_file(platform.folders.data));
  if (opened) {
    store_ = std::move(*opened.value);
  } else {
    store_error_ = opened.error;
  }
  register_app_commands(table_, service);
}

Host::~Host() = default;

ServiceConfig built_in_service() { return ServiceConfig{kApiBase}; }

}  // namespace corvane::host
