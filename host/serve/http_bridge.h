#pragma once
// The browser transport: the studio's page and the command table served over HTTP on 127.0.0.1
// only. Commands need the per-run token and, from a browser, the bridge's own origin; events reach
// the page as server-sent events.
#include <functional>
#include <memory>
#include <string>

#include "host/assets/asset_table.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

struct HttpBridgeOptions {
  int port = 0;       // 0: any free port
  std::string token;  // required on every command and event stream
};

class HttpBridge final : public Views {
 public:
  HttpBridge(const commands::CommandTable& table, const AssetSource& assets, HttpBridgeOptions options);
  ~HttpBridge() override;

  // Binds 127.0.0.1; false when the port cannot be had. port() is valid afterwards.
  bool bind();
  int port() const;
  // The address to open in a browser, token included.
  std::string address() const;
  // Serves until stop() is called (from another thread or a signal watcher).
  void serve();
  void stop();

  // Views: the browser page stands for the main window.
  void emit(std::string_view label, std::string_view event, const Json& payload) override;
  void present(std::string_view label) override;
  void close(std::string_view label) override;
  bool exists(std::string_view label) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when `given` equals `expected`, comparing every byte whatever the first difference.
bool tokens_match(std::string_view given, std::string_view expected);

}  // namespace corvane::host
