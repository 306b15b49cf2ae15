/*
 * Models curve paths as subpaths of nodes with optional in and out handles, plus 2×3 affine
 * transforms that move them. segments() is the bridge the other functions share: bounding boxes,
 * flattening to polygons and path-data text all walk a subpath through it, so a closed subpath of
 * two or more nodes gets a wrapping segment from its last node back to its first. PathBuilder
 * accumulates subpaths from move, line, cubic, arc and close calls; open_ tells whether the last
 * subpath still accepts drawing, and done() hands the result over and resets the builder.
 */
#include "studio/document/geometry/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/numbers.h"

namespace corvane::geometry {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kDeepestSubdivision = 16;

// Distance from p to the line through a and b (to a when they coincide).
double distance_to_line(Point p, Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length = std::hypot(dx, dy);
  if (length == 0) return distance(p, a);
  return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

// Splits the cubic in half recursively until both control points lie within tolerance of the
// chord, then appends only the end point, since the caller has already pushed the start;
// kDeepestSubdivision levels bound the recursion.
void flatten_cubic(const Segment& s, double tolerance, int depth, Polygon& out) {
  // Written with ">" so that a segment with a non-finite point counts as flat instead of splitting 65536 ways.
  if (depth >= kDeepestSubdivision ||
      !(distance_to_line(s.c1, s.p0, s.p3) > tolerance || distance_to_line(s.c2, s.p0, s.p3) > tolerance)) {
    out.push_back(s.p3);
    return;
  }
  auto [first, second] = split(s, 0.5);
  flatten_cubic(first, tolerance, depth + 1, out);
  flatten_cubic(second, tolerance, depth + 1, out);
}

// Parameters in (0, 1) where a t² + b t + c = 0.
void add_roots(double a, double b, double c, std::vector<double>& roots) {
  auto keep = [&](double t) {
    if (t > 0 && t < 1) roots.push_back(t);
  };
  // A near-zero leading coefficient leaves a linear equation with the single root -c / b; when b
  // is near zero as well there is no isolated root to add.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return;
  }
  double discriminant = b * b - 4 * a * c;
  // A negative discriminant has no real roots; a zero one pushes the same root twice, which only
  // adds one point to the box twice.
  if (discriminant < 0) return;
  double root = std::sqrt(discriminant);
  keep((-b + root) / (2 * a));
  keep((-b - root) / (2 * a));
}

void append_pair(std::string& out, Point p) {
  append_number(out, p.x);
  out += ' ';
  append_number(out, p.y);
}

}  // namespace

// Applies the matrix as x' = a x + c y + e, y' = b x + d y + f.
Point apply(const Affine& m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

// Composes so that the result applies first and then second; then(translation(1, 0),
// translation(0, 2)) gives translation(1, 2).
Affine then(const Affine& first, const Affine& second) {
  const Affine& s = second;
  const Affine& f = first;
  return {s.a * f.a + s.c * f.b,       s.b * f.a + s.d * f.b,       s.a * f.c + s.c * f.d,
          s.b * f.c + s.d * f.d,       s.a * f.e + s.c * f.f + s.e, s.b * f.e + s.d * f.f + s.f};
}

Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

// Moves the pivot to the origin, rotates, then moves it back; 90 degrees about the origin takes
// (1, 0) to (0, 1).
Affine rotation(double degrees, Point about) {
  double a = degrees * kPi / 180;
  double c = std::cos(a);
  double s = std::sin(a);
  return then(then(translation(-about.x, -about.y), Affine{c, s, -s, c, 0, 0}), translation(about.x, about.y));
}

// Uses c = cos 2θ and s = sin 2θ of the line's angle; for a = (0, 0) and b = (1, 1) this gives c =
// 0, s = 1, which swaps x and y. Coincident points or a non-finite length give a
// default-constructed Affine.
Affine reflection(Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  if (!(length2 > 1e-18)) return {};
  double c = (dx * dx - dy * dy) / length2;
  double s = 2 * dx * dy / length2;
  return then(then(translation(-a.x, -a.y), Affine{c, s, s, -c, 0, 0}), translation(a.x, a.y));
}

// Pairs each node with the next, wrapping to the first for a closed subpath, so n nodes give n
// segments when closed and n - 1 when open, and fewer than two give none. A missing handle falls
// back to its anchor, and a segment is straight only when both facing handles are absent.
std::vector<Segment> segments(const Subpath& subpath) {
  std::vector<Segment> result;
  std::size_t n = subpath.nodes.size();
  if (n < 2) return result;
  std::size_t count = subpath.closed ? n : n - 1;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const PathNode& from = subpath.nodes[i];
    const PathNode& to = subpath.nodes[(i + 1) % n];
    bool straight = !from.out && !to.in;
    result.push_back({from.p, from.out.value_or(from.p), to.in.value_or(to.p), to.p, straight});
  }
  return result;
}

