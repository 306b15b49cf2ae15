/*
 * Checks placed laser-cut geometry for problems and reports them as grouped findings, each with a
 * severity and one message. check_parts_of and check_sheets_of turn a Layout into CheckPart and
 * CheckSheet values in sheet coordinates; check_cut_paths then runs check_part on each part and
 * check_sheets once, and both push Raw entries into one shared list. The entries are merged by
 * code in first-seen order, named with up to three part names and stably sorted by severity.
 * self_crossing and check_duplicates bucket edges in uniform grids so they avoid comparing every
 * pair of edges.
 */
#include "studio/document/writers/cut_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "studio/document/geometry/clipping.h"
#include "studio/document/numbers.h"

namespace corvane::writers {
namespace {

using geometry::Box;
using geometry::Point;
using geometry::Polygon;

// Distances are in millimetres and areas in square millimetres. kDuplicateMinimum is the summed
// overlap below which a pair of shapes is ignored, and kDuplicateScorch is the total from which
// DUPLICATE_CUT stays a warning.
constexpr double kShortSegment = 0.0001;
constexpr double kZeroArea = 0.01;
constexpr double kLoopSpan = 0.02;
constexpr double kSheetSlack = 0.01;
constexpr double kOverlapSlack = 0.01;
constexpr double kLineTolerance = 0.02;
constexpr double kDuplicateMinimum = 0.5;
constexpr double kDuplicateScorch = 2;
// Only the first 150 parts by index get the costly NARROW check.
constexpr std::size_t kNarrowParts = 150;

// One hit before grouping: at is the box shown for the hit, and amount is added into the finding's
// total.
struct Raw {
  std::string code;
  std::string part;
  std::optional<Box> at;
  double amount = 1;  // count, or length for DUPLICATE_CUT
  std::string other;  // the second part of a pair
};

Box around(Point p, double r) { return {p.x - r, p.y - r, p.x + r, p.y + r}; }

bool segments_cross(Point a, Point b, Point c, Point d) {
  auto orient = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
  // Both tests use strict signs, so only proper crossings count; segments that touch at an end or
  // lie on one line are not reported.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double loop_length(const Polygon& polygon, std::size_t from, std::size_t to) {
  double length = 0;
  // Sums the edges k to k+1 for k from `from` up to `to` - 1, which is the path from vertex `from`
  // to vertex `to`.
  for (std::size_t k = from; k < to; ++k) length += geometry::distance(polygon[k], polygon[k + 1]);
  return length;
}

// A crossing of two non-adjacent edges whose cut-off loop spans at least 0.02 mm; edges bucketed in
// a grid so long outlines stay fast.
std::optional<Point> self_crossing(const Polygon& polygon) {
  const std::size_t n = polygon.size();
  const Box box = geometry::box_of(std::span<const Point>(polygon));
  // The cell is sized so that the box holds about n/4 cells, since area / (2·sqrt(area/n))² = n/4,
  // which is roughly four vertices per cell; a cell is never smaller than 0.5 mm.
  const double cell = std::max(0.5, 2 * std::sqrt(std::max(box.width() * box.height(), 1e-9) / static_cast<double>(n)));
  std::unordered_map<long long, std::vector<std::size_t>> grid;
  // Packs the two cell indices into one key, x in the upper 32 bits and y in the lower 32.
  auto key = [](long long x, long long y) { return (x << 32) ^ (y & 0xffffffffLL); };
  auto cells = [&](std::size_t e, auto each) {
    const Point a = polygon[e], b = polygon[(e + 1) % n];
    const auto x0 = static_cast<long long>(std::floor((std::min(a.x, b.x) - box.min_x) / cell));
    const auto x1 = static_cast<long long>(std::floor((std::max(a.x, b.x) - box.min_x) / cell));
    const auto y0 = static_cast<long long>(std::floor((std::min(a.y, b.y) - box.min_y) / cell));
    const auto y1 = static_cast<long long>(std::floor((std::max(a.y, b.y) - box.min_y) / cell));
    for (long long x = x0; x <= x1; ++x)
      for (long long y = y0; y <= y1; ++y) each(key(x, y));
  };
  // Every edge goes into each cell its bounding box touches, including the closing edge from n-1
  // to 0.
  for (std::size_t e = 0; e < n; ++e) cells(e, [&](long long k) { grid[k].push_back(e); });
  for (std::size_t e = 0; e < n; ++e) {
    std::optional<Point> hit;
    cells(e, [&](long long k) {
      if (hit) return;
      for (std::size_t f : grid[k]) {
        // Only later edges are tested, and neighbours that share a vertex are skipped: the next
        // edge, and edge n-1 for edge 0, since those two meet at vertex 0.
        if (f <= e + 1 || (e == 0 && f == n - 1)) continue;
        const Point a = polygon[e], b = polygon[(e + 1) % n], c = polygon[f], d = polygon[(f + 1) % n];
        if (!segments_cross(a, b, c, d)) continue;
        // inner is the path from e+1 to f that the crossing cuts off, and the loop on the other
        // side is perimeter minus inner. When either loop is under 0.02 mm, the crossing is a tiny
        // knot and is ignored.
        const double inner = loop_length(polygon, e + 1, f);
        const double perimeter = loop_length(polygon, 0, n - 1) + geometry::distance(polygon[n - 1], polygon[0]);
        if (std::min(inner, perimeter - inner) < kLoopSpan) continue;
        // Returns the start of edge e, not the exact crossing point; the caller only draws a 2 mm
        // box around it.
        hit = a;
        return;
      }
    });
    if (hit) return hit;
  }
  return std::nullopt;
}

void check_part(const CheckPart& part, const CheckOptions& options, bool narrow, std::vector<Raw>& raw) {
  std::size_t vertices = 0;
  // Outline and hole rings are closed shapes and get the same checks; cuts are open paths and only
  // add to the vertex count and the short-segment test.
  std::vector<const Polygon*> closed;
  for (const auto& p : part.outline) closed.push_back(&p);
  for (const auto& p : part.inner) closed.push_back(&p);
  for (const Polygon* polygon : closed) {
    vertices += polygon->size();
    if (polygon->size() < 3) {
      // A ring of under three points cannot enclose anything and gets no other closed-shape test
      // here; an empty ring has no location.
      raw.push_back({"OPEN_PATH", part.id, polygon->empty() ? std::nullopt : std::optional(around((*polygon)[0], 2))});
      continue;
    }
    std::optional<Point> crossing;
    // Triangles cannot cross themselves, and rings above maxVertices skip the grid search.
    // ZERO_AREA is only tested when no crossing was found.
    if (polygon->size() >= 4 && polygon->size() <= options.maxVertices) crossing = self_crossing(*polygon);
    if (crossing) raw.push_back({"SELF_INTERSECT", part.id, around(*crossing, 2)});
    else if (std::abs(geometry::signed_area(*polygon)) < kZeroArea)
      raw.push_back({"ZERO_AREA", part.id, around((*polygon)[0], 2)});
  }
  auto short_segments = [&](const Polygon& polygon, bool is_closed) {
    const std::size_t count = is_closed ? polygon.size() : polygon.size() - 1;
    // Closed rings include the wrap-around edge and open cuts do not. The size test in the loop
    // condition stops rings of under two points, including an empty cut whose count wrapped
    // around. Each short segment adds its own entry.
    for (std::size_t k = 0; k < count && polygon.size() >= 2; ++k)
      if (geometry::distance(polygon[k], polygon[(k + 1) % polygon.size()]) < kShortSegment)
        raw.push_back({"SHORT_SEGMENTS", part.id, around(polygon[k], 2)});
  };
  for (const Polygon* polygon : closed) short_segments(*polygon, true);
  for (const auto& cut : part.cuts) {
    vertices += cut.size();
    short_segments(cut, false);
  }
  // The count covers rings and cuts together, so a part can pass the limit even when each ring is
  // under it.
  if (vertices > options.maxVertices) raw.push_back({"TOO_MANY_VERTICES", part.id, std::nullopt});
  for (std::size_t k = 0; k < part.inner.size(); ++k) {
    const Polygon& hole = part.inner[k];
    if (hole.empty()) continue;
    bool inside = false;
    // A hole passes when its first point lies inside any other ring of the same part, whether an
    // outline or another hole.
    for (const Polygon* other : closed)
      if (other != &hole && other->size() >= 3 && geometry::point_in_polygon(hole[0], *other)) inside = true;
    if (!inside) raw.push_back({"HOLE_OUTSIDE", part.id, around(hole[0], 2)});
  }
  // Outline 0 is the main outline; any later outline whose first point lies inside a hole is a
  // piece that comes free once cut.
  for (std::size_t k = 1; k < part.outline.size(); ++k) {
    const Polygon& island = part.outline[k];
    if (island.empty()) continue;
    if (std::any_of(part.inner.begin(), part.inner.end(),
                    [&](const Polygon& hole) { return hole.size() >= 3 && geometry::point_in_polygon(island[0], hole); }))
      raw.push_back({"LOOSE_ISLAND", part.id, around(island[0], 2)});
  }
  if (narrow && options.minFeature > 0) {
    std::vector<Polygon> shapes = part.outline;
    shapes.insert(shapes.end(), part.inner.begin(), part.inner.end());
    // The even-odd union turns outlines and holes into the material region. Shrinking by half the
    // minimum feature and growing back removes every strip narrower than it, and the subtraction
    // leaves that thin material. Example: with minFeature 1 mm a 0.6 mm bridge vanishes, and it is
    // reported when its area exceeds 1 mm². Only the first such piece is reported per part.
    const auto region = geometry::unite(shapes, {geometry::FillRule::even_odd});
    const auto opened = geometry::offset(geometry::offset(region, -options.minFeature / 2), options.minFeature / 2);
    for (const auto& piece : geometry::subtract(region, opened)) {
      if (piece.area <= options.minFeature * options.minFeature) continue;
      const Point c = piece.bbox.centre();
      raw.push_back({"NARROW", part.id, around(c, std::max(2.0, options.minFeature))});
      break;
    }
  }
}

struct PlacedSegment {
  Point a, b;
  std::size_t shape;  // index over all shapes of the sheet
  std::size_t part;
};

// The length along which `s` and `t` lie on one line within the tolerance.
double shared_length(const PlacedSegment& s, const PlacedSegment& t) {
  const double length = geometry::distance(s.a, s.b);
  // Zero-length segments share nothing and would divide by zero below.
  if (length <= 0 || geometry::distance(t.a, t.b) <= 0) return 0;
  const double ux = (s.b.x - s.a.x) / length, uy = (s.b.y - s.a.y) / length;
  // Perpendicular distance of a point from the line of s, found by the cross product with the unit
  // direction.
  auto off = [&](Point p) { return std::abs((p.x - s.a.x) * uy - (p.y - s.a.y) * ux); };
  if (off(t.a) > kLineTolerance || off(t.b) > kLineTolerance) return 0;
  // The ends of t are projected onto s, and the overlap is where [t0, t1] meets [0, length].
  // Example: s from (0,0) to (10,0) and t from (4,0.01) to (15,0) give 4 and 15, so 6 mm.
  double t0 = (t.a.x - s.a.x) * ux + (t.a.y - s.a.y) * uy;
  double t1 = (t.b.x - s.a.x) * ux + (t.b.y - s.a.y) * uy;
  if (t0 > t1) std::swap(t0, t1);
  const double overlap = std::min(t1, length) - std::max(t0, 0.0);
  return overlap > kLineTolerance ? overlap : 0;
}

void check_duplicates(const std::vector<CheckPart>& parts, const std::vector<std::size_t>& on_sheet, std::vector<Raw>& raw) {
  std::vector<PlacedSegment> segments;
  std::size_t shape = 0;
  for (std::size_t p : on_sheet) {
    auto add = [&](const Polygon& polygon, bool closed) {
      // Closed rings of more than two points get their closing edge; a two-point ring is treated
      // like an open path, so its one edge is not counted twice.
      const std::size_t count = closed && polygon.size() > 2 ? polygon.size() : polygon.size() - 1;
      for (std::size_t k = 0; k < count && polygon.size() >= 2; ++k)
        segments.push_back({polygon[k], polygon[(k + 1) % polygon.size()], shape, p});
      // Every ring or cut gets its own shape index, so two edges of one ring are never compared,
      // while an outline is compared against a hole or cut of the same part.
      ++shape;
    };
    for (const auto& polygon : parts[p].outline) add(polygon, true);
    for (const auto& polygon : parts[p].inner) add(polygon, true);
    for (const auto& polygon : parts[p].cuts) add(polygon, false);
  }
  // The cells are 5 mm, and each segment's box is widened by the line tolerance so that nearly
  // collinear neighbours share a cell.
  constexpr double cell = 5;
  std::unordered_map<long long, std::vector<std::size_t>> grid;
  auto key = [](long long x, long long y) { return (x << 32) ^ (y & 0xffffffffLL); };
  auto each_cell = [&](const PlacedSegment& s, auto each) {
    const auto x0 = static_cast<long long>(std::floor((std::min(s.a.x, s.b.x) - kLineTolerance) / cell));
    const auto x1 = static_cast<long long>(std::floor((std::max(s.a.x, s.b.x) + kLineTolerance) / cell));
    const auto y0 = static_cast<long long>(std::floor((std::min(s.a.y, s.b.y) - kLineTolerance) / cell));
    const auto y1 = static_cast<long long>(std::floor((std::max(s.a.y, s.b.y) + kLineTolerance) / cell));
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) return;  // far too long a diagonal for a grid: skipped
    for (long long x = x0; x <= x1; ++x)
      for (long long y = y0; y <= y1; ++y) each(key(x, y));
  };
  std::map<std::pair<std::size_t, std::size_t>, std::pair<double, Point>> pairs;
  // seen_stamp[j] == i marks j as already tested against i, because j can sit in several of i's
  // cells.
  std::vector<std::size_t> seen_stamp(segments.size(), SIZE_MAX);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Each segment is compared only with those inserted before it and is inserted afterwards, so
    // every pair is tested once.
    each_cell(segments[i], [&](long long k) {
      for (std::size_t j : grid[k]) {
        if (seen_stamp[j] == i) continue;
        seen_stamp[j] = i;
        if (segments[j].shape == segments[i].shape) continue;
        const double overlap = shared_length(segments[i], segments[j]);
        if (overlap <= 0) continue;
        // Keyed by (earlier shape, later shape); the overlaps of all segment pairs between two
        // shapes add up, and the start of the first overlapping segment becomes the location.
        auto& entry = pairs[{segments[j].shape, segments[i].shape}];
        if (entry.first == 0) entry.second = segments[i].a;
        entry.first += overlap;
      }
    });
    each_cell(segments[i], [&](long long k) { grid[k].push_back(i); });
  }
  std::map<std::size_t, std::size_t> part_of_shape;
  // Every segment of a shape carries the same part, so the last write is enough.
  for (const auto& s : segments) part_of_shape[s.shape] = s.part;
  for (const auto& [shapes, found] : pairs) {
    // Shape pairs that share under 0.5 mm in total are ignored; amount carries the length, so the
    // finding's total is in mm.
    if (found.first < kDuplicateMinimum) continue;
    raw.push_back({"DUPLICATE_CUT", parts[part_of_shape[shapes.first]].id, around(found.second, 2), found.first,
                   parts[part_of_shape[shapes.second]].id});
  }
}

