#pragma once
// Shared test inputs: settings of one pattern and cut style, and the default hinge box's core outline
// (140 x 90 mm, corner radius 24, 3 mm sheet, 10 mm tabs) as the wall strip sees it; the box of drawn
// paths, read back with the studio's own path reader.
#include <gtest/gtest.h>

#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "studio/document/geometry/path_data.h"
#include "studio/hinges/wall.h"

namespace corvane::hinges {

inline HingeSettings with_pattern(HingePattern pattern, CutStyle style = CutStyle::Slot) {
  HingeSettings s;
  s.pattern = pattern;
  s.cutStyle = style;
  return s;
}

inline geometry::Box box_of_paths(const std::vector<std::string>& paths) {
  geometry::Box box;
  for (const std::string& d : paths) {
    const geometry::PathDataResult parsed = geometry::parse_path_data(d);
    EXPECT_TRUE(parsed.ok()) << d << ": " << parsed.error;
    for (const auto& contour : parsed.contours) box.add(geometry::box_of(std::span(contour.points)));
  }
  return box;
}

inline geometry::Box box_of_path(const std::string& d) { return box_of_paths({d}); }

namespace testing_box {

inline constexpr double kRN = 22.5;     // 24 − 3/2
inline constexpr double kHBody = 64;    // 70 − 2·3
inline constexpr double kTabW = 10;

inline std::vector<StripEdge> default_edges(bool top_tabs = false, int split = 1) {
  const double lengths[] = {92, 42, 92, 42};
  std::vector<StripEdge> edges;
  for (int k = 0; k < 4; ++k) {
    StripEdge edge{lengths[k], std::numbers::pi / 2, k == 0 || (split == 2 && k == 2), {}};
    const int n = tab_count(edge.len, kTabW, edge.seam);
    for (int t = 0; t < n; ++t) edge.tabs.push_back({edge.len * (t + 0.5) / n, top_tabs});
    edges.push_back(edge);
  }
  return edges;
}

inline constexpr double kStripLength = 268 + std::numbers::pi * 45;

}  // namespace testing_box
}  // namespace corvane::hinges
