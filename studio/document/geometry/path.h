#pragma once
// Curve paths of the Studio: subpaths of nodes with optional cubic handles, their segments, boxes,
// transforms, flattening and path data.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::geometry {

struct PathNode {
  Point p;
  std::optional<Point> in;   // incoming handle
  std::optional<Point> out;  // outgoing handle
  bool smooth = false;       // handles kept in line while editing
};

struct Subpath {
  bool closed = false;
  std::vector<PathNode> nodes;
};

// A straight line from p0 to p3, or a cubic Bézier p0, c1, c2, p3.
struct Segment {
  Point p0, c1, c2, p3;
  bool straight = true;
};

// Maps (x, y) to (a x + c y + e, b x + d y + f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

Point apply(const Affine& m, Point p);
// The transform that applies `second` after `first`.
Affine then(const Affine& first, const Affine& second);
Affine translation(double dx, double dy);
Affine rotation(double degrees, Point about = {});
// The reflection across the line through a and b (identity for a zero-length line).
Affine reflection(Point a, Point b);

std::vector<Segment> segments(const Subpath& subpath);
Point point_on(const Segment& segment, double t);
// de Casteljau split at t; a straight segment splits into two straight ones.
std::pair<Segment, Segment> split(const Segment& segment, double t);
// The exact box, with the extremes of every cubic.
Box path_box(std::span<const Subpath> subpaths);

// Handles move with their nodes; the identity returns the input unchanged.
std::vector<Subpath> transform(std::vector<Subpath> subpaths, const Affine& m);

inline constexpr double kPathFlatness = 0.05;  // mm, the default flattening tolerance
// Subdivides every curved segment at its middle until both handles lie within `tolerance` of the
// chord (at most 16 levels). A closed subpath does not repeat its first point.
Polygon flatten(const Subpath& subpath, double tolerance = kPathFlatness);

// "M", "L", "C" and "Z" commands with up to 3 decimals and no separators between commands.
std::string path_data(std::span<const Subpath> subpaths);

// Builds subpaths command by command.
class PathBuilder {
 public:
  PathBuilder& move(Point p);
  // Ignored when p is within 1e-9 of the current point.
  PathBuilder& line(Point p);
  PathBuilder& cubic(Point c1, Point c2, Point p);
  // An elliptical arc from start_deg to end_deg, in cubic pieces of at most 90 degrees; it starts with
  // a line from the current point (or a move when there is none).
  PathBuilder& arc(Point centre, double rx, double ry, double start_deg, double end_deg);
  // A last node within 1e-7 of the first is merged into it, keeping its incoming handle.
  PathBuilder& close();
  // The subpaths built; an open subpath of one node is dropped.
  std::vector<Subpath> done();

 private:
  std::vector<Subpath> subpaths_;
  bool open_ = false;  // the last subpath still takes nodes
};

}  // namespace corvane::geometry
