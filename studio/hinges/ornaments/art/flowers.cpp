// Single flowers and plant figures: lotus, tulip, flame flower, bouquet and heart stencils, lily,
// thistle, wheat, and a bird on a flowering branch.
#include <cmath>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

using Points = std::vector<Point>;

// A shape drawn upright about the origin, turned by deg and moved to `at`.
Shape placed(Shape shape, Point at, double deg, double scale = 1) {
  // The shape is scaled and turned about the origin before it is moved. Moving it first would
  // swing it round the origin instead of round its own base.
  return transformed(rotated(scaled(std::move(shape), {0, 0}, scale, scale), {0, 0}, deg), geometry::translation(at.x, at.y));
}

Shape stem_line(Point from, Point to, double bend) {
  // The middle point is shifted sideways by `bend`; with bend 0 the three points are collinear and
  // the stem stays straight.
  return smooth(Points{from, {lerp(from, to, 0.5).x + bend, lerp(from, to, 0.5).y}, to});
}

void lotus_bud(const Flower& f, Canvas& canvas) {
  const Point base{50, 74};
  Shape petals = petal(base, {50, 8}, 26);
  // Side petals are drawn on the left only and mirrored across x = 50, which keeps the figure
  // symmetric.
  append(petals, mirrored(petal(base, {25, 26}, 20), 50));
  canvas.line(petals, 1);
  if (f.stem) canvas.line(stem_line({50, 74}, {50, 98}, 0), 1);
  canvas.line(mirrored(petal({50, 76}, {36, 84}, 6), 50), 2);
  if (f.leaves) canvas.line(mirrored(petal({50, 92}, {22, 82}, 8), 50), 2);
  canvas.line(polyline(Points{{50, 66}, {50, 20}}), 3);
  canvas.line(mirrored(smooth(Points{{47, 64}, {42, 40}, {46, 22}}), 50), 3);
}

void lotus_bloom(const Flower& f, Canvas& canvas) {
  const Point base{50, 70};
  Shape front, back, veins;
  // At least three petals keep n - 1 non-zero in the angle step below.
  const int n = std::max(3, f.petals);
  for (int i = 0; i < n; ++i) {
    // The petals fan evenly from -72 to 72 degrees; n = 5 gives -72, -36, 0, 36 and 72.
    const double a = -72 + 144.0 * i / (n - 1);
    // The length shrinks with the angle, from 50 at the centre to 36 at the outermost petals.
    const double length = 50 * (1 - 0.28 * std::abs(a) / 72);
    append(front, petal(base, polar(base, length, a), length * 0.32));
    append(veins, polyline(Points{polar(base, length * 0.2, a), polar(base, length * 0.75, a)}));
    // One back petal sits half a step between each pair of front petals, n - 1 in all. Its base is
    // pushed 6 out from the centre so it starts behind the front row.
    if (i + 1 < n) append(back, petal(polar(base, 6, a + 72.0 / (n - 1)), polar(base, length * 0.8, a + 72.0 / (n - 1)), length * 0.18));
  }
  canvas.line(front, 1);
  canvas.line(smooth(Points{{28, 70}, {38, 79}, {50, 81}, {62, 79}, {72, 70}}), 1);
  if (f.stem) canvas.line(stem_line({50, 81}, {50, 98}, 0), 1);
  canvas.line(back, 2);
  canvas.line(veins, 3);
}

void tulip(const Flower& f, Canvas& canvas) {
  const Point base{50, 60};
  Shape cup = petal(base, {50, 10}, 30);
  append(cup, mirrored(petal(base, {29, 18}, 22), 50));
  canvas.line(cup, 1);
  if (f.stem) canvas.line(stem_line({50, 60}, {50, 98}, 3), 1);
  if (f.leaves) canvas.line(mirrored(petal({50, 94}, {24, 56}, 11), 50), 1);
  canvas.line(petal({50, 56}, {50, 24}, 12), 2);
  // The dot drawn 10 above (50, 44) is turned to -60, 60 and 180, giving two upper dots and one at
  // (50, 54).
  canvas.line(around(circle({50, 34}, 1.2), {50, 44}, 3, -60), 3);
}

// A flame-like petal, upright with its base at the origin and its tip curling right.
Shape flame_petal(double height) {
  // The outline is designed 40 units tall, so k rescales it to `height`.
  const double k = height / 40;
  Points points{{0, 0}, {9, -8}, {10, -20}, {5, -31}, {10, -40}, {2, -37}, {-4, -28}, {-8, -16}, {-7, -6}};
  for (Point& p : points) p = {p.x * k, p.y * k};
  return smooth(points, true);
}

