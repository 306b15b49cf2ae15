/*
 * Reads ASCII DXF text in three passes: read_groups splits it into code and value pairs, parse
 * sorts the pairs into top-level entities, named blocks and the $INSUNITS code, and Drawer walks
 * the entities. Drawer recurses into block references with composed affine transforms and flattens
 * each entity into point contours, counting visits and points against caps. read_dxf then moves
 * the contours to millimetres with the bounding box's top-left at 0, 0 and y down, and may
 * override a unit that would make the drawing implausibly large. dxf_to_svg writes the result as
 * SVG paths. Group values are views into the input text, so that text must outlive the read.
 */
#include "studio/document/writers/dxf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "studio/document/geometry/path.h"
#include "studio/document/numbers.h"

namespace corvane::writers {
namespace {

using geometry::Affine;
using geometry::Contour;
using geometry::Point;

constexpr double kPi = std::numbers::pi;
// read_dxf divides this by the unit's millimetre factor, so the Drawer works in drawing units: for
// inches it uses 0.05 / 25.4 ≈ 0.00197.
constexpr double kArcTolerance = 0.05;  // mm
// Caps the steps of one arc, so a huge radius or sweep yields at most 721 points.
constexpr int kMaxArcSteps = 720;
// Block references deeper than this are not followed; each one is counted as a skipped INSERT.
constexpr int kMaxNesting = 8;
// Used by read_dxf's unit check: a size over this in millimetres is taken to mean the unit is
// wrong.
constexpr double kPlausibleSize = 5000;  // mm
// Entities visited, block references included: stops a chain of blocks that fans out without end.
constexpr std::size_t kMaxVisits = 2'000'000;
constexpr char kNotDxf[] = "This is not an ASCII DXF file.";
constexpr char kTooDetailed[] = "The drawing is too detailed.";

struct Group {
  int code;
  std::string_view value;
};

// A leading '+' is dropped because from_chars rejects it. A parse error, an out-of-range value or
// a non-finite result (from_chars accepts "inf" and "nan") gives the fallback. Text after a valid
// number is ignored, so "1.5abc" reads as 1.5.
double value_number(std::string_view v, double fallback = 0) {
  double out = fallback;
  const char* begin = v.data();
  const char* end = v.data() + v.size();
  if (begin != end && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, out);
  return ec == std::errc{} && std::isfinite(out) ? out : fallback;
}

// An entity: its type and groups; a POLYLINE keeps its VERTEX entities.
struct Entity {
  std::string_view type;
  std::vector<Group> groups;
  std::vector<Entity> vertices;

