// Plants: sprigs, wreaths and paisleys.
#include <algorithm>
#include <cmath>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

using Points = std::vector<Point>;

// A leaf with its midrib: the blade and the rib as two shapes.
struct Leaf {
  Shape blade, rib;
};

// Round leaves use a drop anchored 62% of the way to the tip, with half the width as its radius.
// Pointed leaves use a petal from base to tip. The rib starts 12% along and stops at 60% for round
// leaves or 80% for pointed ones, so it ends short of the tip.
Leaf leaf(Point base, Point tip, double width, bool round) {
  Leaf out;
  out.blade = round ? drop(lerp(base, tip, 0.62), base, width / 2) : petal(base, tip, width, 0.4);
  out.rib = polyline(Points{lerp(base, tip, 0.12), lerp(base, tip, round ? 0.6 : 0.8)});
  return out;
}

// Compass heading in degrees, measured from the direction of decreasing y and growing towards +x:
// a step to (1, 0) gives 90 and a step to (0, -1) gives 0.
double heading(Point from, Point to) { return std::atan2(to.x - from.x, -(to.y - from.y)) * 180 / kPi; }

// Points around the paisley's body, clockwise from its tip; `curl` leans the tip over.
Points paisley_outline(double curl) {
  // Only the tip and its two neighbours move with `curl`; for example curl 1 puts the tip at (76,
  // 8), and curl 0 gives the plain outline.
  return {{66 + 10 * curl, 8},  {62 + 4 * curl, 24}, {70, 42}, {68, 62}, {57, 81}, {40, 90},
          {23, 84},             {13, 67},            {15, 48}, {26, 31}, {42, 20}, {56 + 4 * curl, 11}};
}

// Uniform scaling about `about`: s = 1 copies the points, s < 1 pulls each one towards `about`,
// and s > 1 pushes it away.
Points scaled_points(const Points& points, Point about, double s) {
  Points out;
  for (const Point p : points) out.push_back({about.x + (p.x - about.x) * s, about.y + (p.y - about.y) * s});
  return out;
}

}  // namespace

OrnamentArt sprig(const Sprig& s) {
  // The stem runs from y = 96 up to `top`. A flower lowers `top` to 20 so there is room above the
  // stem for the flower drawn at `top - 8`.
  Canvas canvas(60, 100);
  const double top = s.flower ? 20 : 6;
  // At t = 0 the stem is at (30, 96) and at t = 1 it is at (30, top), because sin(pi) is 0.
  // `curve` bows the middle sideways by up to 22 * curve at t = 0.5.
  auto stem_at = [&](double t) { return Point{30 + s.curve * 22 * std::sin(kPi * t), 96 - (96 - top) * t}; };
  Points stem;
  // Nine samples, at t = 0, 1/8, ..., 1, feed the smoothed stem.
  for (int i = 0; i <= 8; ++i) stem.push_back(stem_at(i / 8.0));
  // The stem is the first part of `blades`, so it is drawn in the same stroke as the leaf
  // outlines.
  Shape blades = smooth(stem), ribs, berries;
  const double length = (96 - top) * s.leaf;
  for (int i = 0; i < s.leaves; ++i) {
    // Leaves are spread from t = 0.12 to t = 0.90; with 5 leaves, i = 2 gives 0.12 + 0.78 * 2 / 4
    // = 0.51. With a single leaf the final factor is 0, so it sits at 0.12, and `std::max` keeps
    // the divisor from reaching 0.
    const double t = 0.12 + 0.78 * i / std::max(1, s.leaves - 1) * (s.leaves > 1 ? 1 : 0);
    // A sample 0.02 further up gives the stem's local direction at this leaf.
    const Point at = stem_at(t), ahead = stem_at(t + 0.02);
    const double along = heading(at, ahead);
    // Leaves shrink towards the top: at t = 0.9 a leaf is 0.595 of `length`.
    const double size = length * (1 - 0.45 * t);
    for (const int side : {-1, 1}) {
      // When leaves are not paired they alternate: even `i` keeps only the side -1 leaf and odd
      // `i` keeps only the side 1 leaf.
      if (!s.paired && (i % 2 == 0) != (side < 0)) continue;
      // Each leaf points 48 degrees off the stem's heading. Its width is 0.7 of its size for round
      // leaves and 0.38 for pointed ones.
      const Leaf one = leaf(at, polar(at, size, along + side * 48), size * (s.round ? 0.7 : 0.38), s.round);
      append(blades, one.blade);
      append(ribs, one.rib);
      // Berries go only beside even-numbered leaves, and the first `berries` of those leaves get
      // one. Each berry sits 105 degrees off the stem at 60% of the leaf size, once for each side
      // drawn.
      if (s.berries > 0 && i % 2 == 0 && i / 2 < s.berries)
        append(berries, circle(polar(at, size * 0.6, along + side * 105), 1.6));
    }
  }
  canvas.line(blades, 1);
  if (s.flower) {
    // The stem ends at x = 30, so the flower centre sits right above the stem's top, 8 units
    // higher.
    const Point c{stem_at(1).x, top - 8};
    // Five petals, each running from radius 2 to radius 8, are turned around the centre.
    canvas.line(around(petal(polar(c, 2, 0), polar(c, 8, 0), 5), c, 5), 1);
    canvas.line(circle(c, 1.6), 2);
  }
  canvas.line(berries, 2);
  // Ribs are always collected, but they are drawn only when `veins` is set.
  if (s.veins) canvas.line(ribs, 3);
  return canvas.done();
}

