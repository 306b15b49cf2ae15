/*
 * Implements the pen's primitives: `polar` and `lerp` place points, `PathBuilder` turns them into
 * circles, arcs, polylines, Catmull-Rom curves, petals, drops and quatrefoils, and affine helpers
 * return moved, scaled, turned, mirrored or repeated copies. A Shape is a plain vector of
 * subpaths, so combining shapes is concatenation through `append`, and each copy helper returns a
 * new vector and leaves its argument alone. Builders assemble Shapes and hand them to
 * `Canvas::line` or `Canvas::fill`. `Canvas::add` turns each non-empty shape into one path entry
 * tagged with its level and fill flag. `done` then moves the collected art out.
 */
#include "studio/hinges/ornaments/art/canvas.h"

#include <algorithm>
#include <cmath>

namespace corvane::hinges::art {

using geometry::PathBuilder;

Point polar(Point c, double r, double deg) {
  // sin gives x and minus cos gives y, so 0 points up and 90 points right in the y-down frame:
  // polar({50, 50}, 10, 90) is {60, 50}, and polar({50, 50}, 10, 0) is {50, 40}.
  const double a = deg * kPi / 180;
  return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Shape ellipse(Point c, double rx, double ry) {
  PathBuilder b;
  b.arc(c, rx, ry, 0, 360).close();
  return b.done();
}

Shape circle(Point c, double r) { return ellipse(c, r, r); }

Shape arc(Point c, double r, double from_deg, double to_deg) {
  PathBuilder b;
  // The builder's arc angles sit 90 degrees behind polar's, so polar's 0 (up) is passed as -90;
  // drop uses the same shift.
  b.arc(c, r, r, from_deg - 90, to_deg - 90);
  return b.done();
}

Shape polyline(std::span<const Point> points, bool closed) {
  PathBuilder b;
  for (std::size_t i = 0; i < points.size(); ++i) i == 0 ? b.move(points[i]) : b.line(points[i]);
  if (closed) b.close();
  return b.done();
}

Shape smooth(std::span<const Point> points, bool closed) {
  const std::size_t n = points.size();
  // With fewer than three points there is nothing to interpolate, so the points are joined by
  // straight segments.
  if (n < 3) return polyline(points, closed);
  // Closed curves wrap the index (n is added first so i - 1 = -1 becomes n - 1); open ones clamp
  // it, repeating the end points so the end tangents follow the first and last segments.
  auto at = [&](std::ptrdiff_t i) {
    if (closed) return points[static_cast<std::size_t>((i + static_cast<std::ptrdiff_t>(n)) % static_cast<std::ptrdiff_t>(n))];
    return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
  };
  PathBuilder b;
  b.move(points[0]);
  // A closed curve needs one more piece, from the last point back to the first.
  const std::ptrdiff_t pieces = static_cast<std::ptrdiff_t>(closed ? n : n - 1);
  for (std::ptrdiff_t i = 0; i < pieces; ++i) {
    const Point p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Catmull-Rom to Bezier: the controls are p1 + (p2 - p0) / 6 and p2 - (p3 - p1) / 6, so
    // neighbouring pieces share a tangent at every point.
    b.cubic({p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6}, {p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6}, p2);
  }
  if (closed) b.close();
  return b.done();
}

Shape petal(Point base, Point tip, double width, double bulge) {
  const double dx = tip.x - base.x, dy = tip.y - base.y;
  const double length = std::hypot(dx, dy);
  // A zero-length petal returns an empty shape, which Canvas::add skips.
  if (length == 0) return {};
  // Normal to the axis, scaled so the cubic's widest point reaches width / 2.
  const double k = width / 2 / 0.75 / length;
  const Point n{-dy * k, dx * k};
  // With bulge 0.5 the controls sit at 0.3 and 0.7 along the axis; bulge 0 gives 0 and 0.4, which
  // moves the widest part towards the base.
  const Point near = lerp(base, tip, bulge * 0.6), far = lerp(base, tip, 0.4 + bulge * 0.6);
  PathBuilder b;
  // One side goes out along +n to the tip and the other comes back along -n, which keeps the
  // almond symmetric about its axis.
  b.move(base)
      .cubic({near.x + n.x, near.y + n.y}, {far.x + n.x, far.y + n.y}, tip)
      .cubic({far.x - n.x, far.y - n.y}, {near.x - n.x, near.y - n.y}, base)
      .close();
  return b.done();
}

Shape drop(Point round, Point tip, double r) {
  const double dx = tip.x - round.x, dy = tip.y - round.y;
  const double length = std::hypot(dx, dy);
  // If the tip lies inside or on the round end, no tangent exists, so a plain circle is drawn.
  if (length <= r) return circle(round, r);
  const double heading = std::atan2(dx, -dy) * 180 / kPi;  // polar angle of the tip
  // The angle at the centre between the axis and a tangent point; for r = 5 and length 10 it is 60
  // degrees, leaving a 240 degree arc round the back.
  const double open = std::acos(r / length) * 180 / kPi;    // where the tangents from the tip touch
  PathBuilder b;
  b.move(tip);
  b.arc(round, r, r, heading + open - 90, heading + 360 - open - 90);
  b.close();
  return b.done();
}

// Four lobes of radius r whose centres lie `at` from c, up, right, down and left: the outer arcs only.
Shape quatrefoil(Point c, double at, double r) {
  Point centres[4], meets[4];
  // The lobe centres run up, right, down, left, which is clockwise on screen.
  for (int k = 0; k < 4; ++k) centres[k] = polar(c, at, 90.0 * k);
  for (int k = 0; k < 4; ++k) {
    const Point a = centres[k], b = centres[(k + 1) % 4];
    const Point m = lerp(a, b, 0.5);
    const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
    // The max keeps the square root real when the lobes do not reach each other; rise is then 0
    // and neighbouring arcs meet at the midpoint.
    const double rise = std::sqrt(std::max(0.0, r * r - half * half));
    const double ux = (m.x - c.x), uy = (m.y - c.y), len = std::hypot(ux, uy);
    // The two lobe circles cross where the chord's midpoint is pushed out along the line from c.
    // For at = 10 and r = 8, half is about 7.07 and rise is about 3.74. len is non-zero only when
    // at > 0.
    meets[k] = {m.x + ux / len * rise, m.y + uy / len * rise};
  }
  geometry::PathBuilder b;
  b.move(meets[3]);
  for (int k = 0; k < 4; ++k) {
    const Point from = meets[(k + 3) % 4], to = meets[k], o = centres[k];
    // The angles come from atan2 in the builder's frame, not from polar's, so they take no 90
    // degree shift.
    const double start = std::atan2(from.y - o.y, from.x - o.x) * 180 / kPi;
    double end = std::atan2(to.y - o.y, to.x - o.x) * 180 / kPi;
    // Adding 360 keeps each arc running by increasing angle, round the lobe's outer side from one
    // meeting point to the next.
    if (end < start) end += 360;
    b.arc(o, r, r, start, end);
  }
  b.close();
  return b.done();
}

Shape transformed(Shape shape, const geometry::Affine& m) { return geometry::transform(std::move(shape), m); }

Shape rotated(Shape shape, Point about, double deg) { return transformed(std::move(shape), geometry::rotation(deg, about)); }

Shape scaled(Shape shape, Point about, double sx, double sy) {
  // The offset about - s * about keeps `about` fixed. With sx = -1 about x = 50, x maps to 100 -
  // x.
  return transformed(std::move(shape), {sx, 0, 0, sy, about.x - sx * about.x, about.y - sy * about.y});
}

Shape moved(Shape shape, double dx, double dy) { return transformed(std::move(shape), geometry::translation(dx, dy)); }

Shape mirrored(const Shape& shape, double axis) {
  Shape out = shape;
  // The matrix maps x to 2 * axis - x. The original comes first, so the result holds twice as many
  // subpaths.
  append(out, transformed(shape, {-1, 0, 0, 1, 2 * axis, 0}));
  return out;
}

Shape around(const Shape& shape, Point c, int n, double start_deg) {
  Shape out;
  // Copy i is turned by start + 360 * i / n, so n = 5 gives 0, 72, 144, 216 and 288; n of zero or
  // less gives an empty shape.
  for (int i = 0; i < n; ++i) append(out, rotated(shape, c, start_deg + 360.0 * i / n));
  return out;
}

void append(Shape& to, const Shape& more) { to.insert(to.end(), more.begin(), more.end()); }

void Canvas::add(const Shape& shape, int level, bool fill) {
  // Empty shapes add no path, so parts a builder left empty leave no trace in the art.
  if (shape.empty()) return;
  art_.paths.push_back({geometry::path_data(shape), fill, level});
}

}  // namespace corvane::hinges::art
