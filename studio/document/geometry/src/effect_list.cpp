// Effect lists from stored records: defaults, presets, parameter reading and the ordered run.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/src/effect_params.h"

namespace corvane::geometry {

namespace {

using detail::choice_of;
using detail::flag_of;
using detail::number_of;
using detail::point_of;
using detail::Sides;
using detail::sides_of;
using detail::text_of;


// The farthest an offset may reach (mm): checked before the work starts, like the copies' nodes.
constexpr double kMaxOffset = 10000;

// Counts the nodes in every subpath and multiplies by the number of copies, so the limit covers
// the whole result. For example, 3 subpaths of 10 nodes with 6 copies gives 180, which is compared
// with kMaxCopiedNodes. The message is returned before any copy is made.
std::optional<std::string> too_many_copies(std::span<const Subpath> geometry, std::size_t copies) {
  std::size_t nodes = 0;
  for (const Subpath& subpath : geometry) nodes += subpath.nodes.size();
  if (nodes * copies <= kMaxCopiedNodes) return std::nullopt;
  return "These copies would have more than 200,000 nodes. Make fewer copies or simplify the shape.";
}

// Selection is read as one list of node indices per subpath, kept in subpath order. An entry that
// is not an array becomes an empty list, so later lists still line up with their subpaths.
// Non-integer indices are dropped: [[0,2],"x",[1.5,1]] gives [[0,2],[],[1]]. If selection is
// absent or not an array, params.selection stays unset, which apply_corners treats as every
// corner.
CornersParams read_corners(const Json& p) {
  CornersParams params;
  params.mode = choice_of(p, "mode",
                          {{"fillet", CornerMode::fillet},
                           {"chamfer", CornerMode::chamfer},
                           {"inverseChamfer", CornerMode::inverse_chamfer},
                           {"inverseFillet", CornerMode::inverse_fillet}},
                          CornerMode::fillet);
  params.radius = number_of(p, "radius", 2);
  auto selection = p.find("selection");
  if (selection != p.end() && selection->is_array()) {
    std::vector<std::vector<int>> lists;
    for (const Json& list : *selection) {
      std::vector<int> nodes;
      if (list.is_array())
        for (const Json& index : list)
          if (index.is_number_integer()) nodes.push_back(index.get<int>());
      lists.push_back(std::move(nodes));
    }
    params.selection = std::move(lists);
  }
  return params;
}

// Any missing key falls back to the same value that effect_defaults stores for an offset.
OffsetParams read_offset(const Json& p) {
  OffsetParams params;
  params.distance = number_of(p, "distance", 1);
  params.join = choice_of(p, "join",
                          {{"round", JoinStyle::round}, {"miter", JoinStyle::miter}, {"square", JoinStyle::square}},
                          JoinStyle::round);
  params.miter_limit = number_of(p, "miterLimit", 4);
  return params;
}

HatchParams read_hatches(const Json& p) {
  HatchParams params;
  params.angle = number_of(p, "angle", 45);
  params.spacing = number_of(p, "spacing", 1);
  params.phase = number_of(p, "phase", 0);
  params.cross = flag_of(p, "cross", false);
  params.inset = number_of(p, "inset", 0);
  params.keep_outline = flag_of(p, "keepOutline", true);
  return params;
}

// The centre falls back to the middle of the geometry's bounding box. For an empty box every side
// is 0, so the centre is (0, 0).
RotateCopiesParams read_rotate_copies(const Json& p, const Sides& box) {
  RotateCopiesParams params;
  params.count = number_of(p, "count", 6);
  params.start = number_of(p, "start", 0);
  params.centre = point_of(p, "cx", "cy", {(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  params.fuse = flag_of(p, "fuse", false);
  return params;
}

MirrorParams read_mirror(const Json& p, const Sides& box) {
  MirrorParams params;
  params.axis = choice_of(p, "axis",
                          {{"vertical", MirrorAxis::vertical},
                           {"horizontal", MirrorAxis::horizontal},
                           {"free", MirrorAxis::free}},
                          MirrorAxis::vertical);
  // The x and y fallbacks put a vertical or horizontal axis on the right or bottom edge of the
  // box, so the mirrored copy lands beside the shape and touches it. The free axis falls back to
  // the right edge from top to bottom.
  params.x = number_of(p, "x", box.right);
  params.y = number_of(p, "y", box.bottom);
  params.from = point_of(p, "x1", "y1", {box.right, box.top});
  params.to = point_of(p, "x2", "y2", {box.right, box.bottom});
  params.keep_original = flag_of(p, "keepOriginal", true);
  params.fuse = flag_of(p, "fuse", false);
  return params;
}

SymmetryParams read_symmetry(const Json& p, const Sides& box) {
  SymmetryParams params;
  params.lines = number_of(p, "lines", 6);
  params.angle = number_of(p, "angle", 90);
  // The default centre lies to the right of the box, by 15% of its width but at least 1 mm. A box
  // 20 mm wide gives 3 mm; a box 4 mm wide gives 1 mm.
  params.centre = point_of(p, "cx", "cy", {box.right + std::max(1.0, 0.15 * box.w), (box.top + box.bottom) / 2});
  params.fuse = flag_of(p, "fuse", false);
  return params;
}

// An op that is absent or unknown reads as difference, matching effect_defaults.
LiveBooleanParams read_live_boolean(const Json& p) {
  LiveBooleanParams params;
  params.op = choice_of(p, "op",
                        {{"union", BooleanOp::unite},
                         {"difference", BooleanOp::difference},
                         {"intersection", BooleanOp::intersection},
                         {"exclusion", BooleanOp::exclusion},
                         {"division", BooleanOp::division},
                         {"cut", BooleanOp::cut}},
                        BooleanOp::difference);
  return params;
}

MeasureParams read_measure(const Json& p) {
  MeasureParams params;
  // Decimals are clamped to 0..6 and then truncated, so 2.7 becomes 2 and -1 becomes 0.
  params.decimals = static_cast<int>(std::clamp(number_of(p, "decimals", 2), 0.0, 6.0));
  params.prefix = text_of(p, "prefix", "");
  params.suffix = text_of(p, "suffix", "");
  params.show_unit = flag_of(p, "showUnit", true);
  params.offset = number_of(p, "offset", 3);
  params.ends = choice_of(p, "ends", {{"arrows", DimensionEnds::arrows}, {"ticks", DimensionEnds::ticks}},
                          DimensionEnds::arrows);
  params.font_size = number_of(p, "fontSize", 3);
  return params;
}

// Runs one effect; the message when it cannot.
std::optional<std::string> run_effect(const EffectSpec& effect, EffectsResult& state, const DisplayUnit& unit,
                                      const EffectEngines& engines) {
  // Params that are not an object are replaced by an empty object, so every reader falls back to
  // its defaults.
  const Json p = effect.params.is_object() ? effect.params : Json::object();
  const std::string& kind = effect.kind;
  // This references the attempt's geometry, so each assignment below replaces only the caller's
  // working copy.
  std::vector<Subpath>& geometry = state.geometry;
  if (kind == "corners") {
    geometry = apply_corners(geometry, read_corners(p));
  } else if (kind == "offset") {
    const OffsetParams params = read_offset(p);
    // The limit is checked on the value as read, before any offsetting. number_of has already
    // turned a non-finite value into the default, so only finite distances reach this check.
    if (std::abs(params.distance) > kMaxOffset) return "The offset distance must be at most 10,000 mm either way.";
    geometry = apply_offset(geometry, params);
  } else if (kind == "hatches") {
    EffectResult hatched = apply_hatches(geometry, read_hatches(p));
    if (!hatched.error.empty()) return hatched.error;
    geometry = std::move(hatched.geometry);
  } else if (kind == "rotateCopies") {
    // The box is measured on the geometry as the earlier effects left it, not on the original
    // shape.
    const RotateCopiesParams params = read_rotate_copies(p, sides_of(path_box(geometry)));
    // The copy count comes from the same clamped function that apply_rotate_copies uses, so the
    // check matches what would be built.
    if (auto refused = too_many_copies(geometry, std::size_t(rotate_copy_count(params)))) return refused;
    geometry = apply_rotate_copies(geometry, params);
  } else if (kind == "mirror") {
    const MirrorParams params = read_mirror(p, sides_of(path_box(geometry)));
    // Without the original, the mirror yields a single copy, so the limit is checked against one.
    if (auto refused = too_many_copies(geometry, params.keep_original ? 2 : 1)) return refused;
    geometry = apply_mirror(geometry, params);
  } else if (kind == "symmetry") {
    const SymmetryParams params = read_symmetry(p, sides_of(path_box(geometry)));
    // kaleidoscope_copy_count is already doubled for the mirrored halves, so this checks 2 × lines
    // copies.
    if (auto refused = too_many_copies(geometry, std::size_t(kaleidoscope_copy_count(params)))) return refused;
    geometry = apply_kaleidoscope(geometry, params);
  } else if (kind == "liveBoolean") {
    LiveBooleanParams params = read_live_boolean(p);
    // When the effect has no linked geometry, a null pointer is passed. apply_live_boolean then
    // returns nothing and the geometry stays unchanged, without an error.
    const std::vector<Subpath>* link = effect.linked ? &*effect.linked : nullptr;
    if (auto combined = apply_live_boolean(geometry, link, params)) geometry = std::move(*combined);
  } else if (kind == "measureSegments") {
    // Dimensions are added to the attempt while the geometry stays as it is. apply_effects keeps
    // them only if this effect succeeds.
    std::vector<Dimension> dimensions = measure_segments(geometry, read_measure(p), unit);
    state.dimensions.insert(state.dimensions.end(), dimensions.begin(), dimensions.end());
  } else if (std::optional<EffectResult> shaped = detail::run_shape_effect(kind, p, geometry)) {
    if (!shaped->error.empty()) return shaped->error;
    geometry = std::move(shaped->geometry);
  } else if (kind == "livingHinge") {
    // The lattice comes from the hinge engine, which this layer does not reach.
    if (!engines.living_hinge) return "This effect is not available yet.";
    // The hinge engine receives the whole parameter object and reads its own keys.
    EffectResult hinged = engines.living_hinge(geometry, p);
    if (!hinged.error.empty()) return hinged.error;
    geometry = std::move(hinged.geometry);
  } else {
    return "This effect is not known.";
  }
  return std::nullopt;
}

}  // namespace

// Effects run in list order, and each enabled one sees the geometry left by the last one that
// succeeded. The dimensions from successful effects add up in order.
EffectsResult apply_effects(std::vector<Subpath> geometry, std::span<const EffectSpec> effects,
                            const DisplayUnit& unit, const EffectEngines& engines) {
  EffectsResult state;
  state.geometry = std::move(geometry);
  // i counts every entry, disabled ones included, so a skipped record points at the effect's place
  // in the stored list.
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const EffectSpec& effect = effects[i];
    // A disabled effect is neither run nor reported as skipped.
    if (!effect.enabled) continue;
    // Each effect works on a copy so that a failure leaves the geometry as it was.
    EffectsResult attempt{state.geometry, {}, {}};
    std::optional<std::string> failure;
    try {
      failure = run_effect(effect, attempt, unit, engines);
    } catch (const std::exception&) {
      failure = "This effect could not be applied.";
    }
    if (failure) {
      // A failed effect leaves state.geometry as it was, so the next effect works on the output of
      // the last success.
      state.skipped.push_back({i, effect.kind, *failure});
      continue;
    }
    state.geometry = std::move(attempt.geometry);
    // Only a successful attempt replaces the geometry and contributes its dimensions.
    state.dimensions.insert(state.dimensions.end(), attempt.dimensions.begin(), attempt.dimensions.end());
  }
  return state;
}

// The values match the fallbacks in the readers above, so a freshly added effect behaves the same
// as one stored with empty params. The box-dependent entries use sides_of, which gives zeros for
// an empty box.
Json effect_defaults(std::string_view kind, const Box& box) {
  Sides s = sides_of(box);
  if (kind == "corners") return {{"mode", "fillet"}, {"radius", 2}};
  if (kind == "offset") return {{"distance", 1}, {"join", "round"}, {"miterLimit", 4}};
  if (kind == "hatches")
    return {{"angle", 45}, {"spacing", 1}, {"phase", 0}, {"cross", false}, {"inset", 0}, {"keepOutline", true}};
  if (kind == "rotateCopies")
    return {{"count", 6}, {"start", 0}, {"cx", (s.left + s.right) / 2}, {"cy", (s.top + s.bottom) / 2}, {"fuse", false}};
  if (kind == "mirror")
    return {{"axis", "vertical"}, {"x", s.right},       {"y", s.bottom},        {"x1", s.right},  {"y1", s.top},
            {"x2", s.right},      {"y2", s.bottom},     {"keepOriginal", true}, {"fuse", false}};
  if (kind == "symmetry")
    return {{"lines", 6},
            {"angle", 90},
            {"cx", s.right + std::max(1.0, 0.15 * s.w)},
            {"cy", (s.top + s.bottom) / 2},
            {"fuse", false}};
  if (kind == "measureSegments")
    return {{"decimals", 2}, {"prefix", ""},      {"suffix", ""},  {"showUnit", true},
            {"offset", 3},   {"ends", "arrows"}, {"fontSize", 3}};
  if (kind == "liveBoolean") return {{"op", "difference"}, {"link", ""}};
  // These values are stored as they are and read only by the hinge engine.
  if (kind == "livingHinge")
    return {{"pattern", "straight"}, {"cutStyle", "slot"}, {"slit", 28},        {"bridge", 3},
            {"pitch", 2.5},          {"slotW", 0.8},       {"kerf", 0.15},      {"material", "birch3"},
            {"thickness", 3},        {"angle", 0},         {"margin", 0},       {"keepOutline", true}};
  // Any kind not listed here is left to the shape effects.
  return detail::shape_effect_defaults(kind, s);
}

// Each preset is a name and a parameter object that holds only the keys it sets.
std::vector<EffectPreset> effect_presets(std::string_view kind) {
  if (kind == "corners")
    return {{"Rounded 2 mm", {{"mode", "fillet"}, {"radius", 2}}}, {"Chamfer 1 mm", {{"mode", "chamfer"}, {"radius", 1}}}};
  if (kind == "hatches") return {{"Fine 0.3 mm", {{"spacing", 0.3}}}, {"Coarse 1 mm", {{"spacing", 1}}}};
  if (kind == "rotateCopies") return {{"6-fold", {{"count", 6}}}, {"12-fold", {{"count", 12}}}};
  if (kind == "symmetry")
    return {{"Mirror (1 line)", {{"lines", 1}}}, {"Kaleidoscope 6", {{"lines", 6}}}, {"Mandala 12", {{"lines", 12}}}};
  if (kind == "measureSegments") return {{"Arrows", {{"ends", "arrows"}}}, {"Ticks", {{"ends", "ticks"}}}};
  // Kinds without presets here are looked up among the shape effects.
  return detail::shape_effect_presets(kind);
}

}  // namespace corvane::geometry
