// The desktop program of the service test build, signed in, with its website view: under a virtual X
// server, in a private session bus with an unlocked keyring, against the local web service on the
// built-in address. Inside the program the driver module (desktop_driver.cpp) uses the studio as its
// page does; this test plays the system browser for the sign-in, then checks the driver's report,
// what the service saw and what landed on disk.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>

#include "host/app_identity.h"
#include "host/tests/host_harness.h"
#include "tools/local-service/local_service.h"

namespace corvane::host::testing {
namespace {

using namespace std::chrono_literals;

bool on_path(const std::string& program) { return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0; }

// A home of its own: the studio's settings (downloads go to `exports`, nothing is shown in the file
// manager) and a system browser that only notes the addresses it is asked to open.
struct Home {
  Home() {
    for (const char* name : {"config", "data", "cache", "run"}) fs::create_directories(root / name);
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    write_file(root / "config" / "app.corvane.desktop" / "prefs.json",
               Json{{"exportDir", exports().string()}, {"openAfterExport", false}}.dump());
    fs::create_directories(exports());

    const fs::path browser = root / "browser.sh";
    write_file(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + visits().string() + "'\n");
    fs::permissions(browser, fs::perms::owner_all, fs::perm_options::replace);
    write_file(root / "data" / "applications" / "corvane-test-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + browser.string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
    write_file(root / "config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=corvane-test-browser.desktop\n"
               "x-scheme-handler/https=corvane-test-browser.desktop\n");
  }
  fs::path exports() const { return root / "exports"; }
  fs::path visits() const { return root / "browser-visits"; }
  fs::path report() const { return root / "driver-report.json"; }
  fs::path program_output() const { return root / "program-output.txt"; }

  std::string environment() const {
    return "HOME=" + root.string() + " XDG_CONFIG_HOME=" + (root / "config").string() +
           " XDG_DATA_HOME=" + (root / "data").string() + " XDG_CACHE_HOME=" + (root / "cache").string() +
           " XDG_RUNTIME_DIR=" + (root / "run").string() + " NO_AT_BRIDGE=1";
  }

  TemporaryFolder folder;
  const fs::path root = folder.path();
};

// Plays the browser for the sign-in: the first authorize address the studio opened is followed to
// the service's redirect, and that to the studio's loopback page. False when none came in time.
bool play_browser(const Home& home, const std::string& base, const std::future<int>& program) {
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < deadline && program.wait_for(100ms) == std::future_status::timeout) {
    std::istringstream visits(read_file(home.visits()));
    for (std::string address; std::getline(visits, address);) {
      if (!address.starts_with(base + "/desktop/authorize?")) continue;
      httplib::Client site(base);
      const auto redirect = site.Get(address.substr(base.size()));
      if (!redirect || redirect->status != 302) return false;
      const std::string callback = redirect->get_header_value("Location");
      const auto path_start = callback.find('/', std::string("http://").size());
      httplib::Client loopback(callback.substr(0, path_start));
      const auto page = loopback.Get(callback.substr(path_start));
      return page && page->status == 200;
    }
  }
  return false;
}

TEST(DesktopOnline, TheWebsiteViewOpensSignedInKeepsCommandsAwayAndSavesDownloadsUnderTheSaveNames) {
  for (const char* tool : {"xvfb-run", "dbus-run-session", "gnome-keyring-daemon"})
    if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";

  const std::string base = kApiBase;
  local_service::LocalService service;
  ASSERT_TRUE(service.start(static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1))))) << base << " is taken";
  const Home home;
  write_file(home.exports() / "Box plate.svg", "an earlier export");

  const std::string command = "cd " + home.root.string() + " && env " + home.environment() + " GTK_MODULES=" +
                              CORVANE_DRIVER_MODULE + " CORVANE_DRIVER_REPORT=" + home.report().string() +
                              " timeout 180 xvfb-run -a -s '-screen 0 1600x1000x24' " + CORVANE_WITH_KEYRING + " " +
                              CORVANE_BINARY + " >" + home.program_output().string() + " 2>&1";
  // Two virtual X servers started at the same moment may pick the same display: then one tries again.
  bool browsed = false;
  int status = -1;
  std::string output;
  const auto no_display = [&output] { return output.find("Xvfb failed to start") != std::string::npos; };
  for (int attempt = 1; attempt <= 3; ++attempt) {
    std::future<int> program = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
    browsed = play_browser(home, base, program);
    status = program.get();
    output = read_file(home.program_output());
    if (!no_display()) break;
  }
  if (no_display()) GTEST_SKIP() << "no X server could be started:\n" << output;
  ASSERT_TRUE(browsed) << "the studio never sent the browser to sign in\n" << output;
  ASSERT_EQ(status, 0) << output;
  // Read without key order: the page's objects come in the order its script built them.
  nlohmann::json report = nlohmann::json::parse(read_file(home.report()), nullptr, false);
  ASSERT_TRUE(report.is_object()) << output;
  ASSERT_FALSE(report.contains("failed")) << report.dump(2) << "\n" << output;

  // Signed in through the browser; the session went to the keyring (a failed write fails sign_in).
  EXPECT_EQ(report["signIn"]["ok"]["user"]["name"], "Test Maker") << report["signIn"];
  EXPECT_EQ(report["appInfo"]["ok"]["signedIn"], true);
  EXPECT_EQ(report["open"], (nlohmann::json{{"ok", nullptr}}));

  // The view arrived signed in: the service made a web session and served its signed-in page.
  const local_service::Observed seen = service.observed();
  EXPECT_GE(seen.web_session_requests, 1);
  EXPECT_EQ(seen.signed_in_pages, std::vector<std::string>{"/app"});
  EXPECT_EQ(report["site"],
            (nlohmann::json{{"address", base + "/app"}, {"title", "Signed in as Test Maker"}, {"commandChannel", "none"}}));
  const nlohmann::json titled_page{{"name", "web-page"},
                                   {"payload", {{"path", "/app"}, {"title", "Signed in as Test Maker"}, {"loading", false}}}};
  const bool titled_page_event = std::find(report["events"].begin(), report["events"].end(), titled_page) != report["events"].end();
  EXPECT_TRUE(titled_page_event) << report["events"].dump(2);

  // "Box plate.SVG" is saved as "Box plate.svg", and that name is taken: the numbered one.
  const fs::path saved = home.exports() / "Box plate (2).svg";
  EXPECT_EQ(report["downloadOpened"], (nlohmann::json{{{"ok", nullptr}}, {{"ok", nullptr}}}));
  EXPECT_EQ(report["downloads"],
            (nlohmann::json{{{"ok", true}, {"path", saved.string()}, {"name", "Box plate (2).svg"}, {"blocked", false}},
                  {{"ok", false}, {"path", nullptr}, {"name", nullptr}, {"blocked", true}}}));
  EXPECT_EQ(read_file(saved), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  EXPECT_EQ(read_file(home.exports() / "Box plate.svg"), "an earlier export");
  std::vector<std::string> exported;
  for (const auto& entry : fs::directory_iterator(home.exports())) exported.push_back(entry.path().filename().string());
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{"Box plate (2).svg", "Box plate.svg"}));  // no program
}

}  // namespace
}  // namespace corvane::host::testing
