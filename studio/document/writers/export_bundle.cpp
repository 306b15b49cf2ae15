/*
 * Turns a Drawing into the files of an export. export_drawing picks the format and may flatten
 * curves with the CAD counts and remove cut lines that touching parts share, through
 * merge_shared_cuts, SegmentIndex and covered. plan_pages then splits the drawing into pages by
 * sheet, and each page is written as SVG, PDF, DXF, LightBurn XML or a raster picture.
 * bundle_of_pages packs several pages into a zip. Flattening and merging work on copies, and notes
 * gathered along the way tell the user what was changed or left out.
 */
#include "studio/document/writers/export_bundle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

#include "studio/document/archive/zip.h"
#include "studio/document/model/parts.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/dxf_writer.h"
#include "studio/document/writers/lbrn2_writer.h"
#include "studio/document/writers/pdf_writer.h"
#include "studio/document/writers/raster.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/svg_text.h"

namespace corvane::writers {
namespace {

using geometry::Point;

// Farthest, in millimetres, that an end of a seen segment may lie from a segment's line for the
// two to count as the same line.
constexpr double kSameLine = 0.01;
// Largest angle, in radians, between two segments that still counts as one direction.
constexpr double kSameDirection = 0.0002;
constexpr double kMinOverlap = 0.01;
// Leftover pieces shorter than this are dropped rather than kept as tiny cuts.
constexpr double kMinPiece = 0.02;
constexpr double kCell = 2;
constexpr double kMaxSpan = 10'000;  // mm

struct Segment {
  Point a, b;
};

// Straight segments seen so far, bucketed in a grid of the cells each segment passes through. A cell
// keeps its segments as a chain through one flat list, so adding costs no allocation per cell.
class SegmentIndex {
 public:
  // The cell of a coordinate within the indexable span: floor(v / kCell) without a library call,
  // which this loop makes for every piece of every cut line.
  static long long cell_of(double v) {
    // Truncates toward zero and steps down for negative non-integers. Example: v = −3 gives q =
    // −1.5, truncated to −1, which is more than −1.5, so the result is −2.
    const double q = v / kCell;
    const auto whole = static_cast<long long>(q);
    return whole - (static_cast<double>(whole) > q ? 1 : 0);
  }

  // Segments beyond any bed (a coordinate past 10 m, or longer than that) are left out: they are not
  // merged and cost no cells.
  static bool indexable(const Segment& s) {
    const auto inside = [](Point p) { return std::abs(p.x) <= kMaxSpan && std::abs(p.y) <= kMaxSpan; };
    return inside(s.a) && inside(s.b) && geometry::distance(s.a, s.b) <= kMaxSpan;
  }

  // Appends the cells that the segment, widened by the line tolerance, passes through (each once;
  // none when it is not indexable). The segment is cut into pieces no longer than a cell; the boxes of
  // the pieces, widened by the tolerance, hold every point near the segment and span few cells each.
  // A segment's cells are found once and serve both its look-up and its adding.
  static void append_cells(const Segment& s, std::vector<long long>& keys) {
    if (!indexable(s)) return;
    const std::size_t from = keys.size();
    // Example: a 5 mm segment is cut into ceil(5 / 2) = 3 pieces.
    const int pieces = std::max(1, static_cast<int>(std::ceil(geometry::distance(s.a, s.b) / kCell)));
    Point p = s.a;
    for (int k = 1; k <= pieces; ++k) {
      const double t = static_cast<double>(k) / pieces;
      const Point q{s.a.x + (s.b.x - s.a.x) * t, s.a.y + (s.b.y - s.a.y) * t};
      const long long x1 = cell_of(std::max(p.x, q.x) + kSameLine), y1 = cell_of(std::max(p.y, q.y) + kSameLine);
      for (long long x = cell_of(std::min(p.x, q.x) - kSameLine); x <= x1; ++x)
        for (long long y = cell_of(std::min(p.y, q.y) - kSameLine); y <= y1; ++y) keys.push_back((x << 32) ^ (y & 0xffffffffLL));
      p = q;
    }
    // Sorted and made unique at the end: neighbouring pieces share cells.
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end());
    keys.erase(std::unique(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end()), keys.end());
  }