// Straight segments interpolate linearly; curved ones use the cubic Bernstein weights.
Point point_on(const Segment& s, double t) {
  if (s.straight) return {s.p0.x + (s.p3.x - s.p0.x) * t, s.p0.y + (s.p3.y - s.p0.y) * t};
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * s.p0.x + b * s.c1.x + c * s.c2.x + d * s.p3.x, a * s.p0.y + b * s.c1.y + c * s.c2.y + d * s.p3.y};
}

// De Casteljau subdivision at t; straight halves keep their control points on their ends so they
// stay straight.
std::pair<Segment, Segment> split(const Segment& s, double t) {
  auto at = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  if (s.straight) {
    Point m = at(s.p0, s.p3);
    return {Segment{s.p0, s.p0, m, m, true}, Segment{m, m, s.p3, s.p3, true}};
  }
  Point ab = at(s.p0, s.c1), bc = at(s.c1, s.c2), cd = at(s.c2, s.p3);
  Point abc = at(ab, bc), bcd = at(bc, cd);
  Point m = at(abc, bcd);
  return {Segment{s.p0, ab, abc, m, false}, Segment{m, bcd, cd, s.p3, false}};
}

// Bounds every anchor plus, for curved segments, the points inside (0, 1) where the x or y
// derivative is zero, the only places a cubic can reach beyond its ends.
Box path_box(std::span<const Subpath> subpaths) {
  Box box;
  std::vector<double> roots;
  for (const Subpath& subpath : subpaths) {
    for (const PathNode& node : subpath.nodes) box.add(node.p);
    for (const Segment& s : segments(subpath)) {
      if (s.straight) continue;
      roots.clear();
      // The derivative divided by 3 is a t² + b t + c on each axis.
      add_roots(-s.p0.x + 3 * s.c1.x - 3 * s.c2.x + s.p3.x, 2 * (s.p0.x - 2 * s.c1.x + s.c2.x), s.c1.x - s.p0.x,
                roots);
      add_roots(-s.p0.y + 3 * s.c1.y - 3 * s.c2.y + s.p3.y, 2 * (s.p0.y - 2 * s.c1.y + s.c2.y), s.c1.y - s.p0.y,
                roots);
      for (double t : roots) box.add(point_on(s, t));
    }
  }
  return box;
}

std::vector<Subpath> transform(std::vector<Subpath> subpaths, const Affine& m) {
  // Anchors and both handles go through the same matrix, which maps each cubic exactly under an
  // affine transform.
  if (m.is_identity()) return subpaths;
  for (Subpath& subpath : subpaths)
    for (PathNode& node : subpath.nodes) {
      node.p = apply(m, node.p);
      if (node.in) node.in = apply(m, *node.in);
      if (node.out) node.out = apply(m, *node.out);
    }
  return subpaths;
}

Polygon flatten(const Subpath& subpath, double tolerance) {
  Polygon points;
  if (subpath.nodes.empty()) return points;
  // The floor keeps a zero or negative tolerance from splitting every curve to full depth.
  tolerance = std::max(tolerance, 1e-6);
  points.push_back(subpath.nodes.front().p);
  for (const Segment& s : segments(subpath)) {
    if (s.straight)
      points.push_back(s.p3);
    else
      flatten_cubic(s, tolerance, 0, points);
  }
  if (subpath.closed && points.size() > 1) points.pop_back();  // the closing segment ends at the start
  return points;
}