OrnamentArt wreath(const Wreath& w) {
  Canvas canvas(100, 100);
  const Point c{50, 50};
  const double r = 34;
  const double span = w.full ? 180 : 180 - w.open / 2;
  Shape stems, blades, ribs, berries;
  for (const int side : {-1, 1}) {
    append(stems, arc(c, r, side < 0 ? 180 + (w.full ? 0 : 8) : 180 - span, side < 0 ? 180 + span : 180 - (w.full ? 0 : 8)));
    for (int i = 0; i < w.leaves; ++i) {
      const double a = 180 + side * (span * (i + 0.6) / (w.leaves + 0.2));
      const Point at = polar(c, r, a);
      const double along = a + side * 90;  // up the stem towards the top
      const double size = 11 * (1 - 0.3 * i / w.leaves);
      for (const int out : {-1, 1}) {
        const Leaf one = leaf(at, polar(at, size, along + out * side * 32), size * 0.42, false);
        append(blades, one.blade);
        append(ribs, one.rib);
      }
      if (i < w.berries) append(berries, circle(polar(c, r + 9.5, a + side * 4), 1.4));
    }
  }
  canvas.line(stems, 1);
  canvas.line(blades, 1);
  if (w.ribbon && !w.full) {
    const Point knot{50, 50 + r};
    Shape bow = circle(knot, 2.2);
    append(bow, mirrored(petal({knot.x + 2.2, knot.y}, {knot.x + 13, knot.y - 4}, 6), 50));
    append(bow, mirrored(smooth(Points{{knot.x + 1.5, knot.y + 2}, {knot.x + 5, knot.y + 8}, {knot.x + 9, knot.y + 12}}), 50));
    canvas.line(bow, 2);
  }
  canvas.line(berries, 3);
  canvas.line(ribs, 3);
  return canvas.done();
}

OrnamentArt paisley(const Paisley& p) {
  Canvas canvas(100, 100);
  const Point body{42, 62};
  Points outline = paisley_outline(p.curl);
  if (p.halo) outline = scaled_points(outline, {50, 52}, 0.8);
  const Point centre = p.halo ? Point{50 + (body.x - 50) * 0.8, 52 + (body.y - 52) * 0.8} : body;
  if (p.cutout) {
    Shape ring = smooth(outline, true);
    Points hole = scaled_points(outline, centre, 0.72);
    std::reverse(hole.begin(), hole.end());
    append(ring, smooth(hole, true));
    canvas.fill(ring, 1);
  } else {
    canvas.line(smooth(outline, true), 1);
  }
  for (int i = 1; i <= p.echoes; ++i)
    canvas.line(smooth(scaled_points(outline, centre, (p.cutout ? 0.6 : 0.84) - 0.14 * (i - 1)), true), i == 1 ? 2 : 3);
  const double flower = p.halo ? 10 : 13;
  if (p.petals > 0) {
    canvas.line(around(petal(polar(centre, flower * 0.25, 0), polar(centre, flower, 0), flower * 0.4), centre, p.petals),
                p.cutout ? 2 : 1);
    canvas.line(circle(centre, flower * 0.2), 3);
  }
  if (p.halo) {
    Shape bumps;
    const Points ring = scaled_points(outline, {50, 52}, 1.0);
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point a = ring[i], b = ring[(i + 1) % ring.size()];
      const Point m = lerp(a, b, 0.5);
      const Point out{50 + (m.x - 50) * 1.1, 52 + (m.y - 52) * 1.1};
      append(bumps, drop(lerp(m, out, 0.8), m, 1.8));
    }
    canvas.line(bumps, 1);
  }
  if (p.dots > 0) {
    Shape dots;
    const Points ring = scaled_points(outline, centre, p.cutout ? 0.86 : 0.92);
    for (int i = 0; i < p.dots; ++i) {
      const double t = static_cast<double>(i) * static_cast<double>(ring.size()) / p.dots;
      const std::size_t k = static_cast<std::size_t>(t);
      append(dots, circle(lerp(ring[k % ring.size()], ring[(k + 1) % ring.size()], t - static_cast<double>(k)), 0.9));
    }
    canvas.line(dots, 3);
  }
  return canvas.done();
}

}  // namespace corvane::hinges::art