  // Each cell's chain is a singly linked list through links_. The new link points at the cell's
  // previous head, and the head then stores the new link's index + 1, so 0 means empty.
  void add(const Segment& s, std::span<const long long> cells) {
    const auto id = static_cast<std::uint32_t>(segments_.size());
    segments_.push_back(s);
    stamps_.push_back(0);
    for (long long key : cells) {
      std::uint32_t& head = heads_[key];
      links_.push_back({id, head});
      head = static_cast<std::uint32_t>(links_.size());
    }
  }

  // Visits each segment that shares one of the cells, once.
  template <class Visit>
  void near(std::span<const long long> cells, Visit visit) {
    // A fresh stamp per query marks the segments already visited, so a segment found in several
    // cells is visited once.
    ++stamp_;
    for (long long key : cells) {
      auto found = heads_.find(key);
      if (found == heads_.end()) continue;
      for (std::uint32_t link = found->second; link != 0; link = links_[link - 1].next) {
        const std::uint32_t id = links_[link - 1].segment;
        if (stamps_[id] == stamp_) continue;
        stamps_[id] = stamp_;
        visit(segments_[id]);
      }
    }
  }

 private:
  struct Link {
    std::uint32_t segment;
    std::uint32_t next;  // the cell's previous link + 1; 0 ends the chain
  };

