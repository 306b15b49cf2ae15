/*
 * Packs parts as boxes on sheets by the maximal-rectangles method. pack_hulls turns each part's
 * convex hull to its allowed angles, runs a greedy packer over four part orders and three
 * placement scores, and keeps the best of the twelve runs. Parts that fit no empty sheet each get
 * an oversize sheet after the regular ones. pack_boxes feeds rectangles through pack_hulls, and
 * the Packer factories adapt cut parts to it or to outline nesting, naming items by four-digit
 * part indexes that by_material maps back after packing each stock group alone.
 */
#include "studio/fabrication/arrange/packing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "studio/document/geometry/shapes.h"

namespace corvane::arrange {

namespace {

using geometry::Point;
using geometry::Polygon;

// Tolerance for size checks and score ties, so a part exactly as wide as a free space still fits
// despite rounding.
constexpr double kFit = 1e-9;

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct Turn {
  double angle = 0;
  double x0 = 0, y0 = 0, w = 0, h = 0;  // box of the turned hull
};

struct Prepared {
  const HullPart* part = nullptr;
  std::vector<Turn> turns;
  double box_area = 0;  // at 0 degrees
};

enum class Heuristic { top_left, best_short_side, best_area };

// free holds the maximal free rectangles, which may overlap one another; used holds each placed
// box including its gap.
struct Bin {
  std::vector<Rect> free;
  std::vector<Rect> used;
  std::vector<NestItem> items;
  double part_area = 0;
};

// height sums each bin's furthest used edge in y, and area sums each bin's used extent; better_run
// compares runs by these, and listed marks the run made in id order.
struct Run {
  std::vector<Bin> bins;
  std::vector<const Prepared*> too_big;
  double height = 0;
  double area = 0;
  bool listed = false;
};

Turn turn_of(const Polygon& hull, double angle) {
  geometry::Box box;
  for (const Point& p : hull) box.add(nesting::turn_point(p, angle));
  return {angle, box.min_x, box.min_y, box.width(), box.height()};
}

// Besides 0 and 90, tries the negated direction of every hull edge and adds the one giving the
// smallest box, plus that angle plus 90, only when that box is under 90 % of the upright box's
// area. An explicit but empty angle list means 0 only.
std::vector<double> angles_for(const HullPart& part, const Polygon& hull, Grain grain) {
  if (part.angles) return part.angles->empty() ? std::vector<double>{0} : *part.angles;
  if (grain == Grain::along_x) return {0};
  if (grain == Grain::along_y) return {90};
  std::vector<double> angles{0, 90};
  Turn upright = turn_of(hull, 0);
  double plain = upright.w * upright.h;
  double best_area = plain;
  std::optional<double> best_angle;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const Point& a = hull[i];
    const Point& b = hull[(i + 1) % hull.size()];
    double angle = -std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi;
    Turn turned = turn_of(hull, angle);
    if (turned.w * turned.h < best_area) {
      best_area = turned.w * turned.h;
      best_angle = angle;
    }
  }
  if (best_angle && best_area < 0.9 * plain) {
    angles.push_back(*best_angle);
    angles.push_back(*best_angle + 90);
  }
  return angles;
}

bool fits(double w, double h, const Rect& space) { return w <= space.w + kFit && h <= space.h + kFit; }

// Lower pairs win, compared first then second. Example: a 30x20 box in a 100x25 space scores (5,
// 70) for best_short_side and (1900, 5) for best_area.
std::pair<double, double> score(Heuristic heuristic, const Rect& space, double w, double h) {
  double left_w = space.w - w, left_h = space.h - h;
  switch (heuristic) {
    case Heuristic::top_left:
      return {space.y + h, space.x};
    case Heuristic::best_short_side:
      return {std::min(left_w, left_h), std::max(left_w, left_h)};
    case Heuristic::best_area:
      return {space.w * space.h - w * h, std::min(left_w, left_h)};
  }
  return {0, 0};
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && a.x + a.w > b.x && a.y < b.y + b.h && a.y + a.h > b.y;
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Each free rectangle hit by the new box is replaced by up to four strips beside it, each spanning
// the free rectangle's full other side; strips inside others are then dropped. Example: free
// (0,0,100,50) minus used (0,0,30,20) leaves (30,0,70,50) and (0,20,100,30).
void occupy(Bin& bin, const Rect& used) {
  std::vector<Rect> next;
  for (const Rect& space : bin.free) {
    if (!overlaps(space, used)) {
      next.push_back(space);
      continue;
    }
    if (used.x > space.x) next.push_back({space.x, space.y, used.x - space.x, space.h});
    if (used.x + used.w < space.x + space.w)
      next.push_back({used.x + used.w, space.y, space.x + space.w - used.x - used.w, space.h});
    if (used.y > space.y) next.push_back({space.x, space.y, space.w, used.y - space.y});
    if (used.y + used.h < space.y + space.h)
      next.push_back({space.x, used.y + used.h, space.w, space.y + space.h - used.y - used.h});
  }
  std::vector<Rect> kept;
  for (std::size_t i = 0; i < next.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < next.size() && !inside; ++j) {
      if (i == j || !contains(next[j], next[i])) continue;
      bool equal = contains(next[i], next[j]);
      inside = !equal || j < i;  // of two equal rectangles the earlier stays
    }
    if (!inside) kept.push_back(next[i]);
  }
  bin.free = std::move(kept);
  bin.used.push_back(used);
}

// Places parts greedily in the given order: each goes into the first bin with room for some turn,
// and a new bin opens only after every existing bin fails.
Run run_order(const std::vector<const Prepared*>& order, Heuristic heuristic, const HullOptions& options,
              double bin_w, double bin_h) {
  Run run;
  for (const Prepared* part : order) {
    // A part with no turn fitting an empty bin is set aside for an oversize sheet; this check also
    // guarantees that a newly opened bin takes the part.
    bool fits_empty = std::any_of(part->turns.begin(), part->turns.end(), [&](const Turn& t) {
      return fits(t.w + options.partGap, t.h + options.partGap, {0, 0, bin_w, bin_h});
    });
    if (!fits_empty) {
      run.too_big.push_back(part);
      continue;
    }
    for (std::size_t b = 0; b <= run.bins.size(); ++b) {
      if (b == run.bins.size()) run.bins.push_back({{{0, 0, bin_w, bin_h}}, {}, {}, 0});
      Bin& bin = run.bins[b];
      const Turn* best_turn = nullptr;
      Rect best_rect;
      std::pair<double, double> best_score;
      for (const Turn& turn : part->turns) {
        double w = turn.w + options.partGap, h = turn.h + options.partGap;
        for (const Rect& space : bin.free) {
          if (!fits(w, h, space)) continue;
          auto s = score(heuristic, space, w, h);
          // A score within kFit of the best on its first key is decided by the second; a full tie
          // keeps the earlier turn and space.
          bool better = !best_turn || s.first < best_score.first - kFit ||
                        (std::abs(s.first - best_score.first) <= kFit && s.second < best_score.second);
          if (better) {
            best_turn = &turn;
            best_rect = {space.x, space.y, w, h};
            best_score = s;
          }
        }
      }
      if (!best_turn) continue;
      occupy(bin, best_rect);
      // The bin starts at the sheet margin, and subtracting the turned box's minimum moves the
      // hull's box corner onto the free rectangle's corner, so (x, y) is where the turned part's
      // origin goes.
      bin.items.push_back({part->part->id, best_turn->angle, options.sheetMargin + best_rect.x - best_turn->x0,
                           options.sheetMargin + best_rect.y - best_turn->y0});
      bin.part_area += part->part->area;
      break;
    }
  }
  for (const Bin& bin : run.bins) {
    double right = 0, bottom = 0;
    for (const Rect& used : bin.used) {
      right = std::max(right, used.x + used.w);
      bottom = std::max(bottom, used.y + used.h);
    }
    run.height += bottom;
    run.area += right * bottom;
  }
  return run;
}

// Fewer bins first; then, with the listed order preferred by 5 %, the lower height unless the
// heights are within 0.5 %, else the smaller area.
bool better_run(const Run& run, const Run& best) {
  if (run.bins.size() != best.bins.size()) return run.bins.size() < best.bins.size();
  // Example: a listed run of height 100 against another of height 96; they differ by more than
  // 0.5, but 96 is not below 95, so the listed run stays best.
  double f = best.listed && !run.listed ? 0.95 : !best.listed && run.listed ? 1.05 : 1;
  if (std::abs(run.height - best.height) > 0.005 * best.height) return run.height < best.height * f - 1e-6;
  return run.area < best.area * f - 1e-6;
}

// Sizes a sheet to the part's hull box plus the margin on each side, trying 0 and 90 degrees where
// the part's angles allow them, else its first prepared turn. The smaller box wins, then the one
// overshooting the usable sheet least.
HullSheet oversize(const Prepared& part, const HullOptions& options) {
  std::vector<Turn> candidates;
  for (double angle : {0.0, 90.0}) {
    bool allowed = !part.part->angles ||
                   std::find(part.part->angles->begin(), part.part->angles->end(), angle) != part.part->angles->end();
    if (allowed) candidates.push_back(turn_of(convex_hull(part.part->outline), angle));
  }
  if (candidates.empty()) candidates.push_back(part.turns.front());
  double usable_w = options.sheetW - 2 * options.sheetMargin, usable_h = options.sheetH - 2 * options.sheetMargin;
  auto overshoot = [&](const Turn& t) { return std::max(0.0, t.w - usable_w) + std::max(0.0, t.h - usable_h); };
  std::stable_sort(candidates.begin(), candidates.end(), [&](const Turn& a, const Turn& b) {
    if (a.w * a.h != b.w * b.h) return a.w * a.h < b.w * b.h;
    return overshoot(a) < overshoot(b);
  });
  const Turn& t = candidates.front();
  HullSheet sheet;
  sheet.sheet = {t.w + 2 * options.sheetMargin, t.h + 2 * options.sheetMargin, true,
                 {{part.part->id, t.angle, options.sheetMargin - t.x0, options.sheetMargin - t.y0}}};
  double area = sheet.sheet.w * sheet.sheet.h;
  sheet.usage = area > 0 ? part.part->area / area : 0;
  return sheet;
}

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

// Non-finite points are dropped, and the rest are sorted by x then y and deduplicated; fewer than
// three remaining points are returned as they are, so a hull may hold 0, 1 or 2 points.
Polygon convex_hull(const std::vector<Polygon>& rings) {
  std::vector<Point> points;
  for (const Polygon& ring : rings)
    for (const Point& p : ring)
      if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
  std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  Polygon hull(2 * points.size());
  std::size_t k = 0;
  // Popping on cross <= 0 removes collinear points as well as right turns.
  for (const Point& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // lower = k + 1 keeps the upper chain from popping points of the lower chain.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The chain ends on its starting point again, so the last entry is cut.
  hull.resize(k - 1);
  return hull;
}

HullPacking pack_hulls(const std::vector<HullPart>& parts, const HullOptions& options) {
  std::vector<Prepared> prepared;
  // reserve keeps prepared from reallocating, so the pointers taken into it below stay valid.
  prepared.reserve(parts.size());
  for (const HullPart& part : parts) {
    Polygon hull = convex_hull(part.outline);
    Prepared entry{&part, {}, 0};
    for (double angle : angles_for(part, hull, options.grain)) entry.turns.push_back(turn_of(hull, angle));
    entry.box_area = entry.turns.empty() ? 0 : turn_of(hull, 0).w * turn_of(hull, 0).h;
    prepared.push_back(std::move(entry));
  }
  // Ids compare by nesting::natural_less, and every other order is a stable sort of this one, so
  // ties keep the id order.
  auto by_id = [](const Prepared* a, const Prepared* b) { return nesting::natural_less(a->part->id, b->part->id); };
  std::vector<const Prepared*> listed;
  for (const Prepared& entry : prepared) listed.push_back(&entry);
  std::stable_sort(listed.begin(), listed.end(), by_id);
  auto sorted = [&](auto key) {
    std::vector<const Prepared*> order = listed;
    std::stable_sort(order.begin(), order.end(), [&](const Prepared* a, const Prepared* b) {
      auto ka = key(a), kb = key(b);
      return ka > kb;
    });
    return order;
  };
  auto zero = [](const Prepared* p) { return p->turns.empty() ? Turn{} : p->turns.front(); };
  // By id, by upright box area, by height then width, and by width then height, each of the last
  // three largest first.
  std::vector<std::vector<const Prepared*>> orders{
      listed,
      sorted([](const Prepared* p) { return p->box_area; }),
      sorted([&](const Prepared* p) { return std::pair{zero(p).h, zero(p).w}; }),
      sorted([&](const Prepared* p) { return std::pair{zero(p).w, zero(p).h}; }),
  };
  // Each bin is the usable sheet plus one gap, since every box carries a trailing gap: sheet 1000,
  // margin 10 and gap 5 give 985, so a part 980 wide (985 with its gap) fills the usable width
  // exactly.
  const double bin_w = options.sheetW - 2 * options.sheetMargin + options.partGap;
  const double bin_h = options.sheetH - 2 * options.sheetMargin + options.partGap;
  std::optional<Run> best;
  // A later run replaces the best only when better_run finds it strictly better, so the earliest
  // of equal runs stays.
  for (std::size_t o = 0; o < orders.size(); ++o)
    for (Heuristic heuristic : {Heuristic::top_left, Heuristic::best_short_side, Heuristic::best_area}) {
      Run run = run_order(orders[o], heuristic, options, bin_w, bin_h);
      run.listed = o == 0;
      if (!best || better_run(run, *best)) best = std::move(run);
    }
  HullPacking packing;
  double sheet_area = options.sheetW * options.sheetH;
  for (Bin& bin : best->bins)
    packing.sheets.push_back(
        {{options.sheetW, options.sheetH, false, std::move(bin.items)}, sheet_area > 0 ? bin.part_area / sheet_area : 0});
  for (const Prepared* part : best->too_big) {
    packing.tooBig.push_back(part->part->id);
    packing.sheets.push_back(oversize(*part, options));
  }
  return packing;
}

// Packs plain rectangles as rectangle outlines through pack_hulls, once with no turns and, when
// any box may turn, once more with quarter turns allowed.
NestResult pack_boxes(const std::vector<Box>& boxes, const PackSheet& sheet) {
  HullOptions options{sheet.w, sheet.h, sheet.margin, sheet.gap, Grain::none};
  auto pass = [&](bool allow_turns) {
    std::vector<HullPart> parts;
    for (const Box& box : boxes) {
      std::vector<double> angles = allow_turns && box.turn ? std::vector<double>{0, 90} : std::vector<double>{0};
      parts.push_back({box.id, {geometry::rectangle(0, 0, box.w, box.h)}, box.w * box.h, angles});
    }
    return pack_hulls(parts, options);
  };
  HullPacking packing = pass(false);
  if (std::any_of(boxes.begin(), boxes.end(), [](const Box& b) { return b.turn; })) {
    HullPacking turned = pass(true);
    // Fewer parts too big for the sheet first: a part that fits when turned must not be left on an
    // oversize sheet because the sheet counts happen to be equal.
    bool better = turned.tooBig.size() != packing.tooBig.size() ? turned.tooBig.size() < packing.tooBig.size()
                                                                  : turned.sheets.size() < packing.sheets.size();
    if (better) packing = std::move(turned);
  }
  NestResult result;
  result.tooBig = packing.tooBig;
  for (HullSheet& sheet_packing : packing.sheets) {
    for (NestItem& item : sheet_packing.sheet.items) {
      // The box corner: a quarter turn moves the box's left edge to -h.
      if (item.angle == 90) {
        // Uses the first box with the item's id; only 0 and 90 occur here, and at 0 the
        // rectangle's box already starts at the origin.
        auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.id == item.id; });
        if (found != boxes.end()) item.x -= found->h;
      }
    }
    result.sheets.push_back(std::move(sheet_packing.sheet));
  }
  return result;
}

