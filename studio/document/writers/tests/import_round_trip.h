#pragma once
// The studio's own SVG, read as outside art, gives its outlines back within 0.001 mm: every anchor of
// a path node lies on the written geometry, and straight paths keep every vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_json.h"
#include "studio/document/writers/svg_import.h"

namespace corvane::writers::testing {

// `written` are the SVG's lines in document order, curves flattened. Answers how many anchors compared.
inline int expect_import_round_trip(const std::vector<geometry::Contour>& written, const std::string& svg,
                                    const std::string& name) {
  const SvgImport read = import_svg(svg);
  EXPECT_TRUE(read.ok()) << name;
  if (!read.group) {
    ADD_FAILURE() << name << ": nothing imported";
    return 0;
  }
  std::vector<geometry::Subpath> imported;
  for (const model::StudioNode& node : read.group->children)
    for (const geometry::Subpath& subpath : geometry::read_subpaths(node.fields.at("subpaths"))) imported.push_back(subpath);
  EXPECT_EQ(imported.size(), written.size()) << name;
  if (imported.size() != written.size()) return 0;
  int compared = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const bool straight = std::none_of(imported[i].nodes.begin(), imported[i].nodes.end(),
                                       [](const geometry::PathNode& n) { return n.in || n.out; });
    EXPECT_EQ(imported[i].closed, written[i].closed) << name << " " << i;
    if (straight && imported[i].nodes.size() != written[i].points.size()) {
      ADD_FAILURE() << name << " " << i << ": " << imported[i].nodes.size() << " vertices, written " << written[i].points.size();
      continue;
    }
    for (std::size_t k = 0; k < imported[i].nodes.size(); ++k) {
      double nearest = 1e9;
      for (const geometry::Point& p : written[i].points) nearest = std::min(nearest, geometry::distance(p, imported[i].nodes[k].p));
      EXPECT_LE(nearest, 0.001) << name << " " << i << " " << k;
      if (straight) {
        EXPECT_LE(geometry::distance(written[i].points[k], imported[i].nodes[k].p), 0.001) << name << " " << i;
      }
      ++compared;
    }
  }
  return compared;
}

}  // namespace corvane::writers::testing