  std::vector<Segment> segments_;
  std::vector<std::uint32_t> stamps_;
  std::uint32_t stamp_ = 0;
  std::unordered_map<long long, std::uint32_t> heads_;  // a cell's last link + 1
  std::vector<Link> links_;
};

// The parameter interval [t0, t1] of `s` that lies on `seen`, when they share a line.
std::optional<std::pair<double, double>> covered(const Segment& s, const Segment& seen) {
  // `s` is parametrised from 0 at s.a to 1 at s.b; `seen` is projected onto that line.
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double length = std::hypot(dx, dy);
  const double sx = seen.b.x - seen.a.x, sy = seen.b.y - seen.a.y;
  const double seen_length = std::hypot(sx, sy);
  if (length <= 0 || seen_length <= 0) return std::nullopt;
  // Same direction either way round: touching parts draw their shared edge in opposite senses.
  const double cross = (dx * sy - dy * sx) / (length * seen_length);
  // Compares the sine of the angle between the segments, using the absolute cross product, so
  // opposite senses also pass.
  if (std::abs(cross) > std::sin(kSameDirection)) return std::nullopt;
  const double ux = dx / length, uy = dy / length;
  auto off_line = [&](Point p) { return std::abs((p.x - s.a.x) * uy - (p.y - s.a.y) * ux); };
  // Both ends of `seen` must lie within kSameLine of s's line. Example: s from (0, 0) to (10, 0)
  // and seen from (8, 0) to (3, 0) give t0 = 0.8 and t1 = 0.3, swapped below to [0.3, 0.8].
  if (off_line(seen.a) > kSameLine || off_line(seen.b) > kSameLine) return std::nullopt;
  double t0 = ((seen.a.x - s.a.x) * ux + (seen.a.y - s.a.y) * uy) / length;
  double t1 = ((seen.b.x - s.a.x) * ux + (seen.b.y - s.a.y) * uy) / length;
  if (t0 > t1) std::swap(t0, t1);
  // Clipped to s's own extent.
  t0 = std::max(t0, 0.0);
  t1 = std::min(t1, 1.0);
  if ((t1 - t0) * length <= kMinOverlap) return std::nullopt;
  return std::pair{t0, t1};
}

// Appends the value on the 0.0001 grid in shortest form; returns the value the text reads back as.
double append_merged_number(std::string& out, double value) {
  // Rounds half up to four decimals: 1.23456 becomes 1.2346. A rounded −0 is set to 0 so "-0" is
  // never written, and a non-finite value reads back as 0.
  double rounded = std::floor(value * 10000 + 0.5) / 10000;
  if (rounded == 0) rounded = 0.0;
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  out.append(buffer, ec == std::errc{} ? end : buffer);
  return ec == std::errc{} && std::isfinite(rounded) ? rounded : 0.0;
}

// The item as one path of the kept lines, written in the layer's own coordinates on the 0.0001 grid;
// its lines become what that path reads back as.
void rewrite_merged(DrawingItem& item, const std::vector<geometry::Contour>& kept, const geometry::Affine& m) {
  // The path data is written in the layer's own coordinates, so the layer transform is inverted. A
  // singular transform falls back to the identity.
  const double det = m.a * m.d - m.b * m.c;
  const geometry::Affine inverse = det == 0 ? geometry::Affine{}
                                            : geometry::Affine{m.d / det, -m.b / det, -m.c / det, m.a / det,
                                                               (m.c * m.f - m.d * m.e) / det,
                                                               (m.b * m.e - m.a * m.f) / det};
  std::string d;
  item.lines.clear();
  for (const geometry::Contour& line : kept) {
    geometry::Contour written{{}, line.closed};
    for (std::size_t k = 0; k < line.points.size(); ++k) {
      const Point p = geometry::apply(inverse, line.points[k]);
      d += d.empty() ? "M " : k == 0 ? " M " : " L ";
      // The rounded value is stored, so item.lines match what a reader of `d` gets back. The lines
      // are then mapped through m again below.
      written.points.push_back({append_merged_number(d, p.x), 0});
      d += ' ';
      written.points.back().y = append_merged_number(d, p.y);
    }
    if (line.closed) d += " Z";
    if (auto read = as_read(std::move(written))) {
      if (!m.is_identity())
        for (Point& p : read->points) p = geometry::apply(m, p);
      item.lines.push_back(std::move(*read));
    }
  }
  item.shape = PathShape{std::move(d)};
}

// For each item of the cut layers in drawing order, whether its box, widened by the line tolerance,
// meets another one's: only such items can share a line, and the others stay out of the index. Parts
// laid out apart (the usual case) then cost nothing here.
std::vector<bool> near_another(const Drawing& drawing) {
  std::vector<geometry::Box> boxes;
  for (const DrawingLayer& layer : drawing.layers) {
    if (!is_cut_layer(layer)) continue;
    for (const DrawingItem& item : layer.items) {
      geometry::Box box;
      for (const geometry::Contour& line : item.lines) box.add(geometry::box_of(line.points));
      boxes.push_back(box);
    }
  }
  std::vector<std::size_t> by_left(boxes.size());
  for (std::size_t k = 0; k < by_left.size(); ++k) by_left[k] = k;
  // Sorting by left edge lets the inner loop stop at the first box that starts too far right.
  std::ranges::sort(by_left, {}, [&](std::size_t k) { return boxes[k].min_x; });
  std::vector<bool> near(boxes.size(), false);
  for (std::size_t i = 0; i < by_left.size(); ++i) {
    const geometry::Box& a = boxes[by_left[i]];
    if (a.empty()) continue;
    for (std::size_t j = i + 1; j < by_left.size() && boxes[by_left[j]].min_x <= a.max_x + 2 * kSameLine; ++j) {
      const geometry::Box& b = boxes[by_left[j]];
      // Empty boxes never count as near, and boxes are compared on y only once they overlap on x.
      if (b.empty() || b.min_y > a.max_y + 2 * kSameLine || a.min_y > b.max_y + 2 * kSameLine) continue;
      near[by_left[i]] = near[by_left[j]] = true;
    }
  }
  return near;
}

}  // namespace

bool is_cut_layer(const DrawingLayer& layer) { return !layer.filled() && layer.operation == Operation::cut; }

std::string merge_note(double removed_mm) {
  return format_number(round_half_up(removed_mm)) + " mm of cut line that touching parts share is cut once, not twice.";
}