  // Only the first group with the code counts, so a repeated code such as LWPOLYLINE's 10 must be
  // read by walking `groups` instead.
  const std::string_view* first(int code) const {
    for (const Group& g : groups)
      if (g.code == code) return &g.value;
    return nullptr;
  }
  double number(int code, double fallback = 0) const {
    const std::string_view* v = first(code);
    return v == nullptr ? fallback : value_number(*v, fallback);
  }
  int integer(int code, int fallback = 0) const {
    const double v = number(code, fallback);
    // Truncates toward zero, so "70.9" reads as 70; magnitudes of 1e9 or more, which would
    // overflow an int, give the fallback.
    return std::abs(v) < 1e9 ? static_cast<int>(v) : fallback;
  }
  std::string_view text(int code) const {
    const std::string_view* v = first(code);
    return v ? *v : std::string_view{};
  }
};

// Strips the trailing '\r' as well, so files with CRLF line ends parse like LF ones.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The code and value pairs; nothing when a code line is not an integer.
std::optional<std::vector<Group>> read_groups(std::string_view text) {
  std::vector<Group> groups;
  std::size_t at = 0;
  // Yields the next line without its '\n' and returns false only when the text is used up.
  auto next_line = [&](std::string_view& line) {
    if (at >= text.size()) return false;
    const std::size_t end = text.find('\n', at);
    line = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    return true;
  };
  std::string_view code_line, value;
  while (next_line(code_line)) {
    code_line = trimmed(code_line);
    // An empty last line ends the input; an empty line anywhere else fails the integer parse
    // below.
    if (code_line.empty() && at >= text.size()) break;
    int code = 0;
    auto [stop, ec] = std::from_chars(code_line.data(), code_line.data() + code_line.size(), code);
    // The whole trimmed code line must be an integer, otherwise the read fails and read_dxf
    // reports kNotDxf.
    if (ec != std::errc{} || stop != code_line.data() + code_line.size()) return std::nullopt;
    // A code with no value line after it is dropped.
    if (!next_line(value)) break;
    groups.push_back({code, trimmed(value)});
    // Stops at 0/EOF, so bytes after it are never examined.
    if (code == 0 && groups.back().value == "EOF") break;
  }
  return groups;
}

struct Block {
  Point base;
  std::vector<Entity> entities;
};

struct Parsed {
  int insunits = 0;
  std::vector<Entity> entities;
  std::unordered_map<std::string, Block> blocks;
};

// Sections, blocks and entities from the pairs.
Parsed parse(const std::vector<Group>& groups) {
  Parsed out;
  std::string_view section;
  Block* block = nullptr;
  std::vector<Entity>* target = nullptr;
  Entity* polyline = nullptr;  // the POLYLINE collecting VERTEX entities
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Group& g = groups[i];
    if (g.code != 0) continue;
    if (g.value == "SECTION") {
      // The section name is taken only when the very next group has code 2.
      section = i + 1 < groups.size() && groups[i + 1].code == 2 ? groups[i + 1].value : std::string_view{};
      // Only ENTITIES collects at top level. BLOCKS waits for a BLOCK entity, and other sections
      // such as TABLES discard their entities.
      target = section == "ENTITIES" ? &out.entities : nullptr;
      polyline = nullptr;
      continue;
    }
    if (g.value == "ENDSEC") {
      section = {};
      target = nullptr;
      continue;
    }
    Entity entity{g.value, {}, {}};
    std::size_t k = i + 1;
    for (; k < groups.size() && groups[k].code != 0; ++k) entity.groups.push_back(groups[k]);
    // Resumes the outer loop at the next 0 group.
    i = k - 1;
    // HEADER variables are read by the second loop below, not as entities.
    if (section == "HEADER") continue;
    if (section == "BLOCKS") {
      if (entity.type == "BLOCK") {
        // unordered_map keeps element addresses across rehashing, so `block` and `target` stay
        // valid while later blocks are added. A repeated name reuses the same Block, overwriting
        // its base and appending to its entities.
        block = &out.blocks[std::string(entity.text(2))];
        block->base = {entity.number(10), entity.number(20)};
        target = &block->entities;
        polyline = nullptr;
        continue;
      }
      if (entity.type == "ENDBLK") {
        target = nullptr;
        continue;
      }
    }
    // Entities outside ENTITIES and outside BLOCK/ENDBLK pairs are dropped.
    if (target == nullptr) continue;
    // A VERTEX with no open POLYLINE falls through and is stored as an entity of its own, which
    // the Drawer then counts as skipped.
    if (entity.type == "VERTEX" && polyline != nullptr) {
      polyline->vertices.push_back(std::move(entity));
      continue;
    }
    if (entity.type == "SEQEND") {
      polyline = nullptr;
      continue;
    }
    target->push_back(std::move(entity));
    // The pointer into `target` is valid only until the next push_back to it, and every entity
    // other than VERTEX and SEQEND resets it here first.
    polyline = target->back().type == "POLYLINE" ? &target->back() : nullptr;
  }
  // $INSUNITS: the value after "9 $INSUNITS".
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i].code == 9 && groups[i].value == "$INSUNITS" && groups[i + 1].code == 70) {
      int units = 0;
      // Of several $INSUNITS, the last one wins. A failed parse leaves 0, which matches no entry
      // in kUnits and is read as millimetres.
      std::from_chars(groups[i + 1].value.data(), groups[i + 1].value.data() + groups[i + 1].value.size(), units);
      out.insunits = units;
    }
  return out;
}

// A turn from one angle to another counter-clockwise, in (0, 2π]: equal angles make a full turn.
// Angles of any size are taken modulo a turn first, so no loop runs over them.
double counter_clockwise(double sweep) {
  sweep = std::fmod(sweep, 2 * kPi);
  return sweep <= 1e-12 ? sweep + 2 * kPi : sweep;
}

struct UnitName {
  int code;
  double mm;
  const char* name;
};
// A code missing here (0, 3 and others) leaves no unit, so read_dxf uses factor 1 and names the
// unit "mm".
constexpr UnitName kUnits[] = {{1, 25.4, "inches"},     {2, 304.8, "feet"}, {4, 1, "mm"},      {5, 10, "cm"},
                               {6, 1000, "m"},          {8, 0.0000254, "microinches"},
                               {9, 0.0254, "mils"},     {10, 914.4, "yards"}};

