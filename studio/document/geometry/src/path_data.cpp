/*
 * Parses SVG-style path data and turns it into polylines or cubic subpaths. PathCommandReader
 * walks the text, resolves relative, shorthand and repeated commands into absolute drawing steps,
 * and calls a sink for each; FlatteningSink collects point contours for parse_path_data, while
 * CurveSink feeds a PathBuilder for parse_path_curves. The reader refuses text that does not open
 * with a move, and it passes the current pen as each step's start. The rest writes polygons back
 * as path data, fits the largest closed contour into a box and flattens font outline commands into
 * polygons in millimetres.
 */
#include "studio/document/geometry/path_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/geometry/src/construction.h"
#include "studio/document/numbers.h"

namespace corvane::geometry {

namespace {

constexpr double kPathTolerance = 0.05;   // mm, curves of path data
constexpr double kGlyphTolerance = 0.02;  // mm, curves of font outlines
constexpr double kGlyphSpacing = 0.01;    // mm, closer glyph points are dropped
constexpr char kMustStartWithM[] = "The path data must start with M.";
constexpr char kNotValid[] = "The path data is not valid.";

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }
bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// How many numbers one use of a command takes; -1 for a letter that is no command.
int arity(char command) {
  // OR-ing with 0x20 folds an upper-case ASCII letter to lower case, so 'C' and 'c' share an
  // arity.
  switch (command | 0x20) {  // lower case
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'a': return 7;
    case 'z': return 0;
    default: return -1;
  }
}

// Pieces a curve of control-polygon length `length` is flattened into.
int curve_pieces(double length) {
  // Pieces grow with the square root of the length: 5 mm gives ceil(sqrt(100) × 0.6) = 6. A
  // non-finite result falls back to 2, and the count stays between 2 and 200.
  double pieces = std::ceil(std::sqrt(length / kPathTolerance) * 0.6);
  return static_cast<int>(std::clamp(std::isfinite(pieces) ? pieces : 2.0, 2.0, 200.0));
}

constexpr double kCadTolerance = 0.02;  // mm

// A non-finite wish, such as one from an infinite length, falls to the lower bound.
int clamped_count(double wanted, double low, double high) {
  return static_cast<int>(std::clamp(std::isfinite(wanted) ? wanted : low, low, high));
}

// CAD segments of a curve of control-polygon length `length`, and of an arc of `sweep` radians on radius r.
int cad_curve_pieces(double length) { return clamped_count(std::ceil(std::sqrt(length / kCadTolerance) * 0.7), 4, 256); }
// 2 acos(1 − tolerance / r) is the widest chord angle whose sagitta stays within tolerance; r = 10
// gives about 0.1265 rad, so a full turn takes 50 pieces. The max keeps acos defined when r is
// below half the tolerance.
int cad_arc_pieces(double r, double sweep) {
  return clamped_count(std::ceil(std::abs(sweep) / (2 * std::acos(std::max(-1.0, 1 - kCadTolerance / r)))), 4, 256);
}

// Pieces of a glyph curve; the cap only matters for absurd outlines.
int glyph_pieces(double wanted) {
  // A NaN or infinite wish gives one piece.
  return static_cast<int>(std::clamp(std::isfinite(wanted) ? std::ceil(wanted) : 1.0, 1.0, 1000.0));
}

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The centre form of an SVG arc from p0 to p (radii scaled up when too small); nothing when the arc is
// no arc (same end points) or a line (a zero radius).
struct ArcCentre {
  Point centre;
  double rx = 0, ry = 0;
  double cos_phi = 1, sin_phi = 0;
  double theta1 = 0, delta = 0;  // radians
  // Scales the unit-circle point by the radii and rotates it by phi about the centre; tangent is
  // the derivative of the same expression.
  Point at(double theta) const {
    double ex = rx * std::cos(theta), ey = ry * std::sin(theta);
    return {centre.x + cos_phi * ex - sin_phi * ey, centre.y + sin_phi * ex + cos_phi * ey};
  }
  Point tangent(double theta) const {
    double ex = -rx * std::sin(theta), ey = ry * std::cos(theta);
    return {cos_phi * ex - sin_phi * ey, sin_phi * ex + cos_phi * ey};
  }
};

// Example: p0 = (0, 0), p = (2, 0), rx = ry = 1, no rotation, sweep set. lambda is 1 and num is 0,
// so the centre is (1, 0), theta1 = π, theta2 = 0, and delta = −π becomes +π.
std::optional<ArcCentre> arc_centre(Point p0, double rx, double ry, double rotation_deg, bool large, bool sweep,
                                    Point p) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (distance(p0, p) <= 1e-12 || rx <= 1e-12 || ry <= 1e-12) return std::nullopt;
  double phi = rotation_deg * std::numbers::pi / 180;
  double cs = std::cos(phi), sn = std::sin(phi);
  double hx = (p0.x - p.x) / 2, hy = (p0.y - p.y) / 2;
  double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
  double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // A lambda above 1 means the radii cannot span both ends, so both grow by its square root until
  // they just do, which puts the centre on the midpoint of the chord.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // The max absorbs a slightly negative ratio from rounding; the sign picks one of the two
  // possible centres, negative when the large-arc and sweep flags agree.
  double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
  double cxp = k * rx * y1 / ry, cyp = -k * ry * x1 / rx;
  ArcCentre arc;
  arc.centre = {cs * cxp - sn * cyp + (p0.x + p.x) / 2, sn * cxp + cs * cyp + (p0.y + p.y) / 2};
  arc.rx = rx;
  arc.ry = ry;
  arc.cos_phi = cs;
  arc.sin_phi = sn;
  arc.theta1 = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
  double theta2 = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx);
  arc.delta = theta2 - arc.theta1;
  // delta is made positive when the sweep flag is set and negative when it is not.
  if (sweep && arc.delta < 0) arc.delta += 2 * std::numbers::pi;
  if (!sweep && arc.delta > 0) arc.delta -= 2 * std::numbers::pi;
  return arc;
}

