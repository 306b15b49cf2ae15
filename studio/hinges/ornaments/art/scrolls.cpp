// Scrolls, corners and fans: spirals and C and S curves, flourishes for the corner of a face, and
// fans and shells of rays and arcs.
#include <cmath>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

using Points = std::vector<Point>;

// Points of a spiral about c: from radius r at angle `from` (polar's angles), turning `turns` times in
// direction dir (1 clockwise) while the radius falls to a quarter.
Points spiral(Point c, double r, double from, double turns, int dir) {
  Points points;
  // There are 12 samples per turn, rounded up, and the radius falls linearly to a quarter. For
  // example, turns 1.1 gives 14 steps and 15 points.
  const int steps = static_cast<int>(std::ceil(turns * 12));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    points.push_back(polar(c, r * (1 - 0.75 * t), from + dir * 360 * turns * t));
  }
  return points;
}

// `a` is taken by value, so appending `b` does not touch the caller's points.
Points joined(Points a, const Points& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The mirror image across the diagonal y = x, so an arm along the top becomes one along the left.
Shape diagonal(const Shape& shape) { return transformed(shape, {0, 1, 1, 0, 0, 0}); }
// The arm is drawn along the top edge from the top-left corner. Adding its mirror across the
// diagonal makes the corner figure symmetric about y = x.
Shape both_arms(const Shape& arm) {
  Shape out = arm;
  append(out, diagonal(arm));
  return out;
}

Layers corner_arms(const Corner& c) {
  Layers a;
  switch (c.kind) {
    case CornerKind::floral_scroll:
    case CornerKind::leafy:
    case CornerKind::shell: {
      // `turns` adds 0.2 of a turn each to the curl at the arm's end. The three kinds share the
      // arm and differ only in their extras here and at the corner.
      const Points arm = joined(Points{{16, 12}, {36, 8}, {58, 14}}, spiral({72, 16}, 10, 270, 1.1 + 0.2 * c.turns, 1));
      a.one = smooth(arm);
      for (int i = 0; i < 3; ++i) {
        // Three petals sit at x = 26, 40 and 54, and the last one drops 2.5 lower.
        const Point at{26.0 + 14 * i, 10.0 + (i == 2 ? 2.5 : 0)};
        append(a.two, petal(at, {at.x + 9, at.y + 9 - i}, 4.5));
      }
      if (c.kind == CornerKind::leafy) append(a.two, petal({30, 9}, {44, 3}, 4));
      append(a.three, circle({88, 8}, 1.4));
      break;
    }
    case CornerKind::spiral:
      a.one = smooth(joined(Points{{8, 8}, {30, 6}, {52, 7}}, spiral({66, 14}, 9, 270, 1.0 + 0.25 * c.turns, 1)));
      a.two = smooth(spiral({26, 22}, 8, 0, 1.25, -1));
      a.three = circle({84, 6}, 1.2);
      break;
    case CornerKind::bracket:
      a.one = polyline(Points{{4, 4}, {80, 4}});
      append(a.one, polyline(Points{{10, 10}, {80, 10}}));
      a.two = circle({86, 7}, 4.5);
      a.three = circle({86, 7}, 1.5);
      break;
    case CornerKind::whiplash:
      a.one = smooth(Points{{6, 6}, {30, 18}, {52, 6}, {74, 10}, {90, 4}});
      a.two = petal({74, 10}, {90, 20}, 5);
      a.three = circle({92, 10}, 1.2);
      break;
    case CornerKind::knot:
      a.one = polyline(Points{{30, 4}, {90, 4}});
      append(a.one, polyline(Points{{30, 9}, {90, 9}}));
      a.two = ellipse({92, 6.5}, 3, 3);
      a.three = circle({60, 6.5}, 1);
      break;
    case CornerKind::fret: {
      Points key;
      // Each key is 18 wide and starts at x = 24, and there are turns + 1 keys. The path (0,14)
      // (0,3) (12,3) (12,10) (6,10) (6,7) (6,14) (18,14) ends on the next key's start, so the keys
      // join into one meander.
      for (int i = 0; i < c.turns + 1; ++i) {
        const double x = 24.0 + 18 * i;
        for (const Point p : {Point{0, 14}, Point{0, 3}, Point{12, 3}, Point{12, 10}, Point{6, 10}, Point{6, 7}})
          key.push_back({x + p.x, p.y});
        key.push_back({x + 6, 14});
        key.push_back({x + 18, 14});
      }
      a.one = polyline(key);
      // The base line runs under all of the keys.
      a.two = polyline(Points{{24, 17}, {24.0 + 18 * (c.turns + 1), 17}});
      a.three = circle({30, 6}, 0.8);
      break;
    }
  }
  return a;
}

// Draws the piece that sits at the corner itself, straight onto the canvas. `corner` calls it
// after the level-1 arms and before the level-2 and level-3 details. The default case covers the
// floral_scroll, leafy, spiral and whiplash kinds.
void corner_centre(const Corner& c, Canvas& canvas) {
  const Point at{16, 16};
  switch (c.kind) {
    case CornerKind::shell: {
      Shape ribs;
      // The five shell ribs fan out from (8, 8) at 100 to 170 degrees, 17.5 degrees apart.
      for (int i = 0; i < 5; ++i) append(ribs, petal({8, 8}, polar({8, 8}, 24, 100 + 17.5 * i), 7));
      canvas.line(ribs, 1);
      break;
    }
    case CornerKind::knot:
      canvas.line(circle({17, 17}, 11), 1);
      canvas.line(both_arms(ellipse({17, 6.5}, 11, 4)), 2);
      break;
    case CornerKind::bracket:
      canvas.line(polyline(Points{{4, 4}, {24, 4}, {24, 24}, {4, 24}}, true), 1);
      canvas.line(polyline(Points{{10, 10}, {18, 10}, {18, 18}, {10, 18}}, true), 2);
      break;
    case CornerKind::fret:
      canvas.line(polyline(Points{{3, 3}, {20, 3}, {20, 20}, {3, 20}, {3, 8}, {14, 8}, {14, 14}, {9, 14}}), 1);
      break;
    default:
      if (c.flower) {
        // The six-petal flower is turned 45 degrees so that one petal points along the diagonal.
        canvas.line(around(petal(polar(at, 2.5, 0), polar(at, 10, 0), 5.5), at, 6, 45), 2);
        canvas.line(circle(at, 2.2), 2);
      }
      break;
  }
}

}  // namespace