// Items are handled in drawing order. Each cut-layer item near another has its segments checked
// against those of earlier items already in the index, and the parts they cover are removed. The
// earlier item therefore keeps a shared edge and the later one loses it. Items with texts or
// pictures are only registered: their lines stay as they are, but later items can lose edges
// against them.
MergeResult merge_shared_cuts(Drawing& drawing) {
  MergeResult result;
  SegmentIndex index;
  std::vector<long long> cells;  // the current item's segments' cells, one after another
  const std::vector<bool> near = near_another(drawing);
  std::size_t item_number = 0;
  for (DrawingLayer& layer : drawing.layers) {
    if (!is_cut_layer(layer)) continue;
    for (DrawingItem& item : layer.items) {
      if (!near[item_number++]) continue;
      const bool register_only = !item.texts.empty() || !item.pictures.empty();
      std::vector<geometry::Contour> kept;
      bool changed = false;
      std::vector<Segment> item_segments;
      std::vector<std::size_t> cell_ends;  // where each item segment's cells end in `cells`
      cells.clear();
      for (const geometry::Contour& line : item.lines) {
        const std::size_t n = line.points.size();
        // A closed contour of three or more points includes the closing segment from its last
        // point back to its first.
        const std::size_t count = line.closed && n > 2 ? n : n - 1;
        geometry::Contour current;
        bool line_changed = false;
        // Ends the current run of kept points, keeping it as an open contour when it has at least
        // two points.
        auto flush = [&] {
          if (current.points.size() >= 2) kept.push_back(std::move(current));
          current = {};
        };
        for (std::size_t k = 0; k < count; ++k) {
          const Segment s{line.points[k], line.points[(k + 1) % n]};
          item_segments.push_back(s);
          const std::size_t cells_from = cells.size();
          SegmentIndex::append_cells(s, cells);
          cell_ends.push_back(cells.size());
          if (register_only) continue;
          std::vector<std::pair<double, double>> gone;
          index.near(std::span(cells).subspan(cells_from), [&](const Segment& seen) {
            if (auto span = covered(s, seen)) gone.push_back(*span);
          });
          const double length = geometry::distance(s.a, s.b);
          if (gone.empty()) {
            // An uncovered segment extends the current run.
            if (current.points.empty()) current.points.push_back(s.a);
            current.points.push_back(s.b);
            continue;
          }
          line_changed = true;
          std::sort(gone.begin(), gone.end());
          // The pieces of [0, 1] not covered by any interval.
          std::vector<std::pair<double, double>> pieces;
          double from = 0, removed = 0;
          for (auto [t0, t1] : gone) {
            if (t0 > from) pieces.push_back({from, t0});
            removed += std::max(0.0, t1 - std::max(t0, from));
            from = std::max(from, t1);
          }
          if (from < 1) pieces.push_back({from, 1});
          result.removed_mm += removed * length;
          auto at = [&](double t) { return Point{s.a.x + (s.b.x - s.a.x) * t, s.a.y + (s.b.y - s.a.y) * t}; };
          for (auto [t0, t1] : pieces) {
            // Pieces under kMinPiece are dropped without being added to removed_mm.
            if ((t1 - t0) * length < kMinPiece) continue;
            // A piece at the segment's start continues the run; any other piece starts a new run.
            if (t0 == 0 && !current.points.empty()) {
              current.points.push_back(at(t1));
            } else {
              flush();
              current.points = {at(t0), at(t1)};
            }
            // A gap follows a piece that ends before the segment does, so the run ends there.
            if (t1 < 1) flush();
          }
          if (pieces.empty() || pieces.back().second < 1) flush();
        }
        // An untouched line is kept whole with its closed flag. A changed closed line becomes open
        // runs.
        if (!line_changed) {
          kept.push_back(line);
          continue;
        }
        changed = true;
        flush();
      }
      // Segments are added only after all of the item's own segments have been checked, so an item
      // never merges against itself.
      for (std::size_t k = 0; k < item_segments.size(); ++k) {
        const std::size_t from = k == 0 ? 0 : cell_ends[k - 1];
        if (from == cell_ends[k]) continue;  // not indexable
        index.add(item_segments[k], std::span(cells).subspan(from, cell_ends[k] - from));
      }
      // Items with nothing removed keep their original shape.
      if (!changed) continue;
      ++result.changed_items;
      rewrite_merged(item, kept, layer.transform);
    }
  }
  return result;
}

