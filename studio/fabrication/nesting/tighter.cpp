#include "studio/fabrication/nesting/tighter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <unordered_map>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/src/clipper_bridge.h"

namespace corvane::nesting {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
namespace units = geometry::detail;

// Round joins cut inside the true offset by at most their arc tolerance; growing by that much more keeps
// every pair of parts at least the gap apart and at most one tolerance over it where they touch.
constexpr double kArcTolerance = 0.004;
// No-fit polygons are built on outlines simplified to this (mm): detailed outlines (round corners,
// lettering) make Minkowski sums slow, and the search builds one per pair of shapes and turns.
constexpr double kSimplifyTolerance = 0.01;
constexpr int kProgressSteps = 1000;
// The search ends early after this many moves per part without a better layout (a few parts have few
// orders to try).
constexpr std::size_t kStallMovesPerPart = 1000;

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Bounds {
  cInt x0 = std::numeric_limits<cInt>::max(), y0 = std::numeric_limits<cInt>::max();
  cInt x1 = std::numeric_limits<cInt>::min(), y1 = std::numeric_limits<cInt>::min();
  bool empty() const { return x0 > x1 || y0 > y1; }
};

Bounds bounds_of(const Paths& paths) {
  Bounds b;
  for (const Path& path : paths)
    for (const IntPoint& p : path) {
      b.x0 = std::min(b.x0, p.X);
      b.y0 = std::min(b.y0, p.Y);
      b.x1 = std::max(b.x1, p.X);
      b.y1 = std::max(b.y1, p.Y);
    }
  return b;
}

Path translated(const Path& path, IntPoint by) {
  Path out;
  out.reserve(path.size());
  for (const IntPoint& p : path) out.push_back({p.X + by.X, p.Y + by.Y});
  return out;
}

double distance_to_segment(IntPoint p, IntPoint a, IntPoint b) {
  const double dx = double(b.X - a.X), dy = double(b.Y - a.Y), px = double(p.X - a.X), py = double(p.Y - a.Y);
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

// Douglas-Peucker on a closed ring: keeps its first point and the point farthest from it, then splits
// each chain between kept points at its point farthest from the chord while that lies beyond
// `tolerance`. Returns how far the farthest dropped point lies from its chord (0 when none was).
// A ring that would lose its area or turn over is kept whole.
double simplify_ring(Path& ring, double tolerance) {
  const std::size_t n = ring.size();
  if (n < 4) return 0;
  std::size_t far = 0;
  double far_distance = -1;
  for (std::size_t k = 1; k < n; ++k) {
    double d = std::hypot(double(ring[k].X - ring[0].X), double(ring[k].Y - ring[0].Y));
    if (d > far_distance) far = k, far_distance = d;
  }
  std::vector<bool> keep(n, false);
  keep[0] = keep[far] = true;
  double error = 0;
  std::vector<std::pair<std::size_t, std::size_t>> chains{{0, far}, {far, n}};  // index n is point 0 again
  while (!chains.empty()) {
    auto [from, to] = chains.back();
    chains.pop_back();
    std::size_t worst = from;
    double worst_distance = 0;
    for (std::size_t k = from + 1; k < to; ++k) {
      double d = distance_to_segment(ring[k], ring[from], ring[to % n]);
      if (d > worst_distance) worst = k, worst_distance = d;
    }
    if (worst == from) continue;
    if (worst_distance > tolerance) {
      keep[worst] = true;
      chains.push_back({from, worst});
      chains.push_back({worst, to});
    } else {
      error = std::max(error, worst_distance);
    }
  }
  Path out;
  for (std::size_t k = 0; k < n; ++k)
    if (keep[k]) out.push_back(ring[k]);
  if (out.size() < 3 || ClipperLib::Orientation(out) != ClipperLib::Orientation(ring)) return 0;
  ring = std::move(out);
  return error;
}

// One part at one turn, in micrometres about the part's own origin. The rings are simplified: every
// dropped point lies within `error` of the chord that replaced it, and the points within a distance of
// a segment form a convex capsule, so the dropped chain and all between it and its chord lie within
// `error` of the simplified ring. The exact part thus lies inside the simplified one grown by `error`
// (and the simplified one inside the exact one grown by `error`).
struct Turn {
  double angle = 0;
  Paths solid;       // outer rings positive, holes negative
  Paths filled;      // the outer rings alone: a part is moved as a whole, never around a placed one
  Bounds box;        // of the exact outline, which the margin applies to
  double error = 0;  // mm
};

struct Shape {
  std::vector<Turn> turns;
  double area = 0;
};

struct Piece {
  std::size_t part = 0;   // index into the request's parts
  std::size_t shape = 0;  // copies of one outline share a shape
};

struct Placed {
  std::size_t piece = 0;
  int turn = 0;
  IntPoint at;  // where the part's origin goes
  std::size_t sheet = 0;
};

// Lower is better, as LayoutCost, in micrometres.
struct Cost {
  std::size_t sheets = 0;
  cInt length = 0;
  friend auto operator<=>(const Cost&, const Cost&) = default;
};

Turn make_turn(const NestPart& part, double angle) {
  Turn turn;
  turn.angle = angle;
  units::add_region_paths(turn.solid, turned_regions(part, angle));
  turn.box = bounds_of(turn.solid);
  for (Path& ring : turn.solid)
    turn.error = std::max(turn.error, simplify_ring(ring, kSimplifyTolerance * units::kScale) / units::kScale);
  for (const Path& ring : turn.solid)
    if (ClipperLib::Orientation(ring)) turn.filled.push_back(ring);
  return turn;
}

// Where the moving turn's origin may not go, relative to the fixed turn's origin: the fixed solid plus
// the moving outline mirrored through its origin, grown by the gap (the same as growing both parts by
// half the gap, at the cost of one offset instead of round corners in every sum). The sums of
// boundaries cover every overlap whose outlines cross; the two shifted copies cover one part lying
// wholly inside the other. A hole of the fixed part wide enough for the moving one stays a hole, so
// small parts land in big parts' holes. A hole narrower or lower than the moving part is left out with
// the sums around it, so it counts as solid: those sums would only have covered it again (this spares
// the many small holes of cut lettering). Built on simplified rings, it grows by both turns' errors
// besides: wherever the exact parts would come closer than the gap, the simplified ones come closer
// than the gap plus those errors, so the exact parts never come closer than the gap.
Paths no_fit_polygon(const Turn& fixed, const Turn& moving, double gap) {
  Paths fixed_rings;
  for (const Path& ring : fixed.solid) {
    if (!ClipperLib::Orientation(ring)) {
      const Bounds hole = bounds_of({ring});
      if (hole.x1 - hole.x0 < moving.box.x1 - moving.box.x0 || hole.y1 - hole.y0 < moving.box.y1 - moving.box.y0) continue;
    }
    fixed_rings.push_back(ring);
  }
  Paths pieces;
  for (const Path& ring : moving.filled) {
    Path mirrored;
    mirrored.reserve(ring.size());
    for (const IntPoint& p : ring) mirrored.push_back({-p.X, -p.Y});
    if (!ClipperLib::Orientation(mirrored)) ClipperLib::ReversePath(mirrored);
    for (const Path& fixed_ring : fixed_rings) {
      Paths sum;
      ClipperLib::MinkowskiSum(mirrored, fixed_ring, sum, true);
      pieces.insert(pieces.end(), sum.begin(), sum.end());
      if (ClipperLib::Orientation(fixed_ring)) pieces.push_back(translated(mirrored, fixed_ring.front()));
    }
    for (const Path& fixed_ring : fixed_rings) pieces.push_back(translated(fixed_ring, mirrored.front()));
  }
  Paths out;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(pieces, ClipperLib::ptSubject, true);
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  const double error = fixed.error + moving.error;
  if (gap <= 0 && error <= 0) return out;
  const double growth = gap + error + kArcTolerance;
  ClipperLib::ClipperOffset offset = units::offsetter(4, kArcTolerance, growth);
  offset.AddPaths(out, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  Paths grown;
  offset.Execute(grown, growth * units::kScale);
  return grown;
}

struct NoFit {
  Paths paths;
  Bounds box;
};

// Places parts on sheets by their no-fit polygons, which it builds once per pair of shapes and turns.
// Before building one it asks `go_on`; once that says no it is halted: every free area is empty from
// then on, so nothing is placed where it was not checked.
class Placer {
 public:
  Placer(const std::vector<Shape>& shapes, const std::vector<Piece>& pieces, Bounds usable, double gap,
         std::function<bool()> go_on)
      : shapes_(shapes), pieces_(pieces), usable_(usable), gap_(gap), go_on_(std::move(go_on)) {
    for (const Shape& shape : shapes) turn_count_ = std::max(turn_count_, shape.turns.size());
  }

  const Turn& turn(std::size_t piece, int index) const { return shapes_[pieces_[piece].shape].turns[std::size_t(index)]; }
  std::size_t turns(std::size_t piece) const { return shapes_[pieces_[piece].shape].turns.size(); }
  bool same_shape(std::size_t a, std::size_t b) const { return pieces_[a].shape == pieces_[b].shape; }
  bool halted() const { return halted_; }

  // The area where the origin of `piece` at `index` may go on `sheet`, clear of the placed parts there
  // (but `skip`), between the heights `floor` and `top`. Empty when it fits nowhere.
  Paths free_area(std::size_t piece, int index, std::span<const Placed> placed, std::size_t sheet,
                  std::optional<std::size_t> skip, cInt floor = std::numeric_limits<cInt>::min(),
                  cInt top = std::numeric_limits<cInt>::max()) {
    const Turn& moving = turn(piece, index);
    Bounds fit{usable_.x0 - moving.box.x0, std::max(usable_.y0 - moving.box.y0, floor), usable_.x1 - moving.box.x1,
               std::min(usable_.y1 - moving.box.y1, top)};
    if (fit.empty()) return {};
    // A part exactly as wide or tall as the sheet inside its margins still gets a sliver to stand in.
    fit.x1 = std::max(fit.x1, fit.x0 + 1);
    fit.y1 = std::max(fit.y1, fit.y0 + 1);
    ClipperLib::Clipper clipper;
    clipper.AddPath({{fit.x0, fit.y0}, {fit.x1, fit.y0}, {fit.x1, fit.y1}, {fit.x0, fit.y1}}, ClipperLib::ptSubject, true);
    for (std::size_t k = 0; k < placed.size(); ++k) {
      const Placed& other = placed[k];
      if (other.sheet != sheet || (skip && *skip == k)) continue;
      const NoFit* found = no_fit(other.piece, other.turn, piece, index);
      if (!found) return {};
      const NoFit& nfp = *found;
      if (nfp.box.x1 + other.at.X <= fit.x0 || nfp.box.x0 + other.at.X >= fit.x1 || nfp.box.y1 + other.at.Y <= fit.y0 ||
          nfp.box.y0 + other.at.Y >= fit.y1)
        continue;
      for (const Path& path : nfp.paths) clipper.AddPath(translated(path, other.at), ClipperLib::ptClip, true);
    }
    Paths free;
    clipper.Execute(ClipperLib::ctDifference, free, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return free;
  }

 private:
  const NoFit* no_fit(std::size_t fixed, int fixed_turn, std::size_t moving, int moving_turn) {
    std::uint64_t key = ((pieces_[fixed].shape * turn_count_ + std::size_t(fixed_turn)) * shapes_.size() +
                         pieces_[moving].shape) * turn_count_ + std::size_t(moving_turn);
    auto found = cache_.find(key);
    if (found != cache_.end()) return &found->second;
    if (halted_ || !go_on_()) {
      halted_ = true;
      return nullptr;
    }
    NoFit nfp;
    nfp.paths = no_fit_polygon(turn(fixed, fixed_turn), turn(moving, moving_turn), gap_);
    nfp.box = bounds_of(nfp.paths);
    return &cache_.emplace(key, std::move(nfp)).first->second;
  }

  const std::vector<Shape>& shapes_;
  const std::vector<Piece>& pieces_;
  Bounds usable_;
  double gap_ = 0;
  std::size_t turn_count_ = 1;
  std::function<bool()> go_on_;
  bool halted_ = false;
  std::unordered_map<std::uint64_t, NoFit> cache_;
};

bool lower_left(IntPoint a, IntPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; }

std::optional<IntPoint> lowest_corner(const Paths& paths) {
  std::optional<IntPoint> best;
  for (const Path& path : paths)
    for (const IntPoint& p : path)
      if (!best || lower_left(p, *best)) best = p;
  return best;
}

// The cost after adding `placed` to a layout of cost `cost`.
Cost cost_of(const Placer& placer, std::span<const Placed> placed, Cost cost = {}) {
  for (const Placed& p : placed) {
    cInt bottom = p.at.Y + placer.turn(p.piece, p.turn).box.y1;
    if (p.sheet + 1 > cost.sheets) cost = {p.sheet + 1, bottom};
    else if (p.sheet + 1 == cost.sheets) cost.length = std::max(cost.length, bottom);
  }
  return cost;
}

// Slides every part, lowest first, to the lowest (then leftmost) corner of the free area it stands in.
// Ends early once `go_on` says no; the parts not reached keep their places, which stay clear.
void compact(Placer& placer, std::vector<Placed>& placed, const std::function<bool()>& go_on) {
  std::vector<std::size_t> order(placed.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (placed[a].sheet != placed[b].sheet) return placed[a].sheet < placed[b].sheet;
    return lower_left(placed[a].at, placed[b].at);
  });
  for (std::size_t k : order) {
    if (!go_on()) return;
    Placed& part = placed[k];
    Paths free = placer.free_area(part.piece, part.turn, placed, part.sheet, k);
    const Path* around = nullptr;
    double around_area = 0;
    for (const Path& ring : free) {
      if (!ClipperLib::Orientation(ring) || ClipperLib::PointInPolygon(part.at, ring) == 0) continue;
      double area = std::abs(ClipperLib::Area(ring));
      if (!around || area < around_area) {
        around = &ring;
        around_area = area;
      }
    }
    if (!around) continue;
    std::optional<IntPoint> corner = lowest_corner({*around});
    if (corner && lower_left(*corner, part.at)) part.at = *corner;
  }
}

// An order of the pieces with a turn for each (-1: the best of its turns) and where they landed.
struct Genome {
  std::vector<std::size_t> order;
  std::vector<int> turn;
  std::vector<Placed> placed;  // per position of `order`, first `placed.size()` positions
  Cost cost;
};

// The lowest (then leftmost) place for `piece` at the turns first .. last on the open sheets in
// order, or on a new one after them.
std::optional<Placed> best_place(Placer& placer, std::span<const Placed> placed, std::size_t sheets, std::size_t piece,
                                 int first, int last) {
  std::optional<Placed> best;
  cInt best_bottom = 0, best_left = 0;
  for (std::size_t sheet = 0; !best && sheet <= sheets; ++sheet) {
    for (int index = first; index <= last; ++index) {
      const Bounds& box = placer.turn(piece, index).box;
      cInt top = best ? best_bottom - box.y1 : std::numeric_limits<cInt>::max();
      // The free area of one shape at one turn only shrinks as parts are added, so a copy placed
      // before at this turn stands at or below the lowest place left: the parts underneath it need
      // not be looked at.
      cInt floor = std::numeric_limits<cInt>::min();
      for (const Placed& earlier : placed)
        if (earlier.sheet == sheet && earlier.turn == index && placer.same_shape(earlier.piece, piece))
          floor = std::max(floor, earlier.at.Y);
      std::optional<IntPoint> corner = lowest_corner(placer.free_area(piece, index, placed, sheet, {}, floor, top));
      if (!corner) continue;
      cInt bottom = corner->Y + box.y1, left = corner->X + box.x0;
      if (!best || bottom < best_bottom || (bottom == best_bottom && left < best_left)) {
        best = Placed{piece, index, *corner, sheet};
        best_bottom = bottom;
        best_left = left;
      }
    }
  }
  return best;
}

// Bottom-left fill from position `from` on, keeping the placements before it. False once the cost
// passes `limit` (the layout would be rejected anyway), the search is stopped or the processor time
// passes `deadline`.
bool decode(Placer& placer, Genome& genome, std::size_t from, Cost limit, std::stop_token stop, double deadline) {
  genome.placed.resize(from);
  genome.cost = cost_of(placer, genome.placed);
  for (std::size_t k = from; k < genome.order.size(); ++k) {
    if (stop.stop_requested() || thread_cpu_ms() > deadline) return false;
    const std::size_t piece = genome.order[k];
    const int last = int(placer.turns(piece)) - 1;
    std::optional<Placed> best;
    if (genome.turn[k] >= 0) best = best_place(placer, genome.placed, genome.cost.sheets, piece, genome.turn[k], genome.turn[k]);
    if (!best) {
      genome.turn[k] = -1;  // the turn it was given fits no sheet: let it take any
      best = best_place(placer, genome.placed, genome.cost.sheets, piece, 0, last);
    }
    if (!best || placer.halted()) return false;
    genome.placed.push_back(*best);
    genome.cost = cost_of(placer, std::span<const Placed>(&genome.placed.back(), 1), genome.cost);
    if (genome.cost > limit) return false;
  }
  return true;
}

// One move: swap two pieces of different shapes or turns, move one to another position, or give one
// another turn. Returns the first position that changed.
std::size_t mutate(const Placer& placer, const std::vector<Piece>& pieces, Genome& genome, std::mt19937& random) {
  const std::size_t n = genome.order.size();
  std::uniform_int_distribution<std::size_t> any(0, n - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  double kind = unit(random);
  std::size_t i = any(random);
  if (kind < 0.3 && placer.turns(genome.order[i]) > 1) {
    genome.turn[i] = std::uniform_int_distribution<int>(-1, int(placer.turns(genome.order[i])) - 1)(random);
    return i;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::size_t j = any(random);
    if (j == i) continue;
    if (pieces[genome.order[i]].shape == pieces[genome.order[j]].shape && genome.turn[i] == genome.turn[j]) continue;
    if (kind < 0.75) {
      std::swap(genome.order[i], genome.order[j]);
      std::swap(genome.turn[i], genome.turn[j]);
    } else {
      std::size_t piece = genome.order[i];
      int turn = genome.turn[i];
      genome.order.erase(genome.order.begin() + std::ptrdiff_t(i));
      genome.turn.erase(genome.turn.begin() + std::ptrdiff_t(i));
      genome.order.insert(genome.order.begin() + std::ptrdiff_t(j), piece);
      genome.turn.insert(genome.turn.begin() + std::ptrdiff_t(j), turn);
    }
    return std::min(i, j);
  }
  return n;
}

struct Prepared {
  std::vector<Shape> shapes;
  std::vector<Piece> pieces;
  std::vector<Placed> grid;  // the grid's normal sheets as placements
};

// The pieces the grid put on normal sheets, their shapes (copies of one outline share one) and the
// grid's placements. Nothing when a placement names an unknown part or turn.
std::optional<Prepared> prepare(const std::vector<NestPart>& parts, const NestResult& grid) {
  std::map<std::string, std::size_t> by_id;
  for (std::size_t i = 0; i < parts.size(); ++i) by_id.emplace(parts[i].id, i);
  Prepared out;
  std::vector<std::size_t> shape_of_part(parts.size(), std::numeric_limits<std::size_t>::max());
  std::vector<std::size_t> shape_owner;
  for (std::size_t s = 0; s < grid.sheets.size(); ++s) {
    if (grid.sheets[s].oversize) continue;
    for (const NestItem& item : grid.sheets[s].items) {
      auto found = by_id.find(item.id);
      if (found == by_id.end()) return std::nullopt;
      const NestPart& part = parts[found->second];
      std::size_t& shape = shape_of_part[found->second];
      std::vector<double> angles = distinct_angles(part.angles);
      for (std::size_t k = 0; shape == std::numeric_limits<std::size_t>::max() && k < shape_owner.size(); ++k) {
        const NestPart& owner = parts[shape_owner[k]];
        if (owner.outline == part.outline && owner.holes == part.holes && distinct_angles(owner.angles) == angles) shape = k;
      }
      if (shape == std::numeric_limits<std::size_t>::max()) {
        shape = out.shapes.size();
        shape_owner.push_back(found->second);
        Shape made;
        for (double angle : angles) made.turns.push_back(make_turn(part, angle));
        for (const geometry::Region& region : turned_regions(part, 0)) made.area += region.area;
        out.shapes.push_back(std::move(made));
      }
      auto turn = std::find(angles.begin(), angles.end(), item.angle);
      if (turn == angles.end() || out.shapes[shape].turns[std::size_t(turn - angles.begin())].filled.empty())
        return std::nullopt;
      out.grid.push_back({out.pieces.size(), int(turn - angles.begin()),
                          {units::to_units(item.x), units::to_units(item.y)}, s});
      out.pieces.push_back({found->second, shape});
    }
  }
  return out;
}

NestResult result_of(const std::vector<NestPart>& parts, const NestSpec& settings, const Prepared& prepared,
                     const Placer& placer, std::span<const Placed> placed, const NestResult& grid) {
  NestResult out;
  for (const Placed& p : placed) {
    while (out.sheets.size() <= p.sheet) out.sheets.push_back({settings.w, settings.h, false, {}});
    out.sheets[p.sheet].items.push_back({parts[prepared.pieces[p.piece].part].id, placer.turn(p.piece, p.turn).angle,
                                         units::to_mm(p.at.X), units::to_mm(p.at.Y)});
  }
  for (const NestSheet& sheet : grid.sheets)
    if (sheet.oversize) out.sheets.push_back(sheet);
  out.tooBig = grid.tooBig;
  out.empty = grid.empty;
  return out;
}

// Simulated annealing over orders and turns, from the pieces largest first; the best layout it met.
// The budget counts from `start` (processor time of this thread).
std::optional<Genome> search(Placer& placer, const Prepared& prepared, const TighterOptions& options, double start,
                             const NestProgress& progress, std::stop_token stop, bool& stopped) {
  Genome current;
  for (std::size_t k = 0; k < prepared.pieces.size(); ++k) current.order.push_back(k);
  std::stable_sort(current.order.begin(), current.order.end(), [&](std::size_t a, std::size_t b) {
    return prepared.shapes[prepared.pieces[a].shape].area > prepared.shapes[prepared.pieces[b].shape].area;
  });
  current.turn.assign(current.order.size(), -1);
  const Cost unlimited{std::numeric_limits<std::size_t>::max(), 0};
  const double deadline = start + options.budget_ms;
  if (!decode(placer, current, 0, unlimited, stop, deadline)) {
    stopped = stop.stop_requested();
    return std::nullopt;
  }
  Genome best = current;
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const double start_temperature = 0.01 * double(current.cost.length);
  const std::size_t stall_limit = kStallMovesPerPart * current.order.size();
  for (std::size_t stalled = 0; stalled < stall_limit; ++stalled) {
    const double spent = thread_cpu_ms() - start;
    if (stop.stop_requested()) {
      stopped = true;
      break;
    }
    if (spent >= options.budget_ms || current.order.size() < 2) break;
    if (progress) progress(std::min(kProgressSteps, int(kProgressSteps * spent / options.budget_ms)), kProgressSteps);
    Genome candidate = current;
    std::size_t from = mutate(placer, prepared.pieces, candidate, random);
    if (from >= candidate.order.size()) continue;
    // Worse layouts pass while the search is hot, so it can leave a local optimum.
    double temperature = start_temperature * (1 - spent / options.budget_ms);
    Cost limit = current.cost;
    if (temperature > 0) limit.length += cInt(-temperature * std::log(std::max(1e-12, unit(random))));
    if (!decode(placer, candidate, from, limit, stop, deadline)) continue;
    current = std::move(candidate);
    if (current.cost < best.cost) {
      best = current;
      stalled = 0;
    }
  }
  return best;
}

}  // namespace

LayoutCost layout_cost(const std::vector<NestPart>& parts, const NestResult& result) {
  std::map<std::string, const NestPart*> by_id;
  for (const NestPart& part : parts) by_id.emplace(part.id, &part);
  LayoutCost cost;
  for (const NestSheet& sheet : result.sheets) {
    if (sheet.oversize) continue;
    ++cost.sheets;
    cost.length = 0;
    for (const NestItem& item : sheet.items) {
      auto found = by_id.find(item.id);
      if (found == by_id.end()) continue;
      for (const Polygon& ring : found->second->outline)
        for (const Point& p : ring) cost.length = std::max(cost.length, turn_point(p, item.angle).y + item.y);
    }
  }
  return cost;
}

NestOutcome tighten(const std::vector<NestPart>& parts, const NestSpec& settings, const NestResult& grid,
                    const TighterOptions& options, const NestProgress& progress, std::stop_token stop) {
  const double start = thread_cpu_ms();
  NestOutcome outcome;
  outcome.result = grid;
  std::optional<Prepared> prepared = prepare(parts, grid);
  if (!prepared || prepared->pieces.empty()) return outcome;
  if (progress) progress(0, kProgressSteps);
  Bounds usable{units::to_units(settings.margin), units::to_units(settings.margin),
                units::to_units(settings.w - settings.margin), units::to_units(settings.h - settings.margin)};
  // Large detailed outlines make each no-fit polygon and each slide slow: progress goes on by the time
  // spent between them, and a stop or the end of the budget ends the compaction too.
  auto go_on = [&] {
    const double spent = thread_cpu_ms() - start;
    if (progress) progress(std::min(kProgressSteps, int(kProgressSteps * spent / options.budget_ms)), kProgressSteps);
    return !stop.stop_requested() && spent < options.budget_ms;
  };
  Placer placer(prepared->shapes, prepared->pieces, usable, settings.gap, go_on);
  std::vector<Placed> compacted = prepared->grid;
  compact(placer, compacted, go_on);
  outcome.stopped = stop.stop_requested();
  std::optional<Genome> best;
  if (!outcome.stopped) best = search(placer, *prepared, options, start, progress, stop, outcome.stopped);
  std::span<const Placed> chosen = compacted;
  if (best && best->cost < cost_of(placer, compacted)) chosen = best->placed;
  NestResult tighter = result_of(parts, settings, *prepared, placer, chosen, grid);
  if (layout_cost(parts, tighter) <= layout_cost(parts, grid)) outcome.result = std::move(tighter);
  if (progress) progress(kProgressSteps, kProgressSteps);
  return outcome;
}

NestOutcome nest_tighter(const std::vector<NestPart>& parts, const NestSpec& settings, const TighterOptions& options,
                         const NestProgress& progress, std::stop_token stop) {
  const double start = thread_cpu_ms();
  NestOutcome grid = nest_parts(parts, settings, {}, stop);
  if (grid.status != NestStatus::ok) return grid;
  TighterOptions rest = options;
  rest.budget_ms -= thread_cpu_ms() - start;  // the budget covers the grid's run too
  return tighten(parts, settings, grid.result, rest, progress, stop);
}

Nester tighter_nester(TighterOptions options) {
  return [options](const std::vector<NestPart>& parts, const NestSpec& settings) {
    return nest_tighter(parts, settings, options);
  };
}

}  // namespace corvane::nesting
