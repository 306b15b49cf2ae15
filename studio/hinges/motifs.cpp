/*
 * Draws the library of 48 motifs as polygon regions. Each drawing builds primitives in a box of
 * about 100 units with y down, then combines them with join (union) and cut (subtraction). kMotifs
 * ties each id and label to one of four drawing functions; these dispatch on the id string and
 * return nothing for ids they do not know. motif looks an id up, unites the result once more,
 * drops tiny holes, and scales and centres it to the size asked for. motif_library and is_motif
 * read the same table.
 */
#include "studio/hinges/motifs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "studio/document/geometry/clipping.h"
#include "studio/hinges/fretwork.h"
#include "studio/hinges/outline_shapes.h"

namespace corvane::hinges {
namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;
using Shapes = std::vector<Region>;

// Degrees to radians; angles throughout are in degrees and grow clockwise on screen because y
// points down.
constexpr double kDeg = std::numbers::pi / 180;

// --- primitives, drawn in a box of about 100 units, y down -------------------------------------

Polygon circle(double x, double y, double r) { return polar_shape({x, y}, 48, 0, [r](int, double) { return r; }); }

// An ellipse of 40 points with radii rx and ry, turned by deg.
Polygon oval(double x, double y, double rx, double ry, double deg = 0) { return ellipse_shape({x, y}, rx, ry, deg * kDeg, 40); }

// Rotates every point about `about`. With y down a positive angle turns clockwise on screen: at 90
// degrees, (1, 0) from the pivot goes to (0, 1), straight below.
Polygon turned(Polygon shape, Point about, double deg) {
  const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
  for (Point& q : shape) q = {about.x + (q.x - about.x) * c - (q.y - about.y) * s, about.y + (q.x - about.x) * s + (q.y - about.y) * c};
  return shape;
}

// A lens of the given length and thickness centred at (x, y), then turned about that centre by
// deg.
Polygon leaf(double x, double y, double length, double thick, double deg) {
  return turned(lens_shape({x, y}, length, thick, false), {x, y}, deg);
}

// n points alternating radius R and r, the first at `deg`.
Polygon star(double x, double y, int n, double R, double r, double deg = -90) {
  // Even vertices sit on R and odd ones on r, 2n in all; the default of -90 degrees points up on a
  // y-down page.
  return polar_shape({x, y}, 2 * n, deg * kDeg, [R, r](int k, double) { return k % 2 == 0 ? R : r; });
}

// Corners run top-left, top-right, bottom-right, bottom-left for x0 < x1 and y0 < y1 on a y-down
// page.
Polygon box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A straight stroke of width w from a to b.
Polygon bar(Point a, Point b, double w) {
  // (nx, ny) is the unit normal of a→b scaled to half the width; a = (0, 0), b = (10, 0) and w = 2
  // give corners (0, 1), (10, 1), (10, -1), (0, -1).
  const double len = geometry::distance(a, b), nx = -(b.y - a.y) / len * w / 2, ny = (b.x - a.x) / len * w / 2;
  return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// A band of width w along the circle of radius r from angle `from` to `to` (degrees, clockwise on screen).
Polygon arc_band(double x, double y, double r, double w, double from, double to) {
  Polygon out;
  // One step for about every 6 degrees, never fewer than 4: 20 to 160 gives 23 steps, so 24 points
  // per edge.
  const int n = std::max(4, static_cast<int>(std::abs(to - from) / 6));
  // Outer edge from `from` to `to`, then the inner edge back, so the points run once around the
  // band.
  for (int k = 0; k <= n; ++k) {
    const double t = (from + (to - from) * k / n) * kDeg;
    out.push_back({x + (r + w / 2) * std::cos(t), y + (r + w / 2) * std::sin(t)});
  }
  for (int k = n; k >= 0; --k) {
    const double t = (from + (to - from) * k / n) * kDeg;
    out.push_back({x + (r - w / 2) * std::cos(t), y + (r - w / 2) * std::sin(t)});
  }
  return out;
}

// A closed outline through cubic Bézier segments: p0, c1, c2, p1, c1, c2, p2 ... back to p0.
Polygon bezier(std::initializer_list<Point> points) {
  const std::vector<Point> p(points);
  Polygon out;
  // Each step of 3 takes one segment. Its 12 samples at t = 0, 1/12 … 11/12 leave out the end
  // point, which starts the next segment, and the polygon closes back to p0. Seven points give two
  // segments and 24 vertices; points after the last full segment are ignored.
  for (std::size_t i = 0; i + 3 < p.size(); i += 3)
    for (int k = 0; k < 12; ++k) {
      const double t = k / 12.0, u = 1 - t;
      out.push_back({u * u * u * p[i].x + 3 * u * u * t * p[i + 1].x + 3 * u * t * t * p[i + 2].x + t * t * t * p[i + 3].x,
                     u * u * u * p[i].y + 3 * u * u * t * p[i + 1].y + 3 * u * t * t * p[i + 2].y + t * t * t * p[i + 3].y});
    }
  return out;
}

// The heart comes from the shared outline shapes at the given centre and size.
Polygon heart(double x, double y, double size) { return *window_shape("heart", x, y, size); }

// Reflects across the vertical line x = axis; reversing the order keeps the mirrored contour
// winding the same way as the original.
Polygon mirrored(Polygon shape, double axis) {
  for (Point& q : shape) q.x = 2 * axis - q.x;
  std::reverse(shape.begin(), shape.end());
  return shape;
}

// --- unions and differences ---------------------------------------------------------------------

Shapes join(std::vector<Polygon> parts) { return geometry::unite(std::span<const Polygon>(parts)); }

// Puts both sets together and unites them, so touching or overlapping regions merge.
Shapes join(Shapes a, const Shapes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return geometry::unite(std::span<const Region>(a));
}

// Each hole polygon becomes a region, and all of them are subtracted from `from` at once.
Shapes cut(const Shapes& from, std::vector<Polygon> holes) {
  Shapes clip;
  for (Polygon& hole : holes) clip.push_back(geometry::make_region(std::move(hole)));
  return geometry::subtract(from, clip);
}

// An annulus: the disc of radius R less the disc of radius r at the same centre.
Shapes ring(double x, double y, double R, double r) { return cut(join({circle(x, y, R)}), {circle(x, y, r)}); }

// --- the drawings --------------------------------------------------------------------------------

Shapes balloon(double x, double y, double s, Point tie) {
  // The knot sits at the oval's bottom, since its vertical radius is 1.2 s. A small triangle spans
  // from just inside it to 1.45 s, and the string runs from 0.3 s below the knot to `tie` at width
  // 2.2.
  const Point knot{x, y + 1.2 * s};
  return join({oval(x, y, s, 1.2 * s), {{x, y + 1.1 * s}, {x + 0.22 * s, y + 1.45 * s}, {x - 0.22 * s, y + 1.45 * s}},
               bar({knot.x, knot.y + 0.3 * s}, tie, 2.2)});
}

Shapes foot(double x, double y, bool right) {
  // The sole tilts 8 degrees one way or the other by side.
  std::vector<Polygon> parts{oval(x, y, 11, 18, right ? 8 : -8)};
  const double side = right ? 1 : -1;
  // Each toe is {x offset, y offset, radius}; side flips the x offset so the two feet mirror each
  // other.
  const double toes[][3] = {{-7, -24, 4.2}, {-1, -26, 3.4}, {4.5, -25, 3}, {8.5, -22, 2.6}, {11, -18, 2.2}};
  for (const auto& t : toes) parts.push_back(circle(x + side * t[0], y + t[1], t[2]));
  return join(std::move(parts));
}

Shapes wing_pair(double x, double y) {
  // Four ovals paired left and right with mirrored angles, a narrow upright body oval and two bars
  // rising above it.
  return join({oval(x - 20, y - 14, 20, 15, -30), oval(x + 20, y - 14, 20, 15, 30), oval(x - 13, y + 10, 13, 10, 30),
               oval(x + 13, y + 10, 13, 10, -30), oval(x, y, 6, 24), bar({x - 2, y - 22}, {x - 12, y - 40}, 2),
               bar({x + 2, y - 22}, {x + 12, y - 40}, 2)});
}

// Returns an empty set for ids it does not draw; every id kMotifs gives this function has a branch
// here.
Shapes celebration(std::string_view id) {
  if (id == "heart") return join({heart(50, 50, 100)});
  if (id == "hearts") return join({heart(38, 50, 62), heart(64, 46, 52)});
  if (id == "star") return join({star(50, 52, 5, 50, 20)});
  if (id == "stars") return join({star(34, 58, 5, 32, 13), star(74, 30, 5, 20, 8), star(78, 74, 5, 14, 5.6)});
  if (id == "sparkle") return join({star(44, 56, 4, 44, 9), star(82, 20, 4, 16, 3.5)});
  if (id == "balloon") return balloon(50, 34, 28, {50, 100});
  // The unions nest because each balloon is already a set of regions.
  if (id == "balloons")
    return join(join(balloon(28, 30, 17, {50, 100}), balloon(72, 30, 17, {50, 100})), balloon(50, 20, 18, {50, 100}));
  // A seven-point zigzag outline over a band box, with a disc on each of its three high points.
  if (id == "crown")
    return join({{{10, 30}, {30, 56}, {50, 22}, {70, 56}, {90, 30}, {84, 76}, {16, 76}}, box(16, 80, 84, 90),
                 circle(10, 26, 6), circle(50, 18, 6), circle(90, 26, 6)});
  // Two annuli, offset so they overlap and merge into one shape.
  if (id == "rings") return join(ring(36, 55, 28, 21), ring(64, 45, 28, 21));
  // A disc less a larger-offset disc leaves a crescent.
  if (id == "moon") return cut(join({circle(50, 50, 45)}), {circle(70, 38, 40)});
  // The crescent as for moon, shifted left, with a star joined near its opening.
  if (id == "moonstar") return join(cut(join({circle(45, 50, 45)}), {circle(65, 38, 40)}), join({star(78, 62, 5, 18, 7)}));
  if (id == "cap")
    return join({{{50, 18}, {98, 38}, {50, 58}, {2, 38}}, {{24, 48}, {76, 48}, {76, 74}, {24, 74}},
                 bar({50, 38}, {90, 42}, 2.4), bar({90, 42}, {90, 70}, 2.4), box(86, 68, 94, 82)});
  if (id == "feet") return join(foot(30, 60, false), foot(70, 50, true));
  // The holes open a vertical gap through the box body and hollow each bow loop.
  if (id == "gift")
    return cut(join({box(14, 40, 86, 96), box(8, 28, 92, 42), oval(36, 20, 16, 8, 20), oval(64, 20, 16, 8, -20)}),
               {box(46, 44, 54, 92), oval(36, 20, 9, 3.5, 20), oval(64, 20, 9, 3.5, -20)});
  // Two stacked boxes, three thin upright boxes, and an upright lens above each of those.
  if (id == "cake")
    return join({box(10, 60, 90, 96), box(22, 34, 78, 62), box(30, 16, 36, 36), box(47, 16, 53, 36), box(64, 16, 70, 36),
                 leaf(33, 9, 12, 6, 90), leaf(50, 9, 12, 6, 90), leaf(67, 9, 12, 6, 90)});
  // Three bars cut grooves into the lower trapezoid.
  if (id == "cupcake")
    return cut(join({{{20, 52}, {80, 52}, {70, 96}, {30, 96}}, circle(30, 44, 16), circle(50, 36, 20), circle(70, 44, 16),
                     circle(50, 12, 7)}),
               {bar({38, 58}, {40, 90}, 3), bar({50, 58}, {50, 90}, 3), bar({62, 58}, {60, 90}, 3)});
  // Two small annuli at the top corners joined to a two-segment Bézier bowl, a stem and a base.
  if (id == "cup")
    return join(join(ring(18, 26, 14, 8), ring(82, 26, 14, 8)),
                join({bezier({{18, 8}, {18, 50}, {40, 62}, {50, 62}, {60, 62}, {82, 50}, {82, 8}}), box(45, 60, 55, 80),
                      box(30, 80, 70, 90)}));
  // Sixteen points make five Bézier segments for the body; a small annulus on top and a disc below
  // are joined to it.
  if (id == "bell")
    return join(ring(50, 8, 7, 3),
                join({bezier({{50, 10}, {72, 10}, {72, 40}, {76, 62}, {80, 74}, {92, 78}, {92, 82}, {60, 82}, {40, 82},
                              {8, 82}, {8, 78}, {20, 74}, {24, 62}, {28, 40}, {28, 10}, {50, 10}}),
                      circle(50, 90, 8)}));
  return {};
}

Shapes places_and_things(std::string_view id) {
  // Three upright lenses cut windows into the oval body after a small annulus, a trapezoid cap and
  // a triangle below are joined to it.
  if (id == "lantern")
    return cut(join(ring(50, 6, 6, 2.5), join({oval(50, 54, 30, 34), {{34, 22}, {66, 22}, {58, 10}, {42, 10}},
                                                {{42, 86}, {58, 86}, {50, 100}}})),
               {leaf(38, 54, 40, 10, 90), leaf(50, 54, 46, 12, 90), leaf(62, 54, 40, 10, 90)});
  // A three-segment Bézier dome over a box between two posts with pointed tops, with a
  // three-segment Bézier opening cut out.
  if (id == "mosque")
    return cut(join({bezier({{50, 6}, {52, 20}, {80, 26}, {74, 52}, {60, 52}, {40, 52}, {26, 52}, {20, 26}, {48, 20}, {50, 6}}),
                     box(18, 52, 82, 96), box(4, 30, 12, 96), box(88, 30, 96, 96), {{4, 30}, {8, 16}, {12, 30}},
                     {{88, 30}, {92, 16}, {96, 30}}}),
               {bezier({{50, 68}, {58, 72}, {58, 80}, {58, 92}, {50, 92}, {42, 92}, {42, 80}, {42, 72}, {50, 68}})});
  // A right-angled triangle on a box, with a slanted bar and two annulus wheels.
  if (id == "stroller")
    return join(join(join({{{20, 20}, {20, 58}, {58, 58}}, box(20, 56, 86, 70), bar({86, 56}, {96, 34}, 4)}), ring(32, 84, 11, 6)),
                ring(74, 84, 11, 6));
  // An annulus joined to a shaft box with two tooth boxes below it.
  if (id == "key")
    return join(ring(24, 50, 22, 12), join({box(44, 45, 98, 55), box(78, 55, 84, 70), box(90, 55, 96, 66)}));
  // A seven-point outline with a chimney box, less a door box and a window box.
  if (id == "house")
    return cut(join({{{50, 6}, {96, 46}, {86, 46}, {86, 96}, {14, 96}, {14, 46}, {4, 46}}, box(68, 10, 78, 34)}),
               {box(40, 64, 60, 96), box(22, 54, 34, 66)});
  // arc_band from 20 to 160 degrees runs below the centre because angles grow downward; it joins
  // the shaft, cross bar, ring and two barbs.
  if (id == "anchor")
    return join(join(ring(50, 12, 10, 5), join({box(46, 22, 54, 88), box(26, 30, 74, 38), {{4, 56}, {18, 54}, {10, 68}},
                                                {{96, 56}, {82, 54}, {90, 68}}})),
                join({arc_band(50, 52, 40, 8, 20, 160)}));
  // Three bars cut facet lines into a five-sided outline.
  if (id == "gem")
    return cut(join({{{26, 14}, {74, 14}, {96, 36}, {50, 94}, {4, 36}}}),
               {bar({6, 38}, {94, 38}, 2.5), bar({30, 16}, {50, 90}, 2.2), bar({70, 16}, {50, 90}, 2.2)});
  // Two tilted ovals, two upright stems and a slanted beam joining the stem tops.
  if (id == "note")
    return join({oval(24, 82, 14, 10, -20), oval(78, 72, 14, 10, -20), box(33, 14, 39, 80), box(87, 4, 93, 70),
                 {{33, 12}, {93, 2}, {93, 16}, {33, 26}}});
  // Overlapping discs over a flat box make the bumps and the flat base.
  if (id == "cloud")
    return join({circle(30, 60, 20), circle(52, 46, 26), circle(76, 58, 18), box(14, 60, 88, 78), circle(14, 66, 12),
                 circle(88, 66, 12)});
  // Two triangles, each with a small jagged cap cut from near its peak.
  if (id == "mountains")
    return cut(join({{{2, 90}, {36, 20}, {70, 90}}, {{40, 90}, {68, 36}, {98, 90}}}),
               {{{26, 42}, {36, 20}, {46, 42}, {41, 38}, {36, 44}, {31, 38}}, {{62, 48}, {68, 36}, {74, 48}, {68, 46}}});
  // Three stacked triangles, a trunk box and a small star at the top.
  if (id == "tree")
    return join({{{50, 12}, {72, 40}, {28, 40}}, {{50, 28}, {80, 62}, {20, 62}}, {{50, 46}, {90, 86}, {10, 86}},
                 box(44, 86, 56, 98), star(50, 10, 5, 10, 4)});
  // An inner three-segment Bézier cut from the outer one leaves a hollow.
  if (id == "flame")
    return cut(join({bezier({{50, 2}, {70, 30}, {88, 50}, {80, 76}, {74, 94}, {26, 94}, {20, 76}, {12, 50}, {36, 36}, {50, 2}})}),
               {bezier({{50, 46}, {60, 60}, {68, 70}, {62, 82}, {58, 90}, {42, 90}, {38, 82}, {32, 70}, {44, 62}, {50, 46}})});
  // An inner Bézier and a small disc are cut from the outer Bézier.
  if (id == "paisley")
    return cut(join({bezier({{70, 4}, {96, 30}, {96, 96}, {40, 96}, {6, 96}, {6, 50}, {40, 40}, {62, 34}, {62, 20}, {70, 4}}),
                     }),
               {bezier({{60, 44}, {80, 56}, {82, 86}, {46, 86}, {22, 86}, {22, 58}, {46, 54}, {54, 52}, {58, 50}, {60, 44}}),
                circle(36, 70, 2)});
  return {};
}

Shapes nature(std::string_view id) {
  // A three-segment Bézier pad with four ovals above it, tilted outward symmetrically.
  if (id == "paw")
    return join({bezier({{50, 50}, {70, 50}, {86, 80}, {70, 90}, {60, 96}, {40, 96}, {30, 90}, {14, 80}, {30, 50}, {50, 50}}),
                 oval(18, 38, 9, 12, -20), oval(38, 20, 9, 13, -8), oval(62, 20, 9, 13, 8), oval(82, 38, 9, 12, 20)});
  if (id == "snowflake") {
    // A six-point centre of radius 9. Each of six arms at 60 degrees has a spoke to radius 48 and
    // two side branches from radius 26 to points at radius 37, 22 degrees either side.
    std::vector<Polygon> parts{polar_shape({50, 50}, 6, 0, [](int, double) { return 9.0; })};
    for (int k = 0; k < 6; ++k) {
      const double a = k * 60;
      auto at = [a](double r, double side) {
        const double t = (a + side) * kDeg;
        return Point{50 + r * std::cos(t), 50 + r * std::sin(t)};
      };
      parts.push_back(bar({50, 50}, at(48, 0), 5));
      parts.push_back(bar(at(26, 0), at(37, 22), 4));
      parts.push_back(bar(at(26, 0), at(37, -22), 4));
    }
    return join(std::move(parts));
  }
  if (id == "laurel") {
    // Two arc bands, 110–250 degrees on the left and -70–70 on the right.
    std::vector<Polygon> parts{arc_band(50, 50, 42, 3, 110, 250), arc_band(50, 50, 42, 3, -70, 70)};
    // Six leaves per side at 22-degree steps from 118 and -62, each pushed 6 outward from the band
    // and tilted 30 degrees off the radius, in opposite senses on the two sides.
    for (int k = 0; k < 6; ++k)
      for (double base : {118.0, -62.0}) {
        const double t = (base + 22 * k) * kDeg, side = base > 0 ? 1 : -1;
        const Point at{50 + 42 * std::cos(t), 50 + 42 * std::sin(t)};
        parts.push_back(leaf(at.x + 6 * std::cos(t), at.y + 6 * std::sin(t), 16, 7, (base + 22 * k) + side * 30));
      }
    return join(std::move(parts));
  }
  if (id == "flower") {
    std::vector<Polygon> petals;
    // Five ovals at radius 28, 72 degrees apart starting from the top, each turned to its own
    // angle.
    for (int k = 0; k < 5; ++k) {
      const double t = (-90 + 72 * k) * kDeg;
      petals.push_back(oval(50 + 28 * std::cos(t), 50 + 28 * std::sin(t), 24, 15, -90 + 72 * k));
    }
    // Cutting a disc of 15 from the petals and then joining a disc of 10 leaves a gap between
    // radii 10 and 15.
    return join(cut(join(std::move(petals)), {circle(50, 50, 15)}), join({circle(50, 50, 10)}));
  }
  if (id == "butterfly") return wing_pair(50, 54);
  if (id == "sun") {
    std::vector<Polygon> parts{circle(50, 50, 26)};
    // Twelve triangular rays 30 degrees apart, each with its base 6 degrees either side at radius
    // 30 and its tip at radius 50.
    for (int k = 0; k < 12; ++k) {
      const double t = k * 30 * kDeg, s = 6 * kDeg;
      parts.push_back({{50 + 30 * std::cos(t - s), 50 + 30 * std::sin(t - s)}, {50 + 50 * std::cos(t), 50 + 50 * std::sin(t)},
                       {50 + 30 * std::cos(t + s), 50 + 30 * std::sin(t + s)}});
    }
    // The central disc is hollowed out to radius 20.
    return cut(join(std::move(parts)), {circle(50, 50, 20)});
  }
  // A thin lens on the same centre and angle is cut out as a midrib, and a bar adds the stem.
  if (id == "leaf")
    return cut(join({leaf(50, 44, 90, 44, -50), bar({22, 78}, {10, 94}, 3)}), {leaf(50, 44, 70, 3, -50)});
  // Five lenses fanned at 30, 60, 90, 120 and 150 degrees over a flat oval base.
  if (id == "lotus")
    return join({leaf(50, 46, 70, 26, 90), leaf(34, 54, 60, 22, 60), leaf(66, 54, 60, 22, 120), leaf(22, 66, 44, 16, 30),
                 leaf(78, 66, 44, 16, 150), oval(50, 84, 40, 7)});
  if (id == "olive") {
    // A diagonal bar from (8, 92) to (92, 8). At u = 20, 38, 56 and 74 a leaf goes on either side
    // of the point (u, 100 - u) on it, and two ovals are added after the loop.
    std::vector<Polygon> parts{bar({8, 92}, {92, 8}, 3)};
    for (int k = 0; k < 4; ++k) {
      const double u = 20 + 18 * k;
      parts.push_back(leaf(u - 6, 100 - u - 8, 26, 9, 10));
      parts.push_back(leaf(u + 8, 100 - u + 6, 26, 9, 80));
    }
    parts.push_back(oval(30, 86, 7, 9, 30));
    parts.push_back(oval(74, 40, 7, 9, 30));
    return join(std::move(parts));
  }
  if (id == "treeoflife") {
    // A trunk box, five bars fanning upward from (50, 50), since negative angles point up, and
    // four fanning downward from (50, 74), all joined with an annulus of radii 42 to 48.
    std::vector<Polygon> parts{box(46, 40, 54, 86)};
    for (double deg : {-150.0, -120.0, -90.0, -60.0, -30.0})
      parts.push_back(bar({50, 50}, {50 + 40 * std::cos(deg * kDeg), 50 + 40 * std::sin(deg * kDeg)}, 4));
    for (double deg : {40.0, 70.0, 110.0, 140.0})
      parts.push_back(bar({50, 74}, {50 + 40 * std::cos(deg * kDeg), 50 + 40 * std::sin(deg * kDeg)}, 3.5));
    return join(ring(50, 50, 48, 42), join(std::move(parts)));
  }
  return {};
}

Shapes patterns(std::string_view id) {
  // Two annuli side by side, overlapping at the middle.
  if (id == "infinity") return join(ring(30, 50, 26, 18), ring(70, 50, 26, 18));
  if (id == "mandala") {
    std::vector<Polygon> petals;
    // Eight lenses at radius 34, each turned to its own angle so it lies along the radius.
    for (int k = 0; k < 8; ++k) {
      const double t = k * 45 * kDeg;
      petals.push_back(leaf(50 + 34 * std::cos(t), 50 + 34 * std::sin(t), 30, 14, k * 45));
    }
    return join(join(join(std::move(petals)), ring(50, 50, 22, 17)), join({star(50, 50, 8, 12, 6)}));
  }
  // A ten-point band, a star less a smaller star, around a five-point star.
  if (id == "girih") return join(cut(join({star(50, 50, 10, 50, 36)}), {star(50, 50, 10, 36, 26)}), join({star(50, 50, 5, 22, 12)}));
  // A thin annulus with two four-point stars, the second shorter and turned 45 degrees from the
  // first.
  if (id == "compass")
    return join(ring(50, 50, 36, 31), join({star(50, 50, 4, 50, 9), star(50, 50, 4, 30, 7, -45)}));
  if (id == "triquetra") {
    std::vector<Polygon> loops, holes;
    // Three lenses 120 degrees apart around (50, 54), each hollowed by a smaller lens on the same
    // axis, joined with a thin annulus.
    for (int k = 0; k < 3; ++k) {
      const double deg = -90 + 120 * k, t = deg * kDeg;
      loops.push_back(leaf(50 + 20 * std::cos(t), 54 + 20 * std::sin(t), 56, 30, deg + 90));
      holes.push_back(leaf(50 + 20 * std::cos(t), 54 + 20 * std::sin(t), 42, 18, deg + 90));
    }
    return join(cut(join(std::move(loops)), std::move(holes)), ring(50, 54, 26, 22));
  }
  // The left scroll is a three-segment Bézier, and mirroring it about x = 50 gives the right one;
  // a central lens, a band and a point complete the shape.
  if (id == "fleur")
    return join({leaf(50, 34, 64, 26, 90), bezier({{44, 60}, {20, 58}, {4, 40}, {14, 24}, {22, 14}, {34, 30}, {26, 40},
                                                   {34, 36}, {40, 50}, {44, 60}}),
                 mirrored(bezier({{44, 60}, {20, 58}, {4, 40}, {14, 24}, {22, 14}, {34, 30}, {26, 40}, {34, 36}, {40, 50}, {44, 60}}), 50),
                 box(26, 60, 74, 68), {{42, 68}, {58, 68}, {50, 96}}});
  if (id == "dreamcatcher") {
    // A seven-point star web hollowed by a smaller star, with three strings and three lenses
    // below, joined with an annulus around the web.
    std::vector<Polygon> parts{star(50, 36, 7, 30, 12), bar({22, 62}, {22, 82}, 2), bar({50, 68}, {50, 84}, 2),
                               bar({78, 62}, {78, 82}, 2), leaf(22, 90, 18, 7, 90), leaf(50, 92, 18, 7, 90),
                               leaf(78, 90, 18, 7, 90)};
    return join(ring(50, 36, 34, 29), cut(join(std::move(parts)), {star(50, 36, 7, 24, 8)}));
  }
  return {};
}

// Pairs a library entry with its drawing function; the function receives the id, so one function
// serves many entries.
struct Drawn {
  MotifInfo info;
  Shapes (*draw)(std::string_view);
};

// The table order is the order in which motif_library lists the motifs.
constexpr std::array<Drawn, 48> kMotifs{{
    {{"heart", "Heart"}, celebration}, {{"hearts", "Two hearts"}, celebration}, {{"star", "Star"}, celebration},
    {{"stars", "Stars"}, celebration}, {{"sparkle", "Sparkle"}, celebration}, {{"balloon", "Balloon"}, celebration},
    {{"balloons", "Balloons"}, celebration}, {{"crown", "Crown"}, celebration}, {{"rings", "Wedding rings"}, celebration},
    {{"moon", "Crescent"}, celebration}, {{"moonstar", "Crescent and star"}, celebration},
    {{"lantern", "Lantern"}, places_and_things}, {{"mosque", "Mosque"}, places_and_things},
    {{"cap", "Graduation cap"}, celebration}, {{"feet", "Baby feet"}, celebration},
    {{"stroller", "Pram"}, places_and_things}, {{"paw", "Paw"}, nature}, {{"tree", "Christmas tree"}, places_and_things},
    {{"snowflake", "Snowflake"}, nature}, {{"laurel", "Laurel wreath"}, nature}, {{"flame", "Flame"}, places_and_things},
    {{"cup", "Trophy cup"}, celebration}, {{"gift", "Gift"}, celebration}, {{"cake", "Cake"}, celebration},
    {{"cupcake", "Cupcake"}, celebration}, {{"flower", "Flower"}, nature}, {{"butterfly", "Butterfly"}, nature},
    {{"note", "Music note"}, places_and_things}, {{"bell", "Bell"}, celebration}, {{"key", "Key"}, places_and_things},
    {{"house", "House"}, places_and_things}, {{"sun", "Sun"}, nature}, {{"cloud", "Cloud"}, places_and_things},
    {{"infinity", "Infinity"}, patterns}, {{"leaf", "Leaf"}, nature}, {{"gem", "Diamond"}, places_and_things},
    {{"mandala", "Mandala"}, patterns}, {{"girih", "Girih star"}, patterns}, {{"compass", "Compass rose"}, patterns},
    {{"treeoflife", "Tree of life"}, nature}, {{"triquetra", "Celtic knot"}, patterns}, {{"lotus", "Lotus"}, nature},
    {{"olive", "Olive branch"}, nature}, {{"anchor", "Anchor"}, places_and_things},
    {{"mountains", "Mountains"}, places_and_things}, {{"fleur", "Fleur-de-lis"}, patterns},
    {{"dreamcatcher", "Dreamcatcher"}, patterns}, {{"paisley", "Paisley"}, places_and_things},
}};

}  // namespace

std::span<const MotifInfo> motif_library() {
  // Copied once from kMotifs on the first call; a function-local static is initialised only once,
  // even with several threads.
  static const std::array<MotifInfo, 48> kInfo = [] {
    std::array<MotifInfo, 48> out{};
    for (std::size_t i = 0; i < kMotifs.size(); ++i) out[i] = kMotifs[i].info;
    return out;
  }();
  return kInfo;
}

// Linear search over the ids in the table.
bool is_motif(std::string_view id) {
  return std::any_of(kMotifs.begin(), kMotifs.end(), [id](const Drawn& d) { return d.info.id == id; });
}

std::vector<Polygon> motif(std::string_view id, double size, double x, double y) {
  const auto found = std::find_if(kMotifs.begin(), kMotifs.end(), [id](const Drawn& d) { return d.info.id == id; });
  // An unknown id, or a size that is not positive or is NaN, gives nothing.
  if (found == kMotifs.end() || !(size > 0)) return {};
  // One more union with strictly simple output, so no contour touches itself.
  const Shapes drawn = found->draw(id);
  const Shapes shapes = geometry::unite(std::span<const Region>(drawn), {.strictly_simple = true});
  // A drawing that unites to nothing gives nothing.
  if (shapes.empty()) return {};
  const geometry::Box bounds = geometry::box_of(std::span<const Region>(shapes));
  // The larger side is scaled to size: bounds 96 wide and 80 high at size 100 give a scale of 100
  // / 96 ≈ 1.04.
  const double scale = size / std::max(bounds.width(), bounds.height());
  const Point mid = bounds.centre();
  std::vector<Polygon> out;
  for (const Region& region : shapes) {
    out.push_back(region.outer);
    // A sliver left between overlapping parts is no hole one could cut.
    for (const Polygon& hole : region.holes)
      if (std::abs(geometry::signed_area(hole)) > 1) out.push_back(hole);
  }
  // Scaling follows the hole filter, so its area limit of 1 is in drawing units, not in the
  // requested size; each point is moved so the bounds' centre lands at (x, y).
  for (Polygon& contour : out)
    for (Point& q : contour) q = {x + (q.x - mid.x) * scale, y + (q.y - mid.y) * scale};
  return out;
}

}  // namespace corvane::hinges
