// corvane: the desktop studio, or with --serve the same studio for a browser on this computer.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "host/app_identity.h"
#include "host/assets/asset_table.h"
#include "host/online_commands.h"
#include "host/platform/linux/desktop_app.h"
#include "host/serve/serve_studio.h"

namespace {

constexpr const char* kUsage =
    "Usage: corvane [PROJECT.crvp]\n"
    "       corvane --serve [--port N]\n"
    "\n"
    "Without options, opens the Corvane desktop studio (and the project file, if one is given).\n"
    "  --serve       serve the studio on http://127.0.0.1 for a browser on this computer; prints the\n"
    "                address to open, which carries this run's access token\n"
    "  --port N      the port for --serve (default: any free port)\n"
    "  --version     print the version\n"
    "  --help        print this help\n";

}  // namespace

// Options are read in order. --version and --help answer at once, even after --serve, and a bad
// --port stops with status 2. Every other argument, such as a project path, is skipped here and
// reaches run_desktop in argv.
int main(int argc, char** argv) {
  bool serve = false;
  corvane::host::ServeOptions options;
  // The online commands are linked into this program, so the studio served to a browser registers
  // them too.
  options.online = corvane::host::register_online_commands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      std::cout << corvane::host::kProductName << " " << corvane::host::kVersion << "\n";
      return 0;
    }
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--serve") {
      serve = true;
    } else if (arg == "--port") {
      // A --port at the end has no value; the empty view then fails the check below.
      const std::string_view value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
      // from_chars must consume the whole value, so "80x" or "+80" is refused; "8080" sets
      // options.port to 8080.
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
      if (value.empty() || error != std::errc{} || end != value.data() + value.size() || options.port < 0 ||
          options.port > 65535) {
        std::cerr << "The port must be a whole number from 0 to 65535.\n";
        return 2;
      }
    }
  }
  // Both modes serve the same built-in asset table.
  const auto& assets = corvane::host::studio_assets();
  if (serve) return corvane::host::serve_studio(options, assets, std::cout, std::cerr);
  return corvane::host::run_desktop(argc, argv, assets);
}
