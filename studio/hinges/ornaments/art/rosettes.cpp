// Radial figures: rosettes and mandalas, interlaced stars, lobed medallions and woven rings.
#include <cmath>
#include <numeric>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

// `kSide` is the square canvas size; `kRadius` leaves a 3-unit margin inside half of it.
constexpr double kSide = 100;
constexpr double kRadius = 47;

// The point where the lines a + t (b - a) and c + u (d - c) meet (a when they are parallel).
Point meet(Point a, Point b, Point c, Point d) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  // This is the 2D cross product of the two directions; t is the solution along the first line.
  const double den = rx * sy - ry * sx;
  if (std::abs(den) < 1e-12) return a;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  return {a.x + t * rx, a.y + t * ry};
}

// A closed polygon moved `by` along every edge's left normal, corners mitred.
std::vector<Point> parallel(const std::vector<Point>& ring, double by) {
  // Every edge is shifted by `by` along its unit left normal (-dy, dx). A negative `by` moves the
  // polygon to the other side.
  const std::size_t n = ring.size();
  std::vector<std::pair<Point, Point>> edges;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = ring[i], b = ring[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const Point off{-(b.y - a.y) / len * by, (b.x - a.x) / len * by};
    edges.push_back({{a.x + off.x, a.y + off.y}, {b.x + off.x, b.y + off.y}});
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i) {
    // Corner i joins edge i - 1 and edge i, so out[i] is the shifted ring[i]. When those two edges
    // are parallel, `meet` returns the shifted start of edge i - 1.
    const auto& [a, b] = edges[(i + n - 1) % n];
    const auto& [c, d] = edges[i];
    out.push_back(meet(a, b, c, d));
  }
  return out;
}

void dots_ring(Canvas& canvas, Point c, double at, int count, double r, double start, bool filled) {
  Shape dots;
  for (int i = 0; i < count; ++i) append(dots, circle(polar(c, at, start + 360.0 * i / count), r));
  filled ? canvas.fill(dots, 2) : canvas.line(dots, 3);
}

}  // namespace

OrnamentArt rosette(const Rosette& r) {
  Canvas canvas(kSide, kSide);
  const Point c = canvas.centre();
  // A rim or a ring of dots takes the outer 5 units, so the petals stop short of them.
  const double reach = r.rim || r.dots > 0 ? kRadius - 5 : kRadius;
  const double core = r.core * reach;
  // Filled rosettes draw a single solid ring of petals.
  const int rings = r.filled ? 1 : r.rings;
  for (int ring = 0; ring < rings; ++ring) {
    // Each ring's tip is 32% shorter than the first ring's. With reach 42 and length 1 the tips
    // are 42, 28.56 and 15.12.
    const double tip = reach * r.length * (1 - 0.32 * ring);
    const double base = core + (r.filled ? 2.5 : 0.5);
    // Rings only get shorter, so once a petal would be less than 3 units long, no later ring can
    // fit either.
    if (tip - base < 3) break;
    const double width = (tip - base) * r.width;
    // Odd rings turn by half the petal spacing, so their petals sit between those of the ring
    // below.
    const double turn = ring % 2 == 1 ? 180.0 / r.petals : 0;
    const Shape one = r.drops ? drop(polar(c, tip - width / 2, 0), polar(c, base, 0), width / 2)
                              : petal(polar(c, base, 0), polar(c, tip, 0), width);
    if (r.filled) {
      canvas.fill(around(one, c, r.petals, turn), 1);
      break;
    }
    // The ring index picks the line level, which is capped at 3.
    canvas.line(around(one, c, r.petals, turn), std::min(ring + 1, 3));
    // Only the first ring gets veins. Each vein runs from 25% to 80% along its petal.
    if (ring > 0) continue;
    Shape veins;
    for (int i = 0; i < r.petals; ++i) {
      const double a = 360.0 * i / r.petals;
      append(veins, polyline(std::vector{polar(c, base + (tip - base) * 0.25, a), polar(c, tip - (tip - base) * 0.2, a)}));
    }
    canvas.line(veins, 3);
  }
  if (r.filled) {
    canvas.fill(circle(c, core), 1);
  } else {
    canvas.line(circle(c, core), 1);
    // The inner core circle appears only when the core is larger than 4 units.
    if (core > 4) canvas.line(circle(c, core * 0.45), 3);
  }
  if (r.rim) {
    canvas.line(circle(c, kRadius), 2);
    canvas.line(circle(c, kRadius - 2.2), 3);
  }
  // The dots are offset by half their spacing. With a rim they sit at 42.4, inside the rim's inner
  // circle at 44.8.
  if (r.dots > 0) dots_ring(canvas, c, kRadius - (r.rim ? 4.6 : 2), r.dots, 1.1, 180.0 / r.dots, r.filled);
  return canvas.done();
}

