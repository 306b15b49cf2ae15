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
#include "studio/hinges/lattice.h"

namespace corvane::hingebox {
namespace {

using hinges::HingeSettings;
using model::IssueLevel;
constexpr double kPi = std::numbers::pi;

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
Point add(Point a, Point b, double k = 1) { return {a.x + b.x * k, a.y + b.y * k}; }
std::string num(double v) { return format_number(v); }
double posMax0(double v) { return std::max(0.0, v); }

CoreEdge makeEdge(Point n, double apothemOrC, double len, bool centreGiven = false, Point c = {}) {
  CoreEdge e;
  e.n = n;
  e.c = centreGiven ? c : Point{n.x * apothemOrC, n.y * apothemOrC};
  e.t = {-n.y, n.x};
  e.len = len;
  e.p0 = add(e.c, e.t, -len / 2);
  e.p1 = add(e.c, e.t, len / 2);
  return e;
}

void finishSweeps(Core& core) {
  const std::size_t n = core.edges.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point a = core.edges[k].n, b = core.edges[(k + 1) % n].n;
    double turn = std::atan2(a.x * b.y - a.y * b.x, dot(a, b));
    if (turn <= 1e-12) turn += 2 * kPi;
    core.edges[k].sweep = turn;
  }
}

// The extent of the core towards a unit direction.
double coreExtent(const Core& core, Point a) {
  double best = -1e300;
  for (const CoreEdge& e : core.edges) best = std::max({best, dot(e.p0, a), dot(e.p1, a)});
  return best;
}

// Outward from the centre along a line until the point leaves the region, then 48 bisection steps.
template <class Inside>
double searchOut(Inside inside, double start = 1) {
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
  return lo;
}

Polygon rectAround(Point centre, Point along, double halfAlong, double halfAcross) {
  const Point across{-along.y, along.x};
  return {add(add(centre, along, -halfAlong), across, -halfAcross), add(add(centre, along, halfAlong), across, -halfAcross),
          add(add(centre, along, halfAlong), across, halfAcross), add(add(centre, along, -halfAlong), across, halfAcross)};
}

// Keeps the part of a convex polygon where dot(p, a) ≤ limit.
Polygon clipHalfPlane(const Polygon& poly, Point a, double limit) {
  Polygon out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    const double dp = dot(p, a) - limit, dq = dot(q, a) - limit;
    if (dp <= 0) out.push_back(p);
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
      const double t = dp / (dp - dq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  return out.size() >= 3 ? out : Polygon{};
}

// Where the line dot(p, a) = s crosses a closed polygon, measured along u = (−a.y, a.x).
std::optional<std::pair<double, double>> chordAt(const Polygon& poly, Point a, double s) {
  const Point u{-a.y, a.x};
  double lo = 1e300, hi = -1e300;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    const double dp = dot(p, a) - s, dq = dot(q, a) - s;
    if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
      const double t = dp == dq ? 0 : dp / (dp - dq);
      const double along = dot(p, u) + (dot(q, u) - dot(p, u)) * t;
      lo = std::min(lo, along);
      hi = std::max(hi, along);
    }
  }
  if (lo > hi) return std::nullopt;
  return std::pair{lo, hi};
}

// A tab slot: (tabW + play) along the edge by (T + play) across, each half reduced by the half kerf.
Polygon tabSlot(Point centre, Point along, double tabW, double T, double play, const HingeSettings& s) {
  const Point across{-along.y, along.x};
  return rectAround(centre, along, (tabW + play) / 2 - hinges::halfKerfAlong(s, along.x, along.y),
                    (T + play) / 2 - hinges::halfKerfAlong(s, across.x, across.y));
}

Polygon ellipseHole(Point centre, double d, const HingeSettings& s) {
  return geometry::ellipse(centre, (d - s.K) / 2, (d - hinges::kerfY(s)) / 2, 72);
}

// A stadium slot along `along`, kerf-compensated: ends of 24 steps.
Polygon stadiumSlot(Point centre, Point along, double length, double width, const HingeSettings& s) {
  const Point across{-along.y, along.x};
  const double r = width / 2 - hinges::halfKerfAlong(s, across.x, across.y);
  const double half = std::max(0.0, length / 2 - width / 2 + hinges::halfKerfAlong(s, across.x, across.y) -
                                        hinges::halfKerfAlong(s, along.x, along.y));
  Polygon out;
  const double base = std::atan2(along.y, along.x);
  for (int end = 0; end < 2; ++end) {
    const Point c = add(centre, along, end == 0 ? half : -half);
    for (int i = 0; i <= 24; ++i) {
      const double ang = base - kPi / 2 + kPi * i / 24 + (end == 0 ? 0 : kPi);
      out.push_back({c.x + r * std::cos(ang), c.y + r * std::sin(ang)});
    }
  }
  return out;
}

bool allWithin(const Core& core, const Polygon& poly, double limit) {
  return std::all_of(poly.begin(), poly.end(), [&](Point p) { return coreDistance(core, p) <= limit + 1e-9; });
}
bool allBefore(const Polygon& poly, Point a, double limit) {
  return std::all_of(poly.begin(), poly.end(), [&](Point p) { return dot(p, a) <= limit + 1e-9; });
}

}  // namespace

bool Model::leftOut() const {
  return std::any_of(issues.begin(), issues.end(), [](const ModelNote& n) { return n.leftOut; });
}

double coreDistance(const Core& core, Point p) {
  bool inside = true;
  for (const CoreEdge& e : core.edges)
    if (dot({p.x - e.c.x, p.y - e.c.y}, e.n) > 1e-12) inside = false;
  if (inside) return 0;
  double best = 1e300;
  for (const CoreEdge& e : core.edges) best = std::min(best, geometry::distance_to_segment(p, e.p0, e.p1));
  return best;
}

Polygon grownCore(const Core& core, double r, const HingeSettings& s, int kerf) {
  Polygon out;
  auto put = [&](Point base, Point n) {
    const double k = kerf == 0 ? 0 : kerf * hinges::halfKerfAlong(s, n.x, n.y);
    out.push_back(add(base, n, r + k));
  };
  const std::size_t n = core.edges.size();
  for (std::size_t i = 0; i < n; ++i) {
    const CoreEdge& e = core.edges[i];
    if (e.len > 1e-9) put(e.p0, e.n);
    const double start = std::atan2(e.n.y, e.n.x);
    const int steps = std::max(2, static_cast<int>(std::ceil(e.sweep * 180 / kPi / 5 - 1e-9)));
    for (int j = 0; j < steps; ++j) {
      const double ang = start + e.sweep * j / steps;
      put(e.p1, {std::cos(ang), std::sin(ang)});
    }
  }
  return out;
}

