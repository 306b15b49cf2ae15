#pragma once
// Small layouts and the outside readers the writer tests check files with.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "studio/document/model/parts.h"

namespace corvane::writers::testing {

inline model::Polygon rectangle(double x, double y, double w, double h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// A part whose outline is the given rectangle (in layout coordinates: the item has no offset).
inline model::LayoutItem rectangle_item(std::string id, std::string name, double x, double y, double w, double h,
                                        int index = 0) {
  model::LayoutItem item;
  item.i = index;
  item.pt.id = std::move(id);
  item.pt.name = std::move(name);
  item.pt.outline = {rectangle(x, y, w, h)};
  item.pt.bbox = model::bounding_box(item.pt.outline);
  item.w = w;
  item.h = h;
  return item;
}

inline bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::filesystem::path write_temp(const std::string& name, const std::string& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("corvane-writers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The output of a shell command, and whether it exited 0.
inline std::pair<bool, std::string> run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {false, {}};
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return {::pclose(pipe) == 0, output};
}

// True when rsvg-convert draws the SVG without an error.
inline bool renders(const std::string& svg, const std::string& name) {
  const auto path = write_temp(name, svg);
  return run("rsvg-convert -o '" + path.string() + ".png' '" + path.string() + "'").first;
}

}  // namespace corvane::writers::testing

// Draws the SVG with rsvg-convert; skips the rest of the test when the reader is not installed.
#define EXPECT_RENDERS(svg, name)                                                          \
  do {                                                                                     \
    if (!::corvane::writers::testing::have_program("rsvg-convert"))                       \
      GTEST_SKIP() << "rsvg-convert is not installed, so the SVG was not drawn";          \
    EXPECT_TRUE(::corvane::writers::testing::renders(svg, name)) << "rsvg-convert refused " << (name); \
  } while (false)