// Reads path data command by command and hands each drawing step to the sink in absolute coordinates:
// move(p), line(p0, p), cubic(p0, c1, c2, p), quadratic(p0, c1, p), arc(p0, rx, ry, rotation, large,
// sweep, p) and close(). Stops at the first fault with its sentence; the sink keeps what came before.
template <class Sink>
class PathCommandReader {
 public:
  PathCommandReader(std::string_view data, Sink& sink) : text_(data), sink_(sink) {}

  // Empty when the whole text was read, else the sentence of the fault.
  const char* read() {
    skip_separators();
    if (at_end()) return nullptr;
    // Only separators may come before the first command, and that command must be a move.
    if ((text_[at_] | 0x20) != 'm') return kMustStartWithM;
    char command = 0;
    while (true) {
      skip_separators();
      if (at_end()) break;
      char c = text_[at_];
      // A number with no letter before it repeats the previous command with new arguments; a
      // repeated move draws lines, and Z takes no numbers, so numbers after it are a fault.
      if (starts_number(c)) {
        if (command == 0 || (command | 0x20) == 'z') return kNotValid;
        if (command == 'M') command = 'L';  // pairs after a move draw lines
        if (command == 'm') command = 'l';
      } else {
        if (arity(c) < 0) return kNotValid;
        command = c;
        ++at_;
      }
      // run reads exactly the command's arity; a short or malformed group fails the whole text.
      if (!run(command)) return kNotValid;
    }
    return nullptr;
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }

  void skip_separators() {
    while (at_ < text_.size() && is_separator(text_[at_])) ++at_;
  }

  // from_chars does not take a leading plus, so the sign is read first and a digit or dot must
  // follow, which also rejects a doubled sign and words such as inf. Reading ends where from_chars
  // stops, so numbers may touch: "1.5.5" reads 1.5 then .5, and "1-2" reads 1 then −2. at_ moves
  // only on success.
  bool number(double& out) {
    skip_separators();
    if (at_end()) return false;
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    bool negative = *begin == '-';
    if (*begin == '-' || *begin == '+') ++begin;
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.')) return false;
    auto [stop, error] = std::from_chars(begin, end, out, std::chars_format::general);
    if (error != std::errc{} || !std::isfinite(out)) return false;
    if (negative) out = -out;
    at_ = static_cast<std::size_t>(stop - text_.data());
    return true;
  }

  // Arc flags may be written without separators ("a5 5 0 011 2 2").
  bool flag(double& out) {
    // Exactly one character is taken, so "01" yields two flags.
    skip_separators();
    if (at_end() || (text_[at_] != '0' && text_[at_] != '1')) return false;
    out = text_[at_] - '0';
    ++at_;
    return true;
  }

