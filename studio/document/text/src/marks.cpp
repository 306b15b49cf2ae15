/*
 * Turns laid-out text into marks and merges shapes. weld joins separate regions into one by adding
 * bars between nearest points, round by round; text_marks gives engrave regions or score outlines,
 * and clip_score_lines keeps only the parts of score lines inside a shape. base_text lays out the
 * base's text, shrinks it until its box fits the base core, and turns it into marks. covering_font
 * and missing_glyphs_issue report missing characters and offer a catalogue font that has them.
 */
#include "studio/document/text/marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/clipping.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/shaping.h"
#include "studio/document/text/src/text_geometry.h"

namespace corvane::text {
namespace {

double perimeter(const Polygon& polygon) {
  double length = 0;
  // The closing edge from the last point back to the first is included.
  for (std::size_t i = 0; i < polygon.size(); ++i) length += geometry::distance(polygon[i], polygon[(i + 1) % polygon.size()]);
  return length;
}

// At most `count` points spread evenly along every contour of the region.
std::vector<Point> samples(const Region& region, std::size_t count) {
  std::vector<Point> points;
  const auto add = [&](const Polygon& contour) {
    // The step floor of 1e-3 keeps a degenerate contour from giving a zero step. The resampled
    // points are then thinned: 1000 points with count 240 give every 5th, 200 points.
    const double step = std::max(perimeter(contour) / double(count), 1e-3);
    auto sampled = resample_closed(contour, step);
    const std::size_t every = std::max<std::size_t>(1, (sampled.size() + count - 1) / count);
    for (std::size_t i = 0; i < sampled.size(); i += every) points.push_back(sampled[i]);
  };
  add(region.outer);
  for (const auto& hole : region.holes) add(hole);
  return points;
}

void drop_holes(Region& region, double below) {
  // Holes whose absolute area is below the limit are removed; an infinite limit removes them all.
  // The region's group is kept.
  std::erase_if(region.holes, [&](const Polygon& hole) { return std::abs(geometry::signed_area(hole)) < below; });
  region = geometry::make_region(std::move(region.outer), std::move(region.holes), region.group);
}

std::size_t largest_index(const std::vector<Region>& pieces) {
  return std::size_t(std::max_element(pieces.begin(), pieces.end(),
                                      [](const Region& a, const Region& b) { return a.area < b.area; }) -
                     pieces.begin());
}

bool is_latin(char32_t c) {
  // Covers ASCII, Latin-1 and Latin Extended-A and B, Latin Extended Additional, General
  // Punctuation, Currency Symbols and Letterlike Symbols.
  return c <= 0x024F || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x214F);
}

}  // namespace

Region weld(std::span<const Region> regions, const WeldOptions& options) {
  std::vector<Region> pieces(regions.begin(), regions.end());
  // The border grows every piece with round joins before welding, so pieces closer than twice the
  // border merge at once.
  if (options.border > 0) pieces = geometry::offset(pieces, options.border, {geometry::JoinStyle::round});
  pieces = geometry::filter_regions(pieces, 0.5);
  for (auto& piece : pieces) drop_holes(piece, options.solid ? INFINITY : options.min_hole);
  if (pieces.empty()) return {};
  // Bars use the given bridge width, else 1.5 times the border but at least 2; border 2 gives 3.
  // The result is never under 1.
  const double width = std::max(1.0, options.bridge ? *options.bridge : std::max(2.0, 1.5 * options.border));

  for (int round = 0; round < kWeldRounds && pieces.size() > 1; ++round) {
    // Each round links the largest piece to the single nearest other piece, found by comparing 240
    // samples on the largest with 160 on each other piece.
    const std::size_t main = largest_index(pieces);
    const auto main_points = samples(pieces[main], 240);
    double best = INFINITY;
    Point from, to;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i == main) continue;
      for (Point q : samples(pieces[i], 160))
        for (Point p : main_points)
          if (const double d = geometry::distance(p, q); d < best) {
            best = d;
            from = p;
            to = q;
          }
    }
    const auto joined = [&](double bar_width, double extend) {
      std::vector<Region> all = pieces;
      all.push_back(geometry::make_region(bar(from, to, bar_width, extend)));
      return geometry::unite(std::span<const Region>(all));
    };
    auto next = joined(width, 0.6 * width);
    // If the bar did not reduce the piece count, a wider and longer bar is tried: width 3 first
    // gives bar 3 extended 1.8, then 4.8 extended 5.4. If that also fails, welding stops.
    if (next.size() >= pieces.size()) next = joined(width * 1.6, 3 * 0.6 * width);
    if (next.size() >= pieces.size()) break;
    pieces = std::move(next);
  }
  // Only the largest piece is returned; any piece never joined is discarded.
  Region result = pieces[largest_index(pieces)];
  // Holes are dropped again because the bars can close new ones.
  if (options.solid) drop_holes(result, INFINITY);
  return result;
}

