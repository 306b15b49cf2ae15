#pragma once
// A random hinge for "Randomise": a pattern, one of the four slotted styles and, one time in four,
// single-line cuts.
#include <functional>
#include <vector>

#include "studio/hinges/hinge_settings.h"

namespace corvane::hinges {

// `random` returns numbers in [0, 1) (a seeded generator gives the same hinge on every machine).
// The hinge fields first return to their defaults; up to 12 draws are made until one of them differs
// from the current settings. An empty `allowed` allows every pattern.
HingeSettings shuffle_hinge(const HingeSettings& settings, const std::vector<HingePattern>& allowed,
                           const std::function<double()>& random);

}  // namespace corvane::hinges