  bool run(char command) {
    // Room for the longest command, the arc's seven values, whose fourth and fifth are read as
    // flags.
    double v[7];
    int count = arity(command);
    char lower = static_cast<char>(command | 0x20);
    for (int i = 0; i < count; ++i) {
      bool read = lower == 'a' && (i == 3 || i == 4) ? flag(v[i]) : number(v[i]);
      if (!read) return false;
    }
    // A lower-case letter is relative to the pen: 'l 3 4' from (10, 10) draws to (13, 14).
    bool relative = command == lower;
    Point base = relative ? pen_ : Point{};
    auto at = [&](int i) { return Point{base.x + v[i], base.y + v[i + 1]}; };
    Point to = pen_;
    switch (lower) {
      case 'm':
        to = at(0);
        start_ = to;
        sink_.move(to);
        break;
      case 'l': to = at(0); sink_.line(pen_, to); break;
      // H and V keep the pen's other coordinate, and only the named one is relative or absolute.
      case 'h': to = {(relative ? pen_.x : 0) + v[0], pen_.y}; sink_.line(pen_, to); break;
      case 'v': to = {pen_.x, (relative ? pen_.y : 0) + v[0]}; sink_.line(pen_, to); break;
      case 'c': to = at(4); curve('c', at(0), at(2), to); break;
      case 's': to = at(2); curve('c', smooth_control('c'), at(0), to); break;
      // A quadratic passes its single control point twice; curve keeps only the first for
      // quadratics.
      case 'q': to = at(2); curve('q', at(0), at(0), to); break;
      case 't': to = at(0); { Point c = smooth_control('q'); curve('q', c, c, to); } break;
      case 'a': to = at(5); sink_.arc(pen_, v[0], v[1], v[2], v[3] != 0, v[4] != 0, to); break;
      // Z returns the pen to the subpath start, so a following relative command is measured from
      // there.
      case 'z': to = start_; sink_.close(); break;
      default: return false;
    }
    // Any command other than a curve clears the memory, so S or T after a line use the pen as
    // their first control point.
    if (lower != 'c' && lower != 's' && lower != 'q' && lower != 't') last_curve_ = 0;
    pen_ = to;
    return true;
  }

  // A cubic (c1, c2) or a quadratic (c1 only) from the pen to p.
  void curve(char kind, Point c1, Point c2, Point p) {
    if (kind == 'c') sink_.cubic(pen_, c1, c2, p);
    else sink_.quadratic(pen_, c1, p);
    // Remembers the control point that S or T will reflect: the second for cubics, the only one
    // for quadratics.
    control_ = kind == 'c' ? c2 : c1;
    last_curve_ = kind;
  }

  // The reflection of the last control point when the previous command was the same kind of curve.
  Point smooth_control(char kind) const {
    // With pen (10, 0) and last control (8, 2), the reflection is (12, −2).
    if (last_curve_ != kind) return pen_;
    return {2 * pen_.x - control_.x, 2 * pen_.y - control_.y};
  }

  std::string_view text_;
  Sink& sink_;
  std::size_t at_ = 0;
  Point pen_;
  Point start_;
  Point control_;
  char last_curve_ = 0;  // 'c' after C or S, 'q' after Q or T
};

// Flattens what the reader hands over into contours.
class FlatteningSink {
 public:
  // CAD flattening uses the finer cad_* piece counts; otherwise the path tolerances apply.
  explicit FlatteningSink(Flattening flattening) : cad_(flattening == Flattening::cad) {}

  void move(Point p) {
    // A move ends the contour in progress before starting a new one at p.
    finish_contour();
    current_.points.push_back(p);
  }

  void line(Point p0, Point p) {
    begin_drawing(p0);
    add(p);
  }

