// The shape-changing effects read from stored records: their defaults, presets and parameters.
#include <cmath>

#include "studio/document/geometry/path_json.h"
#include "studio/document/geometry/src/effect_geometry.h"
#include "studio/document/geometry/src/effect_params.h"
#include "studio/document/numbers.h"

namespace corvane::geometry::detail {

namespace {

// A stored number, or the kind's default for it.
double number_or_default(const Json& p, const Json& defaults, const char* key) {
  // d must hold every key asked for here, because the default is read from it whether or not p
  // stores that key.
  return number_of(p, key, defaults.at(key).get<double>());
}

// The same rule as number_or_default applies, for true-or-false values.
bool flag_or_default(const Json& p, const Json& defaults, const char* key) {
  return flag_of(p, key, defaults.at(key).get<bool>());
}

// A stored seed as the generator takes it: whole, and wrapped into 32 bits.
std::uint32_t seed_of(double seed) {
  // The seed is rounded, brought within ±2^32 by fmod and, when negative, lifted by 2^32. So -1
  // becomes 4294967295 and 4294967297 becomes 1.
  double whole = std::fmod(std::round(seed), 4294967296.0);
  if (whole < 0) whole += 4294967296.0;
  return static_cast<std::uint32_t>(whole);
}

// The output choice takes its fallback from the choice_of argument, not from d, though both name
// separate.
BlockShadowParams read_block_shadow(const Json& p, const Json& d) {
  return {number_or_default(p, d, "angle"), number_or_default(p, d, "depth"),
          choice_of(p, "output", {{"separate", ShadowOutput::separate}, {"united", ShadowOutput::united}},
                    ShadowOutput::separate)};
}

DepthParams read_depth(const Json& p, const Json& d) {
  return {number_or_default(p, d, "angle"), number_or_default(p, d, "depth"), number_or_default(p, d, "scale"),
          flag_or_default(p, d, "hidden")};
}

PatternAlongPathParams read_pattern(const Json& p, const Json& d) {
  PatternAlongPathParams params;
  // As with output, the mode's fallback comes from the argument rather than from d.
  params.mode = choice_of(p, "mode",
                          {{"repeated", PatternMode::repeated},
                           {"repeatedStretched", PatternMode::repeated_stretched},
                           {"single", PatternMode::single},
                           {"singleStretched", PatternMode::single_stretched}},
                          PatternMode::repeated);
  params.spacing = number_or_default(p, d, "spacing");
  params.normal_offset = number_or_default(p, d, "normalOffset");
  params.width_scale = number_or_default(p, d, "widthScale");
  params.rotate90 = flag_or_default(p, d, "rotate90");
  return params;
}

BendParams read_bend(const Json& p, const Json& d, const Box& box) {
  BendParams params;
  params.width_scale = number_or_default(p, d, "widthScale");
  params.width_in_length = flag_or_default(p, d, "widthInLength");
  params.vertical = flag_or_default(p, d, "vertical");
  auto stored = p.find("guide");
  // A stored guide that reads to no subpaths counts as missing.
  std::vector<Subpath> guide = stored != p.end() ? read_subpaths(*stored) : std::vector<Subpath>{};
  // Without a stored guide, one is made from the path's box and the stored or default vertical
  // flag. Only the first stored subpath is used, and the guide in d is never read.
  params.guide = guide.empty() ? bend_guide(box, params.vertical) : guide.front();
  return params;
}

EnvelopeParams read_envelope(const Json& p, const Json& d) {
  EnvelopeParams params;
  params.mode = choice_of(p, "mode", {{"perspective", EnvelopeMode::perspective}, {"bilinear", EnvelopeMode::bilinear}},
                          EnvelopeMode::perspective);
  // The keys pair up as the x and y of each corner, so corners[0] to corners[3] run clockwise from
  // the top left.
  const char* keys[4][2] = {{"x1", "y1"}, {"x2", "y2"}, {"x3", "y3"}, {"x4", "y4"}};
  for (std::size_t i = 0; i < 4; ++i)
    params.corners[i] = {number_or_default(p, d, keys[i][0]), number_or_default(p, d, keys[i][1])};
  return params;
}

RoughenParams read_roughen(const Json& p, const Json& d) {
  RoughenParams params;
  params.subdivide = choice_of(p, "subdivide", {{"length", RoughenSubdivide::length}, {"count", RoughenSubdivide::count}},
                               RoughenSubdivide::length);
  params.max_segment = number_or_default(p, d, "maxSegment");
  params.segments = number_or_default(p, d, "segments");
  params.direction = choice_of(p, "direction", {{"xy", RoughenDirection::xy}, {"normal", RoughenDirection::normal}},
                               RoughenDirection::xy);
  params.max_x = number_or_default(p, d, "maxX");
  params.max_y = number_or_default(p, d, "maxY");
  params.max_normal = number_or_default(p, d, "maxNormal");
  params.smooth = flag_or_default(p, d, "smooth");
  // read_distort wraps its seed the same way, so a stored 4294967297 runs as seed 1 in both
  // effects.
  params.seed = seed_of(number_or_default(p, d, "seed"));
  return params;
}

PowerStrokeParams read_power_stroke(const Json& p) {
  PowerStrokeParams params;
  params.interpolation = choice_of(p, "interpolation",
                                   {{"smooth", WidthInterpolation::smooth}, {"linear", WidthInterpolation::linear}},
                                   WidthInterpolation::smooth);
  auto stored = p.find("points");
  // With no points array, params keeps the points PowerStrokeParams starts with; a stored empty
  // array gives no points at all.
  if (stored == p.end() || !stored->is_array()) return params;
  params.points.clear();
  for (const Json& point : *stored)
    if (point.is_object()) params.points.push_back({number_of(point, "t", NAN), number_of(point, "w", NAN)});
  return params;
}

DistortParams read_distort(const Json& p, const Json& d) {
  DistortParams params;
  params.mode = choice_of(p, "mode",
                          {{"pushPull", DistortMode::push_pull}, {"zipper", DistortMode::zipper}, {"twister", DistortMode::twister}},
                          DistortMode::push_pull);
  params.amount = number_or_default(p, d, "amount");
  params.amplitude = number_or_default(p, d, "amplitude");
  params.frequency = number_or_default(p, d, "frequency");
  params.smooth = flag_or_default(p, d, "smooth");
  params.random = flag_or_default(p, d, "random");
  params.seed = seed_of(number_or_default(p, d, "seed"));
  params.angle = number_or_default(p, d, "angle");
  params.centre = {number_or_default(p, d, "cx"), number_or_default(p, d, "cy")};
  return params;
}

Json power_points(std::initializer_list<std::pair<double, double>> points) {
  Json list = Json::array();
  // Writes each pair as an object with t and w, the shape read_power_stroke reads back.
  for (auto [t, w] : points) list.push_back({{"t", t}, {"w", w}});
  return list;
}

std::optional<EffectResult> shape_effect(std::string_view kind, const Json& p, std::span<const Subpath> geometry) {
  // Defaults depend on the path's size and position, so they are worked out from its box on every
  // call.
  Box box = path_box(geometry);
  Json d = shape_effect_defaults(kind, sides_of(box));
  // Only kinds with defaults are known; any other kind gives nullopt here.
  if (d.is_null()) return std::nullopt;
  if (kind == "blockShadow") return apply_block_shadow(geometry, read_block_shadow(p, d));
  if (kind == "depth") return apply_depth(geometry, read_depth(p, d));
  if (kind == "patternAlongPath") return apply_pattern_along_path(geometry, read_pattern(p, d));
  if (kind == "bend") return apply_bend(geometry, read_bend(p, d, box));
  if (kind == "envelope") return apply_envelope(geometry, read_envelope(p, d));
  if (kind == "roughen") return apply_roughen(geometry, read_roughen(p, d));
  // Interpolate takes only steps; the stored spacing is not read.
  if (kind == "interpolate") return apply_interpolate(geometry, {number_or_default(p, d, "steps")});
  // The four values go in the order width, start, end, smoothing.
  if (kind == "taperStroke")
    return apply_taper_stroke(geometry, {number_or_default(p, d, "width"), number_or_default(p, d, "start"),
                                         number_or_default(p, d, "end"), number_or_default(p, d, "smoothing")});
  // Power stroke reads nothing from d: its points and interpolation come from p alone.
  if (kind == "powerStroke") return apply_power_stroke(geometry, read_power_stroke(p));
  if (kind == "distort") return apply_distort(geometry, read_distort(p, d));
  return std::nullopt;
}

}  // namespace

std::optional<EffectResult> run_shape_effect(std::string_view kind, const Json& p, std::span<const Subpath> geometry) {
  std::optional<EffectResult> result = shape_effect(kind, p, geometry);
  // Corners or guides far away can carry a shape beyond any sheet even where no warp samples it.
  if (result && result->error.empty() && !within_reach(result->geometry)) return EffectResult{{}, kOutOfReach};
  return result;
}

Json shape_effect_defaults(std::string_view kind, const Sides& s) {
  // The smaller side sizes the depth defaults, and the box centre places the distort centre: sides
  // from left 10 to right 50 give cx 30.
  double smaller = std::min(s.w, s.h);
  double cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
  // The shadow depth is a tenth of round_half_up(0.8 × the smaller side), at least 1 mm. output is
  // a string that read_block_shadow reads with choice_of.
  if (kind == "blockShadow")
    return {{"angle", 45}, {"depth", std::max(1.0, round_half_up(0.8 * smaller) / 10)}, {"output", "separate"}};
  // The depth defaults to round_half_up of a quarter of the smaller side, at least 2.
  if (kind == "depth")
    return {{"angle", -45}, {"depth", std::max(2.0, round_half_up(0.25 * smaller))}, {"scale", 1}, {"hidden", true}};
  if (kind == "patternAlongPath")
    return {{"mode", "repeated"}, {"spacing", 0}, {"normalOffset", 0}, {"widthScale", 1}, {"rotate90", false}};
  if (kind == "bend") {
    // A box with neither side positive becomes an empty Box before it goes to bend_guide.
    Box box = s.w > 0 || s.h > 0 ? Box{s.left, s.top, s.right, s.bottom} : Box{};
    Subpath guide = bend_guide(box, false);
    // The guide is stored in the form read_bend reads back with read_subpaths.
    return {{"guide", write_subpaths(std::span(&guide, 1))}, {"widthScale", 1}, {"widthInLength", false}, {"vertical", false}};
  }
  // The envelope's corners clockwise from the top left, (x1, y1) to (x4, y4).
  if (kind == "envelope")
    return {{"mode", "perspective"}, {"x1", s.left},  {"y1", s.top},    {"x2", s.right}, {"y2", s.top},
            {"x3", s.right},         {"y3", s.bottom}, {"x4", s.left}, {"y4", s.bottom}};
  // Both maxSegment and segments, and all three of maxX, maxY and maxNormal, need defaults because
  // read_roughen reads every one of them whatever subdivide and direction hold.
  if (kind == "roughen")
    return {{"subdivide", "length"}, {"maxSegment", 2},  {"segments", 3},   {"direction", "xy"}, {"maxX", 0.5},
            {"maxY", 0.5},           {"maxNormal", 0.5}, {"smooth", false}, {"seed", 1}};
  // Steps are spaced evenly in time, the one spacing there is without a trajectory to measure along.
  if (kind == "interpolate") return {{"steps", 5}, {"spacing", "time"}};
  if (kind == "taperStroke") return {{"width", 2}, {"start", 20}, {"end", 20}, {"smoothing", 0.5}};
  // The default points equal those of the Swell preset.
  if (kind == "powerStroke")
    return {{"points", power_points({{0.1, 1}, {0.5, 3}, {0.9, 1}})}, {"interpolation", "smooth"}};
  // The twist and push centre defaults to the middle of the path's box.
  if (kind == "distort")
    return {{"mode", "pushPull"}, {"amount", 40}, {"amplitude", 1}, {"frequency", 5}, {"smooth", false},
            {"random", false},    {"seed", 1},    {"angle", 90},    {"cx", cx},       {"cy", cy}};
  // A null value marks an unknown kind, which shape_effect checks for.
  return nullptr;
}

std::vector<EffectPreset> shape_effect_presets(std::string_view kind) {
  // Each preset names only the keys it sets, using the same stored names and values the readers
  // accept.
  if (kind == "blockShadow")
    return {{"Down right 3 mm", {{"angle", 45}, {"depth", 3}}}, {"Straight down 5 mm", {{"angle", 90}, {"depth", 5}}}};
  if (kind == "depth")
    return {{"Isometric", {{"angle", -30}, {"scale", 1}}}, {"Perspective", {{"angle", -90}, {"scale", 0.6}}}};
  if (kind == "patternAlongPath")
    return {{"Repeated", {{"mode", "repeated"}}},
            {"Repeated, stretched to fit", {{"mode", "repeatedStretched"}}},
            {"One copy, stretched", {{"mode", "singleStretched"}}}};
  if (kind == "bend") return {{"Keep width", {{"widthInLength", false}}}, {"Keep proportions", {{"widthInLength", true}}}};
  if (kind == "envelope")
    return {{"Perspective", {{"mode", "perspective"}}}, {"Bilinear (four corners)", {{"mode", "bilinear"}}}};
  if (kind == "roughen")
    return {{"Subtle", {{"subdivide", "length"}, {"maxSegment", 2}, {"direction", "xy"}, {"maxX", 0.2}, {"maxY", 0.2}, {"smooth", false}}},
            {"Torn paper", {{"subdivide", "length"}, {"maxSegment", 1}, {"direction", "normal"}, {"maxNormal", 0.8}, {"smooth", false}}},
            {"Hand-drawn", {{"subdivide", "length"}, {"maxSegment", 6}, {"direction", "normal"}, {"maxNormal", 0.3}, {"smooth", true}}}};
  if (kind == "interpolate") return {{"3 steps", {{"steps", 3}}}, {"10 steps", {{"steps", 10}}}};
  // Even line sets only start and end, both to 0, and leaves width and smoothing out.
  if (kind == "taperStroke")
    return {{"Leaf", {{"width", 4}, {"start", 50}, {"end", 50}, {"smoothing", 1}}},
            {"Brush tip", {{"width", 3}, {"start", 0}, {"end", 60}, {"smoothing", 0.3}}},
            {"Even line", {{"start", 0}, {"end", 0}}}};
  if (kind == "powerStroke")
    return {{"Swell", {{"points", power_points({{0.1, 1}, {0.5, 3}, {0.9, 1}})}, {"interpolation", "smooth"}}},
            {"Thick to thin", {{"points", power_points({{0, 3}, {1, 0.5}})}, {"interpolation", "smooth"}}}};
  // Pull is the push-pull mode with a negative amount.
  if (kind == "distort")
    return {{"Push 40%", {{"mode", "pushPull"}, {"amount", 40}}},
            {"Pull 40%", {{"mode", "pushPull"}, {"amount", -40}}},
            {"Zipper", {{"mode", "zipper"}}},
            {"Wave", {{"mode", "zipper"}, {"frequency", 4}, {"smooth", true}}},
            {"Twister 90°", {{"mode", "twister"}, {"angle", 90}}},
            {"Twister 360°", {{"mode", "twister"}, {"angle", 360}}}};
  // Unknown kinds have no presets.
  return {};
}

}  // namespace corvane::geometry::detail