TextMarks text_marks(const TextLayout& layout, TextMark mark) {
  TextMarks marks;
  // Engraving keeps the regions; scoring turns each outer contour and hole into a separate
  // polygon.
  if (mark == TextMark::engrave) {
    marks.engrave = layout.regions;
    return marks;
  }
  const auto outline = [&](const std::vector<Region>& regions) {
    for (const auto& region : regions) {
      marks.score.push_back(region.outer);
      marks.score.insert(marks.score.end(), region.holes.begin(), region.holes.end());
    }
  };
  // When glyphs were kept, each glyph is outlined on its own instead of the welded block.
  if (layout.glyphs)
    for (const auto& glyph : *layout.glyphs) outline(glyph);
  else
    outline(layout.regions);
  return marks;
}

std::vector<Polygon> clip_score_lines(std::span<const Polygon> lines, std::span<const Region> shape) {
  std::vector<Polygon> kept;
  // A point counts as inside if any region of the shape holds it.
  const auto inside = [&](Point p) {
    return std::any_of(shape.begin(), shape.end(), [&](const Region& r) { return geometry::point_in_region(p, r); });
  };
  for (const Polygon& line : lines) {
    Polygon run;
    double run_length = 0;
    const auto close_run = [&] {
      // A run needs at least two points and a length of 0.6 or more; shorter pieces are dropped.
      if (run.size() >= 2 && run_length >= 0.6) kept.push_back(run);
      run.clear();
      run_length = 0;
    };
    // Each polygon is walked as a polyline from first to last point. A one-point line runs once
    // with a == b and gives a zero-length run that is dropped; an empty line gives nothing.
    for (std::size_t i = 0; i + 1 < line.size() || (i == 0 && line.size() == 1); ++i) {
      const Point a = line[i], b = line.size() > 1 ? line[i + 1] : line[i];
      // Samples are at most 0.4 apart, with up to 100000 per edge.
      const auto steps = std::clamp<std::size_t>(std::size_t(std::ceil(geometry::distance(a, b) / 0.4)), 1, 100000);
      for (std::size_t k = 0; k <= steps; ++k) {
        if (k == 0 && i > 0) continue;  // shared with the previous edge's last sample
        const double t = double(k) / double(steps);
        const Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        if (inside(p)) {
          if (!run.empty()) run_length += geometry::distance(run.back(), p);
          run.push_back(p);
        } else {
          close_run();
        }
      }
    }
    close_run();
  }
  return kept;
}

// Zero radius gives infinity; any other radius gives 1 / radius.
double angle_per_mm(double radius) { return radius == 0 ? INFINITY : 1 / radius; }

std::vector<Polygon> text_round_circle(std::span<const Polygon> polygons, double radius, CircleSide side) {
  std::vector<Polygon> out;
  // A zero, negative or NaN radius gives no polygons.
  if (!(radius > 0)) return out;
  for (const Polygon& polygon : polygons) {
    Polygon mapped;
    for (Point p : resample_closed(polygon, 0.5, 200)) {
      // x becomes arc length and angle 0 lands at (0, -r). On top, r = radius - y, so radius 50
      // sends (0, -5) to (0, -55). On the bottom, angle starts at pi and runs the other way, with
      // r = radius + y.
      const double angle = side == CircleSide::top ? p.x / radius : std::numbers::pi - p.x / radius;
      const double r = side == CircleSide::top ? radius - p.y : radius + p.y;
      mapped.push_back({r * std::sin(angle), -r * std::cos(angle)});
    }
    out.push_back(std::move(mapped));
  }
  return out;
}