  void cubic(Point p0, Point c1, Point c2, Point p) {
    begin_drawing(p0);
    // The control polygon's length bounds the curve's length and sets the piece count.
    const double length = distance(p0, c1) + distance(c1, c2) + distance(c2, p);
    int n = cad_ ? cad_curve_pieces(length) : curve_pieces(length);
    // Forward differences of a t³ + b t² + c t + p0 at steps of h: three additions per point.
    double h = 1.0 / n;
    Point a{-p0.x + 3 * c1.x - 3 * c2.x + p.x, -p0.y + 3 * c1.y - 3 * c2.y + p.y};
    Point b{3 * p0.x - 6 * c1.x + 3 * c2.x, 3 * p0.y - 6 * c1.y + 3 * c2.y};
    Point c{3 * (c1.x - p0.x), 3 * (c1.y - p0.y)};
    double h2 = h * h, h3 = h2 * h;
    Point f = p0;
    // First, second and third differences of the polynomial at t = 0 for step h; with n = 2 the
    // single loop pass lands on the point at t = 1/2.
    Point df{a.x * h3 + b.x * h2 + c.x * h, a.y * h3 + b.y * h2 + c.y * h};
    Point ddf{6 * a.x * h3 + 2 * b.x * h2, 6 * a.y * h3 + 2 * b.y * h2};
    Point dddf{6 * a.x * h3, 6 * a.y * h3};
    for (int i = 1; i < n; ++i) {
      f = {f.x + df.x, f.y + df.y};
      df = {df.x + ddf.x, df.y + ddf.y};
      ddf = {ddf.x + dddf.x, ddf.y + dddf.y};
      add(f);
    }
    // The end point is added exactly rather than from the sums, so rounding in the differences
    // never moves it.
    add(p);
  }

  void quadratic(Point p0, Point c1, Point p) {
    begin_drawing(p0);
    const double length = distance(p0, c1) + distance(c1, p);
    int n = cad_ ? cad_curve_pieces(length) : curve_pieces(length);
    // Forward differences of a t² + b t + p0.
    double h = 1.0 / n;
    Point a{p0.x - 2 * c1.x + p.x, p0.y - 2 * c1.y + p.y};
    Point f = p0;
    // The polynomial is a t² + 2 (c1 − p0) t + p0, so its first difference at 0 is a h² + 2 (c1 −
    // p0) h and its second is the constant 2 a h².
    Point df{a.x * h * h + 2 * (c1.x - p0.x) * h, a.y * h * h + 2 * (c1.y - p0.y) * h};
    Point ddf{2 * a.x * h * h, 2 * a.y * h * h};
    for (int i = 1; i < n; ++i) {
      f = {f.x + df.x, f.y + df.y};
      df = {df.x + ddf.x, df.y + ddf.y};
      add(f);
    }
    add(p);
  }

  void arc(Point p0, double rx, double ry, double rotation_deg, bool large, bool sweep, Point p) {
    begin_drawing(p0);
    // A zero-length arc draws nothing; no centre means a zero radius, drawn as a straight line to
    // p.
    if (distance(p0, p) <= 1e-12) return;
    std::optional<ArcCentre> arc = arc_centre(p0, rx, ry, rotation_deg, large, sweep, p);
    if (!arc) return add(p);
    // Steps as for a circle of the larger radius over the same sweep.
    const double r = std::max(arc->rx, arc->ry);
    int steps = cad_ ? cad_arc_pieces(r, arc->delta) : arc_steps(r, arc->delta, kChordTolerance);
    // The unit vector at each step turns by the step angle: one sine and cosine for the whole arc.
    double turn_cos = std::cos(arc->delta / steps), turn_sin = std::sin(arc->delta / steps);
    // (ux, uy) is the unit direction at the current angle; scaled by the radii and rotated by phi
    // it gives the same point as ArcCentre::at.
    double ux = std::cos(arc->theta1), uy = std::sin(arc->theta1);
    for (int i = 1; i < steps; ++i) {
      double next_x = ux * turn_cos - uy * turn_sin;
      uy = ux * turn_sin + uy * turn_cos;
      ux = next_x;
      double ex = arc->rx * ux, ey = arc->ry * uy;
      add({arc->centre.x + arc->cos_phi * ex - arc->sin_phi * ey, arc->centre.y + arc->sin_phi * ex + arc->cos_phi * ey});
    }
    // The last point is p itself, so rounding in the repeated rotation cannot leave a gap.
    add(p);
  }

  void close() {
    // Closing with no points does nothing; a final point within 1e-9 of the first is dropped
    // because the closed flag already joins them.
    if (current_.points.empty()) return;
    if (current_.points.size() > 1 && distance(current_.points.back(), current_.points.front()) <= 1e-9)
      current_.points.pop_back();
    current_.closed = true;
    finish_contour();
  }

  std::vector<Contour> done() {
    finish_contour();
    return std::move(contours_);
  }