void flame(const Flower& f, Canvas& canvas) {
  const Point base{50, 78};
  Shape flames = placed(flame_petal(60), base, 0);
  append(flames, placed(flame_petal(40), {46, 76}, -42));
  // Scaling by -1 about x = 50 flips only this copy (x becomes 100 - x); the original side flame
  // was appended on the line above.
  append(flames, scaled(placed(flame_petal(40), {46, 76}, -42), {50, 0}, -1, 1));
  canvas.line(flames, 1);
  canvas.line(placed(flame_petal(34), {50, 72}, 0), 2);
  canvas.line(ellipse({50, 84}, 14, 5), 1);
  if (f.stem) canvas.line(stem_line({50, 89}, {50, 98}, 0), 1);
  canvas.line(circle({50, 84}, 2), 3);
  canvas.line(mirrored(circle({40, 84}, 1.2), 50), 3);
}

// A tulip head's outline, upright with its base at the origin: three tips.
Shape tulip_head(double size) {
  Points points{{0, 0}, {7, -3}, {9, -12}, {8, -22}, {4, -16}, {0, -23}, {-4, -16}, {-8, -22}, {-9, -12}, {-7, -3}};
  // The outline is 23 units tall, so dividing by 23 makes `size` its height.
  for (Point& p : points) p = {p.x * size / 23, p.y * size / 23};
  return smooth(points, true);
}

// A strip of width w from a to b, as a filled outline.
Shape strip(Point a, Point b, double w) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  // n is the unit normal of a to b times half the width, and the four corners are the ends pushed
  // to both sides.
  const Point n{-(b.y - a.y) / len * w / 2, (b.x - a.x) / len * w / 2};
  return polyline(Points{{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}}, true);
}

void bouquet(const Flower&, Canvas& canvas) {
  const Point tie{50, 84};
  Shape heads, stems, leaves;
  for (const double deg : {-28.0, 0.0, 28.0}) {
    // The centre head stands 50 from the tie and the side heads 44, so the centre one rises
    // highest.
    const Point head = polar(tie, deg == 0 ? 50 : 44, deg);
    append(heads, placed(tulip_head(22), head, deg));
    // Each stem runs from 5 out to 2 short of its head's centre, so the head overlaps the stem's
    // end.
    append(stems, strip(polar(tie, 5, deg), polar(tie, (deg == 0 ? 50 : 44) - 2, deg), 2.2));
  }
  append(leaves, placed(petal({0, 0}, {0, -30}, 9), polar(tie, 8, -48), -48));
  append(leaves, placed(petal({0, 0}, {0, -30}, 9), polar(tie, 8, 48), 48));
  // Each part of the bouquet is filled, so it reads as a stencil.
  canvas.fill(heads, 1);
  canvas.fill(stems, 1);
  canvas.fill(ellipse({50, 90}, 7, 3), 1);
  canvas.fill(leaves, 2);
  canvas.fill(mirrored(circle({36, 40}, 1.5), 50), 3);
}

// A heart, upright with its point at the origin.
Shape heart(double size) {
  Points points{{0, 0}, {8, -8}, {10, -16}, {6, -21}, {0, -17}, {-6, -21}, {-10, -16}, {-8, -8}};
  for (Point& p : points) p = {p.x * size / 21, p.y * size / 21};
  return smooth(points, true);
}

void heart_petals(const Flower& f, Canvas& canvas) {
  const Point c{50, 50};
  // At least four hearts are drawn.
  const int n = std::max(4, f.petals);
  // A heart with its point at the origin, moved 13 above the centre, points inwards; around
  // repeats it n times.
  canvas.fill(around(placed(heart(30), polar(c, 13, 0), 0), c, n), 1);
  canvas.fill(circle(c, 9), 1);
  // The dots are offset by half a step, 180 / n, so each sits between two hearts.
  canvas.fill(around(circle(polar(c, 36, 180.0 / n), 2.2), c, n), 2);
  canvas.fill(around(circle(polar(c, 44, 0), 1.4), c, n), 3);
}

void lily(const Flower& f, Canvas& canvas) {
  const Point base{50, 58};
  Shape petals = petal(base, {50, 8}, 16);
  // The left side petal is a closed curve through base that is mirrored across x = 50.
  append(petals, mirrored(smooth(Points{base, {36, 44}, {22, 36}, {14, 44}, {26, 50}, {40, 58}}, true), 50));
  canvas.line(petals, 1);
  if (f.stem) canvas.line(smooth(Points{{50, 60}, {56, 72}, {44, 86}, {50, 98}}), 1);
  if (f.leaves) canvas.line(petal({48, 84}, {24, 70}, 8), 2);
  Shape stamens;
  for (const double deg : {-20.0, 0.0, 20.0}) {
    // Three stamens at -20, 0 and 20 degrees run from 6 to 22 out, each topped by an anther at 24.
    append(stamens, polyline(Points{polar(base, 6, deg), polar(base, 22, deg)}));
    append(stamens, circle(polar(base, 24, deg), 1.5));
  }
  canvas.line(stamens, 2);
  canvas.line(polyline(Points{{50, 50}, {50, 16}}), 3);
}