Box part_box(const CheckPart& part) {
  Box box;
  // Only outlines count toward the box; holes and open cuts are ignored, and a part without
  // outlines gets an empty box.
  for (const auto& p : part.outline) box.add(geometry::box_of(std::span<const Point>(p)));
  return box;
}

bool boxes_overlap(const Box& a, const Box& b, double slack) {
  // The overlap has to exceed slack on both axes, so boxes that only touch do not count.
  return std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x) > slack &&
         std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y) > slack;
}

bool outlines_clash(const CheckPart& a, const CheckPart& b) {
  for (const auto& p : a.outline)
    for (const auto& q : b.outline) {
      if (p.size() < 3 || q.size() < 3) continue;
      // A ring lying inside the other is caught by its first point; otherwise any proper edge
      // crossing counts. Rings that only touch do not clash.
      if (geometry::point_in_polygon(p[0], q) || geometry::point_in_polygon(q[0], p)) return true;
      for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j)
          if (segments_cross(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()])) return true;
    }
  return false;
}

void check_sheets(const std::vector<CheckPart>& parts, const std::vector<CheckSheet>& sheets,
                  const CheckOptions& options, std::vector<Raw>& raw) {
  // std::map keeps the sheets in index order, and parts whose sheet is -1 form a group of their
  // own.
  std::map<int, std::vector<std::size_t>> by_sheet;
  std::vector<Box> boxes;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    boxes.push_back(part_box(parts[p]));
    by_sheet[parts[p].sheet].push_back(p);
  }
  for (const auto& [sheet_index, members] : by_sheet) {
    const CheckSheet* sheet =
        sheet_index >= 0 && sheet_index < static_cast<int>(sheets.size()) ? &sheets[sheet_index] : nullptr;
    for (std::size_t p : members) {
      const Box& box = boxes[p];
      if (box.empty()) continue;
      // A part wider or taller than its sheet, or any part on an oversize sheet, is never
      // OFF_SHEET; any other part must stay within the sheet plus 0.01 mm.
      if (sheet && !sheet->oversize && box.width() <= sheet->w && box.height() <= sheet->h &&
          (box.min_x < sheet->x - kSheetSlack || box.min_y < sheet->y - kSheetSlack ||
           box.max_x > sheet->x + sheet->w + kSheetSlack || box.max_y > sheet->y + sheet->h + kSheetSlack))
        raw.push_back({"OFF_SHEET", parts[p].id, box});
      if (sheet)
        for (const KeepOut& zone : options.keepOut) {
          // Keep-out zones are given relative to each sheet's origin, so every sheet gets the same
          // zones. With slack 0, any overlap of positive width and height counts.
          const Box keep{sheet->x + zone.x, sheet->y + zone.y, sheet->x + zone.x + zone.w, sheet->y + zone.y + zone.h};
          if (boxes_overlap(box, keep, 0)) raw.push_back({"KEEP_OUT", parts[p].id, keep});
        }
    }
    for (std::size_t a = 0; a < members.size(); ++a)
      for (std::size_t b = a + 1; b < members.size(); ++b) {
        const std::size_t p = members[a], q = members[b];
        // The box test runs first because outlines_clash compares every pair of edges.
        if (!boxes_overlap(boxes[p], boxes[q], kOverlapSlack) || !outlines_clash(parts[p], parts[q])) continue;
        // Each clashing pair adds two entries, one per part, so a part in several pairs adds more
        // than one to the count.
        raw.push_back({"OVERLAP", parts[p].id, boxes[p]});
        raw.push_back({"OVERLAP", parts[q].id, boxes[q]});
      }
    check_duplicates(parts, members, raw);
  }
}