// Turns entities into polylines in drawing units through the block transforms.
class Drawer {
 public:
  // `tolerance` is in drawing units. `parsed_` is a reference, so the Parsed must outlive the
  // Drawer.
  Drawer(const Parsed& parsed, std::size_t max_points, double tolerance)
      : parsed_(parsed), max_points_(max_points), tolerance_(tolerance) {}

  // Returns false to abort the whole read once the visit or point cap is passed. Visits are
  // counted before the paper-space test, and paper-space entities are not counted as skipped.
  bool draw(const std::vector<Entity>& entities, const Affine& m, int depth) {
    for (const Entity& e : entities) {
      if (++visits_ > kMaxVisits) return false;
      if (e.integer(67) == 1) continue;  // paper space
      if (!draw_entity(e, m, depth)) return false;
    }
    return true;
  }

  // Contours already mapped through every enclosing block transform, in top-level drawing units.
  std::vector<Contour> lines;
  std::map<std::string, int> skipped;

 private:
  bool draw_entity(const Entity& e, const Affine& m, int depth) {
    // Only the sign of the extrusion's z (group 230, default 1) is used: a negative z means the
    // entity's own x axis is mirrored.
    const bool mirrored = e.number(230, 1) < 0;
    // Flips x before applying m. LINE and SPLINE are given the unflipped m.
    const Affine ocs = mirrored ? geometry::then(Affine{-1, 0, 0, 1, 0, 0}, m) : m;
    if (e.type == "LINE") return add({{{e.number(10), e.number(20)}, {e.number(11), e.number(21)}}, false}, m);
    if (e.type == "CIRCLE" || e.type == "ARC") {
      const double r = e.number(40);
      // The negated test also rejects NaN, as well as zero and negative radii.
      if (!(r > 0)) return skip(e.type);
      const bool circle = e.type == "CIRCLE";
      // DXF gives arc angles in degrees. Example: start 90° and end 0° give a sweep of −90°, which
      // becomes 270°, so the arc runs from 90° through 180° to 360°.
      const double start = circle ? 0 : std::fmod(e.number(50), 360) * kPi / 180;
      const double end = circle ? 2 * kPi : start + counter_clockwise(std::fmod(e.number(51), 360) * kPi / 180 - start);
      // Circles are closed contours and arcs open ones.
      return add({arc({e.number(10), e.number(20)}, r, r, 0, start, end), circle}, ocs);
    }
    if (e.type == "ELLIPSE") return ellipse(e, ocs);
    if (e.type == "LWPOLYLINE") return lwpolyline(e, ocs);
    if (e.type == "POLYLINE") return polyline(e, ocs);
    if (e.type == "SPLINE") return spline(e, m);
    if (e.type == "INSERT") return insert(e, m, depth);
    // Unknown types are tallied under their own name; returning true lets drawing go on.
    return skip(e.type);
  }

  bool skip(std::string_view type) {
    ++skipped[std::string(type)];
    return true;
  }

  // A contour of fewer than two points is dropped without counting. Points are counted before they
  // are transformed, so passing the cap stores nothing.
  bool add(Contour line, const Affine& m) {
    if (line.points.size() < 2) return true;
    points_ += line.points.size();
    if (points_ > max_points_) return false;
    for (Point& p : line.points) p = geometry::apply(m, p);
    lines.push_back(std::move(line));
    return true;
  }

  // Steps so that each chord deviates at most the tolerance; a quarter turn for tiny radii.
  int arc_steps(double r, double sweep) const {
    // A chord subtending θ at radius r strays r(1 − cos(θ/2)) from the arc, which equals the
    // tolerance at θ = 2·acos(1 − tol / r). Example: r = 10 and tol = 0.05 give a step of about
    // 0.2 rad, so a full circle takes ceil(6.283 / 0.2) = 32 steps.
    const double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : kPi / 2;
    const double steps = std::ceil(std::abs(sweep) / std::max(step, 1e-9));
    return static_cast<int>(std::clamp(std::isfinite(steps) ? steps : 1.0, 1.0, double(kMaxArcSteps)));
  }

  // Returns steps + 1 points, both ends included. The step count uses the larger radius, so an
  // ellipse is never coarser than the tolerance allows.
  std::vector<Point> arc(Point c, double rx, double ry, double rotation, double start, double end) const {
    const int steps = arc_steps(std::max(rx, ry), end - start);
    const double cs = std::cos(rotation), sn = std::sin(rotation);
    std::vector<Point> points;
    for (int k = 0; k <= steps; ++k) {
      const double t = start + (end - start) * k / steps;
      const double x = rx * std::cos(t), y = ry * std::sin(t);
      points.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    }
    return points;
  }

