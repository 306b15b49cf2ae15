#pragma once
// Kerf compensation of a built part into the part that is cut, and the turns, mirror images and
// copies the arrangement makes of cut parts.
#include <array>
#include <vector>

#include "studio/document/model/design_params.h"
#include "studio/document/model/parts.h"

namespace corvane::arrange {

using model::CutPart;
using model::Part;

// The outline grows and the holes shrink by half the kerf; kerf_x acts across cuts running up and
// down, kerf_y across cuts running left to right. With both kerfs at or below 0 nothing is offset.
CutPart cut_part(const Part& part, double kerf_x, double kerf_y);
inline CutPart cut_part(const Part& part, double kerf) { return cut_part(part, kerf, kerf); }

// [K, kerf Y]: kerf Y is the sheet's kerfY (else K) when kerfXY is on, else K.
std::array<double, 2> kerf_of(double kerf, const model::SheetOptions& sheet);

// Turns by `angle` degrees about the origin. A part with two different kerfs turned by anything but
// a multiple of 180 degrees is compensated again from its turned source so each kerf stays with its
// machine axis. Pictures do not turn.
CutPart turn_cut_part(const CutPart& part, double angle);

// All parts once, then all again for each further copy, the k-th copy's ids ending in "~k".
std::vector<CutPart> copies_of(const std::vector<CutPart>& parts, int copies);

// [0] for rotate "none", [0, 180] for "half", else the four quarter turns.
std::vector<double> nest_turns(const model::SheetOptions& sheet);

}  // namespace corvane::arrange
