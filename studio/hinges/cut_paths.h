#pragma once
// The cuts of one hinge column as SVG path data in millimetres (absolute M, L, A and Z commands,
// every number on the 0.001 mm grid), offset by (ox, oy).
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/hinge_settings.h"
#include "studio/hinges/lattice.h"

namespace corvane::hinges {

// A round-ended slot: straight sides at x ± r joined by half circles, spanning y0 to y1; a full circle
// at the middle when the span is too short for straight sides.
std::string stadium_d(double x, double y0, double y1, double r, double ox, double oy);

// Points along a wave from y0 to y1 (either way round), shifted across it by `shift`: equal steps, at
// least 6 and at most 0.6 mm apart. The phase follows the position along the column, so the waves of
// all columns run parallel.
std::vector<geometry::Point> wave_points(double x, double y0, double y1, double shift, const WaveParams& wave);

// Single laser lines along the segments (segments under 0.3 mm are left out).
std::vector<std::string> slit_paths(double x, const std::vector<SlitSpan>& segments, double L,
                                   const HingeSettings& settings, double ox, double oy);

// The column's cuts in the settings' cut style. Slots are drawn on the beam's centre line so the
// opening comes out slotW wide and ends where the segment ends; slots that would cross an edge are
// left to the outline's notches when the settings merge edge cuts (every slotted pattern does).
std::vector<std::string> hinge_cut_paths(double x, const std::vector<SlitSpan>& segments, double L,
                                       const HingeSettings& settings, double ox, double oy);

}  // namespace corvane::hinges
