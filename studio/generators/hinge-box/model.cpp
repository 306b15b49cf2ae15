/*
 * Turns a box parameter record into a cutting model. It checks the numbers, then builds a convex
 * "core" polygon: a rectangle or pill, a regular polygon, or the flats of a cylinder. Every plate
 * outline is that core grown by a radius, and core_distance tests whether a point lies inside such
 * an outline. Builder holds the shared state of one build: the model being filled, the derived
 * hinge settings, the lid overhang, the largest kerf, the lip flag and the ring opening. build
 * runs its steps in a fixed order and returns early with the error set when a step fails. A cap
 * lid is built by running the same steps again on an enlarged, shallow, open box.
 */
#include "studio/generators/hinge-box/model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/model/text_util.h"
#include "studio/document/numbers.h"
#include "studio/document/text/font_file.h"
#include "studio/document/text/marks.h"
#include "studio/generators/hinge-box/decorations.h"
#include "studio/hinges/lattice.h"

namespace corvane::hingebox {
namespace {

using hinges::HingeSettings;
using model::IssueLevel;
constexpr double kPi = std::numbers::pi;

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
// Returns a + k·b. With a unit direction b, this steps a distance k along it; a negative k steps
// backwards.
Point add(Point a, Point b, double k = 1) { return {a.x + b.x * k, a.y + b.y * k}; }
std::string num(double v) { return format_number(v); }
// Clamps negative clearances and overhangs to zero, so they never make a size smaller.
double pos_max0(double v) { return std::max(0.0, v); }

// The normal n must be a unit vector. The tangent t is n turned a quarter turn anticlockwise, and
// p0 and p1 lie len/2 either side of the centre along t. Example: n=(0,−1), apothem 10, len 20
// gives c=(0,−10), t=(1,0), p0=(−10,−10) and p1=(10,−10). When the edges are listed by increasing
// normal angle, each edge's p1 is the next edge's p0.
CoreEdge make_edge(Point n, double apothem_or_c, double len, bool centre_given = false, Point c = {}) {
  CoreEdge e;
  e.n = n;
  e.c = centre_given ? c : Point{n.x * apothem_or_c, n.y * apothem_or_c};
  e.t = {-n.y, n.x};
  e.len = len;
  e.p0 = add(e.c, e.t, -len / 2);
  e.p1 = add(e.c, e.t, len / 2);
  return e;
}

// Gives each edge its sweep: the turn from its normal to the next edge's normal, which grown_core
// rounds around the edge's p1. A rectangle core gets π/2 at each corner and a regular n-gon gets
// 2π/n.
void finish_sweeps(Core& core) {
  const std::size_t n = core.edges.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point a = core.edges[k].n, b = core.edges[(k + 1) % n].n;
    // atan2 of the cross and dot products gives the signed angle in (−π, π]. A zero or clockwise
    // turn is wrapped by 2π, so the sweep is always positive.
    double turn = std::atan2(a.x * b.y - a.y * b.x, dot(a, b));
    if (turn <= 1e-12) turn += 2 * kPi;
    core.edges[k].sweep = turn;
  }
}

// The extent of the core towards a unit direction.
double core_extent(const Core& core, Point a) {
  // Only the endpoints are scanned. A linear function reaches its maximum over a polygon at a
  // vertex, so this gives the exact extent. A core with no edges returns −1e300.
  double best = -1e300;
  for (const CoreEdge& e : core.edges) best = std::max({best, dot(e.p0, a), dot(e.p1, a)});
  return best;
}

// Outward from the centre along a line until the point leaves the region, then 48 bisection steps.
template <class Inside>
double search_out(Inside inside, double start = 1) {
  // lo starts at 0 and is assumed inside without a check. While hi is inside, hi doubles (at most
  // 64 times) and lo follows it. Example: with inside(t) = t ≤ 5 and start 1, hi goes 1, 2, 4 and
  // then 8 fails, so lo=4 and hi=8. The bisection then closes in on 5.
  double lo = 0, hi = start;
  int guard = 0;
  while (inside(hi) && guard++ < 64) {
    lo = hi;
    hi *= 2;
  }
  for (int i = 0; i < 48; ++i) {
    const double mid = (lo + hi) / 2;
    (inside(mid) ? lo : hi) = mid;
  }
  // Returns the last value known to be inside, never the outside bound.
  return lo;
}

// The corners run anticlockwise in a y-up frame. For along=(1,0) they are (−ha,−hc), (ha,−hc),
// (ha,hc), (−ha,hc).
Polygon rect_around(Point centre, Point along, double half_along, double half_across) {
  const Point across{-along.y, along.x};
  return {add(add(centre, along, -half_along), across, -half_across), add(add(centre, along, half_along), across, -half_across),
          add(add(centre, along, half_along), across, half_across), add(add(centre, along, -half_along), across, half_across)};
}

// Keeps the part of a convex polygon where dot(p, a) ≤ limit.
Polygon clip_half_plane(const Polygon& poly, Point a, double limit) {
  // Makes one Sutherland–Hodgman pass. Vertices on the kept side are copied, and each edge that
  // strictly crosses the line adds its crossing point. A vertex lying exactly on the line is kept
  // without adding a crossing.
  Polygon out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    const double dp = dot(p, a) - limit, dq = dot(q, a) - limit;
    if (dp <= 0) out.push_back(p);
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
      // Interpolates to where the signed distance reaches zero. Example: dp=−1 and dq=3 give
      // t=0.25.
      const double t = dp / (dp - dq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  // Fewer than three points means nothing is left. Callers such as rim_opening treat the empty
  // polygon as "no opening".
  return out.size() >= 3 ? out : Polygon{};
}

// Where the line dot(p, a) = s crosses a closed polygon, measured along u = (−a.y, a.x).
std::optional<std::pair<double, double>> chord_at(const Polygon& poly, Point a, double s) {
  // u is a turned a quarter turn anticlockwise. Every edge that touches or crosses the line adds
  // its crossing position along u, and the smallest and largest are kept. For a convex polygon
  // these are the two ends of the chord.
  const Point u{-a.y, a.x};
  double lo = 1e300, hi = -1e300;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    const double dp = dot(p, a) - s, dq = dot(q, a) - s;
    if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
      // An edge lying on the line (dp == dq) counts only its first point. Its other point is
      // counted when the next edge is scanned.
      const double t = dp == dq ? 0 : dp / (dp - dq);
      const double along = dot(p, u) + (dot(q, u) - dot(p, u)) * t;
      lo = std::min(lo, along);
      hi = std::max(hi, along);
    }
  }
  // No edge reached the line, so the line misses the polygon.
  if (lo > hi) return std::nullopt;
  return std::pair{lo, hi};
}

// A tab slot: (tabW + play) along the edge by (T + play) across, each half reduced by the half kerf.
Polygon tab_slot(Point centre, Point along, double tabW, double T, double play, const HingeSettings& s) {
  const Point across{-along.y, along.x};
  // The half-kerf reduction is worked out separately along the edge and across it, because the
  // kerf may differ by direction.
  return rect_around(centre, along, (tabW + play) / 2 - hinges::half_kerf_along(s, along.x, along.y),
                    (T + play) / 2 - hinges::half_kerf_along(s, across.x, across.y));
}

Polygon ellipse_hole(Point centre, double d, const HingeSettings& s) {
  // The x radius loses the kerf K and the y radius loses kerf_y. Example: d=22 and K=0.2 give an x
  // radius of 10.9. The hole is drawn as a 72-step ellipse.
  return geometry::ellipse(centre, (d - s.K) / 2, (d - hinges::kerf_y(s)) / 2, 72);
}

// A stadium slot along `along`, kerf-compensated: ends of 24 steps.
Polygon stadium_slot(Point centre, Point along, double length, double width, const HingeSettings& s) {
  const Point across{-along.y, along.x};
  // r is the kerf-reduced end radius. half is the distance from the middle to each end's centre.
  // It is clamped at zero, so a slot no longer than it is wide shrinks to a single round end pair.
  const double r = width / 2 - hinges::half_kerf_along(s, across.x, across.y);
  const double half = std::max(0.0, length / 2 - width / 2 + hinges::half_kerf_along(s, across.x, across.y) -
                                        hinges::half_kerf_along(s, along.x, along.y));
  Polygon out;
  const double base = std::atan2(along.y, along.x);
  // End 0 sits at +half and sweeps from base−π/2 to base+π/2. End 1 sits at −half and is turned by
  // π. Together the 50 points trace the stadium anticlockwise, and the straight sides are the
  // joins between the two arcs.
  for (int end = 0; end < 2; ++end) {
    const Point c = add(centre, along, end == 0 ? half : -half);
    for (int i = 0; i <= 24; ++i) {
      const double ang = base - kPi / 2 + kPi * i / 24 + (end == 0 ? 0 : kPi);
      out.push_back({c.x + r * std::cos(ang), c.y + r * std::sin(ang)});
    }
  }
  return out;
}

bool all_within(const Core& core, const Polygon& poly, double limit) {
  // Only the vertices are tested, with a 1e-9 tolerance. For a convex core and fine arcs, this
  // stands in for the whole shape.
  return std::all_of(poly.begin(), poly.end(), [&](Point p) { return core_distance(core, p) <= limit + 1e-9; });
}
bool all_before(const Polygon& poly, Point a, double limit) {
  // Holds when every vertex lies on the near side of the line dot(p, a) = limit.
  return std::all_of(poly.begin(), poly.end(), [&](Point p) { return dot(p, a) <= limit + 1e-9; });
}

}  // namespace

bool Model::left_out() const {
  // True when any note records a feature that was dropped from the model.
  return std::any_of(issues.begin(), issues.end(), [](const ModelNote& n) { return n.left_out; });
}

double core_distance(const Core& core, Point p) {
  // A point on the inner side of every edge line (within 1e-12) is inside the convex core and gets
  // distance 0. Otherwise the result is the distance to the nearest edge segment. So
  // core_distance(p) ≤ r means p lies within the outline grown by r. Example: a core with sides at
  // x=±10 gives the point (13,0) a distance of 3.
  bool inside = true;
  for (const CoreEdge& e : core.edges)
    if (dot({p.x - e.c.x, p.y - e.c.y}, e.n) > 1e-12) inside = false;
  if (inside) return 0;
  double best = 1e300;
  for (const CoreEdge& e : core.edges) best = std::min(best, geometry::distance_to_segment(p, e.p0, e.p1));
  return best;
}

