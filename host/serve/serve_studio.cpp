#include "host/serve/serve_studio.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "host/host.h"
#include "host/platform/headless/headless_platform.h"
#include "host/serve/http_bridge.h"

namespace corvane::host {
namespace {

// SIGINT and SIGTERM write one byte here; whichever thread the system picks to run the handler, the
// watcher thread reads it and shuts the server down in order.
int stop_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(stop_pipe[1], &byte, 1);
}

bool watch_stop_signals() {
  if (::pipe2(stop_pipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

int serve_studio(const ServeOptions& options, const AssetSource& assets, std::ostream& out, std::ostream& err) {
  if (!watch_stop_signals()) {
    err << "Corvane could not start serving.\n";
    return 1;
  }
  SystemRandom random;
  commands::CommandTable table;
  HttpBridge bridge(table, assets, {options.port, random_hex(random, 32)});
  if (!bridge.bind()) {
    err << "Corvane could not listen on port " << options.port << " of 127.0.0.1.\n";
    return 1;
  }
  EnvironmentDialogs dialogs(read_environment);
  RecordingOpener opener;
  MemoryCredentialStore credentials;
  SystemClock clock;
  ThreadTimers timers;
  Platform platform{bridge, dialogs, opener, credentials, clock, random, timers, resolve_user_folders(read_environment)};
  Host host(platform, table, built_in_service(), options.online, &assets);

  out << "Corvane is serving the studio at " << bridge.address() << std::endl;
  std::jthread watcher([&bridge] {
    char byte = 0;
    while (::read(stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    bridge.stop();
  });
  bridge.serve();
  // serve() also ends when the listener fails; wake the watcher so the process can leave.
  on_stop_signal(0);
  return 0;
}

}  // namespace corvane::host
