#pragma once
// The hinge box model: one parameter record in, every part of the box out, with a note on anything
// that had to be left out. Coordinates of plates: the core's centre at the origin, y to the front.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/model/issues.h"
#include "studio/document/model/status.h"
#include "studio/generators/hinge-box/cut_out.h"
#include "studio/generators/hinge-box/params.h"
#include "studio/hinges/bend.h"
#include "studio/hinges/ornaments/placement.h"
#include "studio/hinges/wall.h"

namespace corvane::text {
class FontLibrary;
}

namespace corvane::hingebox {

using geometry::Point;
using geometry::Polygon;

// One flat side of the core outline; the box's outer outline is the core grown by R.
struct CoreEdge {
  Point c, n, t, p0, p1;  // centre, outward normal, tangent (−n.y, n.x), ends
  double len = 0;
  double sweep = 0;  // turn to the next edge's normal, radians
  bool seam = false;
  std::vector<double> tabs;  // tab centres along the edge
};

struct Core {
  std::vector<CoreEdge> edges;
  double R = 0;
};

// Why a box does not build; the sentence says what to change. `hinge`: the hinge engine refused the
// settings (`Model::hinge_error` says why); `cap`: the cap lid's own build failed.
enum class BuildError {
  none,
  not_a_number,
  thin_material,
  hinge,
  not_positive,
  negative_clearance,
  slots_collapse,
  radius_too_large,
  polygon_sides,
  polygon_radius,
  cylinder_flats,
  cylinder_too_small,
  radius_too_small,
  too_short,
  flip_slots_narrow,
  flip_too_narrow,
  too_many_columns,
  too_many_cuts,
  flip_too_many_cuts,
  cap_too_tall,
  cap,
  cap_no_top,
  unexpected,  // the build stopped on something no check foresaw
};
using BuildStatus = model::Status<BuildError>;

struct CoreResult {
  Core core;
  BuildStatus error;
};

CoreResult build_core(const BoxParams& p);

// What a note is about, so checks and Randomise read it without matching its words.
enum class NoteTag { None, NoLip, WeakBars, NoTabs, Flexible, FlipAngle };

struct ModelNote {
  model::IssueLevel level = model::IssueLevel::info;
  std::string text;
  NoteTag tag = NoteTag::None;
  bool left_out = false;  // something the settings asked for is not in the parts
};

struct Plate {
  std::string name;
  double r = 0;                       // outline radius about the core, without kerf
  Polygon outline;                    // cut path, kerf-compensated
  std::vector<Polygon> slots;         // tab slots, kerf-compensated
  std::vector<Polygon> openings;      // holes, rims, slots for tissue or coins, keyholes
  std::vector<Polygon> band_slots;     // a flip lid's hinge band cut as slots
  std::vector<Polygon> band_lines;     // ... or as single lines (open polylines)
  std::vector<Polygon> score;         // scored outlines (open polylines, first point repeated)
  std::vector<Polygon> engrave;       // engraved areas, outer outlines and holes alike (filled even-odd)
  std::optional<Point> label_at;
  PatternMarks pattern;               // the cut-out pattern's holes or marks
  std::optional<double> hole, rim, score_r;
  bool clear = false;
};

// A wall piece with the hinge it is cut with (a cap's walls may carry a refitted hinge).
struct WallPiece {
  hinges::WallPart part;
  hinges::HingeSettings settings;
  hinges::HingeDivision division;
  PatternMarks pattern;    // the cut-out pattern's holes or marks, in the piece's coordinates
  PatternMarks ornaments;  // the decorations' score lines and engraved areas
};

struct DividerPlacement {
  std::string name;
  bool across_width = false;  // stands at an x position, runs front to back
  double at = 0;             // its line
  double from = 0, to = 0;   // its extent along the line
};

struct FlipInfo {
  Point a;
  double from = 0, to = 0, angle = 0, band = 0;
  bool band_set = false;
};

struct CapInfo {
  double R = 0, h_body = 0, H = 0;
  std::optional<hinges::HingeSettings> refit;
};

struct Model {
  BuildStatus error;  // when not ok, nothing else is meaningful
  hinges::HingeError hinge_error = hinges::HingeError::none;  // why, when error.code is hinge
  Core core;
  double R = 0, r_n = 0, L = 0, h_body = 0, zone_len = 0;
  std::vector<WallPiece> walls;  // box walls first, then dividers, cap walls, the test strip
  std::vector<Plate> plates;
  std::vector<hinges::HingeColumn> cols;
  hinges::HingeDivision hs;
  hinges::BendEstimate analysis;
  std::vector<ModelNote> issues;
  std::vector<DividerPlacement> dividers;
  std::optional<FlipInfo> flip;
  std::optional<CapInfo> cap;
  std::vector<std::string> base_text_missing;  // characters the font of the text under the box cannot draw
  std::string base_text_cover;                 // a built-in font that has them all, or empty
  Json decor = Json::array();                  // a report per decoration
  std::vector<hinges::Face> plain;             // the faces before decoration; empty when none was placed
  bool ok() const { return error.ok(); }
  bool left_out() const;
};

// Limits that keep a crafted record from running away.
inline constexpr std::size_t kMaxColumns = 5000;
inline constexpr std::size_t kMaxCuts = 200000;

// What a build takes from its caller besides the record.
struct BuildContext {
  // Where the text under the box gets its font; null: no fonts, so the text is left out with a note.
  // Not const: the library loads fonts on first use and keeps them.
  text::FontLibrary* fonts = nullptr;
};

Model compute_model(const BoxParams& p, const BuildContext& context = {});

// The first validation failure of the record before any geometry, or ok.
BuildStatus validate_numbers(const BoxParams& p);

// Distance from a point to the core polygon (0 inside).
double core_distance(const Core& core, Point p);
// The core grown by r (arcs every 5°), each point moved out further by `kerf` (+1) or in (−1) by
// the half kerf seen along its normal; 0 leaves it uncompensated.
Polygon grown_core(const Core& core, double r, const hinges::HingeSettings& s, int kerf);

}  // namespace corvane::hingebox