// For each edge, adds one point at p0 pushed out by r along the normal, then an arc of radius r
// around p1 through the edge's sweep. kerf +1 grows the outline by the half kerf along each
// normal, which is used for outer cuts. −1 shrinks it, which is used for openings. 0 leaves the
// bare offset.
Polygon grown_core(const Core& core, double r, const HingeSettings& s, int kerf) {
  Polygon out;
  auto put = [&](Point base, Point n) {
    const double k = kerf == 0 ? 0 : kerf * hinges::half_kerf_along(s, n.x, n.y);
    out.push_back(add(base, n, r + k));
  };
  const std::size_t n = core.edges.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CoreEdge& e = core.edges[i];
    // Zero-length edges, such as a pill's short sides, would only repeat the arc's first point, so
    // they are skipped.
    if (e.len > 1e-9) put(e.p0, e.n);
    const double start = std::atan2(e.n.y, e.n.x);
    // Takes steps of at most 5°, with at least 2. Example: a sweep of π/2 gives 18 steps. The 1e-9
    // keeps exact multiples of 5° from adding a step.
    const int steps = std::max(2, static_cast<int>(std::ceil(e.sweep * 180 / kPi / 5 - 1e-9)));
    // The loop stops before the end angle. That end point is the next edge's p0 pushed along its
    // normal, which the next pass adds, so no point is duplicated.
    for (int j = 0; j < steps; ++j) {
      const double ang = start + e.sweep * j / steps;
      put(e.p1, {std::cos(ang), std::sin(ang)});
    }
  }
  return out;
}

CoreResult build_core(const BoxParams& p) {
  CoreResult result;
  Core& core = result.core;
  // For a rectangle or pill, the core is a (W−2R) by (D−2R) rectangle about the origin. A pill
  // takes R=min(W,D)/2, so one pair of sides has zero length. Example: W=100, D=60, R=10 gives
  // ca=40 and cb=20, with edges of length 80 at y=±20 and length 40 at x=±40.
  if (p.shape == Shape::Rect || p.shape == Shape::Pill) {
    const double R = p.shape == Shape::Pill ? std::min(p.W, p.D) / 2 : p.R;
    const double a = p.W / 2 - R, b = p.D / 2 - R;
    // A slightly negative half size within 1e-9 is allowed and then clamped to zero.
    if (a < -1e-9 || b < -1e-9) {
      result.error = {BuildError::radius_too_large,
                      "Corner radius is larger than half the width or depth. Lower the radius or enlarge the box."};
      return result;
    }
    const double ca = std::max(0.0, a), cb = std::max(0.0, b);
    core.R = R;
    // The normals are listed by increasing angle, which is the order finish_sweeps and grown_core
    // rely on.
    core.edges = {make_edge({0, -1}, cb, 2 * ca), make_edge({1, 0}, ca, 2 * cb), make_edge({0, 1}, cb, 2 * ca),
                  make_edge({-1, 0}, ca, 2 * cb)};
  } else if (p.shape == Shape::Poly) {
    // The side count is rounded first, so 5.5 becomes 6. W is the across-flats size of the
    // outline, because the apothem a plus R is W/2.
    const int n = static_cast<int>(round_half_up(p.sides));
    if (n < 3 || n > 12) {
      result.error = {BuildError::polygon_sides, "Polygon needs 3 to 12 sides."};
      return result;
    }
    const double a = p.W / 2 - p.R;
    // The negated test also rejects NaN.
    if (!(a > 0)) {
      result.error = {BuildError::polygon_radius, "Corner radius is too large for this polygon size."};
      return result;
    }
    core.R = p.R;
    for (int k = 0; k < n; ++k) {
      const double ang = -kPi / 2 + 2 * kPi * k / n;
      // The edge length of a regular n-gon with apothem a is 2a·tan(π/n). Example: n=6, W=100, R=5
      // gives a=45 and edges of about 51.96.
      core.edges.push_back(make_edge({std::cos(ang), std::sin(ang)}, a, 2 * a * std::tan(kPi / n)));
    }
  } else {
    const int n = static_cast<int>(round_half_up(p.cylFlats));
    if (n < 3 || n > 16) {
      result.error = {BuildError::cylinder_flats, "Cylinder needs 3 to 16 tab flats."};
      return result;
    }
    // Each flat is 4 mm longer than a tab. s is the apothem of the regular n-gon with sides of
    // that length. The rest of the radius becomes the corner radius, so the outline's flats sit at
    // dia/2.
    const double flat = p.tabW + 4;
    const double s = flat / (2 * std::tan(kPi / n));
    // Example: tabW=10 and 8 flats give a flat of 14 and s ≈ 16.90. With dia=80 this leaves R ≈
    // 23.1.
    const double R = p.dia / 2 - s;
    if (R < p.hinge.T + 2) {
      result.error = {BuildError::cylinder_too_small,
                      "Diameter is too small for this many tab flats. Increase the diameter or reduce the flats."};
      return result;
    }
    core.R = R;
    for (int k = 0; k < n; ++k) {
      const double ang = -kPi / 2 + 2 * kPi * k / n;
      core.edges.push_back(make_edge({std::cos(ang), std::sin(ang)}, s, flat));
    }
  }
  // Only builds that got this far receive sweeps. The error returns above leave the core
  // unfinished.
  finish_sweeps(core);
  return result;
}

// Returns the first non-finite required field by name. The optional fields are checked only when
// they are set. An empty status means every number passed.
BuildStatus validate_numbers(const BoxParams& p) {
  const HingeSettings& h = p.hinge;
  const std::pair<const char*, double> fields[] = {
      {"W", p.W},           {"D", p.D},         {"dia", p.dia},         {"H", p.H},
      {"R", p.R},           {"tabW", p.tabW},   {"slotClr", p.slotClr}, {"lidGap", p.lidGap},
      {"baseRingW", p.baseRingW}, {"lidOver", p.lidOver}, {"lidStepIn", p.lidStepIn},
      {"baseHoleD", p.baseHoleD}, {"divH", p.divH}, {"bedW", p.bedW},   {"bedH", p.bedH},
      {"gap", p.gap},       {"slotW", h.slotW}, {"slit", h.slit},       {"bridge", h.bridge},
      {"pitch", h.pitch},   {"overrun", h.overrun}, {"stretch", h.stretch}, {"T", h.T},
      {"K", h.K},           {"minFeature", h.minFeature}};
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value)) return {BuildError::not_a_number, std::string(name) + " needs a finite number."};
  for (const auto& v : {p.lidHoleD, p.lidHoleW, p.flipBand, p.flipFixed, p.capH, p.baseHoleW, h.Ky, h.gamma})
    if (v && !std::isfinite(*v)) return {BuildError::not_a_number, "Every field needs a number."};
  return {};
}

namespace {

// The cap lid over a box of these settings.
Model build_cap(const BoxParams& p);

// The state of one build. p is held by reference, so the record must outlive the builder. s is the
// record's hinge with the honeycomb lattice derived, and it is used for the geometry. Some checks
// and the wall build still read p.hinge directly.
struct Builder {
  const BoxParams& p;
  HingeSettings s;  // with the honeycomb lattice derived
  bool as_cap = false;
  Model m;
  double c = 0;  // lid overhang
  // Set by build before validate runs, because the slot-collapse check reads it. It holds the
  // larger of K and kerf_y.
  double max_kerf = 0;

  // left_out flags a feature that was dropped. Model::left_out reports whether any note has it.
  void note(IssueLevel level, std::string text, bool left_out = false, NoteTag tag = NoteTag::None) {
    m.issues.push_back({level, std::move(text), tag, left_out});
  }

  // The box does not build, for this reason; nothing else of the model is meaningful.
  void fail(BuildError code, std::string message) { m.error = {code, std::move(message)}; }
  // Keeps the hinge check's own code next to the general hinge error.
  void fail(const hinges::HingeStatus& hinge) {
    m.error = {BuildError::hinge, hinge.message};
    m.hinge_error = hinge.code;
  }

  // The record's checks before any geometry; false when one failed.
  bool validate() {
    // The checks run in a fixed order and the first failure sets the error. Later checks can rely
    // on earlier ones; for example, the lattice is checked only after the kerf passed. The slit
    // and bridge come from the derived settings s, while the other values come from the record.
    const HingeSettings& h = p.hinge;
    if (BuildStatus numbers = validate_numbers(p); !numbers.ok()) m.error = std::move(numbers);
    else if (!(h.T > 0.5)) fail(BuildError::thin_material, "Material thickness must be more than 0.5 mm.");
    else if (hinges::HingeStatus kerf = hinges::check_hinge_kerf(h); !kerf.ok()) fail(kerf);
    else if (!(p.W > 0 && p.D > 0 && p.H > 0 && p.dia > 0 && s.slit > 0 && s.bridge > 0 && h.pitch > 0 && p.tabW > 0 &&
               p.bedW > 0 && p.bedH > 0))
      fail(BuildError::not_positive, "Dimensions, slit length, bridges, spacing, tabs and sheet size must be positive.");
    else if (p.gap < 0 || p.lidGap < 0)
      fail(BuildError::negative_clearance, "Sheet spacing and lid clearance cannot be negative.");
    else if (std::min(h.T, p.tabW) + p.slotClr <= max_kerf + 0.05)
      fail(BuildError::slots_collapse,
           "Joint clearance collapses the tab slots after kerf compensation. Increase clearance or reduce kerf.");
    else if (hinges::HingeStatus lattice = hinges::check_hinge_lattice(h); !lattice.ok()) fail(lattice);
    // False when any branch above set an error.
    return m.ok();
  }

  // Outer plate outlines are grown by the half kerf.
  Polygon plate_outline(double r) const { return grown_core(m.core, r, s, 1); }

  // --- tabs -----------------------------------------------------------------------------------
  void place_tabs() {
    // Edge 0 is always a seam. With split 2, the edge halfway round is one too, so the strip comes
    // in two parts.
    auto& edges = m.core.edges;
    const std::size_t n = edges.size();
    edges[0].seam = true;
    if (p.split == 2 && n >= 2) edges[n / 2].seam = true;
    for (CoreEdge& e : edges) {
      const int count = hinges::tab_count(e.len, p.tabW, e.seam);
      // Tabs sit at the centres of count equal parts of the edge. Example: len 80 and count 2 give
      // tabs at 20 and 60.
      for (int k = 0; k < count; ++k) e.tabs.push_back(e.len * (k + 0.5) / count);
    }
  }