OrnamentArt corner(const Corner& c) {
  Canvas canvas(100, 100);
  const Layers a = corner_arms(c);
  canvas.line(both_arms(a.one), 1);
  corner_centre(c, canvas);
  canvas.line(both_arms(a.two), 2);
  canvas.line(both_arms(a.three), 3);
  return canvas.done();
}

OrnamentArt fan(const Fan& f) {
  const double r = 46;
  // Spreads of 359 degrees or more count as a full circle.
  const bool whole = f.spread >= 359;
  // Fans of 180 degrees or less use a short 52-high canvas with the hub 3 units above the bottom
  // edge. Wider fans use a square canvas with the hub at its centre.
  const double h = whole ? 100 : (f.spread <= 180 ? r + 6 : 100);
  Canvas canvas(100, h);
  const Point hub{50, whole || f.spread > 180 ? 50 : h - 3};
  const double from = -f.spread / 2, to = f.spread / 2;
  // Scallops bulge out by outer * sin(half a sector), so the rays are shortened until rays plus
  // scallop equal `r`. For a 180-degree spread with 6 rays, sin 15 degrees is 0.2588, so outer is
  // 36.5 and each scallop has radius 9.46.
  const double outer = f.scalloped ? r / (1 + std::sin((f.spread / f.rays / 2) * kPi / 180)) : r;
  Shape rays, arcs, fine;
  for (int i = 0; i <= f.rays; ++i) {
    // A partial fan needs rays + 1 edge rays. In a full circle the last one would lie on the
    // first, so it is skipped.
    if (whole && i == f.rays) break;
    const double a = from + (to - from) * i / f.rays;
    // A sunburst shortens every odd ray to 72%.
    const double reach = f.sunburst && i % 2 == 1 ? outer * 0.72 : outer;
    append(rays, polyline(Points{polar(hub, outer * 0.18, a), polar(hub, reach, a)}));
    if (i < f.rays) {
      const double mid = a + (to - from) / f.rays / 2;
      // Each scallop is a half circle centred on the rim in the middle of its sector, bulging
      // outward.
      if (f.scalloped) append(rays, arc(polar(hub, outer, mid), outer * std::sin((to - from) / f.rays / 2 * kPi / 180), mid - 90, mid + 90));
      append(fine, circle(polar(hub, outer * 0.9, mid), 0.9));
    }
  }
  if (!f.scalloped) append(rays, arc(hub, outer, from, to));
  append(rays, arc(hub, outer * 0.18, from, to));
  for (int k = 1; k <= f.arcs; ++k) {
    // The arcs are spaced evenly between the inner radius 0.18 and the rim; with 3 arcs they sit
    // at 0.385, 0.59 and 0.795 of `outer`.
    const double rk = outer * (0.18 + 0.82 * k / (f.arcs + 1));
    if (f.stepped) {
      // Stepped arcs cover alternate sectors, and the starting sector switches with each arc,
      // which gives a brick pattern.
      for (int i = k % 2; i < f.rays; i += 2) {
        const double a = from + (to - from) * i / f.rays;
        append(arcs, arc(hub, rk, a, a + (to - from) / f.rays));
      }
    } else {
      append(arcs, arc(hub, rk, from, to));
    }
  }
  // A straight line joins the outer ends of the first and last rays.
  if (!whole && f.spread <= 180) append(rays, polyline(Points{polar(hub, outer, from), polar(hub, outer, to)}));
  canvas.lines({rays, arcs, fine});
  return canvas.done();
}

