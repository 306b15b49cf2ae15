/*
 * Turns text into outline regions centred on the origin. TextEngine::line shapes one line and
 * caches it under font, size, spacing and text; layout_text applies the case, drops blank lines,
 * stacks the shaped lines with alignment and pitch, then hands the whole block, or each glyph when
 * welding is off, to apply_text_style. That style runs in a fixed order: stretch and slant, the
 * arc or circle bend, a union, the bold offset and last the stencil cut. Style records are read
 * from JSON with clamped ranges and written back by name.
 */
#include "studio/document/text/layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/src/clipper_bridge.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"
#include "studio/document/text/shaping.h"
#include "studio/document/text/src/text_geometry.h"

namespace corvane::text {
namespace {

constexpr double kDegrees = std::numbers::pi / 180;

// Points are moved in place and nothing else in the region is updated; moved rebuilds each region
// with make_region afterwards so what it derives follows the shift.
void transform_points(std::vector<Region>& regions, const auto& map) {
  for (auto& region : regions) {
    for (auto& p : region.outer) p = map(p);
    for (auto& hole : region.holes)
      for (auto& p : hole) p = map(p);
  }
}

std::vector<Region> moved(std::vector<Region> regions, double dx, double dy) {
  transform_points(regions, [&](Point p) { return Point{p.x + dx, p.y + dy}; });
  for (auto& region : regions) region = geometry::make_region(std::move(region.outer), std::move(region.holes));
  return regions;
}

// Bending maps points, not edges, so long straight edges must first be split or they would stay
// straight chords across the curve.
std::vector<Region> resampled(std::vector<Region> regions, double step) {
  for (auto& region : regions) {
    region.outer = resample_closed(region.outer, step);
    for (auto& hole : region.holes) hole = resample_closed(hole, step);
  }
  return regions;
}

// The bend of the curve or circle form: the angle the reference box's width turns through.
double bend_angle(const TextStyle& style, const TextForm& form, double w, double h) {
  // The height cap keeps the bend radius w / angle at least 1.2 h, and zero height gives no cap.
  // For a circle the width spans w / (circle / 2) radians, so w 100 on circle 200 bends 1 radian,
  // held below a full turn. An arc is in degrees, held under 330, and keeps its sign to bend the
  // other way.
  const double by_height = h > 0 ? w / (1.2 * h) : INFINITY;
  if (form.circle > 0) return std::min({w / (form.circle / 2), by_height, 0.97 * 2 * std::numbers::pi});
  if (style.arc == 0) return 0;
  return std::copysign(std::min({std::abs(style.arc) * kDegrees, by_height, 330 * kDegrees}), style.arc);
}

std::vector<Region> stencilled(const std::vector<Region>& letters, double width) {
  const geometry::Box box = geometry::box_of(std::span<const Region>(letters));
  // The frame is the letters' box grown by 4 * width + 2, so stencil 1 adds 6 on every side.
  // Subtracting the letters leaves the background plus one piece per enclosed counter.
  if (box.empty()) return letters;
  const double margin = 4 * width + 2;
  const std::vector<Region> frame{geometry::make_region(
      {{box.min_x - margin, box.min_y - margin}, {box.max_x + margin, box.min_y - margin},
       {box.max_x + margin, box.max_y + margin}, {box.min_x - margin, box.max_y + margin}})};
  auto pieces = geometry::subtract(frame, letters);
  // Fewer than two pieces means no enclosed counters, so there is nothing to hold up and the
  // letters stay whole.
  if (pieces.size() < 2) return letters;
  std::sort(pieces.begin(), pieces.end(), [](const Region& a, const Region& b) { return a.area > b.area; });
  const Region background = pieces.front();
  pieces.erase(pieces.begin());
  const auto bridged = bridge_islands(background, std::move(pieces), width);
  // The counters are bridged to the background, and taking that joined shape out of the frame
  // gives the letters with gaps cut where the bars run.
  return geometry::subtract(frame, std::span<const Region>(&bridged.shape, 1));
}

// Title case upper-cases the first character and any character that follows one of these.
constexpr std::u32string_view kTitleBreaks = U" -\u2013(/\"\u201c";

}  // namespace

// ---- style records ----

LayoutOptions layout_options_from_json(const Json& style) {
  // Only style and form come from JSON; lead, alignment, spacing and no_weld keep their defaults.
  LayoutOptions options;
  options.style = text_style_from_json(style);
  options.form = text_form_from_json(style);
  return options;
}

// Rejects NaN, infinities, zero and negative sizes.
bool is_text_size(double size) { return std::isfinite(size) && size > 0 && size <= kMaxTextSize; }

TextStyle text_style_from_json(const Json& stored) {
  TextStyle style;
  // A value that is not one of the four names falls back to as-typed.
  const auto text_case = model::choice_or(model::member(stored, "case"), {"as-typed", "upper", "lower", "title"},
                                          "as-typed");
  style.text_case = text_case == "upper" ? TextCase::upper
                    : text_case == "lower" ? TextCase::lower
                    : text_case == "title" ? TextCase::title
                                           : TextCase::as_typed;
  // Slant is degrees in [-20, 30] and stretch a percentage in [50, 200], as apply_text_style
  // divides it by 100; bold and arc default to 0.
  style.slant = model::clamped_number(model::member(stored, "slant"), 0, -20, 30);
  style.stretch = model::clamped_number(model::member(stored, "stretch"), 100, 50, 200);
  style.bold = model::clamped_number(model::member(stored, "bold"), 0, 0, 3);
  style.arc = model::clamped_number(model::member(stored, "arc"), 0, -180, 180);
  return style;
}

TextForm text_form_from_json(const Json& stored) {
  return {model::clamped_number(model::member(stored, "circle"), 0, 0, 2000),
          model::clamped_number(model::member(stored, "stencil"), 0, 0, 5)};
}

Json to_json(const TextStyle& style) {
  // Indexed by the enumerator's value, so this order must match TextCase.
  constexpr std::string_view names[] = {"as-typed", "upper", "lower", "title"};
  return Json{{"case", names[int(style.text_case)]}, {"slant", style.slant}, {"stretch", style.stretch},
              {"bold", style.bold}, {"arc", style.arc}};
}

Json to_json(const TextForm& form) { return Json{{"circle", form.circle}, {"stencil", form.stencil}}; }

bool is_identity(const TextStyle& style, const TextForm& form) {
  // Circle and stencil are read clamped to at least 0, so <= 0 means off.
  return style.slant == 0 && style.stretch == 100 && style.bold == 0 && style.arc == 0 && form.circle <= 0 &&
         form.stencil <= 0;
}

// Title case only raises first letters and never lowers the rest: "mr o'neil-smith" gives "Mr
// O'neil-Smith", since the apostrophe is not a break.
std::string apply_case(std::string_view text, TextCase text_case) {
  if (text_case == TextCase::as_typed) return std::string(text);
  std::u32string chars = decode_utf8_lenient(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (text_case == TextCase::upper) chars[i] = simple_upper(chars[i]);
    else if (text_case == TextCase::lower) chars[i] = simple_lower(chars[i]);
    else if (i == 0 || kTitleBreaks.find(chars[i - 1]) != std::u32string_view::npos) chars[i] = simple_upper(chars[i]);
  }
  return encode_utf8(chars);
}

// ---- geometry helpers ----

Polygon resample_closed(const Polygon& polygon, double step, std::size_t max_steps_per_edge) {
  // With fewer than two points or a step that is zero, negative or NaN, the polygon is returned
  // unchanged.
  if (polygon.size() < 2 || !(step > 0)) return polygon;
  Polygon out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const double length = geometry::distance(a, b);
    // Each edge, the closing one included, gets ceil(length / step) points held to [1,
    // max_steps_per_edge]; an edge of length 2.5 with step 1 gives points at t = 0, 1/3 and 2/3.
    // The end point is left out because it starts the next edge.
    const auto steps = std::clamp<std::size_t>(std::size_t(std::ceil(length / step)), 1, max_steps_per_edge);
    for (std::size_t k = 0; k < steps; ++k) {
      const double t = double(k) / double(steps);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  return out;
}

std::vector<Region> centred(std::vector<Region> regions) {
  const auto centre = geometry::box_of(std::span<const Region>(regions)).centre();
  return moved(std::move(regions), -centre.x, -centre.y);
}

std::vector<Region> apply_text_style(std::vector<Region> regions, const TextStyle& style, const TextForm& form,
                                     const geometry::Box& reference) {
  const double stretch = style.stretch / 100, shear = std::tan(style.slant * kDegrees);
  // Stretch scales x and slant shears x by y, so points on y = 0 keep their x.
  const auto sheared = [&](Point p) { return Point{p.x * stretch - p.y * shear, p.y}; };
  if (stretch != 1 || shear != 0) transform_points(regions, sheared);

  geometry::Box box;
  // The reference corners go through the same shear so the bend measures the slanted text; an
  // empty reference leaves w at 0 and no bend.
  if (!reference.empty())
    for (Point corner : {Point{reference.min_x, reference.min_y}, Point{reference.max_x, reference.min_y},
                         Point{reference.max_x, reference.max_y}, Point{reference.min_x, reference.max_y}})
      box.add(sheared(corner));
  const double w = box.width(), h = box.height();
  const double angle = w > 0 ? bend_angle(style, form, w, h) : 0;
  if (angle != 0) {
    // The line y = m, the reference bottom, is laid on a circle of that radius centred at (u, m +
    // radius), with arc length kept: w 100 and angle pi / 2 give a radius near 63.7. Points above
    // m (smaller y) get a larger r and land farther from the centre.
    const double radius = w / angle, u = (box.min_x + box.max_x) / 2, m = box.max_y;
    // The step tracks the width, w / 600, but never drops below 0.3.
    regions = resampled(std::move(regions), std::max(0.3, w / 600));
    transform_points(regions, [&](Point p) {
      const double k = (p.x - u) / radius, r = radius - (p.y - m);
      return Point{u + r * std::sin(k), m + radius - r * std::cos(k)};
    });
  }
  // Bent or sheared outlines can overlap, so they are united; with no transform this costly step
  // is skipped.
  if (stretch != 1 || shear != 0 || angle != 0) regions = geometry::unite(std::span<const Region>(regions));
  if (style.bold > 0) regions = geometry::offset(regions, style.bold, {geometry::JoinStyle::round});
  if (form.stencil > 0) regions = stencilled(regions, form.stencil);
  return regions;
}

// ---- bridges ----

BridgeResult bridge_islands(const Region& main, std::vector<Region> islands, double width) {
  // Islands go largest first and only the largest 150 are kept; the rest are left out of the
  // result.
  std::sort(islands.begin(), islands.end(), [](const Region& a, const Region& b) { return a.area > b.area; });
  if (islands.size() > 150) islands.resize(150);
  PointGrid grid(5);
  // The grid starts with the main region's contours sampled every 1 unit; each island's samples
  // are added after it is bridged, so smaller islands may bridge to larger ones.
  grid.add(resample_closed(main.outer, 1));
  for (const auto& hole : main.holes) grid.add(resample_closed(hole, 1));

  std::vector<Region> all{main};
  for (const Region& island : islands) {
    const Polygon samples = resample_closed(island.outer, 1);
    // About 600 samples per island are tried: 1800 samples give every 3rd.
    const std::size_t every = std::max<std::size_t>(1, samples.size() / 600);
    std::optional<std::pair<Point, Point>> best;
    double best_distance = INFINITY;
    for (std::size_t i = 0; i < samples.size(); i += every) {
      // Passing best_distance lets only a nearer point replace the current pair.
      if (auto near = grid.nearest(samples[i], 400, best_distance)) {
        best_distance = geometry::distance(samples[i], *near);
        best = {samples[i], *near};
      }
    }
    all.push_back(island);
    // An island with no point found within range stays unbridged and is counted in separate if it
    // survives the union.
    if (best) all.push_back(geometry::make_region(bar(best->first, best->second, width, 0.75 * width)));
    grid.add(samples);
  }
  auto pieces = geometry::unite(std::span<const Region>(all));
  BridgeResult result;
  if (pieces.empty()) return result;
  auto largest = std::max_element(pieces.begin(), pieces.end(),
                                  [](const Region& a, const Region& b) { return a.area < b.area; });
  result.shape = *largest;
  // separate counts the pieces other than the largest that still stand alone, ignoring specks of
  // area 1 or less.
  for (auto it = pieces.begin(); it != pieces.end(); ++it)
    if (it != largest && it->area > 1) ++result.separate;
  return result;
}

// ---- lines ----

namespace {

// The glyphs united. A sweep along x gathers glyphs whose extents overlap into groups; groups lie
// apart, so each is united on its own and the work grows with the line's length, not its square.
std::vector<Region> unite_glyphs(const std::vector<std::vector<Polygon>>& glyphs) {
  std::vector<std::pair<geometry::Box, std::size_t>> spans;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    geometry::Box box;
    for (const Polygon& polygon : glyphs[i]) box.add(geometry::box_of(std::span<const Point>(polygon)));
    if (!box.empty()) spans.push_back({box, i});
  }
  // Sorted by left edge so one pass can build the groups.
  std::ranges::sort(spans, {}, [](const auto& span) { return span.first.min_x; });
  std::vector<Region> regions;
  std::vector<Polygon> group;
  double group_end = -INFINITY;
  const auto flush = [&] {
    auto united = unite_non_zero(group);
    regions.insert(regions.end(), std::make_move_iterator(united.begin()), std::make_move_iterator(united.end()));
    group.clear();
  };
  for (const auto& [box, index] : spans) {
    // A glyph starting right of everything in the group closes it: boxes [0,5], [4,9], [10,12]
    // give groups {[0,5], [4,9]} and {[10,12]}. Glyphs with empty boxes were left out above.
    if (!group.empty() && box.min_x > group_end) flush();
    group_end = group.empty() ? box.max_x : std::max(group_end, box.max_x);
    group.insert(group.end(), glyphs[index].begin(), glyphs[index].end());
  }
  if (!group.empty()) flush();
  return regions;
}

}  // namespace

ShapedLine make_shaped_line(const LoadedFont& font, std::string_view text, double size, double letter_spacing) {
  const auto chars = decode_utf8_lenient(text);
  const bool has_letter = std::any_of(chars.begin(), chars.end(), is_letter);
  // Text without any letter is shaped left to right; otherwise direction is automatic. Size uses
  // the cap-height mode, and non-finite spacing becomes 0.
  ShapeOptions options{has_letter ? DirectionChoice::automatic : DirectionChoice::ltr, size, SizeMode::cap_height,
                       std::isfinite(letter_spacing) ? letter_spacing : 0};
  const ShapedText shaped = shape_text(font, text, options);
  ShapedLine line;
  line.missing = shaped.missing;
  for (const auto& glyph : shaped.glyphs)
    if (!glyph.polygons.empty()) line.glyphs.push_back(glyph.polygons);
  line.regions = unite_glyphs(line.glyphs);
  const auto box = geometry::box_of(std::span<const Region>(line.regions));
  const auto centre = box.centre();
  line.regions = moved(std::move(line.regions), -centre.x, -centre.y);
  // Glyph polygons take the same shift as the regions so both stay aligned.
  for (auto& glyph : line.glyphs)
    for (auto& polygon : glyph)
      for (auto& p : polygon) p = {p.x - centre.x, p.y - centre.y};
  line.width = box.width();
  line.height = box.height();
  return line;
}

TextEngine::TextEngine(FontSource fonts) : fonts_(std::move(fonts)) {}

std::shared_ptr<const ShapedLine> TextEngine::line(std::string_view text, std::string_view font_id, double size,
                                                   double letter_spacing, std::string* error) {
  // Non-finite spacing becomes 0 before the key is built, so no NaN, which is never equal to
  // itself, enters the cache key.
  if (!std::isfinite(letter_spacing)) letter_spacing = 0;
  auto key = std::make_tuple(std::string(font_id), size, letter_spacing, std::string(text));
  {
    // The lock is released during loading and shaping, so two threads can shape the same line;
    // emplace keeps whichever was stored first and both callers get that one.
    std::lock_guard lock(mutex_);
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
  }
  const FontLoad load = fonts_(font_id);
  if (!load.font) {
    // A failed load is not cached and gives null; the error is copied only when a place for it is
    // given.
    if (error) *error = load.error;
    return nullptr;
  }
  auto shaped = std::make_shared<const ShapedLine>(make_shaped_line(*load.font, text, size, letter_spacing));
  std::lock_guard lock(mutex_);
  return cache_.emplace(std::move(key), std::move(shaped)).first->second;
}

TextLayout layout_text(TextEngine& engine, std::string_view text, std::string_view font_id, double size,
                       const LayoutOptions& options) {
  TextLayout layout;
  // Counts code points by skipping UTF-8 continuation bytes: "héllo" is 6 bytes but 5 characters.
  const auto characters = std::ranges::count_if(text, [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; });
  if (std::size_t(characters) > kMaxTextCharacters) {
    layout.error = kTextTooLong;
    return layout;
  }
  const std::string cased = apply_case(text, options.style.text_case);
  std::vector<std::string> lines;
  // Lines that are blank after trimming are dropped, so they add no vertical space and are not
  // counted in lines.
  for (auto line : model::split_lines(cased))
    if (auto trimmed = model::trim_whitespace(line); !trimmed.empty()) lines.emplace_back(trimmed);
  layout.lines = lines.size();
  if (lines.empty()) return layout;

  std::vector<std::shared_ptr<const ShapedLine>> shaped;
  for (const auto& line : lines) {
    auto one = engine.line(line, font_id, size, options.spacing, &layout.error);
    if (!one) {
      // A null line with no error message means the font is still loading; in either case no
      // regions are returned.
      layout.loading = layout.error.empty();
      return layout;
    }
    shaped.push_back(std::move(one));
  }
  double widest = 0;
  for (const auto& line : shaped) widest = std::max(widest, line->width);
  const double pitch = size * options.lead;
  const double n = double(shaped.size());
  std::vector<Region> regions;
  std::vector<std::vector<Region>> glyphs;
  bool every_line_has_glyphs = true;
  for (std::size_t i = 0; i < shaped.size(); ++i) {
    const auto& line = *shaped[i];
    const double dx = options.align == Align::left    ? (line.width - widest) / 2
                      : options.align == Align::right ? (widest - line.width) / 2
                                                      : 0;
    // Lines are spread evenly about y = 0: three lines at pitch 10 sit at -10, 0 and 10.
    const double dy = (double(i) - (n - 1) / 2) * pitch;
    auto placed = moved(line.regions, dx, dy);
    regions.insert(regions.end(), placed.begin(), placed.end());
    // Missing characters are merged across lines, first seen first, without repeats.
    for (const auto& c : line.missing)
      if (std::find(layout.missing.begin(), layout.missing.end(), c) == layout.missing.end())
        layout.missing.push_back(c);
    every_line_has_glyphs = every_line_has_glyphs && !line.glyphs.empty();
    // Without welding each glyph is united on its own and placed with its line's offsets.
    if (options.no_weld)
      for (const auto& glyph : line.glyphs) glyphs.push_back(moved(unite_non_zero(glyph), dx, dy));
  }
  // Glyphs are kept only when every line produced some.
  const bool keep_glyphs = options.no_weld && every_line_has_glyphs;

  if (!is_identity(options.style, options.form)) {
    // The block is centred first so its box serves as one shared reference; each glyph is styled
    // against it, so all glyphs bend along the same arc.
    const auto centre = geometry::box_of(std::span<const Region>(regions)).centre();
    regions = moved(std::move(regions), -centre.x, -centre.y);
    const auto reference = geometry::box_of(std::span<const Region>(regions));
    if (keep_glyphs) {
      for (auto& glyph : glyphs)
        glyph = apply_text_style(moved(std::move(glyph), -centre.x, -centre.y), options.style, options.form,
                                 reference);
      regions.clear();
      for (const auto& glyph : glyphs) regions.insert(regions.end(), glyph.begin(), glyph.end());
    } else {
      regions = apply_text_style(std::move(regions), options.style, options.form, reference);
    }
  }
  // The styled result is centred again, and width and height come from the box before that move.
  const auto box = geometry::box_of(std::span<const Region>(regions));
  const auto centre = box.centre();
  layout.regions = moved(std::move(regions), -centre.x, -centre.y);
  if (keep_glyphs) {
    for (auto& glyph : glyphs) glyph = moved(std::move(glyph), -centre.x, -centre.y);
    layout.glyphs = std::move(glyphs);
  }
  layout.width = box.width();
  layout.height = box.height();
  return layout;
}

// Each outer contour and hole becomes its own space-separated subpath, shifted by offset.
std::string layout_path_data(const TextLayout& layout, Point offset) {
  std::string data;
  const auto append = [&](const Polygon& polygon) {
    if (!data.empty()) data += ' ';
    geometry::append_polygon_path_data(data, polygon, offset);
  };
  for (const auto& region : layout.regions) {
    append(region.outer);
    for (const auto& hole : region.holes) append(hole);
  }
  return data;
}

}  // namespace corvane::text
