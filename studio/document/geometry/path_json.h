#pragma once
// Subpaths as the Studio stores them: [{closed, nodes: [{x, y, i?: {x, y}, o?: {x, y}, k?}]}].
#include <span>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/json.h"

namespace corvane::geometry {

// Reads what it can: nodes without finite x and y are dropped, so are handles that are not finite
// points and subpaths without nodes; anything that is not a list gives no subpaths.
std::vector<Subpath> read_subpaths(const Json& stored);
Json write_subpaths(std::span<const Subpath> subpaths);

}  // namespace corvane::geometry
