#pragma once
#include <ostream>

#include "host/assets/asset_table.h"
#include "host/service_commands.h"

namespace corvane::host {

struct ServeOptions {
  int port = 0;  // 0: any free port
  OnlineCommands online = nullptr;  // the program's online commands, when it has them
};

// `corvane --serve`: the studio for a browser on this computer. Prints the address (with the run's
// token) on out, serves until SIGINT or SIGTERM, and returns the process exit code.
int serve_studio(const ServeOptions& options, const AssetSource& assets, std::ostream& out, std::ostream& err);

}  // namespace corvane::host
