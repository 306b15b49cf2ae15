// Square tiles: a framed field with a centre figure and fillers in its corners.
#include <cmath>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

using Points = std::vector<Point>;

// The corners lie at half * sqrt(2) from the centre. Turn 0 gives an axis-aligned square of side 2
// * half, and turn 45 gives a diamond.
Shape square(Point c, double half, double turn) {
  Points points;
  for (int i = 0; i < 4; ++i) points.push_back(polar(c, half * std::sqrt(2.0), turn + 45 + 90 * i));
  return polyline(points, true);
}

// `petals` copies of one petal, from radius `from` to `to`, are turned around the centre and
// rotated by `turn` as a group.
Shape flower_of(Point c, int petals, double from, double to, double width, double turn = 0) {
  return around(petal(polar(c, from, 0), polar(c, to, 0), width), c, petals, turn);
}

}  // namespace

OrnamentArt tile(const Tile& t) {
  Canvas canvas(100, 100);
  const Point c = canvas.centre();
  // The double frame is squares of half-side 48 and 44.5 on the 100-unit canvas.
  Layers l{square(c, 48, 0), square(c, 44.5, 0), {}};
  Shape& one = l.one;
  Shape& two = l.two;
  Shape& three = l.three;
  // Quarter flowers in the corners, the same for every kind.
  for (int k = 0; k < 4; ++k) {
    // The inner frame's corners lie at 45 + 90k degrees from the centre.
    const Point corner = polar(c, 44.5 * std::sqrt(2.0), 45 + 90.0 * k);
    // The arc is centred on that corner with radius 9 and spans 90 degrees facing the centre,
    // giving a quarter flower. The dot below sits 4.5 in along the same direction.
    append(two, arc(corner, 9, 180 + 45 + 90.0 * k - 45, 180 + 45 + 90.0 * k + 45));
    append(three, circle(polar(corner, 4.5, 180 + 45 + 90.0 * k), 1.2));
  }
  switch (t.kind) {
    case TileKind::quatrefoil_rosette:
      append(one, quatrefoil(c, 19, 19));
      append(one, flower_of(c, t.petals, 4, 16, 6));
      append(two, circle(c, 3.5));
      // The inner flower is turned half a petal spacing, so its petals lie between the outer ones.
      append(three, flower_of(c, t.petals, 5, 11, 3, 180.0 / t.petals));
      break;
    case TileKind::ring_flower:
      append(one, around(circle(polar(c, 28, 0), 8), c, t.petals));
      append(one, flower_of(c, 6, 4, 17, 8));
      append(two, circle(c, 3.5));
      append(three, around(circle(polar(c, 28, 0), 2), c, t.petals));
      break;
    case TileKind::tulip_cross:
      for (int k = 0; k < 4; ++k) {
        const double a = 90.0 * k;
        append(one, petal(polar(c, 6, a), polar(c, 36, a), 12));
        // Two side petals flank each arm, leaning 22 degrees out at their tips. A smaller petal
        // fills each diagonal between arms.
        append(one, petal(polar(c, 12, a - 12), polar(c, 32, a - 22), 8));
        append(one, petal(polar(c, 12, a + 12), polar(c, 32, a + 22), 8));
        append(three, polyline(Points{polar(c, 10, a), polar(c, 28, a)}));
        append(two, petal(polar(c, 8, a + 45), polar(c, 22, a + 45), 6));
      }
      append(one, circle(c, 5));
      break;
    case TileKind::diamond_star:
      append(one, square(c, 30, 45));
      append(one, square(c, 18, 0));
      append(one, square(c, 18, 45));
      append(two, square(c, 26, 45));
      append(three, flower_of(c, t.petals, 2.5, 10, 4));
      break;
    case TileKind::scallop_medallion: {
      Points rim;
      for (int i = 0; i < 96; ++i) {
        const double a = 360.0 * i / 96;
        // The radius dips by 8% between scallops: cos(petals * a / 2 degrees) reaches magnitude 1
        // every 360 / petals degrees. For 8 petals there are peaks every 45 degrees and a least
        // radius of 31.28.
        rim.push_back(polar(c, 34 * (1 - 0.08 * (1 - std::abs(std::cos(t.petals * a * kPi / 360)))), a));
      }
      append(one, smooth(rim, true));
      append(one, flower_of(c, t.petals, 4, 22, 9));
      append(two, circle(c, 27));
      append(three, flower_of(c, t.petals, 5, 13, 4, 180.0 / t.petals));
      break;
    }
  }
  canvas.lines(l);
  return canvas.done();
}

}  // namespace corvane::hinges::art