  bool ellipse(const Entity& e, const Affine& m) {
    // Group 11/21 is the major axis end relative to the centre, group 40 is the minor-to-major
    // ratio, and groups 41/42 are parameters in radians.
    const Point major{e.number(11), e.number(21)};
    const double rx = std::hypot(major.x, major.y), ry = rx * e.number(40, 1);
    if (!(rx > 0) || !(ry > 0)) return skip(e.type);
    const double start = std::fmod(e.number(41, 0), 2 * kPi);
    // A missing group 42 defaults to a full turn, and equal start and end also give 2π through
    // counter_clockwise, so both draw a closed ellipse.
    const double sweep = counter_clockwise(std::fmod(e.number(42, 2 * kPi), 2 * kPi) - start);
    const bool closed = sweep >= 2 * kPi - 1e-9;
    const double end = closed ? start + 2 * kPi : start + sweep;
    return add({arc({e.number(10), e.number(20)}, rx, ry, std::atan2(major.y, major.x), start, end), closed}, m);
  }

  // The points from a to b along a bulge (the tangent of a quarter of the included angle), b excluded.
  void bulge_to(std::vector<Point>& out, Point a, Point b, double bulge) const {
    out.push_back(a);
    if (std::abs(bulge) < 1e-12 || !std::isfinite(bulge)) return;
    // A negative bulge turns clockwise. Example: bulge 1 gives angle π, a half circle; r = chord /
    // 2 and offset = chord / 2 / tan(π/2) ≈ 0, so the centre is the chord's midpoint.
    const double angle = 4 * std::atan(bulge);
    const double chord = geometry::distance(a, b);
    // Coincident ends add only a.
    if (chord <= 0) return;
    const double r = chord / (2 * std::sin(std::abs(angle) / 2));
    // The centre lies off the chord's middle: left of a -> b for a counter-clockwise turn under half a turn.
    const double offset = chord / 2 / std::tan(angle / 2);
    const Point c{(a.x + b.x) / 2 - (b.y - a.y) / chord * offset, (a.y + b.y) / 2 + (b.x - a.x) / chord * offset};
    const double start = std::atan2(a.y - c.y, a.x - c.x);
    std::vector<Point> points = arc(c, r, r, 0, start, start + angle);
    // Drops the arc's first point, a, which is already pushed, and its last, b, which the next
    // vertex or the closing adds. arc returns at least two points, so the range is never reversed.
    out.insert(out.end(), points.begin() + 1, points.end() - 1);
  }