Severity severity_of(std::string_view code) {
  // Codes not listed, such as SELF_INTERSECT, NARROW and DUPLICATE_CUT, are warnings;
  // check_cut_paths may lower DUPLICATE_CUT to a note.
  if (code == "OPEN_PATH" || code == "OVERLAP" || code == "OFF_SHEET" || code == "KEEP_OUT") return Severity::blocking;
  if (code == "SHORT_SEGMENTS" || code == "LOOSE_ISLAND") return Severity::note;
  return Severity::warning;
}

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::string(n == 1 ? one : many);
}

std::string message_of(std::string_view code, int n, double length, const std::string& names, double min_feature) {
  const std::string count = std::to_string(n);
  if (code == "OPEN_PATH")
    return count + " cut " + plural(n, "outline", "outlines") + " with fewer than three corners cannot close (" + names + ").";
  if (code == "SELF_INTERSECT")
    return count + " " + plural(n, "outline crosses", "outlines cross") +
           " itself, so the inside and the kerf are unclear (" + names + ").";
  if (code == "DUPLICATE_CUT") {
    // Rounded to one decimal: 2.36 mm becomes 23.6, rounds to 24 and shows as 2.4. The scorching
    // test uses the unrounded length.
    const double shown = round_half_up(length * 10) / 10;
    return format_number(shown) + " mm of lines lie on top of each other and are cut twice" +
           (length >= kDuplicateScorch ? ", scorching the edge" : "") + " (" + names + ").";
  }
  if (code == "ZERO_AREA")
    return count + " closed " + plural(n, "shape encloses", "shapes enclose") +
           " no area: the laser traces a line for nothing (" + names + ").";
  if (code == "SHORT_SEGMENTS")
    return count + " repeated " + plural(n, "point", "points") + " (segments under 0.0001 mm) slow the machine down (" +
           names + ").";
  if (code == "TOO_MANY_VERTICES")
    return "Very detailed parts (over 50,000 points each) slow LightBurn and the controller (" + names + ").";
  if (code == "HOLE_OUTSIDE")
    return count + " inner " + plural(n, "cut lies outside its", "cuts lie outside their") + " part (" + names + ").";
  if (code == "LOOSE_ISLAND")
    return count + " " + plural(n, "piece", "pieces") + " cut free inside another part (" + names + "). Keep " +
           plural(n, "it", "them") + " for assembly. Add bridges only if the design is intended to stay connected.";
  if (code == "NARROW")
    return "Features narrower than the " + format_number(min_feature) + " mm your material holds may break or burn away (" +
           names + ").";
  if (code == "OVERLAP") return "Parts overlap on the sheet, so cutting one spoils the other (" + names + ").";
  if (code == "OFF_SHEET") return "Parts run past the sheet's edge (" + names + ").";
  // Every code not matched above ends here, so this is the KEEP_OUT sentence.
  return "Parts sit in a keep-out region of your machine's bed (" + names + ").";
}

}  // namespace

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::blocking: return "blocking";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  // Reached only for a value outside the three enumerators.
  return "note";
}

