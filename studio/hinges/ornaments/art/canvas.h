#pragma once
// The pen every ornament is drawn with: shapes as curve subpaths in the art's frame (x right, y down),
// a few primitives and copies, and a canvas that collects them as paths by detail level.
#include <span>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges::art {

using geometry::Point;
using Shape = std::vector<geometry::Subpath>;

inline constexpr double kPi = 3.14159265358979323846;

// The point at distance r from c in the direction `deg`: 0 points up, angles turn clockwise on screen.
Point polar(Point c, double r, double deg);
Point lerp(Point a, Point b, double t);

Shape circle(Point c, double r);
Shape ellipse(Point c, double rx, double ry);
// An open arc of a circle from one direction to another (polar's angles).
Shape arc(Point c, double r, double from_deg, double to_deg);
Shape polyline(std::span<const Point> points, bool closed = false);
// A smooth curve through every point (Catmull-Rom as cubic pieces).
Shape smooth(std::span<const Point> points, bool closed = false);
// A pointed almond from base to tip, `width` across at its widest; `bulge` (0..1) moves the widest
// point from the base towards the tip.
Shape petal(Point base, Point tip, double width, double bulge = 0.5);
// A drop: round end of radius r at `round`, pointed at `tip`.
Shape drop(Point round, Point tip, double r);
// Four lobes of radius r whose centres lie `at` from c (up, right, down, left): their outer arcs.
Shape quatrefoil(Point c, double at, double r);

Shape transformed(Shape shape, const geometry::Affine& m);
Shape rotated(Shape shape, Point about, double deg);
Shape scaled(Shape shape, Point about, double sx, double sy);
Shape moved(Shape shape, double dx, double dy);
// The shape and its mirror image across the vertical line x = axis.
Shape mirrored(const Shape& shape, double axis);
// n copies turned evenly about c, the first turned by start_deg.
Shape around(const Shape& shape, Point c, int n, double start_deg = 0);
void append(Shape& to, const Shape& more);

// Shapes gathered by detail level: the main lines, then what levels 2 and 3 add.
struct Layers {
  Shape one, two, three;
};

// Collects an ornament's drawing; every call adds one path at a detail level.
class Canvas {
 public:
  Canvas(double w, double h) : art_{w, h, {}} {}
  double w() const { return art_.w; }
  double h() const { return art_.h; }
  Point centre() const { return {art_.w / 2, art_.h / 2}; }
  void line(const Shape& shape, int level = 1) { add(shape, level, false); }
  void fill(const Shape& shape, int level = 1) { add(shape, level, true); }
  // Each level's shapes as one path, level 1 first.
  void lines(const Layers& layers) {
    line(layers.one, 1);
    line(layers.two, 2);
    line(layers.three, 3);
  }
  OrnamentArt done() { return std::move(art_); }

 private:
  void add(const Shape& shape, int level, bool fill);
  OrnamentArt art_;
};

}  // namespace corvane::hinges::art