OrnamentArt star(const Star& s) {
  Canvas canvas(kSide, kSide);
  const Point c = canvas.centre();
  const double tip = kRadius * 0.7;
  // The star is the polygon that joins every step-th point. The gcd is the number of separate
  // closed polygons it splits into: 6 points with step 2 gives 2 triangles, one on points 0, 2, 4
  // and one on 1, 3, 5.
  const int cycles = std::gcd(s.points, s.step);
  Shape outer, inner;
  for (int start = 0; start < cycles; ++start) {
    std::vector<Point> ring;
    for (int j = 0; j < s.points / cycles; ++j) ring.push_back(polar(c, tip, 360.0 * (start + j * s.step) / s.points));
    // Without a band each polygon is one outline. With a band, two copies shifted `band * kRadius`
    // to either side form a strip.
    if (s.band <= 0) {
      append(outer, polyline(ring, true));
      continue;
    }
    append(outer, polyline(parallel(ring, s.band * kRadius), true));
    append(inner, polyline(parallel(ring, -s.band * kRadius), true));
  }
  canvas.line(outer, 1);
  canvas.line(inner, 1);
  if (s.rim) {
    canvas.line(circle(c, kRadius), 1);
    canvas.line(circle(c, kRadius - 2), 2);
  }
  if (s.petals > 0) {
    // A small petal sits between each pair of star points, half a point spacing round, from 0.8 to
    // 0.93 of `kRadius`.
    const Shape one = petal(polar(c, kRadius * 0.8, 180.0 / s.points), polar(c, kRadius * 0.93, 180.0 / s.points), 3.2);
    canvas.line(around(one, c, s.points), 2);
  }
  if (!s.rosette) canvas.line(circle(c, kRadius * 0.06), 3);
  if (s.rosette) {
    // tip * cos(pi * step / points) is how far each star edge lies from the centre, and
    // subtracting both band widths leaves the free space. For 8 points, step 3 and band 0.03 this
    // gives 32.9 * 0.383 - 2.82, about 9.8.
    const double room = tip * std::cos(kPi * s.step / s.points) - s.band * kRadius * 2;
    if (room > 6) {
      canvas.line(around(petal(polar(c, room * 0.2, 0), polar(c, room * 0.8, 0), room * 0.3), c, s.points), 3);
      canvas.line(circle(c, room * 0.16), 3);
    }
  }
  return canvas.done();
}

