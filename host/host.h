#pragma once
// The host's shared state and its command table, assembled for one platform backend.
#include <memory>
#include <optional>
#include <string>

#include "host/app_commands.h"
#include "host/commands/command_table.h"
#include "host/platform/platform.h"
#include "studio/document/store/studio_store.h"

namespace corvane::host {

class Host {
 public:
  // Registers every command into table; the table must outlive the host's use of it.
  Host(Platform& platform, commands::CommandTable& table, ServiceConfig service);
  ~Host();

  Platform& platform() { return platform_; }
  const commands::CommandTable& commands() const { return table_; }
  // Null when the store could not be opened; store_error() says why.
  store::StudioStore* store() { return store_.get(); }
  const std::optional<store::StoreError>& store_error() const { return store_error_; }

 private:
  Platform& platform_;
  commands::CommandTable& table_;
  std::unique_ptr<store::StudioStore> store_;
  std::optional<store::StoreError> store_error_;
};

// The service this build was made for (CORVANE_API_BASE, empty for local mode).
ServiceConfig built_in_service();

}  // namespace corvane::host