 private:
  void begin_drawing(Point pen) {
    // Seeds an empty contour with the pen, so drawing right after a close continues from the
    // subpath start without a new move.
    if (current_.points.empty()) current_.points.push_back(pen);
  }

  void add(Point p) { current_.points.push_back(p); }

  void finish_contour() {
    // A contour of one point, such as a move followed by nothing, is discarded; current_ is reset
    // either way.
    if (current_.points.size() > 1) contours_.push_back(std::move(current_));
    current_ = {};
  }

  bool cad_;
  std::vector<Contour> contours_;
  Contour current_;
};

// Keeps curves as cubic handles: quadratics are raised to cubics, arcs become cubics of at most a
// quarter turn each.
class CurveSink {
 public:
  void move(Point p) { builder_.move(p); }
  // The start points are ignored because PathBuilder continues from its own last node.
  void line(Point, Point p) { builder_.line(p); }
  void cubic(Point, Point c1, Point c2, Point p) { builder_.cubic(c1, c2, p); }
  void quadratic(Point p0, Point c, Point p) {
    // Raises the quadratic to a cubic whose handles sit two thirds of the way from each end
    // towards the control point, tracing the same curve.
    builder_.cubic(lerp(p0, c, 2.0 / 3), lerp(p, c, 2.0 / 3), p);
  }
  void arc(Point p0, double rx, double ry, double rotation_deg, bool large, bool sweep, Point p) {
    if (distance(p0, p) <= 1e-12) return;
    std::optional<ArcCentre> arc = arc_centre(p0, rx, ry, rotation_deg, large, sweep, p);
    if (!arc) {
      builder_.line(p);
      return;
    }
    const double quarter = std::numbers::pi / 2;
    // A sweep of at most a full turn gives 1 to 4 pieces; the 1e-12 keeps an exact quarter turn
    // from becoming two.
    int pieces = static_cast<int>(std::clamp(std::ceil(std::abs(arc->delta) / quarter - 1e-12), 1.0, 4.0));
    double step = arc->delta / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
      double a0 = arc->theta1 + step * i, a1 = a0 + step;
      Point q0 = arc->at(a0), t0 = arc->tangent(a0), t1 = arc->tangent(a1);
      // The final piece ends exactly at p rather than at the computed point, matching the pen the
      // reader moves on to.
      Point q1 = i + 1 == pieces ? p : arc->at(a1);
      builder_.cubic({q0.x + k * t0.x, q0.y + k * t0.y}, {q1.x - k * t1.x, q1.y - k * t1.y}, q1);
    }
  }
  void close() { builder_.close(); }
  std::vector<Subpath> done() { return builder_.done(); }

 private:
  PathBuilder builder_;
};

}  // namespace

PathDataResult parse_path_data(std::string_view data, Flattening flattening) {
  FlatteningSink sink(flattening);
  PathDataResult result;
  // On a fault only the error is returned, and every contour read before it is discarded.
  if (const char* fault = PathCommandReader(data, sink).read()) {
    result.error = fault;
    return result;
  }
  result.contours = sink.done();
  return result;
}

int cad_ellipse_points(double rx, double ry) {
  // π / acos(1 − tolerance / r) points cover a full turn with the widest allowed chord, using the
  // larger radius floored at the tolerance; r = 10 gives 50 points, clamped to 12 to 256.
  const double r = std::max({rx, ry, kCadTolerance});
  return clamped_count(std::ceil(std::numbers::pi / std::acos(1 - kCadTolerance / r)), 12, 256);
}

PathCurvesResult parse_path_curves(std::string_view data) {
  CurveSink sink;
  PathCurvesResult result;
  // Unlike parse_path_data, a fault still returns the subpaths read before it, with complete set
  // to false.
  result.complete = PathCommandReader(data, sink).read() == nullptr;
  result.subpaths = sink.done();
  return result;
}


void append_polygon_path_data(std::string& out, std::span<const Point> polygon, Point offset) {
  // Appends "M x,y L x,y … Z" to out with offset added to every point; an empty polygon writes
  // nothing.
  if (polygon.empty()) return;
  bool first = true;
  for (const Point& p : polygon) {
    out += first ? "M " : " L ";
    first = false;
    append_number(out, p.x + offset.x);
    out += ',';
    append_number(out, p.y + offset.y);
  }
  out += " Z";
}

