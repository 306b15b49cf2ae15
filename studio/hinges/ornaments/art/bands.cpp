// Border strips: one unit drawn `repeats` times along x, between two rails.
#include <cmath>
#include <functional>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

// Height of every strip; its width comes from the band's ratio as kHeight / ratio.
constexpr double kHeight = 30;
// With rails, units span y 4 to 26, and the rails themselves lie at y 1 and 29 in that margin.
constexpr double kRail = 4;  // room kept for the rails

// One unit's place: x0 .. x0 + u along, top .. bottom across.
struct Cell {
  // x0 is the unit's left edge and u its width along x. top and bottom bound it across.
  double x0, u, top, bottom;
  double mid() const { return (top + bottom) / 2; }
  double half() const { return (bottom - top) / 2; }
  // A point by fractions of the unit.
  Point at(double fx, double fy) const { return {x0 + fx * u, top + fy * (bottom - top)}; }
};

using Points = std::vector<Point>;

// A wave y = mid + amplitude * sin(2 pi (x / period) + phase) across the whole strip.
Shape sine(double w, double mid, double amplitude, double period, double phase) {
  Points points;
  // Roughly eight samples per period, and never fewer than eight. Example: w = 300 and period 60
  // give 40 steps.
  const int steps = std::max(8, static_cast<int>(std::ceil(w / period * 8)));
  for (int i = 0; i <= steps; ++i) {
    const double x = w * i / steps;
    points.push_back({x, mid + amplitude * std::sin(2 * kPi * x / period + phase)});
  }
  return smooth(points);
}

void meander(const Cell& c, Layers& l) {
  // The key is given on a 5 × 4 grid and divided down to fractions. It starts at the bottom-left
  // (0, 4) and ends at (5, 4), the unit's bottom-right corner, so neighbouring keys join into one
  // line.
  static const Point kKey[] = {{0, 4}, {0, 0}, {4, 0}, {4, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 1}, {1, 1}, {1, 4}, {5, 4}};
  Points points;
  for (const Point p : kKey) points.push_back(c.at(p.x / 5, p.y / 4));
  append(l.one, polyline(points));
  // The dot sits in the hook of the key at grid point (4.5, 1.5).
  append(l.three, circle(c.at(4.5 / 5, 1.5 / 4), c.u / 5 * 0.18));
}

void scroll_wave(const Cell& c, Layers& l) {
  // The radius is bounded both by the unit's width and by the strip's height, so the spiral fits
  // either way.
  const double r = std::min(0.3 * c.u, 0.4 * (c.bottom - c.top));
  const Point centre{c.x0 + 0.55 * c.u, c.mid() - 0.04 * (c.bottom - c.top)};
  Points points{{c.x0, c.bottom}, {c.x0 + 0.18 * c.u, c.bottom - 0.1 * r}, {centre.x - r * 0.8, centre.y - r * 0.7}};
  // Sixteen points at 30-degree steps, 450 degrees in all, with the radius falling from r to 0.3
  // r. The first three points lead in from the bottom-left corner, where band draws the base line.
  for (int i = 0; i <= 15; ++i) points.push_back(polar(centre, r * (1 - 0.7 * i / 15), 30.0 * i));
  append(l.one, smooth(points));
  append(l.three, circle(centre, r * 0.12));
}

void zigzag(const Cell& c, Layers& l) {
  // Each zigzag ends on the bottom corners of its unit, so neighbours meet there.
  append(l.one, polyline(Points{c.at(0, 1), c.at(0.5, 0), c.at(1, 1)}));
  append(l.two, polyline(Points{c.at(0.2, 1), c.at(0.5, 0.4), c.at(0.8, 1)}));
  append(l.three, circle(c.at(0.5, 0.85), c.half() * 0.1));
}

void scallop(const Cell& c, Layers& l) {
  // The radius is limited by half the unit's width, so neighbouring scallops meet at most, and by
  // the strip's height.
  const double r = std::min(c.u / 2, c.bottom - c.top);
  append(l.one, arc({c.x0 + c.u / 2, c.bottom}, r, -90, 90));
  append(l.two, arc({c.x0 + c.u / 2, c.bottom}, r * 0.62, -90, 90));
  append(l.three, circle({c.x0 + c.u / 2, c.bottom - r * 0.25}, r * 0.1));
}

