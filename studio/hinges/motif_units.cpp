/*
 * Builds motif units and keeps recent ones. MotifUnits::unit keys a request by unit_key, looks in
 * units_ under the mutex, builds outside the lock and then stores the result. traced keeps a
 * picture's parsed level apart in pictures_, so changing invert or aspect reuses the trace. Both
 * lists evict from the front and find does not reorder them, so the oldest stored entry goes
 * first. The level used comes from picture_level, which maps the cut share to an index into the
 * '|'-separated levels.
 */
#include "studio/hinges/motif_units.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/text/layout.h"
#include "studio/hinges/motifs.h"
#include "studio/hinges/fretwork.h"

namespace corvane::hinges {
namespace {

using geometry::Polygon;
using geometry::Region;

constexpr std::size_t kMostUnits = 24;
constexpr std::size_t kMostPictures = 12;

// Each region adds its outer contour and then its holes, flattening regions into plain contours.
std::vector<Polygon> contours_of(const std::vector<Region>& regions) {
  std::vector<Polygon> out;
  for (const Region& region : regions) {
    out.push_back(region.outer);
    out.insert(out.end(), region.holes.begin(), region.holes.end());
  }
  return out;
}

// Splits on '|': "a||b" gives "a", "", "b"; a trailing '|' adds nothing, and an empty string gives
// no levels.
std::vector<std::string_view> split_levels(std::string_view levels) {
  std::vector<std::string_view> out;
  while (!levels.empty()) {
    const std::size_t bar = levels.find('|');
    out.push_back(levels.substr(0, bar));
    if (bar == std::string_view::npos) break;
    levels.remove_prefix(bar + 1);
  }
  return out;
}

// One level's closed outlines, united even-odd so a traced outline's inner contours stay holes.
std::vector<Polygon> level_outlines(const MotifArt& art) {
  const std::vector<std::string_view> levels = split_levels(art.levels);
  if (levels.empty()) return {};
  // Only the level picked by cut is parsed; a parse error yields no outlines.
  const geometry::PathDataResult read = geometry::parse_path_data(levels[picture_level(art.cut, levels.size())]);
  if (!read.ok()) return {};
  // Open contours and those with fewer than three points are dropped before the union.
  std::vector<Polygon> closed;
  for (const geometry::Contour& contour : read.contours)
    if (contour.closed && contour.points.size() >= 3) closed.push_back(contour.points);
  return contours_of(geometry::unite(std::span(closed), {.fill = geometry::FillRule::even_odd}));
}

// Pictures key on the level index rather than on cut, so cuts that pick the same level share an
// entry; words key on font and text; library motifs key on their id alone.
std::string unit_key(std::string_view motif, const MotifArt& art) {
  if (motif == kPictureMotif)
    return std::string(motif) + "\n" + std::to_string(picture_level(art.cut, split_levels(art.levels).size())) + "\n" +
           (art.invert ? "1" : "0") + "\n" + std::to_string(art.aspect) + "\n" + art.levels;
  if (motif == kTextMotif) return std::string(motif) + "\n" + art.font_id + "\n" + art.text;
  return std::string(motif);
}

}  // namespace

// cut is clamped to 0–100, scaled over count - 1 and rounded: with 5 levels, cut 50 gives 2, 60
// gives 2.4 → 2 and 63 gives 2.52 → 3.
std::size_t picture_level(double cut, std::size_t count) {
  if (count < 2) return 0;
  const double at = std::round(std::clamp(cut, 0.0, 100.0) / 100 * static_cast<double>(count - 1));
  return std::min(count - 1, static_cast<std::size_t>(at));
}

std::vector<Polygon> normalised(std::vector<Polygon> contours) {
  const geometry::Box box = geometry::box_of(std::span<const Polygon>(contours));
  const double side = std::max(box.width(), box.height());
  // Zero or NaN extent returns empty. For box 0–50 × 0–20 the side is 50 and the centre (25, 10),
  // so (50, 20) maps to (50, 20) and (0, 0) maps to (-50, -20).
  if (!(side > 0)) return {};
  const geometry::Point mid = box.centre();
  for (Polygon& contour : contours)
    for (geometry::Point& q : contour) q = {(q.x - mid.x) * 100 / side, (q.y - mid.y) * 100 / side};
  return contours;
}

namespace {

// A picture's outlines as they are, or taken out of the picture's rectangle.
std::vector<Polygon> dark_or_light(std::vector<Polygon> outlines, const MotifArt& art) {
  // Missing outlines stay empty even when inverted, rather than becoming the whole rectangle.
  if (outlines.empty() || !art.invert) return outlines;
  const geometry::Box frame = picture_frame(art.aspect);
  const std::vector<Region> whole{geometry::make_region(geometry::rectangle(0, 0, frame.max_x, frame.max_y))};
  // Uniting even-odd first means a hole in the dark shape comes out as a piece of the light one.
  const std::vector<Region> dark = geometry::unite(std::span(outlines), {.fill = geometry::FillRule::even_odd});
  return contours_of(geometry::subtract(whole, dark));
}

}  // namespace

geometry::Box picture_frame(double aspect) {
  // Aspect 2 gives a 100 × 50 frame and 0.5 a 50 × 100 one; values outside 0.1–10 are clamped
  // first.
  const double a = std::clamp(aspect, 0.1, 10.0);
  return {0, 0, a >= 1 ? kPictureFrame : kPictureFrame * a, a >= 1 ? kPictureFrame / a : kPictureFrame};
}

std::vector<Polygon> picture_outlines(const MotifArt& art) { return dark_or_light(level_outlines(art), art); }

std::vector<Polygon> picture_unit(const MotifArt& art) { return normalised(picture_outlines(art)); }

std::vector<Polygon> text_unit(const MotifArt& art, text::TextEngine& engine) {
  // Blank words return early, without asking the engine for a layout.
  if (art.text.find_first_not_of(" \t\r\n") == std::string::npos) return {};
  const text::TextLayout laid = text::layout_text(engine, art.text, art.font_id, 100, {});
  if (laid.loading || !laid.error.empty()) return {};
  return normalised(contours_of(laid.regions));
}

std::vector<Polygon> MotifUnits::unit(std::string_view id, const MotifArt& art, text::TextEngine* engine) {
  // Words without an engine and unknown ids give nothing before any lock is taken.
  if (id == kTextMotif && engine == nullptr) return {};
  if (id != kPictureMotif && id != kTextMotif && !is_motif(id)) return {};
  std::string key = unit_key(id, art);
  {
    // The lock covers only lookup and store, and the returned copy is made while it is held. A
    // unit is built unlocked, so two threads may build the same key; keep then ignores the second
    // copy.
    std::lock_guard lock(mutex_);
    if (const std::vector<Polygon>* found = find(units_, key)) return *found;
  }
  std::vector<Polygon> made;
  if (id == kTextMotif) made = text_unit(art, *engine);
  else if (id == kPictureMotif) made = normalised(dark_or_light(traced(art), art));
  else made = motif(id, 100, 0, 0);
  std::lock_guard lock(mutex_);
  // Words whose font is still loading are not kept, so the next build sets them.
  if (!made.empty()) keep(units_, kMostUnits, std::move(key), made);
  return made;
}

// Tiles stay in frame coordinates, not normalised, so the frame's width and height are the repeat.
FretTile MotifUnits::tile(const MotifArt& art) {
  const geometry::Box frame = picture_frame(art.aspect);
  return {dark_or_light(traced(art), art), frame.max_x, frame.max_y};
}

std::vector<Polygon> MotifUnits::traced(const MotifArt& art) {
  // Keyed on level and levels only, so one trace serves dark and light units at any aspect.
  const std::string key = std::to_string(picture_level(art.cut, split_levels(art.levels).size())) + "\n" + art.levels;
  {
    std::lock_guard lock(mutex_);
    if (const std::vector<Polygon>* found = find(pictures_, key)) return *found;
  }
  std::vector<Polygon> made = level_outlines(art);
  std::lock_guard lock(mutex_);
  // Unlike units, empty traces are kept too.
  keep(pictures_, kMostPictures, key, made);
  return made;
}

// Linear search by key; the pointer refers into the list node, and callers copy from it while
// still holding the lock.
const std::vector<Polygon>* MotifUnits::find(std::list<Entry>& entries, const std::string& key) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
  return found == entries.end() ? nullptr : &found->second;
}

void MotifUnits::keep(std::list<Entry>& entries, std::size_t most, std::string key, std::vector<Polygon> value) {
  // An existing key is left as it is; otherwise the entry is appended and the front is dropped
  // while the list exceeds most.
  if (find(entries, key) != nullptr) return;
  entries.emplace_back(std::move(key), std::move(value));
  while (entries.size() > most) entries.pop_front();
}

}  // namespace corvane::hinges
