#pragma once
// Studio effects: pure functions from a node's subpaths and a parameter record to new subpaths.
// apply_effects runs a node's effect list from stored JSON parameters; an effect that fails is
// skipped and reported, leaving the geometry as it was.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path.h"
#include "studio/document/json.h"

namespace corvane::geometry {

enum class CornerMode { fillet, chamfer, inverse_chamfer, inverse_fillet };
struct CornersParams {
  CornerMode mode = CornerMode::fillet;
  double radius = 2;
  // Per subpath, the node indices to change; none means every corner.
  std::optional<std::vector<std::vector<int>>> selection;
};
std::vector<Subpath> apply_corners(std::span<const Subpath> geometry, const CornersParams& params);

struct OffsetParams {
  double distance = 1;
  JoinStyle join = JoinStyle::round;
  double miter_limit = 4;
};
std::vector<Subpath> apply_offset(std::span<const Subpath> geometry, const OffsetParams& params);

struct HatchParams {
  double angle = 45;  // degrees
  double spacing = 1;
  double phase = 0;  // mm, shifts the lines across their direction
  bool cross = false;
  double inset = 0;
  bool keep_outline = true;
};
struct HatchResult {
  std::vector<Subpath> geometry;
  std::string error;  // not empty when the lines would be too many to draw
};
HatchResult apply_hatches(std::span<const Subpath> geometry, const HatchParams& params);

struct RotateCopiesParams {
  double count = 6;  // rounded and clamped to 1..360
  double start = 0;  // degrees
  Point centre;
  bool fuse = false;
};
std::vector<Subpath> apply_rotate_copies(std::span<const Subpath> geometry,
                                         const RotateCopiesParams& params);

enum class MirrorAxis { vertical, horizontal, free };
struct MirrorParams {
  MirrorAxis axis = MirrorAxis::vertical;
  double x = 0;  // vertical axis
  double y = 0;  // horizontal axis
  Point from, to;  // free axis
  bool keep_original = true;
  bool fuse = false;
};
std::vector<Subpath> apply_mirror(std::span<const Subpath> geometry, const MirrorParams& params);

struct SymmetryParams {
  double lines = 6;   // mirror lines, rounded and clamped to 1..36
  double angle = 90;  // of the first line, degrees
  Point centre;
  bool fuse = false;
};
std::vector<Subpath> apply_kaleidoscope(std::span<const Subpath> geometry,
                                        const SymmetryParams& params);

// How many copies of the geometry each effect makes (the count or mirror lines as the effect reads
// them), for checking the size of the result before it is made.
int rotate_copy_count(const RotateCopiesParams& params);
int kaleidoscope_copy_count(const SymmetryParams& params);

enum class BooleanOp { unite, difference, intersection, exclusion, division, cut };
struct LiveBooleanParams {
  BooleanOp op = BooleanOp::difference;
};
// A missing link leaves the geometry unchanged; open subpaths of the node are kept. "cut" is not
// built yet and gives nothing.
std::optional<std::vector<Subpath>> apply_live_boolean(std::span<const Subpath> geometry,
                                                       const std::vector<Subpath>* link,
                                                       const LiveBooleanParams& params);

// A dimension drawn beside a segment: never cut, only shown.
struct Dimension {
  std::vector<Polygon> lines;  // the dimension line and its arrows or ticks, open polylines
  std::string label;
  Point label_at;
  double label_angle = 0;  // degrees, kept within -90..90 so the text reads upright
  double font_size = 3;
};
enum class DimensionEnds { arrows, ticks };
struct MeasureParams {
  int decimals = 2;  // 0..6
  std::string prefix;
  std::string suffix;
  bool show_unit = true;
  double offset = 3;
  DimensionEnds ends = DimensionEnds::arrows;
  double font_size = 3;
};
// The display unit of labels: its name and how many millimetres make one.
struct DisplayUnit {
  std::string name = "mm";
  double mm = 1;
};
std::vector<Dimension> measure_segments(std::span<const Subpath> geometry, const MeasureParams& params,
                                        const DisplayUnit& unit = {});

// ---- Effect lists from stored records ----

// One entry of a node's effect list. `linked` is the cached geometry of the object a live boolean
// names in its "link" parameter, when that object exists.
struct EffectSpec {
  std::string kind;
  bool enabled = true;
  Json params = Json::object();
  std::optional<std::vector<Subpath>> linked;
};

struct SkippedEffect {
  std::size_t index = 0;  // in the effect list
  std::string kind;
  std::string message;
};

struct EffectsResult {
  std::vector<Subpath> geometry;
  std::vector<Dimension> dimensions;
  std::vector<SkippedEffect> skipped;
};

// Applies the enabled effects in order, each with its kind's defaults (for the geometry as it is at
// that step) overlaid by its stored parameters.
EffectsResult apply_effects(std::vector<Subpath> geometry, std::span<const EffectSpec> effects,
                            const DisplayUnit& unit = {});

// The default parameters of a kind for geometry with the given box; null for a kind without defaults.
Json effect_defaults(std::string_view kind, const Box& box);

struct EffectPreset {
  std::string label;
  Json params;  // laid over the defaults
};
std::vector<EffectPreset> effect_presets(std::string_view kind);

}  // namespace corvane::geometry