void beads(const Cell& c, Layers& l) {
  append(l.one, ellipse(c.at(0.35, 0.5), c.u * 0.25, c.half() * 0.8));
  append(l.two, ellipse(c.at(0.8, 0.5), c.u * 0.06, c.half() * 0.55));
  append(l.three, circle(c.at(0.35, 0.5), c.half() * 0.2));
}

void egg_dart(const Cell& c, Layers& l) {
  const Point top_left = c.at(0.08, 0), top_right = c.at(0.72, 0);
  geometry::PathBuilder shell;
  // Both control points lie below the cell (fy 1.25), yet the curve's lowest point, at t = 0.5, is
  // only 0.375·1.25·2 = 0.9375 of the way down.
  shell.move(top_left).cubic(c.at(0.08, 1.25), c.at(0.72, 1.25), top_right);
  append(l.one, shell.done());
  append(l.one, ellipse(c.at(0.4, 0.42), c.u * 0.22, c.half() * 0.72));
  // The dart: a stem with an arrowhead near the unit's right edge.
  append(l.two, polyline(Points{c.at(0.86, 0), c.at(0.86, 0.8)}));
  append(l.two, polyline(Points{c.at(0.79, 0.55), c.at(0.86, 0.85), c.at(0.93, 0.55)}));
  append(l.three, ellipse(c.at(0.4, 0.42), c.u * 0.12, c.half() * 0.45));
}

void dentil(const Cell& c, Layers& l) {
  // Closed rectangles, with a gap of 0.3 u between neighbouring teeth.
  append(l.one, polyline(Points{c.at(0.15, 0.1), c.at(0.85, 0.1), c.at(0.85, 1), c.at(0.15, 1)}, true));
  append(l.three, polyline(Points{c.at(0.32, 0.3), c.at(0.68, 0.3), c.at(0.68, 0.8), c.at(0.32, 0.8)}, true));
}

void vine(const Cell& c, Layers& l) {
  // Two leaves per unit: k = 0 at a quarter of the unit, above the middle (dir -1, since y points
  // down), and k = 1 at three quarters, below it.
  for (int k = 0; k < 2; ++k) {
    const double fx = 0.25 + 0.5 * k;
    const double dir = k == 0 ? -1 : 1;
    const Point base = {c.x0 + fx * c.u, c.mid() + dir * c.half() * 0.55};
    append(l.one, petal({base.x - c.u * 0.02, c.mid() + dir * c.half() * 0.5}, {base.x + c.u * 0.16, c.mid() + dir * c.half() * 0.98},
                        c.half() * 0.35));
    append(l.two, circle({base.x + c.u * 0.12, c.mid() - dir * c.half() * 0.6}, c.half() * 0.12));
    append(l.three, circle({base.x - c.u * 0.12, c.mid() + dir * c.half() * 0.75}, c.half() * 0.08));
  }
}

void step_fret(const Cell& c, Layers& l) {
  // Three steps up to a top between 0.4 and 0.6, then three down, starting and ending on the
  // bottom edge so that neighbouring frets join.
  append(l.one, polyline(Points{c.at(0, 1), c.at(0.12, 1), c.at(0.12, 0.66), c.at(0.26, 0.66), c.at(0.26, 0.33), c.at(0.4, 0.33),
                                c.at(0.4, 0), c.at(0.6, 0), c.at(0.6, 0.33), c.at(0.74, 0.33), c.at(0.74, 0.66),
                                c.at(0.88, 0.66), c.at(0.88, 1), c.at(1, 1)}));
  append(l.two, polyline(Points{c.at(0.5, 0.85), c.at(0.5, 0.5), c.at(0.35, 0.5), c.at(0.35, 0.85), c.at(0.62, 0.85)}));
  append(l.three, circle(c.at(0.5, 0.17), c.half() * 0.1));
}

void lotus_row(const Cell& c, Layers& l) {
  // The large petal reaches from the bottom to the top of the unit, and the inner one reaches to
  // 0.45.
  append(l.one, petal(c.at(0.5, 1), c.at(0.5, 0), c.u * 0.34));
  append(l.two, petal(c.at(0.5, 1), c.at(0.5, 0.45), c.u * 0.16));
  append(l.two, mirrored(petal(c.at(0.1, 1), c.at(0.06, 0.5), c.u * 0.08), c.x0 + c.u / 2));
  append(l.three, polyline(Points{c.at(0.5, 0.9), c.at(0.5, 0.3)}));
}