CoreResult buildCore(const BoxParams& p) {
  CoreResult result;
  Core& core = result.core;
  if (p.shape == Shape::Rect || p.shape == Shape::Pill) {
    const double R = p.shape == Shape::Pill ? std::min(p.W, p.D) / 2 : p.R;
    const double a = p.W / 2 - R, b = p.D / 2 - R;
    if (a < -1e-9 || b < -1e-9) {
      result.error = "Corner radius is larger than half the width or depth. Lower the radius or enlarge the box.";
      return result;
    }
    const double ca = std::max(0.0, a), cb = std::max(0.0, b);
    core.R = R;
    core.edges = {makeEdge({0, -1}, cb, 2 * ca), makeEdge({1, 0}, ca, 2 * cb), makeEdge({0, 1}, cb, 2 * ca),
                  makeEdge({-1, 0}, ca, 2 * cb)};
  } else if (p.shape == Shape::Poly) {
    const int n = static_cast<int>(round_half_up(p.sides));
    if (n < 3 || n > 12) {
      result.error = "Polygon needs 3 to 12 sides.";
      return result;
    }
    const double a = p.W / 2 - p.R;
    if (!(a > 0)) {
      result.error = "Corner radius is too large for this polygon size.";
      return result;
    }
    core.R = p.R;
    for (int k = 0; k < n; ++k) {
      const double ang = -kPi / 2 + 2 * kPi * k / n;
      core.edges.push_back(makeEdge({std::cos(ang), std::sin(ang)}, a, 2 * a * std::tan(kPi / n)));
    }
  } else {
    const int n = static_cast<int>(round_half_up(p.cylFlats));
    if (n < 3 || n > 16) {
      result.error = "Cylinder needs 3 to 16 tab flats.";
      return result;
    }
    const double flat = p.tabW + 4;
    const double s = flat / (2 * std::tan(kPi / n));
    const double R = p.dia / 2 - s;
    if (R < p.hinge.T + 2) {
      result.error = "Diameter is too small for this many tab flats. Increase the diameter or reduce the flats.";
      return result;
    }
    core.R = R;
    for (int k = 0; k < n; ++k) {
      const double ang = -kPi / 2 + 2 * kPi * k / n;
      core.edges.push_back(makeEdge({std::cos(ang), std::sin(ang)}, s, flat));
    }
  }
  finishSweeps(core);
  return result;
}

std::optional<std::string> validateNumbers(const BoxParams& p) {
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
    if (!std::isfinite(value)) return std::string(name) + " needs a finite number.";
  for (const auto& v : {p.lidHoleD, p.lidHoleW, p.flipBand, p.flipFixed, p.capH, p.baseHoleW, h.Ky, h.gamma})
    if (v && !std::isfinite(*v)) return std::string("Every field needs a number.");
  return std::nullopt;
}

namespace {

struct Builder {
  const BoxParams& p;
  HingeSettings s;  // with the honeycomb lattice derived
  bool asCap = false;
  Model m;
  double c = 0;  // lid overhang
  double maxKerf = 0;

  void note(IssueLevel level, std::string text, bool leftOut = false, NoteTag tag = NoteTag::None) {
    m.issues.push_back({level, std::move(text), tag, leftOut});
  }

  std::string validate() {
    const HingeSettings& h = p.hinge;
    if (auto e = validateNumbers(p)) return *e;
    if (!(h.T > 0.5)) return "Material thickness must be more than 0.5 mm.";
    if (auto e = hinges::checkHingeKerf(h)) return *e;
    if (!(p.W > 0 && p.D > 0 && p.H > 0 && p.dia > 0 && s.slit > 0 && s.bridge > 0 && h.pitch > 0 && p.tabW > 0 &&
          p.bedW > 0 && p.bedH > 0))
      return "Dimensions, slit length, bridges, spacing, tabs and sheet size must be positive.";
    if (p.gap < 0 || p.lidGap < 0) return "Sheet spacing and lid clearance cannot be negative.";
    if (std::min(h.T, p.tabW) + p.slotClr <= maxKerf + 0.05)
      return "Joint clearance collapses the tab slots after kerf compensation. Increase clearance or reduce kerf.";
    if (auto e = hinges::checkHingeLattice(h)) return *e;
    return {};
  }

  Polygon plateOutline(double r) const { return grownCore(m.core, r, s, 1); }

  // --- tabs -----------------------------------------------------------------------------------
  void placeTabs() {
    auto& edges = m.core.edges;
    const std::size_t n = edges.size();
    edges[0].seam = true;
    if (p.split == 2 && n >= 2) edges[n / 2].seam = true;
    for (CoreEdge& e : edges) {
      const int count = hinges::tabCount(e.len, p.tabW, e.seam);
      for (int k = 0; k < count; ++k) e.tabs.push_back(e.len * (k + 0.5) / count);
    }
  }

  bool tabFits(const CoreEdge& e, double at) const {
    return at - p.tabW / 2 >= -1e-9 && at + p.tabW / 2 <= e.len + 1e-9;
  }

  Point tabCentre(const CoreEdge& e, double at) const { return add(add(e.p0, e.t, at), e.n, m.rN); }

  std::vector<Polygon> wallSlots(const std::function<bool(const Polygon&)>& keep) const {
    std::vector<Polygon> slots;
    for (const CoreEdge& e : m.core.edges)
      for (double at : e.tabs) {
        if (!tabFits(e, at)) continue;
        Polygon slot = tabSlot(tabCentre(e, at), e.t, p.tabW, s.T, p.slotClr, s);
        if (keep(slot)) slots.push_back(std::move(slot));
      }
    return slots;
  }

  // --- openings -------------------------------------------------------------------------------
  // Adds the lid's opening to a plate; `word` names the plate in notes.
  void lidOpening(Plate& plate, double limit, const std::string& word) {
    const std::optional<Point> band = m.flip ? std::optional<Point>(m.flip->a) : std::nullopt;
    const double bandFrom = m.flip ? m.flip->from : 0;
    switch (p.lidHole) {
      case LidHole::None: return;
      case LidHole::Rim: {
        const double w = p.lidHoleW.value_or(std::max(8.0, round_half_up(3 * s.T + 4)));
        rimOpening(plate, w, limit, word, band, bandFrom);
        return;
      }
      case LidHole::Tissue:
      case LidHole::Coin: slotOpening(plate, limit, word, band, bandFrom); return;
      default: roundOpening(plate, limit, word, band, bandFrom);
    }
  }

