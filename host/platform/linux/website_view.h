#pragma once
// The website view on GTK: a WebKitGTK view laid over the main window's studio view, in its own web
// context with persistent cookies and without any command channel.
#include <filesystem>
#include <string>

#include "webview/website.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace corvane::host {

class GtkWebsiteView final : public webview::NativeWebView {
 public:
  // `overlay` is the main window's GtkOverlay; site data (cookies, caches) lives under data_folder.
  GtkWebsiteView(GtkWidget* overlay, webview::WebsiteController& controller, std::filesystem::path data_folder);
  ~GtkWebsiteView() override;

  bool main_window_ready() override;
  bool exists() override;
  bool create(const std::string& address, const webview::Bounds& bounds) override;
  bool navigate(const std::string& address) override;
  void place(const webview::Bounds& bounds) override;
  void show() override;
  void hide() override;
  bool run_script(const std::string& script) override;
  bool reload() override;
  std::optional<std::string> address() override;

  // Told by GTK, on the main thread.
  webview::WebsiteController& controller() { return controller_; }
  std::uint64_t next_download_id() { return ++downloads_; }

 private:
  void place_on_main(const webview::Bounds& bounds);
  GtkWidget* overlay_;
  webview::WebsiteController& controller_;
  std::filesystem::path data_folder_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;  // main thread only
  std::uint64_t downloads_ = 0;
};

}  // namespace corvane::host