  // Each vertex's bulge shapes the segment to the next vertex. The last vertex's bulge is used
  // only for the closing segment of a closed contour, whose start point is not repeated. A single
  // vertex gives one point, which add drops.
  bool vertices(std::vector<std::pair<Point, double>> v, bool closed, const Affine& m) {
    Contour line{{}, closed};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i + 1 < v.size()) bulge_to(line.points, v[i].first, v[i + 1].first, v[i].second);
      else if (closed && v.size() > 1) bulge_to(line.points, v[i].first, v[0].first, v[i].second);
      else line.points.push_back(v[i].first);
    }
    return add(std::move(line), m);
  }

  bool lwpolyline(const Entity& e, const Affine& m) {
    std::vector<std::pair<Point, double>> v;
    for (std::size_t i = 0; i < e.groups.size(); ++i) {
      const Group& g = e.groups[i];
      // Each 10 starts a new vertex, and the following 20 and 42 fill it in; a 20 or 42 before any
      // 10 is ignored.
      if (g.code == 10) v.push_back({{value_number(g.value), 0}, 0});
      else if (g.code == 20 && !v.empty()) v.back().first.y = value_number(g.value);
      else if (g.code == 42 && !v.empty()) v.back().second = value_number(g.value);
    }
    return vertices(std::move(v), (e.integer(70) & 1) != 0, m);
  }

  bool polyline(const Entity& e, const Affine& m) {
    const int flags = e.integer(70);
    // Bits 16 and 64 are the DXF polygon-mesh and polyface-mesh flags; such entities are tallied
    // as "MESH", not drawn.
    if ((flags & (16 | 64)) != 0) return skip("MESH");
    std::vector<std::pair<Point, double>> v;
    for (const Entity& vertex : e.vertices)
      if ((vertex.integer(70) & 16) == 0) v.push_back({{vertex.number(10), vertex.number(20)}, vertex.number(42)});
    return vertices(std::move(v), (flags & 1) != 0, m);
  }

  bool spline(const Entity& e, const Affine& m) {
    // The degree defaults to 3 and is clamped to 1–10.
    const int degree = std::clamp(e.integer(71, 3), 1, 10);
    std::vector<double> knots, weights;
    std::vector<Point> control, fit;
    for (const Group& g : e.groups) {
      if (g.code == 40) knots.push_back(value_number(g.value));
      else if (g.code == 41) weights.push_back(value_number(g.value, 1));
      else if (g.code == 10) control.push_back({value_number(g.value), 0});
      else if (g.code == 20 && !control.empty()) control.back().y = value_number(g.value);
      else if (g.code == 11) fit.push_back({value_number(g.value), 0});
      else if (g.code == 21 && !fit.empty()) fit.back().y = value_number(g.value);
    }
    const bool closed = (e.integer(70) & 1) != 0;
    const std::size_t n = control.size();
    // Control points need a knot vector of n + degree + 1 values. Example: a cubic with 4 control
    // points needs 8 knots. Weights of the wrong count are replaced by 1s.
    if (n > static_cast<std::size_t>(degree) && knots.size() == n + degree + 1) {
      if (weights.size() != n) weights.assign(n, 1.0);
      return add({de_boor_points(degree, control, weights, knots), closed}, m);
    }
    // Fit points are joined with straight segments, not interpolated.
    if (fit.size() >= 2) return add({fit, closed}, m);
    return skip(e.type);
  }

  // Each knot span sampled in clamp(ceil(control polygon length / 2), 4, 32) steps (one for degree 1).
  static std::vector<Point> de_boor_points(int p, const std::vector<Point>& c, const std::vector<double>& w,
                                           const std::vector<double>& u) {
    std::vector<Point> out;
    const std::size_t n = c.size();
    for (std::size_t span = static_cast<std::size_t>(p); span < n; ++span) {
      // An empty span, from repeated knots, adds no points.
      if (!(u[span + 1] > u[span])) continue;
      double length = 0;
      for (std::size_t j = span - p; j < span; ++j) length += geometry::distance(c[j], c[j + 1]);
      const int steps = p == 1 ? 1 : static_cast<int>(std::clamp(std::ceil(length / 2), 4.0, 32.0));
      // Each span after the first starts at k = 1, because its first point equals the previous
      // span's last.
      for (int k = out.empty() ? 0 : 1; k <= steps; ++k) {
        const double t = u[span] + (u[span + 1] - u[span]) * k / steps;
        // de Boor in homogeneous coordinates.
        struct H {
          double x, y, w;
        };
        std::vector<H> d;
        for (std::size_t j = 0; j <= static_cast<std::size_t>(p); ++j) {
          const std::size_t i = span - p + j;
          // Weighted points, so the rational curve is evaluated as a polynomial one and divided
          // back by w at the end.
          d.push_back({c[i].x * w[i], c[i].y * w[i], w[i]});
        }
        for (int r = 1; r <= p; ++r)
          for (int j = p; j >= r; --j) {
            const std::size_t i = span - p + j;
            const double den = u[i + p - r + 1] - u[i];
            // A zero denominator from repeated knots gives a = 0 instead of a division by zero.
            const double a = den > 0 ? (t - u[i]) / den : 0;
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y, (1 - a) * d[j - 1].w + a * d[j].w};
          }
        const H& h = d[p];
        out.push_back(h.w != 0 ? Point{h.x / h.w, h.y / h.w} : Point{h.x, h.y});
      }
    }
    return out;
  }

  bool insert(const Entity& e, const Affine& m, int depth) {
    // Depth stops cycles, where a block refers to itself. Fan-out, where blocks repeatedly
    // reference others, is stopped by kMaxVisits in draw.
    if (depth >= kMaxNesting) return skip("INSERT");
    auto found = parsed_.blocks.find(std::string(e.text(2)));
    if (found == parsed_.blocks.end()) return skip("INSERT");
    const Block& block = found->second;
    // Group 41 is the x scale and 42 the y scale; both default to 1.
    const double sx = e.number(41, 1), sy = e.number(42, 1);
    const double mirror = e.number(230, 1) < 0 ? -1 : 1;
    // Block point -> base point subtracted -> scaled -> turned -> placed (-> mirrored) -> parent.
    Affine local = geometry::translation(-block.base.x, -block.base.y);
    local = geometry::then(local, Affine{sx, 0, 0, sy, 0, 0});
    local = geometry::then(local, geometry::rotation(e.number(50), {0, 0}));
    local = geometry::then(local, geometry::translation(e.number(10), e.number(20)));
    // The mirror comes after placement, so it flips about the parent's y axis.
    local = geometry::then(local, Affine{mirror, 0, 0, 1, 0, 0});
    return draw(block.entities, geometry::then(local, m), depth + 1);
  }

  const Parsed& parsed_;
  std::size_t max_points_;
  double tolerance_;
  // Total points over all contours, compared with max_points_ in add.
  std::size_t points_ = 0;
  std::size_t visits_ = 0;
};

}  // namespace

