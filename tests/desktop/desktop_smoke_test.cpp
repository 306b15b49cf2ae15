// Starts the real desktop program under a virtual X server: its page asks the host for the version
// through the window's message channel and the snapshot it writes is a drawn page; and, once the
// editor has drawn the box the engine arranged, a picture of the screen shows the editor window.
#include <cairo.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

// Every run needs a virtual X server and a session bus, and gets an empty folder of its own.
class DesktopSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("xvfb-run") || !on_path("dbus-run-session"))
      GTEST_SKIP() << "xvfb-run or dbus-run-session is not installed, so no X server can be started";
  }
  static fs::path fresh_folder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }
};

TEST_F(DesktopSmoke, TheWindowLoadsThePageWhichReachesTheHost) {
  const fs::path folder = fresh_folder("corvane-desktop");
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

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until `done` holds, looking every 100 ms, at most `seconds`.
template <typename Done>
bool wait_until(Done done, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// The colours of a picture, every fourth pixel each way, with how often each was seen.
struct Colours {
  std::set<std::uint32_t> distinct;
  std::size_t sheet = 0;  // pixels of the laser bed's paper colour
  std::size_t ink = 0;    // pixels of the dark ink of outlines and text
};

Colours colours_of(const GdkPixbuf* picture) {
  Colours found;
  const int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
  const guchar* pixels = gdk_pixbuf_read_pixels(picture);
  for (int y = 0; y < gdk_pixbuf_get_height(picture); y += 4)
    for (int x = 0; x < gdk_pixbuf_get_width(picture); x += 4) {
      const guchar* p = pixels + y * stride + x * channels;
      found.distinct.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
      if (p[0] == 0xfd && p[1] == 0xfc && p[2] == 0xf9) ++found.sheet;
      if (p[0] < 0x40 && p[1] < 0x48 && p[2] < 0x58) ++found.ink;
    }
  return found;
}

struct Extent {
  int width = 0, height = 0;
};

// How far from the top left corner the picture holds anything but black.
Extent drawn_extent(const GdkPixbuf* picture) {
  Extent extent;
  const int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
  const guchar* pixels = gdk_pixbuf_read_pixels(picture);
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
        extent.width = std::max(extent.width, x + 1);
        extent.height = std::max(extent.height, y + 1);
      }
    }
  return extent;
}

TEST_F(DesktopSmoke, TheEditorWindowShowsTheBoxTheEngineArranged) {
  const fs::path folder = fresh_folder("corvane-editor");
  const fs::path log = folder / "log", display = folder / "display", auth = folder / "auth", pid = folder / "pid";
  // The virtual server's authority file is kept where this test can read it, so it can take the
  // picture from outside while the program runs.
  const std::string start = "cd " + folder.string() + " && (CORVANE_TEST_LOG=" + log.string() +
                            " XDG_CONFIG_HOME=" + (folder / "config").string() + " XDG_DATA_HOME=" +
                            (folder / "data").string() + " timeout 150 xvfb-run -a -f " + auth.string() +
                            " -s '-screen 0 1600x1000x24' sh -c 'echo $DISPLAY > " + display.string() +
                            "; exec dbus-run-session -- " + CORVANE_BINARY + "' > " + (folder / "output").string() +
                            " 2>&1 & echo $! > " + pid.string() + ")";
  ASSERT_EQ(std::system(start.c_str()), 0);
  const auto stop = [&] {
    const std::string text = read_text(pid);
    if (!text.empty()) ::kill(static_cast<pid_t>(std::stol(text)), SIGTERM);
  };

  // The editor has drawn once the window shows and the engine has answered the first layout.
  const bool drawn = wait_until([&] {
    const std::string text = read_text(log);
    return text.find("shown main") != std::string::npos && text.find("command main hingebox_update {\"ok\"") != std::string::npos;
  }, 120);
  if (!drawn && read_text(folder / "output").find("Xvfb failed to start") != std::string::npos) {
    stop();
    GTEST_SKIP() << "no X server could be started here";
  }
  ASSERT_TRUE(drawn) << read_text(log) << read_text(folder / "output");

  std::string name = read_text(display);
  name.erase(name.find_last_not_of(" \n") + 1);
  ::setenv("DISPLAY", name.c_str(), 1);
  ::setenv("XAUTHORITY", auth.c_str(), 1);
  ASSERT_TRUE(gdk_init_check(nullptr, nullptr)) << "cannot open " << name;
  GdkDisplay* screen = gdk_display_get_default();
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(screen));
  // The window paints the answer, the pickers' drawings and the bed in its own time: the screen is
  // taken until the bed and its outlines show (or the wait runs out and the last picture is judged).
  GdkPixbuf* picture = nullptr;
  Colours seen;
  const auto take = [&] {
    if (picture != nullptr) g_object_unref(picture);
    picture = nullptr;
    GdkPixbuf* whole = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (whole == nullptr) return false;
    // The editor window is what is not the server's black background (there is no window manager).
    const Extent window = drawn_extent(whole);
    if (window.width > 0) {
      GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(whole, 0, 0, window.width, window.height);
      picture = gdk_pixbuf_copy(part);
      g_object_unref(part);
    }
    g_object_unref(whole);
    if (picture == nullptr) return false;
    seen = colours_of(picture);
    return seen.distinct.size() > 40u && seen.sheet > 2000u && seen.ink > 200u;
  };
  wait_until(take, 30);
  ASSERT_NE(picture, nullptr);
  const fs::path artifacts = fs::path(CORVANE_ARTIFACTS);
  fs::create_directories(artifacts);
  const fs::path saved = artifacts / "desktop-editor-window.png";
  GError* error = nullptr;
  EXPECT_TRUE(gdk_pixbuf_save(picture, saved.c_str(), "png", &error, nullptr)) << (error ? error->message : "");
  if (error != nullptr) g_error_free(error);
  g_object_unref(picture);
  gdk_display_close(screen);
  stop();

  // A blank or black screen has a colour or two; the editor has its panels, the bed and the parts.
  EXPECT_GT(seen.distinct.size(), 40u);
  EXPECT_GT(seen.sheet, 2000u) << "the laser bed is drawn";
  EXPECT_GT(seen.ink, 200u) << "outlines and text are drawn";
  fs::remove_all(folder);
}

}  // namespace