std::string polygon_path_data(std::span<const Point> polygon, Point offset) {
  std::string out;
  append_polygon_path_data(out, polygon, offset);
  return out;
}

std::optional<Polygon> fit_path_data(std::string_view data, double w, double h) {
  // Takes the closed contour of at least 3 points with the largest area, the first on a tie, and
  // scales it uniformly to fit w by h, centred. A 10 by 5 box into 20 by 20 scales by 2 to 20 by
  // 10 and shifts down by 5, and the clamp keeps rounding inside the box. A parse fault, no such
  // contour or a flat box gives nothing.
  PathDataResult parsed = parse_path_data(data);
  const Polygon* largest = nullptr;
  double largest_area = 0;
  for (const Contour& contour : parsed.contours) {
    double area = std::abs(signed_area(contour.points));
    if (contour.closed && contour.points.size() >= 3 && area > largest_area) {
      largest = &contour.points;
      largest_area = area;
    }
  }
  if (largest == nullptr) return std::nullopt;
  Box box = box_of(std::span<const Point>(*largest));
  if (!(box.width() > 0 && box.height() > 0)) return std::nullopt;
  double scale = std::min(w / box.width(), h / box.height());
  Point shift{(w - box.width() * scale) / 2, (h - box.height() * scale) / 2};
  Polygon fitted;
  fitted.reserve(largest->size());
  for (const Point& p : *largest)
    fitted.push_back({std::clamp((p.x - box.min_x) * scale + shift.x, 0.0, w),
                      std::clamp((p.y - box.min_y) * scale + shift.y, 0.0, h)});
  return fitted;
}

std::vector<Polygon> flatten_outline(std::span<const OutlineCommand> commands, const Affine& to_mm) {
  // Maps each command to millimetres with to_mm and flattens the outline into polygons, skipping
  // any point closer than kGlyphSpacing to the previous one.
  std::vector<Polygon> contours;
  Polygon current;
  Point pen;
  Point start;
  auto add = [&](Point p) {
    if (current.empty() || distance(current.back(), p) >= kGlyphSpacing) current.push_back(p);
  };
  auto finish = [&] {
    while (current.size() > 1 && distance(current.back(), current.front()) < kGlyphSpacing) current.pop_back();
    if (current.size() >= 3) contours.push_back(std::move(current));
    current.clear();
  };
  for (const OutlineCommand& command : commands) {
    Point to = apply(to_mm, command.to);
    switch (command.kind) {
      case OutlineCommand::Kind::move:
        finish();
        add(to);
        start = to;
        break;
      case OutlineCommand::Kind::line: add(to); break;
      case OutlineCommand::Kind::quadratic: {
        Point c = apply(to_mm, command.c1);
        // d is |p0 − 2c + p|; each of n pieces strays from the curve by about d / (4 n²), so n =
        // sqrt(d / (4 × tolerance)); d = 0.32 mm gives 2 pieces.
        double d = std::hypot(pen.x - 2 * c.x + to.x, pen.y - 2 * c.y + to.y);
        int n = glyph_pieces(std::sqrt(d / (4 * kGlyphTolerance)));
        for (int i = 1; i <= n; ++i) {
          double t = static_cast<double>(i) / n;
          add(lerp(lerp(pen, c, t), lerp(c, to, t), t));
        }
        break;
      }
      case OutlineCommand::Kind::cubic: {
        Point c1 = apply(to_mm, command.c1);
        Point c2 = apply(to_mm, command.c2);
        // The larger second difference d bounds the error by 0.75 d / n², hence n = sqrt(0.75 d /
        // tolerance).
        double d = std::max(std::hypot(pen.x - 2 * c1.x + c2.x, pen.y - 2 * c1.y + c2.y),
                            std::hypot(c1.x - 2 * c2.x + to.x, c1.y - 2 * c2.y + to.y));
        int n = glyph_pieces(std::sqrt(0.75 * d / kGlyphTolerance));
        Segment segment{pen, c1, c2, to, false};
        for (int i = 1; i <= n; ++i) add(point_on(segment, static_cast<double>(i) / n));
        break;
      }
      case OutlineCommand::Kind::close:
        finish();
        // Closing puts the pen back on the contour start for any curve that follows.
        to = start;
        break;
    }
    pen = to;
  }
  finish();
  return contours;
}

}  // namespace corvane::geometry