std::string index_id(std::size_t index) {
  std::string text = std::to_string(index);
  // Example: 7 gives "0007"; 12345 stays "12345", since ids of four or more digits are not padded.
  return text.size() >= 4 ? text : std::string(4 - text.size(), '0') + text;
}

namespace {

std::size_t index_of(const std::string& id) { return static_cast<std::size_t>(std::stoul(id)); }

bool keeps_upright(const model::CutPart& part) { return !part.images.empty() || part.src.upright; }

}  // namespace

Packer box_packer(std::vector<double> turns) {
  bool quarter = std::find(turns.begin(), turns.end(), 90.0) != turns.end();
  return [quarter](const std::vector<model::CutPart>& parts, const PackSheet& sheet) {
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const model::BoundingBox& b = parts[i].bbox;
      boxes.push_back({index_id(i), b.x1 - b.x0, b.y1 - b.y0, quarter && !keeps_upright(parts[i])});
    }
    Packing packing{pack_boxes(boxes, sheet), {}};
    // Box packing sets no tags; resize gives one empty tag per sheet, keeping tags aligned with
    // sheets.
    packing.tags.resize(packing.result.sheets.size());
    return packing;
  };
}

// The returned packer holds cache by reference, so the cache must outlive it; tighter is only
// looked up, never asked to nest.
Packer outline_packer(nesting::NestCache& cache, std::vector<double> turns, Packer fallback, nesting::NestCache* tighter) {
  return [&cache, turns = std::move(turns), fallback = std::move(fallback), tighter](
             const std::vector<model::CutPart>& parts, const PackSheet& sheet) {
    std::vector<nesting::NestPart> nest;
    for (std::size_t i = 0; i < parts.size(); ++i)
      nest.push_back({index_id(i), parts[i].outline, parts[i].inner,
                      keeps_upright(parts[i]) ? std::vector<double>{0} : turns});
    const nesting::NestSpec bed{sheet.w, sheet.h, sheet.margin, sheet.gap, {}};
    std::optional<NestResult> answer = tighter ? tighter->lookup(nest, bed) : std::nullopt;
    if (!answer) answer = cache.nest(nest, bed);
    if (!answer) return fallback ? fallback(parts, sheet) : Packing{};
    Packing packing{std::move(*answer), {}};
    for (NestSheet& nest_sheet : packing.result.sheets)
      for (NestItem& item : nest_sheet.items) {
        // Nesting places each turned part's origin; adding the turned outline's minimum corner
        // gives the box-corner position box_packer reports, so both packers' results read the
        // same.
        geometry::Box box;
        for (const Polygon& ring : parts[index_of(item.id)].outline)
          for (const Point& p : ring) box.add(nesting::turn_point(p, item.angle));
        item.x += box.min_x;
        item.y += box.min_y;
      }
    packing.tags.resize(packing.result.sheets.size());
    return packing;
  };
}