namespace {

struct Page {
  model::SheetRect sheet;
  double extra = 0;  // the space below the sheets added to every page
};

// One file's share of the drawing: per layer, its items grouped by vertical shift (0: on the sheet,
// 1: below the sheets), and the shifts.
struct PagePlan {
  Page page;
  std::vector<std::array<std::vector<const DrawingItem*>, 2>> by_layer;
  std::vector<std::array<double, 2>> shifts;
};

double distance_to_rect(Point p, const model::SheetRect& r) {
  // Gives 0 for a point inside the rectangle.
  const double dx = std::max({r.x - p.x, 0.0, p.x - (r.x + r.w)});
  const double dy = std::max({r.y - p.y, 0.0, p.y - (r.y + r.h)});
  return std::hypot(dx, dy);
}

// Replaces the value of the first stroke-width attribute, or inserts one before the tag's last
// '>'.
std::string replace_stroke_width(std::string tag, std::string_view width) {
  const std::string key = "stroke-width=\"";
  std::size_t at = tag.find(key);
  if (at != std::string::npos) {
    std::size_t end = tag.find('"', at + key.size());
    if (end != std::string::npos) tag.replace(at + key.size(), end - at - key.size(), width);
    return tag;
  }
  const std::size_t close = tag.rfind('>');
  if (close != std::string::npos) tag.insert(close, std::string(" stroke-width=\"") + std::string(width) + "\"");
  return tag;
}

// The transform of a page's group of items, as the page writes it and a reader reads it back.
geometry::Affine group_transform(const Page& page, double dy, bool mirror) {
  if (mirror) return {-1, 0, 0, 1, written_number(page.sheet.x + page.sheet.w), written_number(dy)};
  return geometry::translation(written_number(-page.sheet.x), written_number(dy));
}

std::string page_svg(const Drawing& drawing, const PagePlan& plan, bool mirror, bool hairline) {
  const Page& page = plan.page;
  std::string out;
  append_drawing_head(out, drawing, page.sheet.w, page.sheet.h + page.extra);
  for (std::size_t l = 0; l < drawing.layers.size(); ++l) {
    const DrawingLayer& layer = drawing.layers[l];
    const auto& groups = plan.by_layer[l];
    // Layers with nothing on this page are left out.
    if (groups[0].empty() && groups[1].empty()) continue;
    // A layer that carries its written opening tag reuses it, with only the stroke width replaced
    // for hairlines.
    if (!layer.written_tag.empty()) {
      out += hairline && !layer.filled() ? replace_stroke_width(layer.written_tag, format_number(kHairlineWidth))
                                         : layer.written_tag;
      out += '\n';
    } else {
      append_layer_open(out, layer.id, layer.label, layer.paint, layer.colour,
                        hairline && !layer.filled() ? kHairlineWidth : layer.stroke_width);
    }
    // Group 0 holds items on the sheet and group 1 items below the sheets, each with its own
    // shift.
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].empty()) continue;
      const double dy = plan.shifts[l][g];
      if (mirror)
        out += "<g transform=\"matrix(-1 0 0 1 " + format_number(page.sheet.x + page.sheet.w) + ' ' +
               format_number(dy) + ")\">\n";
      else
        out += "<g transform=\"translate(" + format_number(-page.sheet.x) + ' ' + format_number(dy) + ")\">\n";
      for (const DrawingItem* item : groups[g]) {
        out += "  ";
        append_item(out, *item);
        out += '\n';
      }
      out += "</g>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

// The page as a drawing of its own, items moved where the page puts them (for the raster pictures).
Drawing page_drawing(const Drawing& drawing, const PagePlan& plan, bool mirror, bool hairline) {
  Drawing out;
  out.width = written_number(plan.page.sheet.w);
  out.height = written_number(plan.page.sheet.h + plan.page.extra);
  for (std::size_t l = 0; l < drawing.layers.size(); ++l) {
    const DrawingLayer& layer = drawing.layers[l];
    DrawingLayer& copy = out.layers.emplace_back();
    copy.label = layer.label;
    copy.colour = layer.colour;
    copy.paint = layer.paint;
    copy.operation = layer.operation;
    copy.stroke_width = hairline && !layer.filled() ? written_number(kHairlineWidth) : layer.stroke_width;
    for (std::size_t g = 0; g < 2; ++g) {
      const geometry::Affine m = group_transform(plan.page, plan.shifts[l][g], mirror);
      for (const DrawingItem* item : plan.by_layer[l][g]) {
        DrawingItem moved = *item;
        transform_item(moved, m);
        copy.items.push_back(std::move(moved));
      }
    }
  }
  return out;
}

std::vector<PagePlan> plan_pages(const Drawing& drawing, bool split) {
  std::vector<model::SheetRect> sheets = drawing.sheets;
  if (sheets.empty()) sheets.push_back({0, 0, drawing.width, drawing.height, {}});
  double bottom = 0;
  for (const auto& s : sheets) bottom = std::max(bottom, s.y + s.h);
  bool below_any = false;
  std::vector<std::vector<bool>> below(drawing.layers.size());
  for (std::size_t l = 0; l < drawing.layers.size(); ++l)
    for (const DrawingItem& item : drawing.layers[l].items) {
      // `bottom` is the lowest sheet edge; an item whose box starts at or below it counts as below
      // the sheets.
      const bool is_below = !item.box.empty() && item.box.min_y >= bottom;
      below[l].push_back(is_below);
      below_any = below_any || is_below;
    }
  // Pages get the space under the sheets only when some item sits there.
  const double extra = below_any ? std::max(0.0, drawing.height - bottom) : 0;

  std::vector<Page> pages;
  if (split && sheets.size() >= 2) {
    for (const auto& s : sheets) pages.push_back({s, extra});
  } else {
    pages.push_back({{0, 0, drawing.width, drawing.height, {}}, 0});
  }
  std::vector<PagePlan> plans;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const bool whole = pages.size() == 1;
    const model::SheetRect& sheet = pages[p].sheet;
    PagePlan& plan = plans.emplace_back();
    plan.page = pages[p];
    plan.by_layer.resize(drawing.layers.size());
    // Example: sheets at y 0 and 400, each 300 high, give bottom = 700. The second page shifts
    // both groups by −400, so an item at y 750 lands at 350, 50 below that page's sheet.
    plan.shifts.assign(drawing.layers.size(), {-sheet.y, whole ? -sheet.y : sheet.h - bottom});
    for (std::size_t l = 0; l < drawing.layers.size(); ++l) {
      for (std::size_t k = 0; k < drawing.layers[l].items.size(); ++k) {
        const DrawingItem& item = drawing.layers[l].items[k];
        // Empty items and items with unsafe pictures are left off every page.
        if (is_empty(item) || has_unsafe_picture(item)) continue;
        if (whole) {
          plan.by_layer[l][0].push_back(&item);
          continue;
        }
        // Items below the sheets go on every page.
        if (below[l][k]) {
          plan.by_layer[l][1].push_back(&item);
          continue;
        }
        // Other items go to the sheet nearest their box centre; a tie goes to the lower index, and
        // an empty box uses (0, 0).
        const Point centre = item.box.empty() ? Point{} : item.box.centre();
        std::size_t nearest = 0;
        for (std::size_t s = 1; s < sheets.size(); ++s)
          if (distance_to_rect(centre, sheets[s]) < distance_to_rect(centre, sheets[nearest])) nearest = s;
        if (nearest == p) plan.by_layer[l][0].push_back(&item);
      }
    }
  }
  return plans;
}

