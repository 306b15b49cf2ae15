#pragma once
// Clipper paths of curve paths, shared by the region operations and the effects.
#include <clipper.hpp>

#include <span>
#include <vector>

#include "studio/document/geometry/path.h"

namespace corvane::geometry::detail {

// A subpath flattened for clipping; a closed one repeats its first point so it clips as a ring.
ClipperLib::Path flattened_path(const Subpath& subpath);
// The even-odd union of the closed subpaths of at least 3 nodes: outers positive, holes negative.
ClipperLib::Paths area_of(std::span<const Subpath> subpaths);
// Cleaned at 0.0015 mm, without slivers, as closed subpaths.
std::vector<Subpath> closed_subpaths(ClipperLib::Paths paths);
std::vector<Subpath> open_subpaths(const ClipperLib::Paths& paths);
// The parts of open subpaths (flattened) inside (intersection) or outside (difference) an area.
std::vector<Subpath> clip_lines(ClipperLib::ClipType op, std::span<const Subpath> lines, const ClipperLib::Paths& area);
// A non-zero boolean of two areas.
ClipperLib::Paths combine_areas(ClipperLib::ClipType op, const ClipperLib::Paths& a, const ClipperLib::Paths& b);

}  // namespace corvane::geometry::detail
