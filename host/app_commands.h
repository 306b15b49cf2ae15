#pragma once
#include <functional>

#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

// The address of the web service this build talks to; empty in local mode.
struct ServiceConfig {
  std::string api_base;
  std::string update_key;  // the minisign public key that signs updates
  bool local_mode() const { return api_base.empty(); }
  // The host name the settings show as "Connected to ..."; empty in local mode.
  std::string server_name() const;
};

// app_info: the version, the web service's host name ("" in local mode) and whether a session is
// held (`signed_in`; never in local mode).
void register_app_commands(commands::CommandTable& table, const ServiceConfig& service,
                           std::function<bool()> signed_in = [] { return false; });

}  // namespace corvane::host