  void rimOpening(Plate& plate, double w, double limit, const std::string& word, std::optional<Point> band,
                  double bandFrom) {
    const double g = plate.r - w;
    if (!(g > s.K + 1)) {
      note(IssueLevel::warn, "The rim is too wide for the " + word + ", so the top was left closed. Use a rim under " +
                                 num(posMax0(plate.r - s.K - 2)) + " mm.", true);
      return;
    }
    if (!(g <= limit - 2 + 1e-9)) {
      note(IssueLevel::warn, "The rim is too narrow for the " + word +
                                 ", so the top was left closed. Use a rim of at least " + num(plate.r - limit + 2) +
                                 " mm.", true);
      return;
    }
    Polygon opening = grownCore(m.core, g, s, -1);
    if (band) opening = clipHalfPlane(opening, *band, bandFrom - 3 - s.K / 2);
    if (opening.empty()) return;
    plate.openings.push_back(std::move(opening));
    plate.rim = w;
  }

  void slotOpening(Plate& plate, double limit, const std::string& word, std::optional<Point> band, double bandFrom) {
    const bool coin = p.lidHole == LidHole::Coin;
    double longSide = p.W, shortSide = p.W;
    if (p.shape == Shape::Cyl) longSide = shortSide = p.dia;
    if (p.shape == Shape::Rect || p.shape == Shape::Pill) {
      longSide = std::max(p.W, p.D);
      shortSide = std::min(p.W, p.D);
    }
    const double length = p.lidHoleD.value_or(
        coin ? 32 : round_half_up(std::clamp(0.55 * longSide, 50.0, 160.0)));
    const double width = p.lidHoleW.value_or(coin ? 4 : round_half_up(std::clamp(0.26 * shortSide, 16.0, 40.0)));
    const bool deeper = (p.shape == Shape::Rect || p.shape == Shape::Pill) && p.D > p.W;
    const Point along = deeper ? Point{0, 1} : Point{1, 0};
    const Polygon slot = stadiumSlot({0, 0}, along, length, width, s);
    const bool fits = width > maxKerf + 0.5 && length >= width && allWithin(m.core, slot, limit - 3) &&
                      (!band || allBefore(slot, *band, bandFrom - 3));
    if (!fits) {
      note(IssueLevel::warn, std::string("The ") + (coin ? "coin slot" : "tissue slot") + " is too big for the " + word +
                                 ", so it was left out. Make the slot shorter or narrower, or the box larger.", true);
      return;
    }
    plate.openings.push_back(slot);
  }

  void roundOpening(Plate& plate, double limit, const std::string& word, std::optional<Point> band, double bandFrom) {
    std::string kind;
    double d = 0;
    switch (p.lidHole) {
      case LidHole::Finger: kind = "finger "; d = 22; break;
      case LidHole::Knob: kind = "knob "; d = 5; break;
      default: kind = "lamp-holder "; d = 40; break;
    }
    d = p.lidHoleD.value_or(d);
    placeRoundHole(plate, d, kind, limit, word, band && p.lidHole != LidHole::Lamp ? band : std::nullopt, bandFrom);
  }

  void placeRoundHole(Plate& plate, double d, const std::string& kind, double limit, const std::string& word,
                      std::optional<Point> band, double bandFrom) {
    if (!(d > maxKerf + 0.5)) {
      note(IssueLevel::warn, "The " + kind + "hole was left out: its diameter must exceed both kerf values by more than 0.5 mm.",
           true);
      return;
    }
    Point centre{0, 0};
    bool fits;
    Polygon hole;
    if (band) {
      const Point away{-band->x, -band->y};
      const double inner = coreExtent(m.core, away) + m.R - s.T;
      const double inset = p.lidHole == LidHole::Knob ? 9 : 4;
      centre = add({0, 0}, away, inner - inset - d / 2);
      hole = ellipseHole(centre, d, s);
      fits = allWithin(m.core, hole, limit - 3) && allBefore(hole, *band, bandFrom - 3);
    } else {
      double apothem = 1e300;
      for (const CoreEdge& e : m.core.edges) apothem = std::min(apothem, dot(e.c, e.n));
      hole = ellipseHole(centre, d, s);
      fits = d / 2 + 3 <= apothem + limit + 1e-9;
    }
    if (!fits) {
      note(IssueLevel::warn, "The " + kind + "hole is too big for the " + word +
                                 ", so it was left out. Use a hole under " + num(posMax0(2 * (limit - 3))) + " mm.",
           true);
      return;
    }
    plate.openings.push_back(std::move(hole));
    if (!band) plate.hole = d;
  }

  // --- plates ---------------------------------------------------------------------------------
  Plate makePlate(std::string name, double r) const {
    Plate plate;
    plate.name = std::move(name);
    plate.r = r;
    plate.outline = plateOutline(r);
    plate.labelAt = Point{0, 0};
    return plate;
  }

  double fixedLimit() const { return m.R - s.T - posMax0(p.slotClr); }

  void buildFlip() {
    FlipInfo f;
    switch (p.flipSide) {
      case Side::Back: f.a = {0, -1}; break;
      case Side::Front: f.a = {0, 1}; break;
      case Side::Left: f.a = {-1, 0}; break;
      case Side::Right: f.a = {1, 0}; break;
    }
    const Point back{-f.a.x, -f.a.y};
    const double edge = coreExtent(m.core, f.a) + m.R + c;
    const double span = edge + coreExtent(m.core, back) + m.R + c;
    const double fixed = p.flipFixed.value_or(posMax0(p.lidOver) + 2 * s.T + 3);
    f.to = edge - fixed;
    const HingeSettings band = bandSettings();
    if (hinges::cutsSlots(band) && band.slotW < 2 * hinges::halfKerfAlong(band, f.a.x, f.a.y) + 0.05) {
      m.error = "Flip hinge slots are too narrow for the kerf in this direction. Reduce kerf, widen the slots, or change "
                "the hinge side. Honeycomb lids use 0.8 mm slots.";
      return;
    }
    const Polygon lid = grownCore(m.core, m.R + c, s, 0);
    const auto chord = chordAt(lid, f.a, f.to);
    const double chordLen = chord ? chord->second - chord->first : 0;
    const double rMin = hinges::bendAnalysis(band, std::max(10.0, chordLen), 1).rMin;
    const double autoBand = std::max(4 * band.pitch, std::ceil(1.25 * rMin * 105 * kPi / 180));
    f.band = p.flipBand.value_or(autoBand);
    f.bandSet = p.flipBand.has_value();
    if (fixed + f.band > span - 10) {
      m.error = "The lid is too narrow for a flip hinge this wide. Narrow the hinge band or the fixed strip, or make the "
                "box larger.";
      return;
    }
    f.from = f.to - f.band;
    f.angle = std::min(180.0, f.band / (1.25 * rMin) * 180 / kPi);
    m.flip = f;
  }