  bool tab_fits(const CoreEdge& e, double at) const {
    // The whole tab width must lie within the edge, with a 1e-9 tolerance. Tabs that fail get no
    // slot, and hinge_notes counts them as missing.
    return at - p.tabW / 2 >= -1e-9 && at + p.tabW / 2 <= e.len + 1e-9;
  }

  // Pushes the point out by r_n (R − T/2), so the slot lies under the middle of the wall's
  // thickness.
  Point tab_centre(const CoreEdge& e, double at) const { return add(add(e.p0, e.t, at), e.n, m.r_n); }

  // Makes one kerf-reduced slot per fitting tab. keep picks which ones the plate receives; a flip
  // lid, for example, keeps only those in its fixed strip.
  std::vector<Polygon> wall_slots(const std::function<bool(const Polygon&)>& keep) const {
    std::vector<Polygon> slots;
    for (const CoreEdge& e : m.core.edges)
      for (double at : e.tabs) {
        if (!tab_fits(e, at)) continue;
        Polygon slot = tab_slot(tab_centre(e, at), e.t, p.tabW, s.T, p.slotClr, s);
        if (keep(slot)) slots.push_back(std::move(slot));
      }
    return slots;
  }

  // --- openings -------------------------------------------------------------------------------
  // Adds the lid's opening to a plate; `word` names the plate in notes.
  void lid_opening(Plate& plate, double limit, const std::string& word) {
    // A flip lid's band direction and start are passed on, so openings stay clear of the hinge
    // band.
    const std::optional<Point> band = m.flip ? std::optional<Point>(m.flip->a) : std::nullopt;
    const double band_from = m.flip ? m.flip->from : 0;
    switch (p.lidHole) {
      case LidHole::None: return;
      case LidHole::Rim: {
        // The default rim width is max(8, round(3T+4)). Example: T=3 gives 13 mm.
        const double w = p.lidHoleW.value_or(std::max(8.0, round_half_up(3 * s.T + 4)));
        rim_opening(plate, w, limit, word, band, band_from);
        return;
      }
      case LidHole::Tissue:
      case LidHole::Coin: slot_opening(plate, limit, word, band, band_from); return;
      // Every other kind, including the lamp holder, becomes a round hole.
      default: round_opening(plate, limit, word, band, band_from);
    }
  }

  void rim_opening(Plate& plate, double w, double limit, const std::string& word, std::optional<Point> band,
                  double band_from) {
    // g is the radius the opening is grown to, inside the plate's radius r. It must exceed K+1 so
    // the opening is a real hole, and it must stay 2 mm inside limit so the rim reaches over the
    // walls. Example: r=22, w=8 and limit 16.9 give g=14, which passes both tests.
    const double g = plate.r - w;
    if (!(g > s.K + 1)) {
      note(IssueLevel::warn, "The rim is too wide for the " + word + ", so the top was left closed. Use a rim under " +
                                 num(pos_max0(plate.r - s.K - 2)) + " mm.", true);
      return;
    }
    if (!(g <= limit - 2 + 1e-9)) {
      note(IssueLevel::warn, "The rim is too narrow for the " + word +
                                 ", so the top was left closed. Use a rim of at least " + num(plate.r - limit + 2) +
                                 " mm.", true);
      return;
    }
    // The kerf −1 shrinks the drawn opening by the half kerf. On a flip lid, the opening is then
    // cut back to end 3 mm plus half the kerf before the band.
    Polygon opening = grown_core(m.core, g, s, -1);
    if (band) opening = clip_half_plane(opening, *band, band_from - 3 - s.K / 2);
    if (opening.empty()) return;
    plate.openings.push_back(std::move(opening));
    plate.rim = w;
  }

  void slot_opening(Plate& plate, double limit, const std::string& word, std::optional<Point> band, double band_from) {
    const bool coin = p.lidHole == LidHole::Coin;
    // The default slot size is taken from the box size. Example: a 120 by 200 rectangle gives a
    // tissue slot of round(0.55·200)=110 by round(0.26·120)=31, with the clamps keeping it between
    // 50–160 and 16–40. A coin slot is 32 by 4.
    double long_side = p.W, short_side = p.W;
    if (p.shape == Shape::Cyl) long_side = short_side = p.dia;
    if (p.shape == Shape::Rect || p.shape == Shape::Pill) {
      long_side = std::max(p.W, p.D);
      short_side = std::min(p.W, p.D);
    }
    const double length = p.lidHoleD.value_or(
        coin ? 32 : round_half_up(std::clamp(0.55 * long_side, 50.0, 160.0)));
    const double width = p.lidHoleW.value_or(coin ? 4 : round_half_up(std::clamp(0.26 * short_side, 16.0, 40.0)));
    const bool deeper = (p.shape == Shape::Rect || p.shape == Shape::Pill) && p.D > p.W;
    // The slot runs along y only for a rectangle or pill that is deeper than it is wide.
    const Point along = deeper ? Point{0, 1} : Point{1, 0};
    const Polygon slot = stadium_slot({0, 0}, along, length, width, s);
    // The slot must be wider than the kerf plus 0.5 and no shorter than its width. Every vertex
    // must lie 3 mm within limit of the core, and 3 mm clear of the flip band.
    const bool fits = width > max_kerf + 0.5 && length >= width && all_within(m.core, slot, limit - 3) &&
                      (!band || all_before(slot, *band, band_from - 3));
    if (!fits) {
      note(IssueLevel::warn, std::string("The ") + (coin ? "coin slot" : "tissue slot") + " is too big for the " + word +
                                 ", so it was left out. Make the slot shorter or narrower, or the box larger.", true);
      return;
    }
    plate.openings.push_back(slot);
  }

  void round_opening(Plate& plate, double limit, const std::string& word, std::optional<Point> band, double band_from) {
    std::string kind;
    double d = 0;
    switch (p.lidHole) {
      case LidHole::Finger: kind = "finger "; d = 22; break;
      case LidHole::Knob: kind = "knob "; d = 5; break;
      default: kind = "lamp-holder "; d = 40; break;
    }
    d = p.lidHoleD.value_or(d);
    // A lamp-holder hole ignores the band and stays centred.
    place_round_hole(plate, d, kind, limit, word, band && p.lidHole != LidHole::Lamp ? band : std::nullopt, band_from);
  }

  void place_round_hole(Plate& plate, double d, const std::string& kind, double limit, const std::string& word,
                      std::optional<Point> band, double band_from) {
    // Both kerf values are covered, because max_kerf is the larger of K and kerf_y.
    if (!(d > max_kerf + 0.5)) {
      note(IssueLevel::warn, "The " + kind + "hole was left out: its diameter must exceed both kerf values by more than 0.5 mm.",
           true);
      return;
    }
    Point centre{0, 0};
    bool fits;
    Polygon hole;
    // On a flip lid, the hole moves towards the free edge, away from the band. Its edge stays 4 mm
    // (9 mm for a knob) inside the inner wall face. Example: extent 40, R=10, T=3 and a 22 mm
    // finger hole give inner 47 and a centre at 47−4−11=32.
    if (band) {
      const Point away{-band->x, -band->y};
      const double inner = core_extent(m.core, away) + m.R - s.T;
      const double inset = p.lidHole == LidHole::Knob ? 9 : 4;
      centre = add({0, 0}, away, inner - inset - d / 2);
      hole = ellipse_hole(centre, d, s);
      fits = all_within(m.core, hole, limit - 3) && all_before(hole, *band, band_from - 3);
    } else {
      // A centred hole fits when its radius plus 3 mm reaches no further than the narrowest
      // apothem of the core plus limit.
      double apothem = 1e300;
      for (const CoreEdge& e : m.core.edges) apothem = std::min(apothem, dot(e.c, e.n));
      hole = ellipse_hole(centre, d, s);
      fits = d / 2 + 3 <= apothem + limit + 1e-9;
    }
    if (!fits) {
      note(IssueLevel::warn, "The " + kind + "hole is too big for the " + word +
                                 ", so it was left out. Use a hole under " + num(pos_max0(2 * (limit - 3))) + " mm.",
           true);
      return;
    }
    plate.openings.push_back(std::move(hole));
    // Only a centred hole is recorded in plate.hole. text_under_base reads that field to stay off
    // the middle.
    if (!band) plate.hole = d;
  }

  // --- plates ---------------------------------------------------------------------------------
  Plate make_plate(std::string name, double r) const {
    Plate plate;
    plate.name = std::move(name);
    plate.r = r;
    plate.outline = plate_outline(r);
    plate.label_at = Point{0, 0};
    return plate;
  }

  // The inner wall face less the joint clearance: R − T − max(0, slotClr). Lid features stay
  // within this distance of the core so they land inside the walls.
  double fixed_limit() const { return m.R - s.T - pos_max0(p.slotClr); }

  // The cut-out pattern on a lid (or a cap's top) inside `limit` about the core, clear of its slots and
  // openings and, on a flip lid, of the band and fixed strip by a bar and 1 mm.
  void lid_pattern(Plate& lid, double limit) {
    // A rim lid gets no pattern, nor does a lid whose pattern kind is None. The slots and openings
    // go to face_pattern only as bounding boxes to avoid.
    if (!pattern_on_lid(p) || p.lidHole == LidHole::Rim || box_pattern(p).kind == hinges::FretKind::None) return;
    std::vector<geometry::Box> avoid;
    for (const auto* list : {&lid.slots, &lid.openings})
      for (const Polygon& shape : *list) avoid.push_back(geometry::box_of(shape));
    geometry::Box bounds = geometry::box_of(grown_core(m.core, limit, s, 0));
    const std::optional<FlipInfo> flip = m.flip;
    // keep ends the pattern one bar width plus 1 mm before the band. The band direction is always
    // axis-aligned, so only the matching side of the box needs trimming.
    const double keep = flip ? flip->from - box_pattern(p).bar - 1 : 0;
    if (flip) {
      if (flip->a.x > 0) bounds.max_x = std::min(bounds.max_x, keep);
      if (flip->a.x < 0) bounds.min_x = std::max(bounds.min_x, -keep);
      if (flip->a.y > 0) bounds.max_y = std::min(bounds.max_y, keep);
      if (flip->a.y < 0) bounds.min_y = std::max(bounds.min_y, -keep);
    }
    const Core& core = m.core;
    // The lambda holds copies of limit, flip and keep, and a reference to the core, which lives in
    // m for the whole build.
    const auto inside = [&core, limit, flip, keep](Point q) {
      return core_distance(core, q) <= limit && (!flip || dot(q, flip->a) <= keep);
    };
    const std::vector<Polygon> shapes = face_pattern(p, bounds, inside, std::move(avoid));
    if (shapes.empty()) {
      note(IssueLevel::info, "The lid is too small for this cut-out pattern. Make the pattern smaller or the box larger.",
           true);
      return;
    }
    lid.pattern = mark_pattern(shapes, p);
  }

