/*
 * Builds one layer's path data by appending each ring in turn, with single spaces between rings.
 */
#include "studio/document/writers/layer_path.h"

#include <span>

#include "studio/document/writers/svg_text.h"

namespace corvane::writers {

std::string layer_path(const std::vector<geometry::Polygon>& rings, bool closed) {
  std::string d;
  for (const geometry::Polygon& ring : rings) {
    if (ring.size() < 2) continue;
    // A ring of three or more points whose last point repeats its first loses that last point and
    // is closed, so the closing segment comes from the close flag.
    const bool ends_meet = ring.size() > 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
    const std::span<const geometry::Point> points =
        ends_meet ? std::span<const geometry::Point>(ring).first(ring.size() - 1) : std::span<const geometry::Point>(ring);
    if (!d.empty()) d += ' ';
    append_path_data(d, points, closed || ends_meet);
  }
  return d;
}

}  // namespace corvane::writers