// Groups are keyed in first-seen order; a single group, or no parts at all, goes straight to
// packer and keeps its own tags.
Packer by_material(Packer packer) {
  return [packer = std::move(packer)](const std::vector<model::CutPart>& parts, const PackSheet& sheet) {
    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const model::Part& src = parts[i].src;
      std::string key = src.second_material ? "second" : src.stock.value_or("");
      if (!groups.count(key)) keys.push_back(key);
      groups[key].push_back(i);
    }
    if (groups.size() < 2) return packer(parts, sheet);
    // Moves the empty key, parts with neither stock nor second material, to the front.
    std::stable_partition(keys.begin(), keys.end(), [](const std::string& key) { return key.empty(); });
    Packing all;
    for (const std::string& key : keys) {
      const std::vector<std::size_t>& members = groups[key];
      std::vector<model::CutPart> group;
      for (std::size_t i : members) group.push_back(parts[i]);
      Packing packing = packer(group, sheet);
      // Each group is packed with its own indexes from 0000; full_id maps them back to indexes in
      // the whole list, so local "0001" in a group of parts 3 and 7 becomes "0007".
      auto full_id = [&](const std::string& id) { return index_id(members[index_of(id)]); };
      for (NestSheet& nest_sheet : packing.result.sheets) {
        for (NestItem& item : nest_sheet.items) item.id = full_id(item.id);
        all.result.sheets.push_back(std::move(nest_sheet));
        // Every sheet of a group takes the group's first part's tag, replacing any tag the inner
        // packer set.
        all.tags.push_back(group.front().tag);
      }
      for (const std::string& id : packing.result.tooBig) all.result.tooBig.push_back(full_id(id));
      for (const std::string& id : packing.result.empty) all.result.empty.push_back(full_id(id));
    }
    return all;
  };
}

}  // namespace corvane::arrange
