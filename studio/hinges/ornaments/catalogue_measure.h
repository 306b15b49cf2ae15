#pragma once
// What a placement needs to know about an ornament, measured from its drawing alone.
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges {

struct OrnamentMeasure {
  double aspect = 1;
  double min_size = 0;  // mm along the larger side; 0 when the drawing is not valid
  int complexity = 1;
  OrnamentValidation validation;
};

// Lines whose centres come closer than this (mm) run together on the laser.
inline constexpr double kOrnamentLinesApart = 0.6;

// Checks every path (it parses, lies in the frame, has a level 1 to 3, level 1 draws something), and
// finds the smallest size at which all but a twentieth of its lines keep kOrnamentLinesApart from the
// nearest other line (lines that meet or cross are not counted as running together where they meet).
OrnamentMeasure measure_ornament(const OrnamentArt& art);

}  // namespace corvane::hinges