ExportBundle raster_bundle(const Drawing& drawing, const ExportSettings& settings, const ExportFormat& format,
                           std::string_view base, std::vector<std::string> notes) {
  ExportBundle bundle;
  bundle.notes = std::move(notes);
  // The rasterizer may lower the requested resolution, which defaults to 300 dpi; the note below
  // reports that.
  RasterResult raster = rasterize(drawing, settings.format, settings.dpi.value_or(300));
  if (raster.error) {
    bundle.error = raster.error;
    return bundle;
  }
  bundle.file = {std::string(base) + "." + std::string(format.extension), std::move(raster.data),
                 std::string(format.mime)};
  bundle.count = 1;
  if (raster.dpi != settings.dpi.value_or(300))
    bundle.notes.push_back(raster_lowered_note(raster.dpi, settings.dpi.value_or(300)));
  return bundle;
}

// One file, or one per sheet in a zip named after the base.
ExportBundle bundle_of_pages(ExportBundle bundle, std::vector<std::string> pages, const ExportFormat& format,
                             std::string_view base, std::size_t sheet_count) {
  const std::string extension(format.extension);
  if (pages.size() == 1) {
    // One file holding several sheets gets a note; the PDF path passes 1 to suppress it, since its
    // sheets are pages of the file.
    if (sheet_count >= 2)
      bundle.notes.push_back("The " + std::to_string(sheet_count) +
                             " sheets are arranged in one file. Choose One file per sheet to cut them one at a time.");
    bundle.file = {std::string(base) + "." + extension, std::move(pages.front()), std::string(format.mime)};
    bundle.count = 1;
    return bundle;
  }
  std::vector<archive::ZipEntry> entries;
  for (std::size_t p = 0; p < pages.size(); ++p)
    entries.push_back({std::string(base) + "-sheet-" + std::to_string(p + 1) + "-of-" + std::to_string(pages.size()) +
                           "." + extension,
                       std::move(pages[p]), archive::ZipTime{}});
  std::optional<std::string> zip = archive::write_zip(entries);
  if (!zip) {
    bundle.error = "Export failed. Try again.";
    return bundle;
  }
  bundle.file.name = std::string(base) + "-sheets.zip";
  bundle.file.data = std::move(*zip);
  bundle.file.mime = "application/zip";
  bundle.count = static_cast<int>(entries.size());
  return bundle;
}