void diamonds(const Cell& c, Layers& l) {
  // Each corner touches an edge midpoint, so neighbouring diamonds meet at (1, 0.5) of one and (0,
  // 0.5) of the next.
  append(l.one, polyline(Points{c.at(0, 0.5), c.at(0.5, 0), c.at(1, 0.5), c.at(0.5, 1)}, true));
  append(l.two, polyline(Points{c.at(0.2, 0.5), c.at(0.5, 0.2), c.at(0.8, 0.5), c.at(0.5, 0.8)}, true));
  append(l.three, circle(c.at(0.5, 0.5), c.half() * 0.12));
}

void arcade(const Cell& c, Layers& l) {
  const double r = c.u * 0.36;
  // The centre lies one radius below top, so the arch just reaches the top of the unit. Its legs
  // run down to the bottom.
  const Point centre{c.x0 + c.u / 2, c.top + r};
  geometry::PathBuilder b;
  b.move({centre.x - r, c.bottom}).line({centre.x - r, centre.y});
  b.arc(centre, r, r, 180, 360).line({centre.x + r, c.bottom});
  append(l.one, b.done());
  append(l.two, arc(centre, r * 0.7, -90, 90));
  append(l.three, circle({centre.x, c.top + r * 0.12}, r * 0.09));
}

void triangles(const Cell& c, Layers& l) {
  // An upward triangle, then a downward one, interleaved across the unit, each with a smaller one
  // inside and a dot.
  append(l.one, polyline(Points{c.at(0.02, 1), c.at(0.25, 0), c.at(0.48, 1)}, true));
  append(l.one, polyline(Points{c.at(0.52, 0), c.at(0.75, 1), c.at(0.98, 0)}, true));
  append(l.two, polyline(Points{c.at(0.14, 0.85), c.at(0.25, 0.4), c.at(0.36, 0.85)}, true));
  append(l.two, polyline(Points{c.at(0.64, 0.15), c.at(0.75, 0.6), c.at(0.86, 0.15)}, true));
  append(l.three, circle(c.at(0.25, 0.72), c.half() * 0.08));
  append(l.three, circle(c.at(0.75, 0.28), c.half() * 0.08));
}

void chain(const Cell& c, Layers& l) {
  // Two concentric ellipses form one link. Its width of 0.84 u leaves a gap of 0.16 u to the next
  // link.
  append(l.one, ellipse(c.at(0.5, 0.5), c.u * 0.42, c.half() * 0.72));
  append(l.two, ellipse(c.at(0.5, 0.5), c.u * 0.3, c.half() * 0.42));
  append(l.three, circle(c.at(0.5, 0.5), c.half() * 0.12));
}

void flame(const Cell& c, Layers& l) {
  // Seven points, passed through smooth, with the tip at (0.8, 0.02), leaning toward the unit's
  // right edge.
  const Points outer{c.at(0.12, 1), c.at(0.2, 0.55), c.at(0.45, 0.2), c.at(0.8, 0.02), c.at(0.62, 0.35), c.at(0.7, 0.7),
                     c.at(0.55, 1)};
  append(l.one, smooth(outer));
  append(l.two, smooth(Points{c.at(0.3, 0.95), c.at(0.36, 0.6), c.at(0.55, 0.35), c.at(0.5, 0.65), c.at(0.45, 0.95)}));
  append(l.three, circle(c.at(0.86, 0.8), c.half() * 0.1));
}

// Draws one repeat into the cell. band never calls it for the three kinds drawn across the whole
// strip.
void unit(BandKind kind, const Cell& c, Layers& l) {
  switch (kind) {
    case BandKind::meander: return meander(c, l);
    case BandKind::scroll_wave: return scroll_wave(c, l);
    case BandKind::zigzag: return zigzag(c, l);
    case BandKind::scallop: return scallop(c, l);
    case BandKind::beads: return beads(c, l);
    case BandKind::egg_dart: return egg_dart(c, l);
    case BandKind::dentil: return dentil(c, l);
    case BandKind::vine: return vine(c, l);
    case BandKind::step_fret: return step_fret(c, l);
    case BandKind::lotus_row: return lotus_row(c, l);
    case BandKind::diamonds: return diamonds(c, l);
    case BandKind::arcade: return arcade(c, l);
    case BandKind::triangles: return triangles(c, l);
    case BandKind::chain: return chain(c, l);
    case BandKind::flame: return flame(c, l);
    case BandKind::rope:
    case BandKind::guilloche:
    case BandKind::knot: return;  // drawn across the whole strip
  }
}

