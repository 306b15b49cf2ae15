/*
 * Test helpers that write SVG text to a temporary file and run rsvg-convert on it, producing a PNG
 * beside it. The helpers expect a zero exit status and a non-empty PNG, then remove both files.
 * When the tool is missing, expect_renders fails rather than skips, so a test puts
 * CORVANE_REQUIRE_RSVG before it.
 */
#pragma once
// Renders SVG text with rsvg-convert to prove a real reader accepts it; skips the test when the
// reader is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::hinges {

// Asks the shell whether the command exists; a zero exit status means it was found.
inline bool have_rsvg_convert() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

inline void expect_renders_file(const std::filesystem::path& svg) {
  const std::filesystem::path png = svg.string() + ".png";
  // Paths are single-quoted so that spaces survive, and stderr is folded into the output shown.
  const std::string command = "rsvg-convert -o '" + png.string() + "' '" + svg.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << svg;
  EXPECT_TRUE(std::filesystem::exists(png) && std::filesystem::file_size(png) > 0) << png;
  std::filesystem::remove(png);
}

#define CORVANE_REQUIRE_RSVG()                                                                    \
  if (!::corvane::hinges::have_rsvg_convert())                                                      \
  GTEST_SKIP() << "rsvg-convert is not installed (Debian librsvg2-bin); cannot check the SVG renders."

inline void expect_renders(const std::string& svg, const std::string& name) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("corvane-hinges-" + std::to_string(::getpid()) + "-" + name + ".svg");
  std::ofstream(file) << svg;
  expect_renders_file(file);
  std::filesystem::remove(file);
}

}  // namespace corvane::hinges