  // The cut-out pattern on the flat stretches of the walls built so far.
  void wall_patterns() {
    // build calls this right after wall() and before the dividers are added, so only the hinged
    // wall pieces are patterned.
    if (!pattern_on_walls(p) || box_pattern(p).kind == hinges::FretKind::None) return;
    bool any = false;
    for (WallPiece& piece : m.walls) {
      piece.pattern = mark_pattern(wall_pattern(p, piece.part, piece.settings), p);
      any = any || !piece.pattern.empty();
    }
    if (!any)
      note(IssueLevel::info, std::string(as_cap ? "The cap's walls have" : "The walls have") +
                                 " no room between their hinges for this cut-out pattern. Make the pattern smaller "
                                 "or the box taller.", true);
  }

  // f.a points towards the hinged side. edge is the lid's outer edge on that side, and span is the
  // lid's full size along a. The fixed strip (by default max(0, lidOver)+2T+3) ends at edge. The
  // band then runs from f.from to f.to, just inside the strip.
  void build_flip() {
    FlipInfo f;
    switch (p.flipSide) {
      case Side::Back: f.a = {0, -1}; break;
      case Side::Front: f.a = {0, 1}; break;
      case Side::Left: f.a = {-1, 0}; break;
      case Side::Right: f.a = {1, 0}; break;
    }
    const Point back{-f.a.x, -f.a.y};
    const double edge = core_extent(m.core, f.a) + m.R + c;
    const double span = edge + core_extent(m.core, back) + m.R + c;
    const double fixed = p.flipFixed.value_or(pos_max0(p.lidOver) + 2 * s.T + 3);
    f.to = edge - fixed;
    const HingeSettings band = band_settings();
    // Slot-cut bands fail when the slot is not wider than the kerf along a plus 0.05.
    if (hinges::cuts_slots(band) && band.slotW < 2 * hinges::half_kerf_along(band, f.a.x, f.a.y) + 0.05) {
      fail(BuildError::flip_slots_narrow,
           "Flip hinge slots are too narrow for the kerf in this direction. Reduce kerf, widen the slots, or change "
           "the hinge side. Honeycomb lids use 0.8 mm slots.");
      return;
    }
    const Polygon lid = grown_core(m.core, m.R + c, s, 0);
    const auto chord = chord_at(lid, f.a, f.to);
    const double chord_len = chord ? chord->second - chord->first : 0;
    // The chord at the band's far end, at least 10 mm, is the length the band's bend is estimated
    // over.
    const double r_min = hinges::bend_analysis(band, std::max(10.0, chord_len), 1).r_min;
    // The automatic band is the arc length of a 105° bend at 1.25 times the smallest radius, and
    // at least 4 pitches. Example: r_min=10 and pitch 2.5 give ceil(22.9)=23.
    const double auto_band = std::max(4 * band.pitch, std::ceil(1.25 * r_min * 105 * kPi / 180));
    f.band = p.flipBand.value_or(auto_band);
    f.band_set = p.flipBand.has_value();
    // At least 10 mm of lid must remain beyond the fixed strip and the band.
    if (fixed + f.band > span - 10) {
      fail(BuildError::flip_too_narrow,
           "The lid is too narrow for a flip hinge this wide. Narrow the hinge band or the fixed strip, or make the "
           "box larger.");
      return;
    }
    f.from = f.to - f.band;
    // The estimated opening is the angle the band wraps at 1.25·r_min, capped at 180°. Example:
    // band 23 and r_min 10 give about 105°.
    f.angle = std::min(180.0, f.band / (1.25 * r_min) * 180 / kPi);
    m.flip = f;
  }

  HingeSettings band_settings() const {
    // Honeycomb cannot be cut across a flat band, so it is replaced by fixed straight-slot values.
    // The band is always cut as a straight pattern.
    HingeSettings b = p.hinge;
    if (b.pattern == hinges::HingePattern::Honeycomb) {
      b.slotW = 0.8;
      b.pitch = 2.5;
      b.slit = 28;
      b.bridge = 3;
      b.cutStyle = hinges::CutStyle::Slot;
    }
    b.pattern = hinges::HingePattern::Straight;
    return b;
  }

  void band_cuts(Plate& plate, std::size_t& cut_count) {
    const FlipInfo& f = *m.flip;
    const HingeSettings b = band_settings();
    const Point u{-f.a.y, f.a.x};
    const Polygon lid = grown_core(m.core, plate.r, s, 0);
    // The line count is forced odd, so one line falls on the band's middle and the rest pair off
    // around it. Example: band 20 and pitch 2.5 give 8, which becomes 7.
    int n = std::max(1, static_cast<int>(std::floor(f.band / b.pitch)));
    if (n % 2 == 0) --n;
    n = std::max(n, 1);
    const double mid = (f.from + f.to) / 2;
    const bool slots = hinges::cuts_slots(b);
    const double hk_a = hinges::half_kerf_along(b, f.a.x, f.a.y);
    const double hk_u = hinges::half_kerf_along(b, u.x, u.y);
    std::vector<geometry::Region> notches;
    for (int j = 0; j < n; ++j) {
      const double at = mid + (j - (n - 1) / 2.0) * b.pitch;
      const auto chord = chord_at(lid, f.a, at);
      if (!chord) continue;
      const double Lc = chord->second - chord->first;
      // Chords too short for two bridges plus 4 mm get no cut.
      if (Lc < 2 * b.bridge + 4) continue;
      const hinges::HingeDivision div = hinges::hinge_segments(Lc, b.slit, b.bridge);
      // Odd lines use the open division and even lines the closed one, so the two alternate across
      // the band.
      const bool open = j % 2 == 1;
      // An open slot runs out past the edge and becomes a notch of the outline; an open line ends on
      // the uncut edge, where the outline's kerf opens it, so no cut crosses the outline.
      const double past = slots ? b.slotW + 0.5 : 0;
      for (hinges::SlitSpan span : open ? div.open : div.closed) {
        if (open) {
          // Open spans running past the chord ends are pushed past the outline, so the cut leaves
          // through the edge.
          if (span.from < 0) span.from = -past;
          if (span.to > Lc) span.to = Lc + past;
        }
        // Slot ends are pulled in by the half kerf along the line. Lines keep their full length.
        const double from = span.from + (slots ? hk_u : 0), to = span.to - (slots ? hk_u : 0);
        if (to - from < 0.5) continue;
        // Stops at the first cut over the limit. The caller sees cut_count above kMaxCuts and
        // fails the build.
        if (++cut_count > kMaxCuts) return;
        const Point a0 = add(add({0, 0}, f.a, at), u, chord->first + from);
        const Point a1 = add(add({0, 0}, f.a, at), u, chord->first + to);
        if (!slots) {
          plate.band_lines.push_back({a0, a1});
          continue;
        }
        // A slot is two kerf-reduced half circles of 9 points each. The first goes round a0 on the
        // −u side and the second round a1 on the +u side; the points between them form the
        // straight sides.
        const double r = b.slotW / 2 - hk_a;
        Polygon cut;
        const double base = std::atan2(u.y, u.x);
        for (int i = 0; i <= 8; ++i) {
          const double ang = base + kPi / 2 + kPi * i / 8;
          cut.push_back({a0.x + r * std::cos(ang), a0.y + r * std::sin(ang)});
        }
        for (int i = 0; i <= 8; ++i) {
          const double ang = base - kPi / 2 + kPi * i / 8;
          cut.push_back({a1.x + r * std::cos(ang), a1.y + r * std::sin(ang)});
        }
        if (open && (span.from < 0 || span.to > Lc)) notches.push_back({std::move(cut)});
        else plate.band_slots.push_back(std::move(cut));
      }
    }
    if (notches.empty()) return;
    // Notches are subtracted from the outline. The outline is replaced only when the result is one
    // region without holes; otherwise the notches are cut as separate slots.
    const std::vector<geometry::Region> notched =
        geometry::subtract(std::vector<geometry::Region>{{plate.outline}}, notches);
    if (notched.size() == 1 && notched.front().holes.empty()) {
      plate.outline = notched.front().outer;
    } else {
      for (geometry::Region& notch : notches) plate.band_slots.push_back(std::move(notch.outer));
    }
  }

  // Smaller copies of a lid plate stacked on it.
  void lid_steps(const Plate& lid, const std::string& prefix) {
    // A box with an open lid, when not a cap, only gets the note. That is why lids passes an empty
    // prefix for open boxes.
    if (p.lidSteps <= 0) return;
    if (p.lid == LidKind::Open && !as_cap) {
      note(IssueLevel::info, "Lid steps need a fixed, removable or cap lid.", true);
      return;
    }
    if (p.lid == LidKind::Flip) {
      note(IssueLevel::info, "Steps would stop a flip lid's hinge from bending, so they were left out.", true);
      return;
    }
    if (p.fret != "none" && p.fretOn != "walls") {
      note(IssueLevel::info,
           "Steps would cover the lid's cut-out pattern, so they were left out. Put the pattern on the walls only, or "
           "take the steps off.", true);
      return;
    }
    // Each step is at least 1 mm smaller than the one below it, so step k is shrunk by k times the
    // inset.
    const double inset = std::max(1.0, p.lidStepIn);
    const bool has_opening = !lid.openings.empty();
    for (int k = 1; k <= p.lidSteps; ++k) {
      Plate step;
      step.name = prefix + std::to_string(k);
      const double shrink = k * inset;
      bool ok = true;
      if (p.shape == Shape::Cyl) {
        // For a cylinder, lid.r − (R − dia/2) equals dia/2 + c, so the step is a round plate of
        // diameter dia + 2c − 2·shrink. Example: dia 80, c 2 and inset 3 give a 78 mm first step.
        const double d = 2 * (lid.r - (m.R - p.dia / 2)) - 2 * shrink;
        ok = d / 2 > s.K + 2;
        step.r = d / 2;
        if (ok) step.outline = geometry::ellipse({0, 0}, (d + s.K) / 2, (d + hinges::kerf_y(s)) / 2, 72);
      } else {
        const double r = lid.r - shrink;
        // Once the radius would drop below min(3, lid.r), the radius is held there and the core
        // itself shrinks by the difference. Example: lid.r 12 and shrink 10 give r=2, so the
        // radius is held at 3 and the core shrinks by 1.
        const double floor = std::min(3.0, lid.r);
        double core_shrink = 0, radius = r;
        if (r < floor) {
          core_shrink = floor - r;
          radius = floor;
        }
        const Core shrunk = shrink_core(m.core, core_shrink, ok);
        ok = ok && radius > s.K + 2;
        step.r = radius;
        if (ok) step.outline = grown_core(shrunk, radius, s, 1);
      }
      // Every vertex of every opening must lie inside the step and at least 3 mm from its edge.
      if (ok && has_opening) {
        for (const Polygon& hole : lid.openings)
          for (Point q : hole)
            if (!geometry::point_in_polygon(q, step.outline) || geometry::distance_to_polygon(q, step.outline) < 3)
              ok = false;
      }
      // The steps that already fit stay in the model, and the rest are dropped.
      if (!ok) {
        note(IssueLevel::warn, "Only " + std::to_string(k - 1) + " of the " + std::to_string(p.lidSteps) + " lid steps fit" +
                                   (has_opening ? " round the lid's opening" : "") +
                                   ", so the rest were left out. Use smaller steps or fewer.", true);
        return;
      }
      step.openings = lid.openings;
      step.label_at = Point{0, 0};
      m.plates.push_back(std::move(step));
    }
  }