// Twisted strands from one edge to the other, two to a unit, with a fibre along each.
void rope(double w, int strands, double top, double bottom, Layers& l) {
  // The strand spacing s is w / (strands + 1), and each strand spans 2 s. Example: w = 300 and 10
  // strands give s ≈ 27.27; the last strand starts at 9 s and ends at 11 s = 300, exactly the
  // strip's end.
  const double s = w / (strands + 1), half = (bottom - top) / 2;
  for (int k = 0; k < strands; ++k) {
    const double x = k * s;
    geometry::PathBuilder b;
    b.move({x, bottom}).cubic({x + s * 1.1, bottom}, {x + s * 0.9, top}, {x + 2 * s, top});
    append(l.one, b.done());
    geometry::PathBuilder fibre;
    // The fibre runs from 0.7 s to 1.3 s inside its strand, inset by half of half the height at
    // each end.
    const Point from = {x + s * 0.7, bottom - half * 0.5}, to = {x + s * 1.3, top + half * 0.5};
    fibre.move(from).cubic({from.x + s * 0.3, from.y}, {to.x - s * 0.3, to.y}, to);
    append(l.three, fibre.done());
  }
}

// Waves across the whole strip: two crossing lines with rings in their eyes, or two woven bands.
void woven(BandKind kind, double w, double u, double top, double bottom, Layers& l) {
  const double mid = (top + bottom) / 2, half = (bottom - top) / 2;
  if (kind == BandKind::guilloche) {
    // Two sines half a period apart cross wherever the sine is zero, that is at every multiple of
    // u/2. Their widest gaps lie at u/4 + k·u/2, where the rings go.
    append(l.one, sine(w, mid, half, u, 0));
    append(l.one, sine(w, mid, half, u, kPi));
    for (double x = u / 4; x < w; x += u / 2) {
      append(l.two, circle({x, mid}, half * 0.45));
      append(l.three, circle({x, mid}, half * 0.12));
    }
    return;
  }
  // Knot: each phase draws a pair of sines offset by ±band, with the amplitude reduced by band, so
  // each woven strand is 2·band wide.
  const double band = half * 0.2;
  for (const double phase : {0.0, kPi}) {
    append(l.one, sine(w, mid - band, half - band, u, phase));
    append(l.one, sine(w, mid + band, half - band, u, phase));
  }
  for (double x = u / 4; x < w; x += u / 2) {
    append(l.two, circle({x, mid}, half * 0.4));
    append(l.three, circle({x, mid}, band * 0.5));
  }
}

}  // namespace

OrnamentArt band(const Band& b) {
  // Example: ratio 0.1 gives w = 300; with 5 repeats, u = 60.
  const double w = kHeight / b.ratio;
  Canvas canvas(w, kHeight);
  const double u = w / b.repeats;
  // Without rails, the units still keep a margin of 1 at top and bottom.
  const double top = b.rails ? kRail : 1, bottom = kHeight - top;
  Layers l;
  // The vine's stem is a quarter-height sine with period u and phase π, which the leaves drawn by
  // unit sit beside.
  if (b.kind == BandKind::vine) append(l.one, sine(w, (top + bottom) / 2, (bottom - top) / 4, u, kPi));
  // The base line that each scroll's lead-in starts from.
  if (b.kind == BandKind::scroll_wave) append(l.one, polyline(Points{{0, bottom}, {w, bottom}}));
  if (b.kind == BandKind::rope) {
    // Two strands per repeat, spread over the whole width.
    rope(w, 2 * b.repeats, top, bottom, l);
  } else if (b.kind == BandKind::guilloche || b.kind == BandKind::knot) {
    woven(b.kind, w, u, top, bottom, l);
  } else {
    for (int i = 0; i < b.repeats; ++i) unit(b.kind, {i * u, u, top, bottom}, l);
  }
  if (b.rails) {
    // Rails go on l.two at y 1 and y kHeight − 1, in the margin that kRail keeps free.
    append(l.two, polyline(Points{{0, 1}, {w, 1}}));
    append(l.two, polyline(Points{{0, kHeight - 1}, {w, kHeight - 1}}));
  }
  canvas.lines(l);
  return canvas.done();
}

}  // namespace corvane::hinges::art
