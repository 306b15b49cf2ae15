// Starts the real desktop program under a virtual X server, lets its page ask the host for the
// version through the window's message channel, and checks the snapshot it writes is a drawn page.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int status = -1;
  std::string output;
};

ShellRun run_shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
  run.status = ::pclose(pipe);
  return run;
}

bool on_path(const char* program) { return run_shell(std::string("command -v ") + program).status == 0; }

TEST(DesktopSmoke, TheWindowLoadsThePageWhichReachesTheHost) {
  if (!on_path("xvfb-run") || !on_path("dbus-run-session"))
    GTEST_SKIP() << "xvfb-run or dbus-run-session is not installed, so no X server can be started";

  const fs::path folder = fs::temp_directory_path() / ("corvane-desktop-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path snapshot = folder / "main-window.png";
  const std::string command = "cd " + folder.string() + " && CORVANE_SNAPSHOT=" + snapshot.string() +
                              " XDG_CONFIG_HOME=" + (folder / "config").string() +
                              " XDG_DATA_HOME=" + (folder / "data").string() +
                              " timeout 120 xvfb-run -a -s '-screen 0 1600x1000x24' dbus-run-session -- " +
                              CORVANE_BINARY;
  const ShellRun run = run_shell(command);
  if (run.output.find("Xvfb failed to start") != std::string::npos)
    GTEST_SKIP() << "no X server could be started here:\n" << run.output;

  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(snapshot)) << run.output;

  cairo_surface_t* picture = cairo_image_surface_create_from_png(snapshot.c_str());
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  EXPECT_EQ(width, 1360);
  EXPECT_EQ(height, 860);
  const unsigned char* pixels = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4) colours.insert(*reinterpret_cast<const std::uint32_t*>(pixels + y * stride + x * 4));
  cairo_surface_destroy(picture);
  // A blank or failed page is one or two colours; the drawn studio has its bar, text and card.
  EXPECT_GT(colours.size(), 8u);

  const fs::path artifacts = fs::path(CORVANE_ARTIFACTS);
  fs::create_directories(artifacts);
  fs::copy_file(snapshot, artifacts / "desktop-main-window.png", fs::copy_options::overwrite_existing);
  fs::remove_all(folder);
}

}  // namespace