// Writes M, then L for straight and C for curved segments, each with its end point. Z draws a
// straight closing segment by itself, so only a curved closing segment is written out before it.
std::string path_data(std::span<const Subpath> subpaths) {
  std::string out;
  for (const Subpath& subpath : subpaths) {
    if (subpath.nodes.empty()) continue;
    out += 'M';
    append_pair(out, subpath.nodes.front().p);
    std::vector<Segment> all = segments(subpath);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Segment& s = all[i];
      bool closing = subpath.closed && i + 1 == all.size();
      if (s.straight) {
        if (closing) break;  // Z draws it
        out += 'L';
      } else {
        out += 'C';
        append_pair(out, s.c1);
        out += ' ';
        append_pair(out, s.c2);
        out += ' ';
      }
      append_pair(out, s.p3);
    }
    if (subpath.closed) out += 'Z';
  }
  return out;
}

// Starts a new open subpath of one node; an earlier open subpath stays as it was, unclosed.
PathBuilder& PathBuilder::move(Point p) {
  subpaths_.push_back({false, {PathNode{p, {}, {}, false}}});
  open_ = true;
  return *this;
}

PathBuilder& PathBuilder::line(Point p) {
  // With nothing open, a line starts a subpath at p rather than drawing; a point within 1e-9 of
  // the last node is dropped so no zero-length segment appears.
  if (!open_) return move(p);
  if (distance(subpaths_.back().nodes.back().p, p) <= 1e-9) return *this;
  subpaths_.back().nodes.push_back({p, {}, {}, false});
  return *this;
}

PathBuilder& PathBuilder::cubic(Point c1, Point c2, Point p) {
  // With nothing open, the curve starts from the first node of the last subpath, or from the
  // origin when there are no subpaths.
  if (!open_) move(subpaths_.empty() ? Point{} : subpaths_.back().nodes.front().p);
  std::vector<PathNode>& nodes = subpaths_.back().nodes;
  // c1 becomes the out handle of the current last node and c2 the in handle of the new node, the
  // form segments() reads back.
  nodes.back().out = c1;
  nodes.push_back({p, c2, {}, false});
  return *this;
}

// Draws an axis-aligned elliptical arc from start_deg to end_deg as cubics, after a line to its
// start point, which becomes a move when nothing is open.
PathBuilder& PathBuilder::arc(Point centre, double rx, double ry, double start_deg, double end_deg) {
  auto on = [&](double a) { return Point{centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)}; };
  auto tangent = [&](double a) { return Point{-rx * std::sin(a), ry * std::cos(a)}; };
  double from = start_deg * kPi / 180;
  double sweep = (end_deg - start_deg) * kPi / 180;
  line(on(from));
  if (!std::isfinite(sweep) || sweep == 0) return *this;
  // The 1e-12 keeps an exact quarter turn at one piece despite rounding, and 4096 caps huge
  // sweeps. A 90 degree sweep gives one piece with k = 4/3 tan(22.5°) ≈ 0.552 along each tangent;
  // 180 degrees gives two.
  int pieces = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-12), 1.0, 4096.0));
  double step = sweep / pieces;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    double a0 = from + step * i;
    double a1 = a0 + step;
    Point p0 = on(a0), p1 = on(a1), t0 = tangent(a0), t1 = tangent(a1);
    cubic({p0.x + k * t0.x, p0.y + k * t0.y}, {p1.x - k * t1.x, p1.y - k * t1.y}, p1);
  }
  return *this;
}

PathBuilder& PathBuilder::close() {
  if (!open_) return *this;
  Subpath& subpath = subpaths_.back();
  std::vector<PathNode>& nodes = subpath.nodes;
  // A last node that repeats the first is merged into it, and its in handle moves to the first
  // node so a curved closing segment keeps its shape.
  if (nodes.size() > 1 && distance(nodes.back().p, nodes.front().p) <= 1e-7) {
    nodes.front().in = nodes.back().in;
    nodes.pop_back();
  }
  subpath.closed = true;
  open_ = false;
  return *this;
}

// Open subpaths of a single node, such as a lone move, are dropped; closed ones are kept whatever
// their size. The builder is left empty and with nothing open, ready for reuse.
std::vector<Subpath> PathBuilder::done() {
  std::vector<Subpath> result;
  for (Subpath& subpath : subpaths_)
    if (subpath.closed || subpath.nodes.size() > 1) result.push_back(std::move(subpath));
  subpaths_.clear();
  open_ = false;
  return result;
}

}  // namespace corvane::geometry