  // Moves every edge line inwards by d. Each new corner is where neighbouring lines meet, solved
  // by Cramer's rule. Normals, tangents and sweeps are unchanged.
  static Core shrink_core(const Core& core, double d, bool& ok) {
    if (d <= 0) return core;
    Core out = core;
    const std::size_t n = core.edges.size();
    std::vector<Point> vertices(n);
    for (std::size_t k = 0; k < n; ++k) {
      // Corner k joins edge k and k+1: both lines moved inwards by d.
      const CoreEdge& e = core.edges[k];
      const CoreEdge& f = core.edges[(k + 1) % n];
      const double cross = e.n.x * f.n.y - e.n.y * f.n.x;
      const double he = dot(e.c, e.n) - d, hf = dot(f.c, f.n) - d;
      // Parallel neighbours, such as the sides meeting at a pill's zero-length edge, have no
      // intersection. Their old corner is moved inwards by d instead.
      if (std::abs(cross) < 1e-12) {
        vertices[k] = add(e.p1, e.n, -d);
        continue;
      }
      vertices[k] = {(he * f.n.y - hf * e.n.y) / cross, (e.n.x * hf - f.n.x * he) / cross};
    }
    for (std::size_t k = 0; k < n; ++k) {
      CoreEdge& e = out.edges[k];
      e.p0 = vertices[(k + n - 1) % n];
      e.p1 = vertices[k];
      // The length is measured along the old tangent. A negative value means the edge turned over,
      // because the shrink was larger than the core allows; ok is then cleared and the length
      // clamped to 0.
      const double len = dot({e.p1.x - e.p0.x, e.p1.y - e.p0.y}, e.t);
      if (len < -1e-9) ok = false;
      e.len = std::max(0.0, len);
      e.c = {(e.p0.x + e.p1.x) / 2, (e.p0.y + e.p1.y) / 2};
    }
    return out;
  }

  void window(const Plate& lid, double limit) {
    if (!p.lidWindow) return;
    // A window needs a rim and a fixed, removable, flip or cap lid.
    if (!lid.rim || !(p.lid == LidKind::Fixed || p.lid == LidKind::Removable || p.lid == LidKind::Flip || as_cap)) return;
    // g is the radius of the rim's opening. The window reaches to the middle of the rim, limited
    // by limit, and must overlap the opening by more than 2 mm. Example: r 22, rim 8 and a large
    // limit give g=14 and r=18.
    const double g = lid.r - *lid.rim;
    const double r = std::min(lid.r - *lid.rim / 2, limit);
    if (!(r > g + 2)) {
      note(IssueLevel::warn, "There is no room for a window under this rim, so it was left out. Use a wider rim.", true);
      return;
    }
    Plate w = make_plate("WINDOW", r);
    // On a flip lid the window ends 1 mm before the band. The clear flag makes order_plates put it
    // last.
    if (m.flip) w.outline = clip_half_plane(w.outline, m.flip->a, m.flip->from - 1);
    w.clear = true;
    m.plates.push_back(std::move(w));
    note(IssueLevel::info, "Cut the window from clear acrylic, 2 to 3 mm thick, and glue it under the rim.");
  }

  // --- dividers ------------------------------------------------------------------------------
  void place_dividers(Plate& base) {
    int nx = std::clamp(p.divX, 0, 8), ny = std::clamp(p.divY, 0, 8);
    if (nx + ny == 0 || as_cap) return;
    // has_lip is set by removable_lid, which runs in lids() before dividers(). Under a lip,
    // dividers lose T+1 of height. Under another closed lid they lose 0.5, and under an open top
    // they keep the full inner height.
    const bool lip = p.lid == LidKind::Removable && has_lip;
    const double available = lip ? m.h_body - s.T - 1 : (p.lid == LidKind::Open ? m.h_body : m.h_body - 0.5);
    const double M = p.divH > 0 ? std::min(available, p.divH) : available;
    if (M < 10) {
      note(IssueLevel::warn, "The box is too short inside for dividers, so they were left out. Make it taller.", true);
      return;
    }
    if (p.divH > available + 1e-9)
      note(IssueLevel::info, "Dividers are " + num(available) + " mm tall at most here, so they stand under the lid.");
    // inner is the inner wall face. span searches both ways from origin for where a line leaves
    // it, which gives the inside length of that line.
    const double inner = m.R - s.T;
    auto inside_at = [&](Point dir, Point origin) {
      return [&, dir, origin](double t) { return core_distance(m.core, add(origin, dir, t)) <= inner; };
    };
    auto span = [&](Point dir, Point origin) {
      const double hi = search_out(inside_at(dir, origin));
      const double lo = -search_out(inside_at({-dir.x, -dir.y}, origin));
      return std::pair{lo, hi};
    };
    const auto [xlo, xhi] = span({1, 0}, {0, 0});
    const auto [ylo, yhi] = span({0, 1}, {0, 0});
    auto reduce = [&](int& count, double width) {
      const int asked = count;
      while (count > 0 && (width - count * s.T) / (count + 1) < 12) --count;
      if (count < asked)
        note(IssueLevel::warn, "Only " + std::to_string(count) + " divider" + (count == 1 ? "" : "s") +
                                   " fit with compartments at least 12 mm wide, so the rest were left out.", true);
    };
    reduce(nx, xhi - xlo);
    reduce(ny, yhi - ylo);
    auto positions = [&](int count, double lo, double width) {
      std::vector<double> at;
      const double e = (width - count * s.T) / (count + 1);
      // Equal compartments of width e sit between dividers of thickness T, and at holds each
      // divider's centre line. Example: lo −50, width 100, two dividers and T=3 give e≈31.33 and
      // centres at about ±17.17.
      for (int k = 0; k < count; ++k) at.push_back(lo + (k + 1) * e + k * s.T + s.T / 2);
      return at;
    };
    const std::vector<double> xs = positions(nx, xlo, xhi - xlo), ys = positions(ny, ylo, yhi - ylo);
    // Ends are pulled in by at least 0.2 mm from the walls. A crossing notch is a thickness plus
    // the clearance wide.
    const double end_play = std::max(0.2, p.slotClr);
    const double notch = s.T + pos_max0(p.slotClr);
    std::vector<std::pair<DividerPlacement, std::vector<double>>> placed;
    auto add_dividers = [&](bool across_width, const std::vector<double>& lines, const std::vector<double>& others) {
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const Point dir = across_width ? Point{0, 1} : Point{1, 0};
        const Point origin = across_width ? Point{lines[k], 0} : Point{0, lines[k]};
        // Each divider's own line is searched. Near rounded corners it can be shorter than the
        // middle lines, and dividers under 12 mm are dropped.
        const auto [lo, hi] = span(dir, origin);
        DividerPlacement d;
        d.name = across_width ? "DIVIDER " + std::string(1, static_cast<char>('A' + k)) : "DIVIDER " + std::to_string(k + 1);
        d.across_width = across_width;
        d.at = lines[k];
        d.from = lo + end_play;
        d.to = hi - end_play;
        if (d.to - d.from < 12) continue;
        std::vector<double> crossings;
        for (double o : others)
          if (o - d.from > notch && d.to - o > notch) crossings.push_back(o - d.from);
        placed.push_back({d, crossings});
      }
    };
    add_dividers(true, xs, ys);
    add_dividers(false, ys, xs);
    for (auto& [d, crossings] : placed) build_divider(base, d, crossings, M, notch);
  }

  // The stretch of a divider (from `origin` along `dir`, `len` long) over the support ring's opening;
  // outside it the bottom steps up onto the ring.
  std::pair<double, double> ring_opening_along(Point origin, Point dir, double len) const {
    // Without a ring, the range covers the whole length, so no point counts as over the ring.
    if (!ring_inner) return {-1, len + 1};
    auto in_ring = [&](double u) { return core_distance(m.core, add(origin, dir, u)) <= *ring_inner; };
    double ring_lo = len, ring_hi = 0;
    // The range is found by sampling 401 points along the divider, so its ends are known only to
    // len/400.
    for (int i = 0; i <= 400; ++i) {
      const double u = len * i / 400;
      if (in_ring(u)) {
        ring_lo = std::min(ring_lo, u);
        ring_hi = std::max(ring_hi, u);
      }
    }
    // When no sample is in the opening, both ends fall at the middle, and nearly the whole length
    // counts as over the ring.
    if (ring_lo > ring_hi) ring_lo = ring_hi = len / 2;
    return {ring_lo, ring_hi};
  }