void thistle(const Flower& f, Canvas& canvas) {
  const Point bulb{50, 58};
  canvas.line(ellipse(bulb, 14, 12), 1);
  Points crown;
  // Thirteen points alternate radius 20 and 30 across -50 to 50 degrees, which gives a zigzag
  // crown that starts and ends on the inner radius.
  for (int i = 0; i <= 12; ++i) crown.push_back(polar({50, 58}, i % 2 == 0 ? 20 : 30, -50 + 100.0 * i / 12));
  canvas.line(polyline(crown), 1);
  if (f.stem) canvas.line(stem_line({50, 70}, {50, 98}, 0), 1);
  if (f.leaves) canvas.line(mirrored(polyline(Points{{50, 88}, {40, 80}, {38, 86}, {30, 78}, {28, 84}, {20, 76}, {34, 92}, {50, 94}}, true), 50), 2);
  Shape hatch;
  for (int i = -2; i <= 2; ++i) {
    // Five pairs of crossing diagonals 5 apart cross-hatch the bulb.
    append(hatch, polyline(Points{{bulb.x + i * 5 - 5, bulb.y - 8}, {bulb.x + i * 5 + 5, bulb.y + 8}}));
    append(hatch, polyline(Points{{bulb.x + i * 5 + 5, bulb.y - 8}, {bulb.x + i * 5 - 5, bulb.y + 8}}));
  }
  canvas.line(hatch, 2);
  canvas.line(ellipse(bulb, 9, 7), 3);
}

void wheat(const Flower& f, Canvas& canvas) {
  canvas.line(stem_line({50, 98}, {50, 16}, 4), 1);
  Shape grains, awns, ribs;
  for (int i = 0; i < 6; ++i) {
    // Grain pairs sit every 8 units, from y = 26 to 66.
    const Point at{50, 26.0 + i * 8};
    for (const int side : {-1, 1}) {
      // side is -1 or 1: grains lean 30 degrees off vertical, and each awn carries on from the tip
      // at 12 degrees.
      const Point tip = polar(at, 11, side * 30);
      append(grains, petal(at, tip, 5));
      append(awns, polyline(Points{tip, polar(tip, 8, side * 12)}));
      append(ribs, polyline(Points{lerp(at, tip, 0.25), lerp(at, tip, 0.75)}));
    }
  }
  canvas.line(grains, 1);
  canvas.line(awns, 2);
  if (f.leaves) canvas.line(petal({50, 88}, {28, 64}, 7), 2);
  canvas.line(ribs, 3);
}

void bird(const Flower& f, Canvas& canvas) {
  canvas.line(smooth(Points{{30, 50}, {44, 38}, {62, 36}, {74, 44}, {70, 58}, {54, 66}, {36, 64}}, true), 1);
  canvas.line(circle({70, 32}, 7.5), 1);
  canvas.line(polyline(Points{{77, 30}, {86, 33}, {77, 35}}), 1);
  Shape tail;
  // Three tail feathers fan out from (32, 54), pointing left and down.
  for (const double deg : {-100.0, -118.0, -136.0}) append(tail, petal({32, 54}, polar({32, 54}, 26, deg), 7));
  canvas.line(tail, 1);
  canvas.line(petal({46, 46}, {66, 52}, 10), 2);
  canvas.line(smooth(Points{{6, 86}, {30, 76}, {56, 78}, {80, 72}, {96, 80}}), 1);
  if (f.leaves) {
    Shape leaves = petal({20, 80}, {12, 68}, 6);
    append(leaves, petal({70, 75}, {78, 62}, 6));
    append(leaves, petal({88, 76}, {94, 90}, 6));
    canvas.line(leaves, 2);
  }
  const Point bloom{40, 88};
  // Five petals, each running from 1.5 to 7 out from the bloom's centre.
  canvas.line(around(petal(polar(bloom, 1.5, 0), polar(bloom, 7, 0), 4), bloom, 5), 2);
  canvas.line(circle({71, 30}, 1.3), 3);
  canvas.line(smooth(Points{{40, 46}, {52, 44}, {62, 48}}), 3);
}

}  // namespace

// A builder for each kind draws into one 100 by 100 canvas. The switch has no default, so a value
// outside the enum leaves the art empty.
OrnamentArt flower(const Flower& f) {
  Canvas canvas(100, 100);
  switch (f.kind) {
    case FlowerKind::lotus_bud: lotus_bud(f, canvas); break;
    case FlowerKind::lotus_bloom: lotus_bloom(f, canvas); break;
    case FlowerKind::tulip: tulip(f, canvas); break;
    case FlowerKind::flame: flame(f, canvas); break;
    case FlowerKind::bouquet: bouquet(f, canvas); break;
    case FlowerKind::heart_petals: heart_petals(f, canvas); break;
    case FlowerKind::lily: lily(f, canvas); break;
    case FlowerKind::thistle: thistle(f, canvas); break;
    case FlowerKind::wheat: wheat(f, canvas); break;
    case FlowerKind::bird: bird(f, canvas); break;
  }
  return canvas.done();
}

}  // namespace corvane::hinges::art
