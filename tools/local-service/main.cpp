// corvane-local-service [--port N]: the stand-in web service on 127.0.0.1, for trying a test build of
// the studio by hand. Stops on Ctrl+C.
#include <csignal>
#include <iostream>
#include <string>

#include "tools/local-service/local_service.h"

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--port") port = static_cast<std::uint16_t>(std::stoi(argv[i + 1]));
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the server's threads inherit the mask

  corvane::local_service::LocalService service;
  if (!service.start(port)) {
    std::cerr << "Could not listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::cout << "Corvane's local web service at " << service.base() << std::endl;
  int received = 0;
  sigwait(&signals, &received);
  service.stop();
  return 0;
}