DxfReadResult read_dxf(std::string_view text, std::size_t max_points) {
  DxfReadResult result;
  const std::optional<std::vector<Group>> groups = read_groups(text);
  if (!groups) {
    result.error = kNotDxf;
    return result;
  }
  const Parsed parsed = parse(*groups);
  const UnitName* unit = nullptr;
  for (const UnitName& u : kUnits)
    if (u.code == parsed.insunits) unit = &u;
  double factor = unit ? unit->mm : 1;
  Drawer drawer(parsed, max_points, kArcTolerance / factor);
  if (!drawer.draw(parsed.entities, Affine{}, 0)) {
    result.error = kTooDetailed;
    return result;
  }
  if (drawer.lines.empty()) {
    result.error = "The DXF has no outlines.";
    return result;
  }
  geometry::Box box;
  for (const Contour& line : drawer.lines)
    for (const Point& p : line.points) box.add(p);
  // The larger extent in drawing units, before any unit factor.
  const double raw = std::max(box.width(), box.height());
  DxfDrawing& drawing = result.drawing;
  drawing.units = unit ? unit->name : "mm";
  // A unit that makes the drawing implausibly large is more likely wrong than the numbers.
  if (raw * factor > kPlausibleSize && raw <= kPlausibleSize && factor != 1) {
    drawing.warnings.push_back("The file says its units are " + std::string(unit->name) + ", but that would make it " +
                               format_number(round_half_up(raw * factor / 1000 * 10) / 10) +
                               " m wide, so it was read in millimetres.");
    factor = 1;
    drawing.units = "mm";
  }
  for (Contour& line : drawer.lines) {
    Contour out{{}, line.closed};
    out.points.reserve(line.points.size());
    // Moves min x to 0 and flips y so max y becomes 0. Example in inches: (min_x + 10, max_y − 5)
    // becomes (254, 127).
    for (const Point& p : line.points) out.points.push_back({(p.x - box.min_x) * factor, (box.max_y - p.y) * factor});
    drawing.lines.push_back(std::move(out));
  }
  drawing.width = box.width() * factor;
  drawing.height = box.height() * factor;
  drawing.skipped = std::move(drawer.skipped);
  return result;
}

std::string dxf_to_svg(const DxfDrawing& drawing) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  // A zero-size drawing, such as a single horizontal line, still gets a positive SVG size.
  const double w = std::max(drawing.width, 0.01), h = std::max(drawing.height, 0.01);
  std::string size;
  append_rounded(size, w, 2);
  std::string height;
  append_rounded(height, h, 2);
  out += size + "mm\" height=\"" + height + "mm\" viewBox=\"0 0 " + size + " " + height + "\">\n";
  // Contours are grouped 400 to a path element.
  constexpr std::size_t kPerPath = 400;
  for (std::size_t first = 0; first < drawing.lines.size(); first += kPerPath) {
    out += "<path fill=\"none\" stroke=\"#FF0000\" stroke-width=\"0.2\" d=\"";
    for (std::size_t i = first; i < std::min(drawing.lines.size(), first + kPerPath); ++i) {
      const Contour& line = drawing.lines[i];
      std::string last;
      for (std::size_t k = 0; k < line.points.size(); ++k) {
        std::string point;
        append_rounded(point, line.points[k].x, 2);
        point += ' ';
        append_rounded(point, line.points[k].y, 2);
        // A point whose two-decimal text repeats the previous one is not written, so no
        // zero-length segment is emitted; a contour's first point is always written.
        if (k > 0 && point == last) continue;
        // Only the first contour of a path starts without a leading space.
        out += k == 0 ? (i == first ? "M " : " M ") : " L";
        out += point;
        last = std::move(point);
      }
      if (line.closed) out += " Z";
    }
    out += "\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace corvane::writers