std::vector<CheckPart> check_parts_of(const model::Layout& layout) {
  std::vector<CheckSheet> sheets = check_sheets_of(layout);
  std::vector<CheckPart> parts;
  for (const model::LayoutItem& item : layout.items) {
    // Skips the calibration item, whose index is -1.
    if (item.i == -1) continue;
    CheckPart part{item.pt.id, item.pt.name, {}, {}, {}, -1};
    auto placed = [&](const std::vector<Polygon>& shapes) {
      std::vector<Polygon> out = shapes;
      for (auto& shape : out)
        for (Point& p : shape) p = {p.x + item.ox, p.y + item.oy};
      return out;
    };
    part.outline = placed(item.pt.outline);
    part.inner = placed(item.pt.inner);
    part.cuts = placed(item.pt.cuts);
    // The centre of the part's own box, moved by the item offset, decides its sheet. Edges are
    // inclusive and the last matching sheet wins, so a centre on a shared edge goes to the later
    // sheet, and one on no sheet leaves -1.
    const Point centre{(item.pt.bbox.x0 + item.pt.bbox.x1) / 2 + item.ox, (item.pt.bbox.y0 + item.pt.bbox.y1) / 2 + item.oy};
    for (std::size_t s = 0; s < sheets.size(); ++s)
      if (centre.x >= sheets[s].x && centre.x <= sheets[s].x + sheets[s].w && centre.y >= sheets[s].y &&
          centre.y <= sheets[s].y + sheets[s].h)
        part.sheet = static_cast<int>(s);
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<CheckSheet> check_sheets_of(const model::Layout& layout) {
  std::vector<CheckSheet> sheets;
  for (const model::SheetRect& sheet : layout.sheets)
    sheets.push_back({sheet.x, sheet.y, sheet.w, sheet.h, sheet.label.find("part larger than the sheet") != std::string::npos});
  // Without sheets the whole layout counts as one sheet, as in with_calibration, and parts inside
  // it get index 0.
  if (sheets.empty()) sheets.push_back({0, 0, layout.width, layout.height, false});
  return sheets;
}

std::vector<Finding> check_cut_paths(const std::vector<CheckPart>& parts, const std::vector<CheckSheet>& sheets,
                                     const CheckOptions& options) {
  std::vector<Raw> raw;
  // p < kNarrowParts limits NARROW to the first parts in layout order.
  for (std::size_t p = 0; p < parts.size(); ++p) check_part(parts[p], options, p < kNarrowParts, raw);
  check_sheets(parts, sheets, options, raw);

  std::map<std::string, std::string> names;
  // emplace keeps the first name when ids repeat.
  for (const CheckPart& part : parts) names.emplace(part.id, part.name);
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Raw*>> by_code;
  for (const Raw& r : raw) {
    // order records codes in the order they were first found, and the stable sort below keeps that
    // order within each severity.
    if (!by_code.count(r.code)) order.push_back(r.code);
    by_code[r.code].push_back(&r);
  }
  std::vector<Finding> findings;
  for (const std::string& code : order) {
    const auto& list = by_code[code];
    Finding finding;
    finding.code = code;
    finding.severity = severity_of(code);
    double total = 0;
    std::set<std::string> seen;
    for (const Raw* r : list) {
      // For most codes total counts the entries, but for DUPLICATE_CUT it adds millimetres, since
      // each entry carries its length there.
      total += r->amount;
      // Both parts of a duplicate pair are listed, each id once in first-seen order; at takes the
      // box of the first entry that has one.
      for (const std::string* id : {&r->part, &r->other})
        if (!id->empty() && seen.insert(*id).second) finding.partIds.push_back(*id);
      if (!finding.at) finding.at = r->at;
    }
    finding.count = static_cast<int>(list.size());
    // Under 2 mm of doubled lines in total, the finding drops to a note.
    if (code == "DUPLICATE_CUT" && total < kDuplicateScorch) finding.severity = Severity::note;
    std::string shown;
    // Example: five ids show as "A, B, C and 2 more", and an id is shown as it is when no name is
    // found for it.
    const std::size_t listed = finding.partIds.size() > 3 ? 3 : finding.partIds.size();
    for (std::size_t k = 0; k < listed; ++k) {
      auto found = names.find(finding.partIds[k]);
      shown += (k ? ", " : "") + (found != names.end() ? found->second : finding.partIds[k]);
    }
    if (finding.partIds.size() > 3) shown += " and " + std::to_string(finding.partIds.size() - 3) + " more";
    finding.message = message_of(code, finding.count, total, shown, options.minFeature);
    findings.push_back(std::move(finding));
  }
  // Orders findings by the values of the Severity enumerators; the sort is stable, so codes of one
  // severity keep their first-seen order.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.severity < b.severity; });
  return findings;
}

}  // namespace corvane::writers