  HingeSettings bandSettings() const {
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

  void bandCuts(Plate& plate, std::size_t& cutCount) {
    const FlipInfo& f = *m.flip;
    const HingeSettings b = bandSettings();
    const Point u{-f.a.y, f.a.x};
    const Polygon lid = grownCore(m.core, plate.r, s, 0);
    int n = std::max(1, static_cast<int>(std::floor(f.band / b.pitch)));
    if (n % 2 == 0) --n;
    n = std::max(n, 1);
    const double mid = (f.from + f.to) / 2;
    const bool slots = hinges::cutsSlots(b);
    const double hkA = hinges::halfKerfAlong(b, f.a.x, f.a.y);
    const double hkU = hinges::halfKerfAlong(b, u.x, u.y);
    std::vector<geometry::Region> notches;
    for (int j = 0; j < n; ++j) {
      const double at = mid + (j - (n - 1) / 2.0) * b.pitch;
      const auto chord = chordAt(lid, f.a, at);
      if (!chord) continue;
      const double Lc = chord->second - chord->first;
      if (Lc < 2 * b.bridge + 4) continue;
      const hinges::HingeDivision div = hinges::hingeSegments(Lc, b.slit, b.bridge);
      const bool open = j % 2 == 1;
      // An open slot runs out past the edge and becomes a notch of the outline; an open line ends on
      // the uncut edge, where the outline's kerf opens it, so no cut crosses the outline.
      const double past = slots ? b.slotW + 0.5 : 0;
      for (hinges::SlitSpan span : open ? div.open : div.closed) {
        if (open) {
          if (span.from < 0) span.from = -past;
          if (span.to > Lc) span.to = Lc + past;
        }
        const double from = span.from + (slots ? hkU : 0), to = span.to - (slots ? hkU : 0);
        if (to - from < 0.5) continue;
        if (++cutCount > kMaxCuts) return;
        const Point a0 = add(add({0, 0}, f.a, at), u, chord->first + from);
        const Point a1 = add(add({0, 0}, f.a, at), u, chord->first + to);
        if (!slots) {
          plate.bandLines.push_back({a0, a1});
          continue;
        }
        const double r = b.slotW / 2 - hkA;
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
        else plate.bandSlots.push_back(std::move(cut));
      }
    }
    if (notches.empty()) return;
    const std::vector<geometry::Region> notched =
        geometry::subtract(std::vector<geometry::Region>{{plate.outline}}, notches);
    if (notched.size() == 1 && notched.front().holes.empty()) {
      plate.outline = notched.front().outer;
    } else {
      for (geometry::Region& notch : notches) plate.bandSlots.push_back(std::move(notch.outer));
    }
  }

  // Smaller copies of a lid plate stacked on it.
  void lidSteps(const Plate& lid, const std::string& prefix) {
    if (p.lidSteps <= 0) return;
    if (p.lid == LidKind::Open && !asCap) {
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
    const double inset = std::max(1.0, p.lidStepIn);
    const bool hasOpening = !lid.openings.empty();
    for (int k = 1; k <= p.lidSteps; ++k) {
      Plate step;
      step.name = prefix + std::to_string(k);
      const double shrink = k * inset;
      bool ok = true;
      if (p.shape == Shape::Cyl) {
        const double d = 2 * (lid.r - (m.R - p.dia / 2)) - 2 * shrink;
        ok = d / 2 > s.K + 2;
        step.r = d / 2;
        if (ok) step.outline = geometry::ellipse({0, 0}, (d + s.K) / 2, (d + hinges::kerfY(s)) / 2, 72);
      } else {
        const double r = lid.r - shrink;
        const double floor = std::min(3.0, lid.r);
        double coreShrink = 0, radius = r;
        if (r < floor) {
          coreShrink = floor - r;
          radius = floor;
        }
        const Core shrunk = shrinkCore(m.core, coreShrink, ok);
        ok = ok && radius > s.K + 2;
        step.r = radius;
        if (ok) step.outline = grownCore(shrunk, radius, s, 1);
      }
      if (ok && hasOpening) {
        for (const Polygon& hole : lid.openings)
          for (Point q : hole)
            if (!geometry::point_in_polygon(q, step.outline) || geometry::distance_to_polygon(q, step.outline) < 3)
              ok = false;
      }
      if (!ok) {
        note(IssueLevel::warn, "Only " + std::to_string(k - 1) + " of the " + std::to_string(p.lidSteps) + " lid steps fit" +
                                   (hasOpening ? " round the lid's opening" : "") +
                                   ", so the rest were left out. Use smaller steps or fewer.", true);
        return;
      }
      step.openings = lid.openings;
      step.labelAt = Point{0, 0};
      m.plates.push_back(std::move(step));
    }
  }

  static Core shrinkCore(const Core& core, double d, bool& ok) {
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
      const double len = dot({e.p1.x - e.p0.x, e.p1.y - e.p0.y}, e.t);
      if (len < -1e-9) ok = false;
      e.len = std::max(0.0, len);
      e.c = {(e.p0.x + e.p1.x) / 2, (e.p0.y + e.p1.y) / 2};
    }
    return out;
  }

  void window(const Plate& lid, double limit) {
    if (!p.lidWindow) return;
    if (!lid.rim || !(p.lid == LidKind::Fixed || p.lid == LidKind::Removable || p.lid == LidKind::Flip || asCap)) return;
    const double g = lid.r - *lid.rim;
    const double r = std::min(lid.r - *lid.rim / 2, limit);
    if (!(r > g + 2)) {
      note(IssueLevel::warn, "There is no room for a window under this rim, so it was left out. Use a wider rim.", true);
      return;
    }
    Plate w = makePlate(asCap ? "CAP WINDOW" : "WINDOW", r);
    if (m.flip) w.outline = clipHalfPlane(w.outline, m.flip->a, m.flip->from - 1);
    w.clear = true;
    m.plates.push_back(std::move(w));
    note(IssueLevel::info, "Cut the window from clear acrylic, 2 to 3 mm thick, and glue it under the rim.");
  }

  // --- dividers ------------------------------------------------------------------------------
  void dividers(Plate& base, const std::optional<double>& ringInner) {
    int nx = std::clamp(p.divX, 0, 8), ny = std::clamp(p.divY, 0, 8);
    if (nx + ny == 0 || asCap) return;
    const bool lip = p.lid == LidKind::Removable && hasLip;
    const double available = lip ? m.hBody - s.T - 1 : (p.lid == LidKind::Open ? m.hBody : m.hBody - 0.5);
    const double M = p.divH > 0 ? std::min(available, p.divH) : available;
    if (M < 10) {
      note(IssueLevel::warn, "The box is too short inside for dividers, so they were left out. Make it taller.", true);
      return;
    }
    if (p.divH > available + 1e-9)
      note(IssueLevel::info, "Dividers are " + num(available) + " mm tall at most here, so they stand under the lid.");
    const double inner = m.R - s.T;
    auto insideAt = [&](Point dir, Point origin) {
      return [&, dir, origin](double t) { return coreDistance(m.core, add(origin, dir, t)) <= inner; };
    };
    auto span = [&](Point dir, Point origin) {
      const double hi = searchOut(insideAt(dir, origin));
      const double lo = -searchOut(insideAt({-dir.x, -dir.y}, origin));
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
      for (int k = 0; k < count; ++k) at.push_back(lo + (k + 1) * e + k * s.T + s.T / 2);
      return at;
    };
    const std::vector<double> xs = positions(nx, xlo, xhi - xlo), ys = positions(ny, ylo, yhi - ylo);
    const double endPlay = std::max(0.2, p.slotClr);
    const double notch = s.T + posMax0(p.slotClr);
    std::vector<std::pair<DividerPlacement, std::vector<double>>> placed;
    auto addDividers = [&](bool acrossWidth, const std::vector<double>& lines, const std::vector<double>& others) {
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const Point dir = acrossWidth ? Point{0, 1} : Point{1, 0};
        const Point origin = acrossWidth ? Point{lines[k], 0} : Point{0, lines[k]};
        const auto [lo, hi] = span(dir, origin);
        DividerPlacement d;
        d.name = acrossWidth ? "DIVIDER " + std::string(1, static_cast<char>('A' + k)) : "DIVIDER " + std::to_string(k + 1);
        d.acrossWidth = acrossWidth;
        d.at = lines[k];
        d.from = lo + endPlay;
        d.to = hi - endPlay;
        if (d.to - d.from < 12) continue;
        std::vector<double> crossings;
        for (double o : others)
          if (o - d.from > notch && d.to - o > notch) crossings.push_back(o - d.from);
        placed.push_back({d, crossings});
      }
    };
    addDividers(true, xs, ys);
    addDividers(false, ys, xs);
    for (auto& [d, crossings] : placed) buildDivider(base, d, crossings, M, notch, ringInner);
  }

