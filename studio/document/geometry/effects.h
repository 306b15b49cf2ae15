#pragma once
// Studio effects: pure functions from a node's subpaths and a parameter record to new subpaths.
// apply_effects runs a node's effect list from stored JSON parameters; an effect that fails is
// skipped and reported, leaving the geometry as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
// What an effect that can refuse its parameters returns: the new geometry, or a sentence saying why
// there is none (the geometry then stays as it was).
struct EffectResult {
  std::vector<Subpath> geometry;
  std::string error;
};

// The most nodes the copies or pieces of one effect may add up to: checked before the work starts, so
// a chain of effects cannot run away.
inline constexpr std::size_t kMaxCopiedNodes = 200000;

EffectResult apply_hatches(std::span<const Subpath> geometry, const HatchParams& params);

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
// A missing link leaves the geometry unchanged; open subpaths of the node are kept. "cut" splits the
// area along every line of the link (see apply_live_boolean).
std::optional<std::vector<Subpath>> apply_live_boolean(std::span<const Subpath> geometry,
                                                       const std::vector<Subpath>* link,
                                                       const LiveBooleanParams& params);

// Solid shadow: the area swept as the shape slides `depth` mm towards `angle` (degrees, y down), drawn
// behind the shape as its own outline ("separate") or as one outline with it ("united").
enum class ShadowOutput { separate, united };
struct BlockShadowParams {
  double angle = 45;
  double depth = 1;
  ShadowOutput output = ShadowOutput::separate;
};
EffectResult apply_block_shadow(std::span<const Subpath> geometry, const BlockShadowParams& params);

// Depth: the back face is the shape scaled by `scale` about its box centre and moved `depth` mm towards
// `angle`; lines join the corners of both faces. With `hidden` the faces behind the front one are left
// out: the rest of the solid's silhouette becomes one outline and only the visible joining lines stay.
struct DepthParams {
  double angle = -45;
  double depth = 2;
  double scale = 1;
  bool hidden = true;
};
EffectResult apply_depth(std::span<const Subpath> geometry, const DepthParams& params);

// Pattern along path: the first open subpath (or, without one, the subpath with the largest box) is the
// path; the other subpaths are the pattern, laid along it from its left side to its right side.
enum class PatternMode { repeated, repeated_stretched, single, single_stretched };
struct PatternAlongPathParams {
  PatternMode mode = PatternMode::repeated;
  double spacing = 0;        // mm between copies
  double normal_offset = 0;  // mm across the path
  double width_scale = 1;    // of the pattern's height
  bool rotate90 = false;
};
EffectResult apply_pattern_along_path(std::span<const Subpath> geometry, const PatternAlongPathParams& params);

// Bend: the shape's box, from its left side to its right side (top to bottom when `vertical`), is laid
// along the guide; its height keeps its size times `width_scale`, or grows with the guide's length too
// when `width_in_length`.
struct BendParams {
  Subpath guide;
  double width_scale = 1;
  bool width_in_length = false;
  bool vertical = false;
};
// The guide a new bend starts with: a straight line through the middle of the box.
Subpath bend_guide(const Box& box, bool vertical);
EffectResult apply_bend(std::span<const Subpath> geometry, const BendParams& params);

// Envelope: the shape's box is mapped onto the four corners (top left, top right, bottom right, bottom
// left) by a perspective projection or bilinearly.
enum class EnvelopeMode { perspective, bilinear };
struct EnvelopeParams {
  EnvelopeMode mode = EnvelopeMode::perspective;
  std::array<Point, 4> corners;
};
EffectResult apply_envelope(std::span<const Subpath> geometry, const EnvelopeParams& params);

// Roughen: every segment is split (into pieces of at most `max_segment` mm, or into `segments` pieces)
// and every node is moved by seeded random amounts, across x and y or along the normal.
enum class RoughenSubdivide { length, count };
enum class RoughenDirection { xy, normal };
struct RoughenParams {
  RoughenSubdivide subdivide = RoughenSubdivide::length;
  double max_segment = 2;
  double segments = 3;
  RoughenDirection direction = RoughenDirection::xy;
  double max_x = 0.5, max_y = 0.5, max_normal = 0.5;
  bool smooth = false;
  std::uint32_t seed = 1;
};
EffectResult apply_roughen(std::span<const Subpath> geometry, const RoughenParams& params);

// Interpolate: `steps` outlines evenly between the first and the last subpath.
struct InterpolateParams {
  double steps = 5;  // rounded and clamped to 0..1000
};
EffectResult apply_interpolate(std::span<const Subpath> geometry, const InterpolateParams& params);

// Taper stroke: every subpath becomes the closed outline of a stroke `width` mm wide that narrows to a
// point over the first `start` and the last `end` percent of its length; `smoothing` (0..1) rounds
// the tips.
struct TaperStrokeParams {
  double width = 2;
  double start = 20;
  double end = 20;
  double smoothing = 0.5;
};
EffectResult apply_taper_stroke(std::span<const Subpath> geometry, const TaperStrokeParams& params);

// Power stroke: the stroke's width `w` (mm) is given at fractions `t` of the length and is 0 at the
// ends unless a point sits there; between the points it runs smoothly (never overshooting) or linearly.
struct WidthPoint {
  double t = 0;
  double w = 0;
};
enum class WidthInterpolation { smooth, linear };
struct PowerStrokeParams {
  std::vector<WidthPoint> points{{0.1, 1}, {0.5, 3}, {0.9, 1}};
  WidthInterpolation interpolation = WidthInterpolation::smooth;
};
EffectResult apply_power_stroke(std::span<const Subpath> geometry, const PowerStrokeParams& params);

// Distort. Push-pull keeps the nodes and moves every segment's handles away from the centre by
// `amount` percent of their distance (a negative amount pulls them in). Zipper zigzags every segment
// `frequency` times by `amplitude` mm (seeded random heights with `random`, waves with `smooth`).
// Twister turns every point about the centre by `angle` degrees times its distance over the farthest.
enum class DistortMode { push_pull, zipper, twister };
struct DistortParams {
  DistortMode mode = DistortMode::push_pull;
  double amount = 40;
  double amplitude = 1;
  double frequency = 5;
  bool smooth = false;
  bool random = false;
  std::uint32_t seed = 1;
  double angle = 90;
  Point centre;
};
EffectResult apply_distort(std::span<const Subpath> geometry, const DistortParams& params);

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

// An effect whose geometry an engine above this layer makes (the living hinge's lattice belongs to the
// hinge engine), given by the caller; without one the effect is skipped as not available yet.
using EffectEngine = std::function<EffectResult(std::span<const Subpath> geometry, const Json& params)>;
struct EffectEngines {
  EffectEngine living_hinge;
};

// Applies the enabled effects in order, each with its kind's defaults (for the geometry as it is at
// that step) overlaid by its stored parameters.
EffectsResult apply_effects(std::vector<Subpath> geometry, std::span<const EffectSpec> effects,
                            const DisplayUnit& unit = {}, const EffectEngines& engines = {});

// The default parameters of a kind for geometry with the given box; null for a kind without defaults.
Json effect_defaults(std::string_view kind, const Box& box);

struct EffectPreset {
  std::string label;
  Json params;  // laid over the defaults
};
std::vector<EffectPreset> effect_presets(std::string_view kind);

}  // namespace corvane::geometry
