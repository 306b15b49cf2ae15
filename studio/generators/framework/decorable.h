#pragma once
// Ornaments for any generator: a definition wrapped so that its records carry `ornaments` (cleaned on
// every merge) and its checks report how each decoration was placed.
#include "studio/generators/framework/definition.h"

namespace corvane::generators {

// The same definition with `ornaments` [] in its defaults, the decorations cleaned in its repair and
// their checks after its own. Wrapping a wrapped definition changes nothing.
Definition decorable(Definition definition);

}  // namespace corvane::generators