  void buildDivider(Plate& base, const DividerPlacement& d, const std::vector<double>& crossings, double M,
                    double notch, const std::optional<double>& ringInner) {
    const double len = d.to - d.from;
    const Point dir = d.acrossWidth ? Point{0, 1} : Point{1, 0};
    const Point origin = d.acrossWidth ? Point{d.at, d.from} : Point{d.from, d.at};
    // Where the bottom stands on the support ring, outside its opening.
    double ringLo = -1, ringHi = len + 1;
    if (ringInner) {
      auto inRing = [&](double u) { return coreDistance(m.core, add(origin, dir, u)) <= *ringInner; };
      ringLo = len, ringHi = 0;
      for (int i = 0; i <= 400; ++i) {
        const double u = len * i / 400;
        if (inRing(u)) {
          ringLo = std::min(ringLo, u);
          ringHi = std::max(ringHi, u);
        }
      }
      if (ringLo > ringHi) ringLo = ringHi = len / 2;
    }
    const double half = M / 2;
    const bool fromTop = d.acrossWidth;
    // Stops along the length: ends, notches, ring steps.
    std::vector<double> stops{0, len};
    for (double x : crossings) {
      stops.push_back(x - notch / 2);
      stops.push_back(x + notch / 2);
    }
    if (ringInner) {
      stops.push_back(std::clamp(ringLo, 0.0, len));
      stops.push_back(std::clamp(ringHi, 0.0, len));
    }
    std::sort(stops.begin(), stops.end());
    auto overRing = [&](double u) { return ringInner && (u < ringLo || u > ringHi); };
    auto inNotch = [&](double u) {
      return std::any_of(crossings.begin(), crossings.end(), [&](double x) { return std::abs(u - x) < notch / 2; });
    };
    // Tabs: in the middle of each free stretch on the base.
    std::vector<double> tabs;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
      const double a = stops[i], b = stops[i + 1];
      const double mid = (a + b) / 2;
      if (b - a < p.tabW + 4 || overRing(mid) || (!fromTop && inNotch(mid))) continue;
      tabs.push_back(mid);
    }
    // Outline: top edge left to right, then bottom edge right to left (y down, 0 at the top).
    Polygon pts;
    pts.push_back({0, 0});
    if (fromTop)
      for (double x : crossings) {
        pts.push_back({x - notch / 2, 0});
        pts.push_back({x - notch / 2, half});
        pts.push_back({x + notch / 2, half});
        pts.push_back({x + notch / 2, 0});
      }
    pts.push_back({len, 0});
    auto bottomAt = [&](double u) { return overRing(u) ? M - s.T : M; };
    // Bottom edge features, sorted from right to left.
    struct Feature {
      double at;
      Polygon points;  // right to left
    };
    std::vector<Feature> features;
    for (double x : tabs) {
      const double y = bottomAt(x);
      features.push_back({x, {{x + p.tabW / 2, y}, {x + p.tabW / 2, y + s.T}, {x - p.tabW / 2, y + s.T}, {x - p.tabW / 2, y}}});
    }
    if (!fromTop)
      for (double x : crossings) {
        const double y = bottomAt(x);
        features.push_back({x, {{x + notch / 2, y}, {x + notch / 2, half}, {x - notch / 2, half}, {x - notch / 2, y}}});
      }
    if (ringInner)
      for (double u : {ringHi, ringLo})
        if (u > 0 && u < len) features.push_back({u, {{u, u == ringHi ? M - s.T : M}, {u, u == ringHi ? M : M - s.T}}});
    std::sort(features.begin(), features.end(), [](const Feature& a, const Feature& b) { return a.at > b.at; });
    pts.push_back({len, bottomAt(len)});
    for (const Feature& f : features) pts.insert(pts.end(), f.points.begin(), f.points.end());
    pts.push_back({0, bottomAt(0)});