  // A divider's outline: the top edge left to right, then the bottom edge right to left (y down, 0 at
  // the top), with its crossing notches (from the top for dividers across the width, else from the
  // bottom), its tabs and its steps onto the support ring.
  Polygon divider_outline(double len, double M, double notch, bool from_top, const std::vector<double>& crossings,
                          const std::vector<double>& tabs, std::pair<double, double> ring) const {
    const double ring_lo = ring.first, ring_hi = ring.second;
    const double half = M / 2;
    auto over_ring = [&](double u) { return ring_inner && (u < ring_lo || u > ring_hi); };
    Polygon pts;
    pts.push_back({0, 0});
    if (from_top)
      for (double x : crossings) {
        pts.push_back({x - notch / 2, 0});
        // A divider across the width is notched down to half height. The other kind is notched up
        // to half height from its bottom, so each pair of crossing dividers slots together.
        pts.push_back({x - notch / 2, half});
        pts.push_back({x + notch / 2, half});
        pts.push_back({x + notch / 2, 0});
      }
    pts.push_back({len, 0});
    // Where the divider stands on the ring, its bottom is raised by the ring's thickness T.
    auto bottom_at = [&](double u) { return over_ring(u) ? M - s.T : M; };
    // Bottom edge features, sorted from right to left.
    struct Feature {
      double at;
      Polygon points;  // right to left
    };
    std::vector<Feature> features;
    for (double x : tabs) {
      const double y = bottom_at(x);
      features.push_back({x, {{x + p.tabW / 2, y}, {x + p.tabW / 2, y + s.T}, {x - p.tabW / 2, y + s.T}, {x - p.tabW / 2, y}}});
    }
    if (!from_top)
      for (double x : crossings) {
        const double y = bottom_at(x);
        features.push_back({x, {{x + notch / 2, y}, {x + notch / 2, half}, {x - notch / 2, half}, {x - notch / 2, y}}});
      }
    if (ring_inner)
      for (double u : {ring_hi, ring_lo})
        if (u > 0 && u < len) features.push_back({u, {{u, u == ring_hi ? M - s.T : M}, {u, u == ring_hi ? M : M - s.T}}});
    // Features are sorted by descending position, because the bottom edge is traced right to left.
    std::sort(features.begin(), features.end(), [](const Feature& a, const Feature& b) { return a.at > b.at; });
    pts.push_back({len, bottom_at(len)});
    for (const Feature& f : features) pts.insert(pts.end(), f.points.begin(), f.points.end());
    pts.push_back({0, bottom_at(0)});
    return pts;
  }

  void build_divider(Plate& base, const DividerPlacement& d, const std::vector<double>& crossings, double M,
                     double notch) {
    const double len = d.to - d.from;
    const Point dir = d.across_width ? Point{0, 1} : Point{1, 0};
    const Point origin = d.across_width ? Point{d.at, d.from} : Point{d.from, d.at};
    const std::pair<double, double> ring = ring_opening_along(origin, dir, len);
    const double ring_lo = ring.first, ring_hi = ring.second;
    const bool from_top = d.across_width;
    // Stops along the length: ends, notches, ring steps.
    std::vector<double> stops{0, len};
    for (double x : crossings) {
      stops.push_back(x - notch / 2);
      stops.push_back(x + notch / 2);
    }
    if (ring_inner) {
      stops.push_back(std::clamp(ring_lo, 0.0, len));
      stops.push_back(std::clamp(ring_hi, 0.0, len));
    }
    std::sort(stops.begin(), stops.end());
    auto over_ring = [&](double u) { return ring_inner && (u < ring_lo || u > ring_hi); };
    auto in_notch = [&](double u) {
      return std::any_of(crossings.begin(), crossings.end(), [&](double x) { return std::abs(u - x) < notch / 2; });
    };
    // Tabs: in the middle of each free stretch on the base.
    std::vector<double> tabs;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
      const double a = stops[i], b = stops[i + 1];
      const double mid = (a + b) / 2;
      // A tab needs a stretch at least tabW+4 long. It cannot be over the ring, where no base slot
      // can receive it, nor inside a notch cut from the bottom.
      if (b - a < p.tabW + 4 || over_ring(mid) || (!from_top && in_notch(mid))) continue;
      tabs.push_back(mid);
    }
    const Polygon pts = divider_outline(len, M, notch, from_top, crossings, tabs, ring);

