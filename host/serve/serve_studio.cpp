#include "host/serve/serve_studio.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "host/host.h"
#include "host/platform/headless/headless_platform.h"
#include "host/serve/http_bridge.h"

namespace corvane::host {

int serve_studio(const ServeOptions& options, const AssetSource& assets, std::ostream& out, std::ostream& err) {
  // Signals are taken by one thread so the server can shut down in order.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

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
  Platform platform{bridge, dialogs, opener, credentials, clock, random, resolve_user_folders(read_environment)};
  Host host(platform, table, built_in_service());

  out << "Corvane is serving the studio at " << bridge.address() << std::endl;
  std::jthread watcher([&bridge, signals] {
    int received = 0;
    sigwait(&signals, &received);
    bridge.stop();
  });
  bridge.serve();
  // serve() also ends when the listener fails; wake the watcher so the process can leave.
  pthread_kill(watcher.native_handle(), SIGTERM);
  return 0;
}

}  // namespace corvane::host