// Items written as path data with curves, read again with the CAD writer's curve counts.
Drawing cad_flattened(Drawing drawing) {
  for (DrawingLayer& layer : drawing.layers)
    for (DrawingItem& item : layer.items)
      if (const auto* path = std::get_if<PathShape>(&item.shape);
          path != nullptr && path->data.find_first_of("CcSsQqTtAa") != std::string::npos) {
        item.lines.clear();
        item.box = {};
        add_contours(item, geometry::parse_path_data(path->data, geometry::Flattening::cad).contours, {});
      }
  return drawing;
}

}  // namespace

ExportBundle export_drawing(const Drawing& source, const ExportSettings& settings, std::string_view base) {
  ExportBundle bundle;
  const ExportFormat* format = find_export_format(settings.format);
  const bool raster = is_raster_format(settings.format);
  if (format == nullptr || (!is_vector_format(settings.format) && !raster)) {
    bundle.error = "Export failed. Try again.";
    return bundle;
  }
  // Any unsafe picture forces the rewrite path, because plan_pages leaves such items out.
  bool unsafe = false;
  for (const auto& layer : source.layers)
    for (const auto& item : layer.items) unsafe = unsafe || has_unsafe_picture(item);
  // A DXF flattens the curves of the studio's own paths with its own counts.
  std::optional<Drawing> cad_copy;
  if (settings.format == "dxf") cad_copy = cad_flattened(source);
  const Drawing& flattened = cad_copy ? *cad_copy : source;
  std::optional<Drawing> merged_copy;
  MergeResult merged;
  if (settings.merge) {
    merged_copy = flattened;
    merged = merge_shared_cuts(*merged_copy);
    if (merged.removed_mm > 0) bundle.notes.push_back(merge_note(merged.removed_mm));
  }
  // The merged copy is used only when some item actually changed.
  const Drawing& drawing = merged.changed_items > 0 ? *merged_copy : flattened;
  const std::size_t sheet_count = std::max<std::size_t>(1, drawing.sheets.size());
  // Raster output is never split, and the PDF branch decides splitting for itself.
  const bool split = settings.split && sheet_count >= 2 && !raster;
  const bool rewrite = split || settings.mirror || settings.hairline || merged.changed_items > 0 || unsafe;
  if (raster) {
    // An unchanged drawing is rasterized as it is; otherwise it is first rewritten as one whole
    // page.
    if (!rewrite) return raster_bundle(drawing, settings, *format, base, std::move(bundle.notes));
    const std::vector<PagePlan> plans = plan_pages(drawing, false);
    return raster_bundle(page_drawing(drawing, plans.front(), settings.mirror, settings.hairline), settings, *format,
                         base, std::move(bundle.notes));
  }
  std::vector<std::string> pages;
  if (settings.format == "svg") {
    if (!rewrite) {
      // A drawing that carries foreign text is written back as that text unchanged.
      pages.push_back(drawing.foreign ? drawing.foreign->text : drawing_svg(drawing));
    } else {
      for (const PagePlan& plan : plan_pages(drawing, split))
        pages.push_back(page_svg(drawing, plan, settings.mirror, settings.hairline));
    }
  } else if (settings.format == "pdf") {
    // A page per sheet, in one file or one file each.
    std::vector<Drawing> sheets;
    // With two or more sheets the PDF always gets a page per sheet; `split` only decides between
    // one multi-page file and one file per sheet.
    for (const PagePlan& plan : plan_pages(drawing, sheet_count >= 2))
      sheets.push_back(page_drawing(drawing, plan, settings.mirror, false));
    const double line_width = settings.hairline ? kHairlineWidth : 0.1;
    int skipped = 0;
    for (std::size_t p = 0; p < (split ? sheets.size() : 1); ++p) {
      PdfResult pdf = write_pdf(split ? std::span<const Drawing>(&sheets[p], 1) : std::span<const Drawing>(sheets),
                                line_width);
      skipped += pdf.skipped;
      pages.push_back(std::move(pdf.pdf));
    }
    if (skipped > 0) bundle.notes.push_back(pdf_skipped_note(skipped));
    return bundle_of_pages(std::move(bundle), std::move(pages), *format, base, 1);
  } else {
    int skipped = 0;
    for (const PagePlan& plan : plan_pages(drawing, split)) {
      const Drawing page = page_drawing(drawing, plan, settings.mirror, settings.hairline);
      if (settings.format == "dxf") {
        // The DXF and LightBurn writers get the page drawing, so sheets, mirroring and hairlines
        // reach them too.
        DxfResult dxf = write_dxf(page, settings.inches);
        skipped += dxf.skipped;
        pages.push_back(std::move(dxf.dxf));
      } else {
        Lbrn2Result project = write_lbrn2(page, settings.laser);
        skipped += project.skipped;
        pages.push_back(std::move(project.xml));
      }
    }
    if (skipped > 0)
      bundle.notes.push_back(settings.format == "dxf"
                                 ? "Pictures cannot go into a DXF: engrave them from the SVG."
                                 : "Text and pictures are not in the LightBurn file: import the SVG into LightBurn for those.");
  }
  return bundle_of_pages(std::move(bundle), std::move(pages), *format, base, sheet_count);
}

ExportBundle export_svg_file(std::string_view svg, std::vector<model::SheetRect> sheets, const ExportSettings& settings,
                             std::string_view base) {
  // A DXF target reads curves with the CAD counts, as cad_flattened does for the studio's own
  // drawings.
  SvgReadResult read = read_svg(svg, settings.format == "dxf" ? geometry::Flattening::cad : geometry::Flattening::standard);
  if (!read.ok()) {
    ExportBundle bundle;
    bundle.error = read.error;
    return bundle;
  }
  // The caller's sheets replace whatever the SVG read produced.
  read.drawing.sheets = std::move(sheets);
  return export_drawing(read.drawing, settings, base);
}

}  // namespace corvane::writers