    WallPiece piece;
    piece.settings = s;
    piece.part.name = d.name;
    piece.part.divider = true;
    piece.part.h_body = M;
    piece.part.w = len;
    // The outline is grown by the half kerf, like the other outer cuts.
    piece.part.outline = hinges::grow_by_half_kerf(pts, s);
    piece.part.bbox = geometry::box_of(piece.part.outline);
    // Label on the widest stretch.
    double best = 0, best_mid = 0;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i)
      if (stops[i + 1] - stops[i] > best) best = stops[i + 1] - stops[i], best_mid = (stops[i] + stops[i + 1]) / 2;
    // With y down, a label at 0.7·M sits in the lower part of the widest stretch. Stretches of 30
    // mm or less get no label.
    if (best > 30) piece.part.label = Point{best_mid, M * 0.7};
    if (tabs.empty()) note(IssueLevel::info, d.name + " is too short for a tab, so glue it in place.");
    for (double x : tabs)
      base.slots.push_back(tab_slot(add(origin, dir, x), dir, p.tabW, s.T, p.slotClr, s));
    m.dividers.push_back(d);
    m.walls.push_back(std::move(piece));
  }

  // --- hanging holes ---------------------------------------------------------------------------
  void hanging_holes(Plate& base) {
    if (!p.hangHoles || as_cap) return;
    const double ky = hinges::kerf_y(s);
    // The kerf must leave more than 0.5 mm of the 4.5 mm neck.
    if (max_kerf >= 4.5 - 0.5) {
      note(IssueLevel::warn, "Hanging holes were left out: the kerf is too wide for their 4.5 mm necks.", true);
      return;
    }
    // The neck starts 6 mm inside the inner wall on the −y side, and the head centre is 9 mm
    // further in. half_width is how far along x the head's line stays 2 mm inside the wall.
    const double inner_back = core_extent(m.core, {0, -1}) + m.R - s.T;
    const double neck_top = -inner_back + 6;
    const double head_y = neck_top + 9;
    const double reach = m.R - s.T - 2;
    const double half_width =
        search_out([&](double x) { return core_distance(m.core, {x, head_y}) <= reach; });
    // The neck is 4.5 mm wide and the head 9 mm, each radius reduced separately by the x and y
    // kerf.
    const double nrx = (4.5 - s.K) / 2, nry = (4.5 - ky) / 2, hrx = (9 - s.K) / 2, hry = (9 - ky) / 2;
    auto keyhole = [&](double x) {
      Polygon k;
      const double cy = neck_top + nry;
      for (int i = 0; i <= 9; ++i) {
        const double ang = kPi + kPi * i / 9;  // over the top, left to right
        k.push_back({x + nrx * std::cos(ang), cy + nry * std::sin(ang)});
      }
      // At enter, the head ellipse's x equals the neck's half width. The head arc starts and ends
      // on the neck's sides, so the straight joins close the keyhole.
      const double enter = std::asin(std::clamp(nrx / hrx, -1.0, 1.0));
      // From the right side of the neck round the bottom of the head to its left side.
      const double start = -kPi / 2 + enter, end = 3 * kPi / 2 - enter;
      for (int i = 0; i < 25; ++i) {
        const double ang = start + (end - start) * i / 24;
        k.push_back({x + hrx * std::cos(ang), head_y + hry * std::sin(ang)});
      }
      return k;
    };
    // Pairs mirrored about x=0 are tried at 0.55, 0.35 and 0.7 of half_width. The first pair that
    // lies at least 9 mm from the middle, stays within reach and keeps 2 mm from every slot and
    // opening is used.
    for (double f : {0.55, 0.35, 0.7}) {
      const double x = f * half_width;
      if (x < 9) continue;
      const Polygon left = keyhole(-x), right = keyhole(x);
      if (!all_within(m.core, left, reach) || !all_within(m.core, right, reach)) continue;
      bool clear = true;
      for (const auto* list : {&base.slots, &base.openings})
        for (const Polygon& other : *list)
          if (geometry::polygon_distance(other, left) < 2 || geometry::polygon_distance(other, right) < 2) clear = false;
      if (!clear) continue;
      base.openings.push_back(left);
      base.openings.push_back(right);
      return;
    }
    note(IssueLevel::warn, "There is no clear room near the top of the base for hanging holes, so they were left out.",
         true);
  }

  // --- text under the box ---------------------------------------------------------------------
  // Engraved (or scored) in the middle of the base, shrunk by the text engine to keep 3 mm from the
  // walls; left out, with a note, when it cannot be set or still does not fit inside them.
  void text_under_base(Plate& base, const BuildContext& context) {
    // Every early exit records the reason as a left-out note.
    const auto left_out = [&](IssueLevel level, const std::string& why) {
      note(level, "The text under the box was left out: " + why, true);
    };
    if (as_cap || model::trim_whitespace(p.baseText).empty()) return;
    // Text stays off a base with a centred hole or a rim opening.
    if (base.hole || base.rim) return left_out(IssueLevel::info, "the base has an opening in the middle.");
    if (!context.fonts) return left_out(IssueLevel::info, "this build has no fonts to set it yet.");
    // The font source holds a copy of the library pointer from the context.
    const text::FontSource fonts = [library = context.fonts](std::string_view id) { return library->get(id); };
    text::TextEngine engine(fonts);
    const Json record{{"baseText", p.baseText}, {"baseTextFont", p.baseTextFont}, {"baseTextSize", p.baseTextSize},
                      {"baseTextMark", p.baseTextMark}};
    Polygon core;
    // The core's corners, taken in order from each edge's p0, are passed to the text engine as the
    // area to set the text in.
    for (const CoreEdge& e : m.core.edges) core.push_back(e.p0);
    const text::BaseText marks = text::base_text(engine, record, {core, m.R, s.T});
    m.base_text_missing = marks.missing;
    // Missing glyphs and a font covering them are recorded even when setting then fails.
    if (!marks.missing.empty()) m.base_text_cover = text::covering_font(marks.missing, fonts);
    if (!marks.error.empty()) return left_out(IssueLevel::warn, marks.error);
    // The engine stops shrinking at a twentieth of the size, fitted or not.
    const double hw = marks.width / 2, hh = marks.height / 2;
    // The text's box, centred at the origin, must have every corner within the inner wall face.
    for (Point corner : {Point{-hw, -hh}, Point{hw, -hh}, Point{hw, hh}, Point{-hw, hh}})
      if (core_distance(m.core, corner) > m.R - s.T)
        return left_out(IssueLevel::warn,
                       "it does not fit inside the walls even at a twentieth of its size. Shorten it or set it on "
                       "more lines.");
    // Each glyph region's outer ring and holes are engraved as separate polygons.
    for (const geometry::Region& region : marks.engrave) {
      base.engrave.push_back(region.outer);
      base.engrave.insert(base.engrave.end(), region.holes.begin(), region.holes.end());
    }
    for (Polygon line : marks.score) {
      // Score lines are closed by repeating their first point.
      line.push_back(line.front());
      base.score.push_back(std::move(line));
    }
  }

  // --- the build, step by step ------------------------------------------------------------------
  // The core outline, its corner radius and wall height, the tabs and a flip lid's band; false when
  // the box cannot be built.
  bool core_and_tabs() {
    CoreResult core = build_core(p);
    if (!core.error.ok()) {
      m.error = std::move(core.error);
      return false;
    }
    m.core = std::move(core.core);
    m.R = m.core.R;
    const double T = p.hinge.T;
    // The corner must leave at least 1 mm beyond the material thickness.
    if (m.R < T + 1 - 1e-9) {
      fail(BuildError::radius_too_small, "Corner radius must be at least " + num(T + 1) + " mm for " + num(T) + " mm material.");
      return false;
    }
    // r_n is the radius to the middle of the wall, where tabs and the hinge bend are placed.
    m.r_n = m.R - T / 2;
    // A closed box loses a base and a lid thickness, an open one only the base. Example: H=80 and
    // T=3 give 74 closed and 77 open.
    m.h_body = p.lid == LidKind::Open ? p.H - T : p.H - 2 * T;
    c = pos_max0(p.lidOver);
    // The wall must hold two bridges plus 6 mm.
    if (m.h_body < 2 * s.bridge + 6) {
      fail(BuildError::too_short, "The box is too short for this bridge size. Increase height or reduce the bridge.");
      return false;
    }
    place_tabs();
    // The flip must be built before wall(), because strip_edges reads m.flip to decide which tabs
    // reach the fixed strip.
    if (p.lid == LidKind::Flip) build_flip();
    return m.ok();
  }

  // Whether a tab of a flip lid's box reaches into the lid's fixed strip.
  bool in_fixed_strip(const Polygon& slot) const {
    // Every vertex must lie at least 1 mm past the band's far end, inside the fixed strip.
    return std::all_of(slot.begin(), slot.end(), [&](Point q) { return dot(q, m.flip->a) >= m.flip->to + 1; });
  }

  // The sides of the core as the wall strip runs along them. Tabs also stick out at the top into a
  // fixed lid or a flip lid's fixed strip.
  std::vector<hinges::StripEdge> strip_edges() const {
    std::vector<hinges::StripEdge> edges;
    for (const CoreEdge& e : m.core.edges) {
      hinges::StripEdge se{e.len, e.sweep, e.seam, {}};
      for (double at : e.tabs) {
        // A fixed lid receives every tab at the top. A flip lid receives only tabs whose slot lies
        // in its fixed strip, and other lids receive none.
        bool top = p.lid == LidKind::Fixed;
        if (p.lid == LidKind::Flip) top = in_fixed_strip(tab_slot(tab_centre(e, at), e.t, p.tabW, p.hinge.T, p.slotClr, s));
        se.tabs.push_back({at, top});
      }
      edges.push_back(std::move(se));
    }
    return edges;
  }

  // The wall strip with its hinge and the bend estimate; false when the hinge cannot be cut.
  bool wall() {
    const std::vector<hinges::StripEdge> edges = strip_edges();
    const hinges::WallOptions options{p.tabW, p.split, p.seamFingers};
    const hinges::StripZones zones = hinges::hinge_zones(s, options, edges, m.r_n);
    double zone_total = 0;
    for (const auto& z : zones.zones) zone_total += z.to - z.from;
    // Columns are estimated as the zone length over the pitch plus one per zone. This catches
    // oversized hinges before they are built.
    const double column_estimate = zone_total / s.pitch + static_cast<double>(zones.zones.size());
    if (column_estimate > kMaxColumns) {
      fail(BuildError::too_many_columns, "The hinge would need more than " + std::to_string(kMaxColumns) +
                                             " columns. Widen the Spacing or make the box smaller.");
      return false;
    }
    const hinges::HingeDivision division = hinges::hinge_segments(m.h_body, s.slit, s.bridge);
    // Each column is estimated at its open slit count plus one cuts.
    if (column_estimate * static_cast<double>(division.open.size() + 1) > kMaxCuts) {
      fail(BuildError::too_many_cuts,
           "The hinge would need more than " + std::to_string(kMaxCuts) + " cuts. Lengthen the Slit or widen the Spacing.");
      return false;
    }
    // The walls are built from the record's hinge, not the derived settings.
    hinges::WallBuild walls = hinges::build_walls(p.hinge, options, edges, m.r_n, m.h_body);
    if (!walls.ok()) {
      fail(walls.error);
      return false;
    }
    m.L = walls.L;
    m.zone_len = walls.zone_len;
    m.cols = walls.cols;
    m.hs = walls.hs;
    m.analysis = hinges::bend_analysis(p.hinge, m.h_body, m.r_n);
    // The analysis column count is replaced by the number of columns actually built.
    m.analysis.columns = static_cast<int>(m.cols.size());
    for (hinges::WallPart& w : walls.walls) {
      if (as_cap) w.name = "CAP " + w.name;
      m.walls.push_back({std::move(w), p.hinge, walls.hs});
    }
    return true;
  }

  // The base (a cap's top) with a slot for every tab.
  Plate base_plate() const {
    // The base uses the outer radius R and gets a slot for every fitting tab. A cap's base becomes
    // its top.
    Plate base = make_plate(as_cap ? "CAP TOP" : "BASE", m.R);
    base.slots = wall_slots([](const Polygon&) { return true; });
    return base;
  }

  void support_ring() {
    if (!p.baseRing || as_cap) return;
    // The ring's outer edge sits the lid gap inside the inner wall face. Its opening must exceed
    // K+1, and the outer radius must exceed 1.
    const double outer = m.R - p.hinge.T - p.lidGap;
    const double inner = outer - p.baseRingW;
    if (outer > 1 && inner > p.hinge.K + 1) {
      Plate ring = make_plate("BASE RING", outer);
      ring.openings.push_back(grown_core(m.core, inner, s, -1));
      ring.rim = p.baseRingW;
      // ring_inner is read later by the divider steps and tab placement.
      ring_inner = inner;
      m.plates.push_back(std::move(ring));
    } else {
      note(IssueLevel::warn,
           "The box is too small for a support ring of this width, so the ring was left out. Use a wider box or a "
           "narrower ring.", true);
    }
  }

  // A fixed lid, or a flip lid with its hinge band; false when the band needs too many cuts.
  bool fixed_or_flip_lid(const Plate& base) {
    Plate lid = make_plate("LID", m.R + c);
    if (p.lid == LidKind::Fixed) {
      // A fixed lid takes the base's slots, because strip_edges gives every tab a top part for it.
      lid.slots = base.slots;
    } else {
      lid.slots = wall_slots([&](const Polygon& slot) { return in_fixed_strip(slot); });
      std::size_t cut_count = 0;
      band_cuts(lid, cut_count);
      if (cut_count > kMaxCuts) {
        fail(BuildError::flip_too_many_cuts, "The flip lid's hinge would need more than " + std::to_string(kMaxCuts) +
                                                 " cuts. Narrow the Hinge band or widen the Spacing.");
        return false;
      }
      if (lid.slots.empty())
        note(IssueLevel::info, "No tab reaches the strip behind the flip hinge, so glue that strip to the top of the wall.");
      // The warning is tagged, so a cap build's copy of it is not passed on by cap_lid.
      if (m.flip->angle < 90)
        note(IssueLevel::warn, "The flip hinge's estimated opening is only " + num(round_half_up(m.flip->angle)) +
                                   "°. Widen the band or use a more flexible pattern, then verify with a material "
                                   "test strip.", false, NoteTag::FlipAngle);
    }
    lid_opening(lid, fixed_limit(), "lid");
    // The pattern stays 1 mm further in than the opening.
    lid_pattern(lid, fixed_limit() - 1);
    if (m.flip) {
      const double free_edge = core_extent(m.core, {-m.flip->a.x, -m.flip->a.y}) + m.R + c;
      // A flip lid's label goes midway between the band and the free edge.
      lid.label_at = add({0, 0}, m.flip->a, (m.flip->from - free_edge) / 2);
    }
    // A copy is taken because the lid is moved into the plate list. window and lid_steps then add
    // further plates.
    const Plate copy = lid;
    m.plates.push_back(std::move(lid));
    window(copy, fixed_limit() - 0.5);
    lid_steps(copy, "LID STEP ");
    return true;
  }

  // A lift-off lid with the lip under it, when the corners leave room for one.
  void removable_lid() {
    const double T = p.hinge.T;
    Plate lid = make_plate("LID", m.R + c);
    const double lip_r = m.R - T - p.lidGap;
    // The lip sits the lid gap inside the inner wall face. It is cut only when its kerf-grown
    // radius exceeds 0.5.
    has_lip = p.lidLip && lip_r + p.hinge.K / 2 > 0.5;
    // With a lip, openings must fit inside it. Without one, they can reach the lid's full outline.
    const double limit = has_lip ? lip_r + p.hinge.K / 2 : m.R + c;
    lid_opening(lid, limit, "lid");
    lid_pattern(lid, has_lip ? lip_r - 2 : m.R + c - 3);
    if (has_lip && p.lidLipScore) {
      lid.score_r = lip_r;
      // A closed score line traced at the lip's radius shows where the lip sits.
      Polygon line = grown_core(m.core, lip_r, s, 0);
      line.push_back(line.front());
      lid.score.push_back(std::move(line));
    }
    const Plate copy = lid;
    m.plates.push_back(std::move(lid));
    if (has_lip) {
      Plate lip = make_plate("LID LIP", lip_r);
      // The lip receives the lid's openings and pattern holes, so they line up when stacked.
      lip.openings = copy.openings;
      lip.pattern.holes = copy.pattern.holes;
      m.plates.push_back(std::move(lip));
    } else if (p.lidLip) {
      note(IssueLevel::warn, "Corner radius is too small for a lid lip, so the lip was left out. Increase the radius "
                             "above " + num(T + p.lidGap + 1) + " mm.", true, NoteTag::NoLip);
    }
    window(copy, lip_r);
    lid_steps(copy, "LID STEP ");
  }

  // The lid of its kind; a cap's top takes the lid's opening, steps and window. False when the lid
  // cannot be cut.
  bool lids(Plate& base) {
    // A cap's base plate is its top, so the lid's opening, pattern, window and steps go on it.
    if (as_cap) {
      lid_opening(base, fixed_limit(), "cap");
      lid_pattern(base, fixed_limit() - 1);
      const Plate copy = base;
      window(copy, fixed_limit() - 0.5);
      lid_steps(copy, "CAP STEP ");
      return true;
    }
    if (p.lid == LidKind::Fixed || p.lid == LidKind::Flip) return fixed_or_flip_lid(base);
    if (p.lid == LidKind::Removable) removable_lid();
    else if (p.lid == LidKind::Open) lid_steps(base, "");
    return true;
  }

  void base_opening(Plate& base) {
    if (as_cap) return;
    if (p.baseHole == BaseHole::Rim) {
      // An open bottom would remove what dividers stand on.
      if (p.divX > 0 || p.divY > 0) {
        note(IssueLevel::warn, "Dividers need a base to stand on, so the open bottom was left out. Take the dividers "
                               "out, or use a hole instead.", true);
      } else {
        rim_opening(base, p.baseHoleW.value_or(std::max(8.0, round_half_up(3 * p.hinge.T + 4))), fixed_limit(), "base",
                    std::nullopt, 0);
      }
    } else if (p.baseHole == BaseHole::Hole) {
      // The empty kind makes the note read "The hole".
      place_round_hole(base, p.baseHoleD, "", fixed_limit(), "base", std::nullopt, 0);
    }
  }

  // The dividers, and the base hole left out when it cuts into one of their supports.
  void dividers(Plate& base) {
    // The count is taken before the dividers. Zero means the base hole was already left out.
    const std::size_t base_openings = base.openings.size();
    place_dividers(base);
    if (p.baseHole != BaseHole::Hole || base_openings == 0 || m.dividers.empty()) return;
    // Takes the hole radius plus half a divider and a margin of at least 2 mm.
    const double clearance = p.baseHoleD / 2 + p.hinge.T / 2 + std::max(2.0, p.hinge.minFeature);
    const bool hits = std::any_of(m.dividers.begin(), m.dividers.end(), [&](const DividerPlacement& d) {
      const bool crosses = d.from <= 0 && d.to >= 0;
      // A divider running across the centre is as far from the hole as its line. Otherwise the
      // nearer end point is used.
      return (crosses ? std::abs(d.at) : std::hypot(d.at, std::min(std::abs(d.from), std::abs(d.to)))) < clearance;
    });
    if (!hits) return;
    // The base hole is the first opening, because base_opening ran before the dividers and the
    // hanging holes.
    base.openings.erase(base.openings.begin());
    base.hole.reset();
    note(IssueLevel::warn, "The base opening was left out because it cuts into a divider support or tab socket. "
                           "Reduce the opening or change the divider count.", true);
  }

  // Plates in a fixed order: base, ring, lid, lip, steps, window.
  void order_plates(Plate base) {
    // The stable sort keeps plates of equal rank, such as the steps, in the order they were added.
    // A cap's plates are appended afterwards and stay in the order the cap build gave them.
    m.plates.insert(m.plates.begin(), std::move(base));
    std::stable_sort(m.plates.begin(), m.plates.end(), [](const Plate& a, const Plate& z) {
      auto rank = [](const Plate& pl) {
        if (pl.name == "BASE" || pl.name == "CAP TOP") return 0;
        if (pl.name == "BASE RING") return 1;
        if (pl.name == "LID") return 2;
        if (pl.name == "LID LIP") return 3;
        if (pl.clear) return 5;
        return 4;
      };
      return rank(a) < rank(z);
    });
  }

  // A cap lid's walls and plates over the box; false when the cap cannot be built.
  bool cap_lid() {
    // The cap is built only for a cap lid on the main box, never inside a cap build.
    if (p.lid != LidKind::Cap || as_cap) return true;
    Model cap = build_cap(p);
    if (!cap.ok()) {
      m.error = std::move(cap.error);
      return false;
    }
    // The cap build's own order_plates puts its top first.
    if (cap.plates.empty() || cap.plates.front().name != "CAP TOP") {
      fail(BuildError::cap_no_top, "Cap lid: no top.");
      return false;
    }
    for (WallPiece& w : cap.walls) m.walls.push_back(std::move(w));
    for (Plate& pl : cap.plates) m.plates.push_back(std::move(pl));
    // Tagged notes from the cap are dropped and only untagged ones are kept.
    for (ModelNote& n : cap.issues)
      if (n.tag == NoteTag::None) m.issues.push_back(std::move(n));
    m.cap = cap.cap;
    return true;
  }

  void test_strip() {
    if (!p.testStrip || as_cap) return;
    // Uses the zone length, wall height and hinge values set by wall().
    hinges::WallPart strip = hinges::build_test_strip(p.hinge, m.zone_len, m.h_body, m.hs);
    m.walls.push_back({std::move(strip), p.hinge, m.hs});
  }

  // The hinge's notes, then the missing tabs.
  void hinge_notes() {
    for (const hinges::HingeNote& n : hinges::hinge_notes(p.hinge, m.analysis)) {
      NoteTag tag = NoteTag::None;
      // The weak-bar and flexible notes keep a tag; the other hinge notes stay untagged.
      if (n.code == hinges::HingeNoteCode::weak_bars) tag = NoteTag::WeakBars;
      if (n.code == hinges::HingeNoteCode::flexible) tag = NoteTag::Flexible;
      note(n.level == hinges::NoteLevel::Warn ? IssueLevel::warn : IssueLevel::info, n.text, false, tag);
    }
    // Warns only when no tab on any edge fits.
    const bool any_tab = std::any_of(m.core.edges.begin(), m.core.edges.end(), [&](const CoreEdge& e) {
      return std::any_of(e.tabs.begin(), e.tabs.end(), [&](double at) { return tab_fits(e, at); });
    });
    if (!any_tab)
      note(IssueLevel::warn, "No flat side is long enough for a tab, so the wall must be glued in place. Use smaller "
                             "tabs or a larger box.", false, NoteTag::NoTabs);
  }

  // Set by removable_lid and read by place_dividers.
  bool has_lip = false;
  // Set by support_ring. Without a value, dividers take no ring steps.
  std::optional<double> ring_inner;  // the support ring's opening, when it has one
};