OrnamentArt scroll(const Scroll& s) {
  Canvas canvas(100, 100);
  Layers l;
  Shape& one = l.one;
  Shape& two = l.two;
  Shape& three = l.three;
  switch (s.kind) {
    case ScrollKind::cartouche:
      one = ellipse({50, 50}, 26, 32);
      // Curls grow by 0.2 of a turn for each `turns`. Each flourish is built once and mirrored
      // with 50, the middle of the canvas.
      append(one, mirrored(smooth(joined(Points{{50, 14}, {38, 6}}, spiral({30, 14}, 7, 0, 1.0 + 0.2 * s.turns, -1))), 50));
      append(one, mirrored(smooth(joined(Points{{50, 86}, {38, 94}}, spiral({30, 86}, 7, 180, 1.0 + 0.2 * s.turns, 1))), 50));
      two = ellipse({50, 50}, 20, 26);
      if (s.leaves) append(two, mirrored(petal({24, 50}, {6, 50}, 8), 50));
      three = circle({50, 50}, 2);
      break;
    case ScrollKind::damask:
      one = drop({50, 62}, {50, 30}, 12);
      append(one, mirrored(smooth(Points{{48, 80}, {30, 84}, {14, 70}, {16, 50}, {28, 42}, {34, 52}, {26, 58}}), 50));
      append(one, petal({50, 26}, {50, 6}, 8));
      append(one, mirrored(petal({48, 26}, {34, 10}, 7), 50));
      two = drop({50, 62}, {50, 40}, 6);
      if (s.leaves) append(two, mirrored(petal({46, 86}, {34, 96}, 6), 50));
      three = circle({50, 62}, 1.6);
      break;
    case ScrollKind::acanthus: {
      one = smooth(joined(Points{{10, 92}, {24, 70}, {50, 60}, {72, 64}}, spiral({70, 44}, 18, 180, 1.0 + 0.25 * s.turns, 1)));
      for (int i = 0; i < 5; ++i) {
        const Point at{18.0 + 12 * i, 80.0 - 5 * i};
        append(two, petal(at, {at.x - 4, at.y - 14}, 6));
      }
      three = circle({70, 44}, 2);
      break;
    }
    case ScrollKind::lyre:
      one = mirrored(smooth(Points{{48, 94}, {30, 86}, {22, 62}, {32, 40}, {26, 18}, {14, 10}}), 50);
      append(one, polyline(Points{{32, 84}, {68, 84}}));
      for (int i = 0; i < 4; ++i) append(two, polyline(Points{{40.0 + 6.6 * i, 34}, {40.0 + 6.6 * i, 84}}));
      append(two, polyline(Points{{30, 34}, {70, 34}}));
      three = mirrored(circle({14, 6}, 1.5), 50);
      break;
    case ScrollKind::cloud:
      one = smooth(Points{{14, 70}, {10, 52}, {22, 40}, {32, 22}, {50, 16}, {68, 22}, {78, 40}, {90, 52}, {86, 70}, {50, 64}}, true);
      // The cloud's second level adds a centre curl and a mirrored pair of smaller curls below it.
      two = smooth(spiral({50, 36}, 12, 180, 1.3, 1));
      append(two, mirrored(smooth(spiral({26, 56}, 8, 90, 1.2, -1)), 50));
      three = mirrored(smooth(Points{{50, 66}, {40, 80}, {30, 90}}), 50);
      break;
    case ScrollKind::heart_scroll:
      one = mirrored(smooth(joined(Points{{50, 94}, {26, 66}, {12, 40}, {22, 14}, {42, 14}}, spiral({36, 36}, 12, 60, 1.0 + 0.2 * s.turns, -1))), 50);
      two = petal({50, 40}, {50, 70}, 10);
      three = circle({50, 80}, 1.6);
      break;
    case ScrollKind::whirl:
      // One spiral is repeated three times around the centre.
      one = around(smooth(spiral({50, 30}, 20, 180, 1.0 + 0.25 * s.turns, 1)), {50, 50}, 3);
      two = circle({50, 50}, 46);
      three = circle({50, 50}, 2);
      break;
  }
  canvas.lines(l);
  return canvas.done();
}

}  // namespace corvane::hinges::art