OrnamentArt medallion(const Medallion& m) {
  // `aspect` is height over width. Aspect 2 gives a 50-wide, 100-tall canvas, and 0.5 gives 100
  // wide by 50 tall.
  const double h = m.aspect >= 1 ? kSide : kSide * m.aspect, w = h / m.aspect;
  Canvas canvas(w, h);
  const Point c = canvas.centre();
  // Pendants reserve 12% of the height at both the top and the bottom for the finials.
  const double finial = m.pendants ? h * 0.12 : 0;
  const double rx = w / 2 - 2, ry = h / 2 - 2 - finial;
  auto outline = [&](double scale, int lobes) {
    std::vector<Point> points;
    // At least 48 samples are taken, and at least 6 per lobe.
    const int samples = std::max(48, lobes * 6);
    for (int i = 0; i < samples; ++i) {
      const double t = 2 * kPi * i / samples;
      // |cos(lobes * t / 2)| is 1 at `lobes` evenly spaced angles, starting at the top, so the
      // lobes reach the full radius there and dip to 1 - lobe between them. With 4 lobes and lobe
      // 0.1, the radius is 0.9 at 45 degrees.
      const double bump = lobes > 0 ? 1 - m.lobe * (1 - std::abs(std::cos(lobes * t / 2))) : 1;
      // t = 0 is the top of the outline, and t = pi/2 is the right side.
      points.push_back({c.x + rx * scale * bump * std::sin(t), c.y - ry * scale * bump * std::cos(t)});
    }
    return smooth(points, true);
  };
  canvas.line(outline(1, m.lobes), 1);
  // Each nested outline is 14% smaller than the last; only the first one keeps the lobes.
  for (int i = 1; i <= m.nested; ++i) canvas.line(outline(1 - 0.14 * i, i == 1 ? m.lobes : 0), i == 1 ? 2 : 3);
  // The flower is sized to fit inside the innermost nested outline.
  const double flower = std::min(rx, ry) * (1 - 0.14 * m.nested) * 0.75;
  if (m.petals > 0 && flower > 4) {
    canvas.line(around(petal(polar(c, flower * 0.18, 0), polar(c, flower, 0), flower * 0.36), c, m.petals), 1);
    canvas.line(around(petal(polar(c, flower * 0.18, 0), polar(c, flower * 0.6, 0), flower * 0.22), c, m.petals,
                       180.0 / m.petals), 2);
    canvas.line(circle(c, flower * 0.14), 3);
  }
  if (m.pendants) {
    // The top finial is a drop from just above the outline to y = 1. Scaling it by -1 in y about
    // the centre makes the bottom finial.
    const Shape top = drop(Point{c.x, c.y - ry - finial * 0.45}, Point{c.x, 1}, finial * 0.3);
    Shape both = top;
    append(both, scaled(top, c, 1, -1));
    canvas.line(both, 1);
    // Short stems join the outline to each finial.
    canvas.line(polyline(std::vector{Point{c.x, c.y - ry - 0.2}, Point{c.x, c.y - ry - finial * 0.15}}), 2);
    canvas.line(polyline(std::vector{Point{c.x, c.y + ry + 0.2}, Point{c.x, c.y + ry + finial * 0.15}}), 2);
  }
  return canvas.done();
}

OrnamentArt knot(const Knot& k) {
  Canvas canvas(kSide, kSide);
  const Point c = canvas.centre();
  const double loop = k.radius * kRadius;
  const double at = k.offset * kRadius;
  const double band = 1.6;
  // The scale makes the farthest loop edge plus the band reach kRadius - 0.5: (at + loop) * scale
  // + band = kRadius - 0.5.
  const double scale = (kRadius - band - 0.5) / (at + loop);
  Shape strands, doubles;
  for (int i = 0; i < k.loops; ++i) {
    const Point centre = polar(c, at * scale, 360.0 * i / k.loops);
    // Each loop is a pair of circles, `band` inside and `band` outside its scaled radius.
    // `doubles` holds the outer circles and is drawn only when `doubled` is set.
    append(strands, circle(centre, loop * scale - band));
    append(doubles, circle(centre, loop * scale + band));
  }
  if (k.ring) {
    append(strands, circle(c, at * scale - band));
    append(doubles, circle(c, at * scale + band));
  }
  canvas.line(strands, 1);
  if (k.doubled) canvas.line(doubles, 2);
  // The centre dot has a radius of at least 1.5.
  canvas.line(circle(c, std::max(1.5, at * scale * 0.18)), 3);
  return canvas.done();
}

}  // namespace corvane::hinges::art