// A model with `as_cap` true is the shallow box a cap lid is made of.
Model build(const BoxParams& p, bool as_cap, const BuildContext& context);

Model build_cap(const BoxParams& p) {
  Model out;
  // e grows the cap by one wall thickness plus the lid gap on every side, and the corner radius by
  // the same amount. The cap's walls then sit outside the box's walls.
  const double e = p.hinge.T + pos_max0(p.lidGap);
  BoxParams q = p;
  q.W += 2 * e;
  q.D += 2 * e;
  q.dia += 2 * e;
  q.R += e;
  // The default cap height is round(min(60, max(25, 0.4H), H−T)). Example: H=100 and T=3 give 40,
  // and H=50 gives 25.
  const double capH = p.capH.value_or(round_half_up(std::min({60.0, std::max(25.0, 0.4 * p.H), p.H - p.hinge.T})));
  if (capH > p.H) {
    out.error = {BuildError::cap_too_tall, "The cap lid is taller than the box. Make the cap lower."};
    return out;
  }
  // The cap is an open box without dividers, ring, test strip, hanging holes, base opening or base
  // text.
  q.H = capH;
  q.lid = LidKind::Open;
  q.divX = q.divY = 0;
  q.baseRing = q.testStrip = q.hangHoles = false;
  q.baseHole = BaseHole::None;
  q.baseText.clear();
  // A failed build counts as the Err verdict.
  auto verdict_of = [](const Model& mm) { return mm.ok() ? mm.analysis.verdict : hinges::Verdict::Err; };
  // The cap build gets an empty context. Its base text was cleared, so no fonts are needed.
  Model cap = build(q, true, {});
  if (!cap.ok()) {
    out.error = {BuildError::cap, "Cap lid: " + cap.error.message};
    return out;
  }
  const double r_n = cap.r_n;
  const double h_body = cap.h_body;
  auto rebuild = [&](const HingeSettings& fitted) -> std::optional<Model> {
    BoxParams r = q;
    r.hinge = fitted;
    Model mm = build(r, true, {});
    if (!mm.ok()) return std::nullopt;
    return mm;
  };
  const hinges::Verdict before = cap.analysis.verdict;
  // refit_for_wall receives the first cap build and a way to rebuild it with other hinge settings.
  // refit holds the fitted settings when they were used.
  auto [used, refit] = hinges::refit_for_wall(p.hinge, std::move(cap), h_body, r_n, verdict_of, rebuild);
  CapInfo info{used.R, used.h_body, capH, refit};
  out = std::move(used);
  out.cap = info;
  if (refit) {
    out.issues.push_back({IssueLevel::info,
                          "The cap's walls are shorter than the box's, so their hinge was fitted to them: spacing " +
                              num(refit->pitch) + " mm, bridge " + num(refit->bridge) + " mm."});
  } else if (before != hinges::Verdict::Ok && out.analysis.verdict != hinges::Verdict::Ok) {
    out.issues.push_back({IssueLevel::warn, "The cap's walls are short, so their hinge reaches only about R " +
                                                num(out.analysis.r_min) + " mm for corners of R " + num(out.r_n) +
                                                " mm. Make the cap taller, or use a more flexible hinge style."});
  }
  return out;
}

Model build(const BoxParams& p, bool as_cap, const BuildContext& context) {
  // The builder is aggregate-initialised with the record, the derived lattice settings, the cap
  // flag and an empty model.
  Builder b{p, hinges::honey_lattice(p.hinge), as_cap, {}};
  b.max_kerf = std::max(p.hinge.K, hinges::kerf_y(p.hinge));
  // A failed check, core or wall returns the model holding only the error.
  if (!b.validate() || !b.core_and_tabs() || !b.wall()) return std::move(b.m);
  b.wall_patterns();
  Plate base = b.base_plate();
  // support_ring must run before dividers, which read ring_inner. lids must run before dividers,
  // which read has_lip. base_opening must run before dividers, which may remove its hole.
  b.support_ring();
  if (!b.lids(base)) return std::move(b.m);
  b.base_opening(base);
  b.dividers(base);
  b.hanging_holes(base);
  b.text_under_base(base, context);
  b.order_plates(std::move(base));
  if (!b.cap_lid()) return std::move(b.m);
  // Decoration is applied to the main box only, after the cap's parts are added.
  if (!as_cap) decorate_box(b.m, p);
  b.test_strip();
  b.hinge_notes();
  return std::move(b.m);
}

}  // namespace

// Builds the full box. Cap parts come from build_cap's own nested build.
Model compute_model(const BoxParams& p, const BuildContext& context) { return build(p, false, context); }

}  // namespace corvane::hingebox