BaseText base_text(TextEngine& engine, const Json& params, const BaseShape& base) {
  BaseText result;
  const std::string text = model::text_or(model::member(params, "baseText"), "");
  // Text that is blank after trimming gives an empty result.
  if (model::trim_whitespace(text).empty()) return result;
  std::string font = model::text_or(model::member(params, "baseTextFont"), "");
  font = std::string(resolve_font_id(font));
  // An unknown font, or an empty one, falls back to "montserrat" after retired ids are resolved.
  if (!find_font(font)) font = "montserrat";
  const double size = model::clamped_number(model::member(params, "baseTextSize"), 5, 0.1, 1000);
  const bool score = model::text_or(model::member(params, "baseTextMark"), "") == "score";

  LayoutOptions options;
  options.lead = 1.45;
  // Only the first 300 characters are laid out, with line pitch 1.45 times the size.
  auto layout = layout_text(engine, model::first_characters(text, 300), font, size, options);
  result.loading = layout.loading;
  result.error = layout.error;
  result.missing = layout.missing;
  if (layout.regions.empty()) return result;

  // Corners may reach R - T - 3 beyond the core (a corner inside counts by how far inside it is, so a
  // small corner radius still leaves a text that fits).
  const double allowed = base.corner_radius - base.thickness - 3;
  // Signed distance to the core, negative inside; a core with fewer than 3 points reports 0 for
  // every point.
  const auto outside = [&](Point p) {
    if (base.core.size() < 3) return 0.0;
    const double d = geometry::distance_to_polygon(p, base.core);
    return geometry::point_in_polygon(p, base.core) ? -d : d;
  };
  double scale = 1;
  // The scale drops 4% a step (1, 0.96, 0.9216, ...) until all four corners of the centred text
  // box fit, and stops at 0.05 even if they do not. With corner radius 10 and thickness 2, corners
  // may sit up to 5 outside the core.
  while (scale > 0.05) {
    const double hw = layout.width * scale / 2, hh = layout.height * scale / 2;
    const bool fits = outside({-hw, -hh}) <= allowed && outside({hw, -hh}) <= allowed &&
                      outside({hw, hh}) <= allowed && outside({-hw, hh}) <= allowed;
    if (fits) break;
    scale = std::max(0.05, scale * 0.96);
    if (scale == 0.05) break;
  }
  // The layout is centred on the origin, so scaling about it keeps it centred.
  for (auto& region : layout.regions) {
    for (auto& p : region.outer) p = {p.x * scale, p.y * scale};
    for (auto& hole : region.holes)
      for (auto& p : hole) p = {p.x * scale, p.y * scale};
    region = geometry::make_region(std::move(region.outer), std::move(region.holes));
  }
  // Glyphs were not scaled, so they are dropped and scoring uses the scaled regions.
  layout.glyphs.reset();
  auto marks = text_marks(layout, score ? TextMark::score : TextMark::engrave);
  result.engrave = std::move(marks.engrave);
  result.score = std::move(marks.score);
  result.width = layout.width * scale;
  result.height = layout.height * scale;
  result.scale = scale;
  return result;
}

std::string covering_font(std::span<const std::string> missing, const FontSource& fonts) {
  std::u32string wanted;
  for (const auto& character : missing) wanted += decode_utf8_lenient(character);
  for (const auto& entry : kFontCatalogue) {
    // Fonts are tried in catalogue order and the first that has a glyph for every wanted character
    // wins; with nothing wanted, the first font that loads wins.
    const FontLoad load = fonts(entry.id);
    if (load.font && std::ranges::all_of(wanted, [&](char32_t c) { return load.font->glyph_of(c) != 0; }))
      return std::string(entry.id);
  }
  return {};
}

namespace {

// The font's family without its weight: "Use Fredoka", "Use Corvane Serif".
std::string fix_label(std::string_view id) {
  const FontEntry* entry = find_font(id);
  // An id missing from the catalogue is used as the name. Suffixes are tested in list order, so
  // "Fredoka Bold" gives "Use Fredoka".
  std::string name(entry ? entry->name : id);
  for (std::string_view weight : {" ExtraBold", " Bold", " Black", " Regular"})
    if (name.ends_with(weight)) name.resize(name.size() - weight.size());
  return "Use " + name;
}

}  // namespace

std::optional<model::Issue> missing_glyphs_issue(std::span<const std::string> missing, std::string_view font_id,
                                                 std::string_view cover, std::string_view font_field) {
  // No issue when nothing is missing.
  if (missing.empty()) return std::nullopt;
  bool latin = true;
  std::string listed;
  for (const auto& character : missing) {
    // One non-Latin code point in any missing character makes the whole set non-Latin.
    for (char32_t c : decode_utf8_lenient(character)) latin = latin && is_latin(c);
    if (!listed.empty()) listed += ' ';
    listed += "\u201c" + character + "\u201d";
  }
  model::Issue issue{"MISSING_GLYPHS", model::IssueLevel::error, "The font has no " + listed + ".", {}, {}, {}};
  // Non-Latin characters get upload advice and no fix; Latin ones get a fix only when a covering
  // font exists and differs from the current font once resolved.
  if (!latin) {
    issue.message += " Upload a font that covers these letters (Font \u203a Upload font\u2026).";
  } else if (!cover.empty() && resolve_font_id(font_id) != cover) {
    issue.fixes.push_back({"font", fix_label(cover), true,
                           [field = std::string(font_field), to = std::string(cover)](const model::DesignParams& p) {
                             return p.with(field, to);
                           }});
  }
  return issue;
}

}  // namespace corvane::text