    WallPiece piece;
    piece.settings = s;
    piece.part.name = d.name;
    piece.part.divider = true;
    piece.part.hBody = M;
    piece.part.w = len;
    piece.part.outline = hinges::growByHalfKerf(pts, s);
    piece.part.bbox = geometry::box_of(piece.part.outline);
    // Label on the widest stretch.
    double best = 0, bestMid = 0;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i)
      if (stops[i + 1] - stops[i] > best) best = stops[i + 1] - stops[i], bestMid = (stops[i] + stops[i + 1]) / 2;
    if (best > 30) piece.part.label = Point{bestMid, M * 0.7};
    if (tabs.empty()) note(IssueLevel::info, d.name + " is too short for a tab, so glue it in place.");
    for (double x : tabs)
      base.slots.push_back(tabSlot(add(origin, dir, x), dir, p.tabW, s.T, p.slotClr, s));
    m.dividers.push_back(d);
    m.walls.push_back(std::move(piece));
  }

  // --- hanging holes ---------------------------------------------------------------------------
  void hangingHoles(Plate& base) {
    if (!p.hangHoles || asCap) return;
    const double ky = hinges::kerfY(s);
    if (maxKerf >= 4.5 - 0.5) {
      note(IssueLevel::warn, "Hanging holes were left out: the kerf is too wide for their 4.5 mm necks.", true);
      return;
    }
    const double innerBack = coreExtent(m.core, {0, -1}) + m.R - s.T;
    const double neckTop = -innerBack + 6;
    const double headY = neckTop + 9;
    const double reach = m.R - s.T - 2;
    const double halfWidth =
        searchOut([&](double x) { return coreDistance(m.core, {x, headY}) <= reach; });
    const double nrx = (4.5 - s.K) / 2, nry = (4.5 - ky) / 2, hrx = (9 - s.K) / 2, hry = (9 - ky) / 2;
    auto keyhole = [&](double x) {
      Polygon k;
      const double cy = neckTop + nry;
      for (int i = 0; i <= 9; ++i) {
        const double ang = kPi + kPi * i / 9;  // over the top, left to right
        k.push_back({x + nrx * std::cos(ang), cy + nry * std::sin(ang)});
      }
      const double enter = std::asin(std::clamp(nrx / hrx, -1.0, 1.0));
      // From the right side of the neck round the bottom of the head to its left side.
      const double start = -kPi / 2 + enter, end = 3 * kPi / 2 - enter;
      for (int i = 0; i < 25; ++i) {
        const double ang = start + (end - start) * i / 24;
        k.push_back({x + hrx * std::cos(ang), headY + hry * std::sin(ang)});
      }
      return k;
    };
    for (double f : {0.55, 0.35, 0.7}) {
      const double x = f * halfWidth;
      if (x < 9) continue;
      const Polygon left = keyhole(-x), right = keyhole(x);
      if (!allWithin(m.core, left, reach) || !allWithin(m.core, right, reach)) continue;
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
  void baseText(Plate& base, const BuildContext& context) {
    const auto leftOut = [&](IssueLevel level, const std::string& why) {
      note(level, "The text under the box was left out: " + why, true);
    };
    if (asCap || model::trim_whitespace(p.baseText).empty()) return;
    if (base.hole || base.rim) return leftOut(IssueLevel::info, "the base has an opening in the middle.");
    if (!context.fonts) return leftOut(IssueLevel::info, "this build has no fonts to set it yet.");
    text::TextEngine engine([fonts = context.fonts](std::string_view id) { return fonts->get(id); });
    const Json record{{"baseText", p.baseText}, {"baseTextFont", p.baseTextFont}, {"baseTextSize", p.baseTextSize},
                      {"baseTextMark", p.baseTextMark}};
    Polygon core;
    for (const CoreEdge& e : m.core.edges) core.push_back(e.p0);
    const text::BaseText marks = text::base_text(engine, record, {core, m.R, s.T});
    m.baseTextMissing = marks.missing;
    if (!marks.error.empty()) return leftOut(IssueLevel::warn, marks.error);
    // The engine stops shrinking at a twentieth of the size, fitted or not.
    const double hw = marks.width / 2, hh = marks.height / 2;
    for (Point corner : {Point{-hw, -hh}, Point{hw, -hh}, Point{hw, hh}, Point{-hw, hh}})
      if (coreDistance(m.core, corner) > m.R - s.T)
        return leftOut(IssueLevel::warn,
                       "it does not fit inside the walls even at a twentieth of its size. Shorten it or set it on "
                       "more lines.");
    for (const geometry::Region& region : marks.engrave) {
      base.engrave.push_back(region.outer);
      base.engrave.insert(base.engrave.end(), region.holes.begin(), region.holes.end());
    }
    for (Polygon line : marks.score) {
      line.push_back(line.front());
      base.score.push_back(std::move(line));
    }
  }

  bool hasLip = false;
};

// A model with `asCap` true is the shallow box a cap lid is made of.
Model build(const BoxParams& p, bool asCap, const BuildContext& context);

Model buildCap(const BoxParams& p, const Model& box) {
  Model out;
  const double e = p.hinge.T + posMax0(p.lidGap);
  BoxParams q = p;
  q.W += 2 * e;
  q.D += 2 * e;
  q.dia += 2 * e;
  q.R += e;
  const double capH = p.capH.value_or(round_half_up(std::min({60.0, std::max(25.0, 0.4 * p.H), p.H - p.hinge.T})));
  if (capH > p.H) {
    out.error = "The cap lid is taller than the box. Make the cap lower.";
    return out;
  }
  q.H = capH;
  q.lid = LidKind::Open;
  q.divX = q.divY = 0;
  q.baseRing = q.testStrip = q.hangHoles = false;
  q.baseHole = BaseHole::None;
  q.baseText.clear();
  if (q.fretOn == "lid") q.fret = "none";
  auto verdictOf = [](const Model& mm) { return mm.ok() ? mm.analysis.verdict : hinges::Verdict::Err; };
  Model cap = build(q, true, {});
  if (!cap.ok()) {
    out.error = "Cap lid: " + cap.error;
    return out;
  }
  const double rN = cap.rN;
  const double hBody = cap.hBody;
  auto rebuild = [&](const HingeSettings& fitted) -> std::optional<Model> {
    BoxParams r = q;
    r.hinge = fitted;
    Model mm = build(r, true, {});
    if (!mm.ok()) return std::nullopt;
    return mm;
  };
  const hinges::Verdict before = cap.analysis.verdict;
  auto [used, refit] = hinges::refitForWall(p.hinge, std::move(cap), hBody, rN, verdictOf, rebuild);
  CapInfo info{used.R, used.hBody, capH, refit};
  out = std::move(used);
  out.cap = info;
  if (refit) {
    out.issues.push_back({IssueLevel::info,
                          "The cap's walls are shorter than the box's, so their hinge was fitted to them: spacing " +
                              num(refit->pitch) + " mm, bridge " + num(refit->bridge) + " mm."});
  } else if (before != hinges::Verdict::Ok && out.analysis.verdict != hinges::Verdict::Ok) {
    out.issues.push_back({IssueLevel::warn, "The cap's walls are short, so their hinge reaches only about R " +
                                                num(out.analysis.rMin) + " mm for corners of R " + num(out.rN) +
                                                " mm. Make the cap taller, or use a more flexible hinge style."});
  }
  (void)box;
  return out;
}

Model build(const BoxParams& p, bool asCap, const BuildContext& context) {
  Builder b{p, hinges::honeyLattice(p.hinge), asCap, {}};
  Model& m = b.m;
  b.maxKerf = std::max(p.hinge.K, hinges::kerfY(p.hinge));
  if (auto e = b.validate(); !e.empty()) {
    m.error = e;
    return m;
  }
  CoreResult core = buildCore(p);
  if (!core.error.empty()) {
    m.error = core.error;
    return m;
  }
  m.core = std::move(core.core);
  m.R = m.core.R;
  const double T = p.hinge.T;
  if (m.R < T + 1 - 1e-9) {
    m.error = "Corner radius must be at least " + num(T + 1) + " mm for " + num(T) + " mm material.";
    return m;
  }
  m.rN = m.R - T / 2;
  m.hBody = p.lid == LidKind::Open ? p.H - T : p.H - 2 * T;
  b.c = posMax0(p.lidOver);
  if (m.hBody < 2 * b.s.bridge + 6) {
    m.error = "The box is too short for this bridge size. Increase height or reduce the bridge.";
    return m;
  }
  b.placeTabs();
  if (p.lid == LidKind::Flip) {
    b.buildFlip();
    if (!m.ok()) return m;
  }

  // Wall strip. Tabs also stick out at the top into a fixed lid or a flip lid's fixed strip.
  std::vector<hinges::StripEdge> edges;
  for (const CoreEdge& e : m.core.edges) {
    hinges::StripEdge se{e.len, e.sweep, e.seam, {}};
    for (double at : e.tabs) {
      bool top = p.lid == LidKind::Fixed;
      if (p.lid == LidKind::Flip) {
        const Polygon slot = tabSlot(b.tabCentre(e, at), e.t, p.tabW, T, p.slotClr, b.s);
        top = std::all_of(slot.begin(), slot.end(), [&](Point q) { return dot(q, m.flip->a) >= m.flip->to + 1; });
      }
      se.tabs.push_back({at, top});
    }
    edges.push_back(std::move(se));
  }
  const hinges::WallOptions options{p.tabW, p.split, p.seamFingers};
  const hinges::StripZones zones = hinges::hingeZones(b.s, options, edges, m.rN);
  double zoneTotal = 0;
  for (const auto& z : zones.zones) zoneTotal += z.to - z.from;
  const double columnEstimate = zoneTotal / b.s.pitch + static_cast<double>(zones.zones.size());
  if (columnEstimate > kMaxColumns) {
    m.error = "The hinge would need more than " + std::to_string(kMaxColumns) +
              " columns. Widen the Spacing or make the box smaller.";
    return m;
  }
  const hinges::HingeDivision division = hinges::hingeSegments(m.hBody, b.s.slit, b.s.bridge);
  if (columnEstimate * static_cast<double>(division.open.size() + 1) > kMaxCuts) {
    m.error = "The hinge would need more than " + std::to_string(kMaxCuts) +
              " cuts. Lengthen the Slit or widen the Spacing.";
    return m;
  }
  hinges::WallBuild walls = hinges::buildWalls(p.hinge, options, edges, m.rN, m.hBody);
  if (!walls.ok()) {
    m.error = walls.error;
    return m;
  }
  m.L = walls.L;
  m.zoneLen = walls.zoneLen;
  m.cols = walls.cols;
  m.hs = walls.hs;
  m.analysis = hinges::bendAnalysis(p.hinge, m.hBody, m.rN);
  m.analysis.columns = static_cast<int>(m.cols.size());
  for (hinges::WallPart& w : walls.walls) {
    if (asCap) w.name = "CAP " + w.name;
    m.walls.push_back({std::move(w), p.hinge, walls.hs});
  }

  const std::string baseWord = asCap ? "cap" : "base";
  // Base (a cap's top).
  Plate base = b.makePlate(asCap ? "CAP TOP" : "BASE", m.R);
  base.slots = b.wallSlots([](const Polygon&) { return true; });
  const double baseLimit = b.fixedLimit();

  // Support ring.
  std::optional<double> ringInner;
  if (p.baseRing && !asCap) {
    const double outer = m.R - T - p.lidGap;
    const double inner = outer - p.baseRingW;
    if (outer > 1 && inner > p.hinge.K + 1) {
      Plate ring = b.makePlate("BASE RING", outer);
      ring.openings.push_back(grownCore(m.core, inner, b.s, -1));
      ring.rim = p.baseRingW;
      ringInner = inner;
      m.plates.push_back(std::move(ring));
    } else {
      b.note(IssueLevel::warn,
             "The box is too small for a support ring of this width, so the ring was left out. Use a wider box or a "
             "narrower ring.", true);
    }
  }

  // Lids.
  std::size_t cutCount = 0;
  if (!asCap) {
    if (p.lid == LidKind::Fixed || p.lid == LidKind::Flip) {
      Plate lid = b.makePlate("LID", m.R + b.c);
      if (p.lid == LidKind::Fixed) {
        lid.slots = base.slots;
      } else {
        lid.slots = b.wallSlots([&](const Polygon& slot) {
          return std::all_of(slot.begin(), slot.end(), [&](Point q) { return dot(q, m.flip->a) >= m.flip->to + 1; });
        });
        b.bandCuts(lid, cutCount);
        if (cutCount > kMaxCuts) {
          m.error = "The flip lid's hinge would need more than " + std::to_string(kMaxCuts) +
                    " cuts. Narrow the Hinge band or widen the Spacing.";
          return m;
        }
        if (lid.slots.empty())
          b.note(IssueLevel::info, "No tab reaches the strip behind the flip hinge, so glue that strip to the top of the wall.");
        if (m.flip->angle < 90)
          b.note(IssueLevel::warn, "The flip hinge's estimated opening is only " + num(round_half_up(m.flip->angle)) +
                                       "°. Widen the band or use a more flexible pattern, then verify with a material "
                                       "test strip.", false, NoteTag::FlipAngle);
      }
      b.lidOpening(lid, b.fixedLimit(), "lid");
      if (m.flip) {
        const double freeEdge = coreExtent(m.core, {-m.flip->a.x, -m.flip->a.y}) + m.R + b.c;
        lid.labelAt = add({0, 0}, m.flip->a, (m.flip->from - freeEdge) / 2);
      }
      const Plate copy = lid;
      m.plates.push_back(std::move(lid));
      b.window(copy, b.fixedLimit() - 0.5);
      b.lidSteps(copy, "LID STEP ");
    } else if (p.lid == LidKind::Removable) {
      Plate lid = b.makePlate("LID", m.R + b.c);
      const double lipR = m.R - T - p.lidGap;
      b.hasLip = p.lidLip && lipR + p.hinge.K / 2 > 0.5;
      const double limit = b.hasLip ? lipR + p.hinge.K / 2 : m.R + b.c;
      b.lidOpening(lid, limit, "lid");
      if (b.hasLip && p.lidLipScore) {
        lid.scoreR = lipR;
        Polygon line = grownCore(m.core, lipR, b.s, 0);
        line.push_back(line.front());
        lid.score.push_back(std::move(line));
      }
      const Plate copy = lid;
      m.plates.push_back(std::move(lid));
      if (b.hasLip) {
        Plate lip = b.makePlate("LID LIP", lipR);
        lip.openings = copy.openings;
        m.plates.push_back(std::move(lip));
      } else if (p.lidLip) {
        b.note(IssueLevel::warn, "Corner radius is too small for a lid lip, so the lip was left out. Increase the radius "
                                 "above " + num(T + p.lidGap + 1) + " mm.", true, NoteTag::NoLip);
      }
      b.window(copy, lipR);
      b.lidSteps(copy, "LID STEP ");
    } else if (p.lid == LidKind::Open) {
      b.lidSteps(base, "");
    }
  } else {
    // The cap's top takes the lid's opening, steps and window.
    b.lidOpening(base, baseLimit, "cap");
    const Plate copy = base;
    b.window(copy, baseLimit - 0.5);
    b.lidSteps(copy, "CAP STEP ");
  }

  // Base opening.
  if (!asCap) {
    if (p.baseHole == BaseHole::Rim) {
      if (p.divX > 0 || p.divY > 0) {
        b.note(IssueLevel::warn, "Dividers need a base to stand on, so the open bottom was left out. Take the dividers "
                                 "out, or use a hole instead.", true);
      } else {
        b.rimOpening(base, p.baseHoleW.value_or(std::max(8.0, round_half_up(3 * T + 4))), baseLimit, baseWord,
                     std::nullopt, 0);
      }
    } else if (p.baseHole == BaseHole::Hole) {
      b.placeRoundHole(base, p.baseHoleD, "", baseLimit, baseWord, std::nullopt, 0);
    }
  }
  const std::size_t baseOpenings = base.openings.size();
  b.dividers(base, ringInner);
  if (p.baseHole == BaseHole::Hole && baseOpenings > 0 && !m.dividers.empty()) {
    const double clearance = p.baseHoleD / 2 + T / 2 + std::max(2.0, p.hinge.minFeature);
    bool hits = false;
    for (const DividerPlacement& d : m.dividers) {
      const bool crosses = d.from <= 0 && d.to >= 0;
      const double dist = crosses ? std::abs(d.at) : std::hypot(d.at, std::min(std::abs(d.from), std::abs(d.to)));
      if (dist < clearance) hits = true;
    }
    if (hits) {
      base.openings.erase(base.openings.begin());
      base.hole.reset();
      b.note(IssueLevel::warn, "The base opening was left out because it cuts into a divider support or tab socket. "
                               "Reduce the opening or change the divider count.", true);
    }
  }
  b.hangingHoles(base);

  b.baseText(base, context);
  if (p.fret != "none") b.note(IssueLevel::info, "The cut-out pattern was left out: this build cannot draw it yet.", true);
  if (!p.ornaments.empty() && !asCap)
    b.note(IssueLevel::info, "The decorations were left out: this build cannot place them yet.", true);

  m.plates.insert(m.plates.begin(), std::move(base));
  // Plates in a fixed order: base, ring, lid, lip, steps, window.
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

  // Cap lid over the box.
  if (p.lid == LidKind::Cap && !asCap) {
    Model cap = buildCap(p, m);
    if (!cap.ok()) {
      m.error = cap.error;
      return m;
    }
    if (cap.plates.empty() || cap.plates.front().name != "CAP TOP") {
      m.error = "Cap lid: no top.";
      return m;
    }
    for (WallPiece& w : cap.walls) m.walls.push_back(std::move(w));
    for (Plate& pl : cap.plates) m.plates.push_back(std::move(pl));
    for (ModelNote& n : cap.issues)
      if (n.tag == NoteTag::None) m.issues.push_back(std::move(n));
    m.cap = cap.cap;
  }

  if (p.testStrip && !asCap) {
    hinges::WallPart strip = hinges::buildTestStrip(p.hinge, m.zoneLen, m.hBody, m.hs);
    m.walls.push_back({std::move(strip), p.hinge, m.hs});
  }

  // Hinge notes, then the missing tabs.
  const std::vector<hinges::HingeNote> notes = hinges::hingeNotes(p.hinge, m.analysis);
  const double bar = hinges::barWidth(b.s);
  const std::size_t flexibleAt =
      m.analysis.ratio > 3 ? notes.size() - 1 - (m.analysis.note.empty() ? 0 : 1) : notes.size();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    NoteTag tag = NoteTag::None;
    if (i == 0 && p.hinge.minFeature <= 0 && bar < 0.9) tag = NoteTag::WeakBars;
    if (i == flexibleAt) tag = NoteTag::Flexible;
    b.note(notes[i].level == hinges::NoteLevel::Warn ? IssueLevel::warn : IssueLevel::info, notes[i].text, false, tag);
  }
  const bool anyTab = std::any_of(m.core.edges.begin(), m.core.edges.end(), [&](const CoreEdge& e) {
    return std::any_of(e.tabs.begin(), e.tabs.end(), [&](double at) { return b.tabFits(e, at); });
  });
  if (!anyTab)
    b.note(IssueLevel::warn, "No flat side is long enough for a tab, so the wall must be glued in place. Use smaller "
                             "tabs or a larger box.", false, NoteTag::NoTabs);
  return m;
}

}  // namespace

Model computeModel(const BoxParams& p, const BuildContext& context) { return build(p, false, context); }

}  // namespace corvane::hingebox
