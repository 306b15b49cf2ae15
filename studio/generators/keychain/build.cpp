/*
 * Builds a keychain part from its settings. body_of picks the shape's outline, the centre of the
 * ring hole and the box the name may fill. outline_with_tab welds a ring round the hole when the
 * tab is on. lettering sets the name with the build's fonts and shrinks it into that box, and
 * mark_letters turns the letters into holes, score lines, engraved areas or a separate raised
 * part. build_keychain runs these in order, refuses a hole that leaves the outline, adds the
 * optional scored border, labels the marks and reports size and part count. shape_art reuses
 * body_of and outline_with_tab to draw a shape's icon.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/model/text_util.h"
#include "studio/document/numbers.h"
#include "studio/document/text/layout.h"
#include "studio/document/text/marks.h"
#include "studio/document/writers/svg_text.h"
#include "studio/generators/framework/item_labels.h"
#include "studio/generators/keychain/keychain.h"

namespace corvane::keychain {
namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;

constexpr double kMargin = 3;        // between the letters and the edge or the hole
constexpr double kBorderInset = 2.5;  // of the scored border
constexpr double kRaisedBorder = 1.2;  // grown round raised letters so they weld into one piece

// The shape before any ring tab, the centre of the ring hole, and the region left for the name.
struct Body {
  Polygon outline;
  Point hole;
  geometry::Box text_box;  // where the name may go
};

// Samples the parametric heart curve at 120 points, then stretches it to fill w × h centred on the
// origin. y is negated so the lobes lie at smaller y, which is where left_lobe_top looks for them.
Polygon heart(double w, double h) {
  Polygon points;
  constexpr int kSteps = 120;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * std::numbers::pi * i / kSteps;
    const double s = std::sin(t);
    points.push_back({16 * s * s * s, -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))});
  }
  const geometry::Box box = geometry::box_of(points);
  // Maps the sampled bounding box onto [-w/2, w/2] × [-h/2, h/2].
  for (Point& q : points)
    q = {(q.x - box.min_x) / box.width() * w - w / 2, (q.y - box.min_y) / box.height() * h - h / 2};
  return points;
}

// A luggage tag: a rectangle whose left end is cut to a blunt point, its corners rounded.
Polygon tag(double w, double h) {
  // The length of the blunt point. For w 70 and h 34 it is min(11.9, 21) = 11.9, so the point's
  // flat runs from y −5.67 to 5.67 at x −35, and the corners are rounded by min(2, 4.25) = 2.
  const double cut = std::min(h * 0.35, w * 0.3);
  const Polygon corners{{-w / 2 + cut, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2},
                        {-w / 2 + cut, h / 2},  {-w / 2, h / 6}, {-w / 2, -h / 6}};
  return geometry::round_corners(corners, std::min(2.0, h / 8));
}

// The top of the heart's left lobe, where its ring goes.
Point left_lobe_top(const Polygon& outline) {
  // The huge starting y lets the first point with x < 0 replace it; if no point has x < 0, that
  // start value is returned.
  Point top{0, 1e9};
  for (const Point& q : outline)
    if (q.x < 0 && q.y < top.y) top = q;
  return top;
}

Body body_of(const KeychainParams& p) {
  // A round body uses W for both width and height.
  const double w = p.W, h = p.shape == "round" ? p.W : p.H;
  // With a tab, the hole centre sits on the body edge and the welded ring supplies the wall.
  // Without one, the hole moves inward by wall plus radius; for ringD 5 and ringWall 2.5, that is
  // 5 mm.
  const double r = p.ringD / 2, inset = p.tab ? 0 : p.ringWall + r;
  Body body;
  if (p.shape == "round") {
    body.outline = geometry::ellipse({0, 0}, w / 2, w / 2, 120);
    // The hole sits at the circle's top, at negative y.
    body.hole = {0, -w / 2 + inset};
    body.text_box = {-w * 0.4, -w * 0.22, w * 0.4, w * 0.22};
    // Without a tab, the text box starts below the hole's lower edge plus the margin.
    if (!p.tab) body.text_box.min_y = std::max(body.text_box.min_y, body.hole.y + r + kMargin);
  } else if (p.shape == "star") {
    body.outline = geometry::round_corners(geometry::star({0, 0}, w / 2, 5, 0.5, 0), std::min(1.5, w / 40));
    // With a tab, the hole sits at the star's top point radius; without one, it is pulled in to
    // −0.2 W.
    body.hole = {0, p.tab ? -w / 2 : -w * 0.2};
    body.text_box = {-w * 0.2, -w * 0.08, w * 0.2, w * 0.14};
  } else if (p.shape == "heart") {
    body.outline = heart(w, h);
    const Point lobe = left_lobe_top(body.outline);
    body.hole = {lobe.x, lobe.y + inset};
    body.text_box = {-w * 0.3, -h * 0.2, w * 0.3, h * 0.12};
  } else {
    body.outline = p.shape == "tag" ? tag(w, h)
                                    : geometry::rounded_rectangle(-w / 2, -h / 2, w, h, std::min(p.R, std::min(w, h) / 2));
    // A tag without a tab puts its hole 0.6 of the way into the point, plus the radius: for w 70
    // and h 34 that is x = −35 + 7.14 + r.
    const double hole_x = p.shape == "tag" && !p.tab ? -w / 2 + std::min(h * 0.35, w * 0.3) * 0.6 + r : -w / 2 + inset;
    body.hole = {hole_x, 0};
    body.text_box = {-w / 2 + kMargin, -h / 2 + kMargin, w / 2 - kMargin, h / 2 - kMargin};
    // The name starts right of the hole's far edge, plus the ring wall when a tab is on, plus the
    // margin.
    body.text_box.min_x = std::max(body.text_box.min_x, body.hole.x + r + (p.tab ? p.ringWall : 0) + kMargin);
  }
  return body;
}

// Unites the body with a disc of radius ringD/2 + ringWall and keeps the largest region's outer
// ring. If the union yields nothing, the plain body outline is used.
Polygon outline_with_tab(const KeychainParams& p, const Body& body) {
  if (!p.tab) return body.outline;
  const Polygon ring = geometry::ellipse(body.hole, p.ringD / 2 + p.ringWall, p.ringD / 2 + p.ringWall, 72);
  const Polygon both[] = {body.outline, ring};
  const std::vector<Region> united = geometry::unite(std::span<const Polygon>(both));
  if (united.empty()) return body.outline;
  return std::max_element(united.begin(), united.end(), [](const Region& a, const Region& b) { return a.area < b.area; })->outer;
}

struct Lettering {
  std::vector<Region> regions;
  double letter_height = 0;  // as set, after fitting
  std::vector<std::string> missing;
  std::string notice;
};

// Scales each ring about the origin, then shifts it by `to`.
std::vector<Region> scaled_and_moved(std::vector<Region> regions, double scale, Point to) {
  const auto move = [&](Polygon& ring) {
    for (Point& q : ring) q = {q.x * scale + to.x, q.y * scale + to.y};
  };
  for (Region& region : regions) {
    move(region.outer);
    for (Polygon& hole : region.holes) move(hole);
  }
  return regions;
}

// The name laid out at its letter height, made smaller until it fits the text box.
Lettering lettering(const KeychainParams& p, const Body& body, const generators::BuildContext& context) {
  Lettering out;
  // A name that is empty or only whitespace gives no letters and no notice.
  if (model::trim_whitespace(p.text).empty()) return out;
  // A text box under 2 mm in either direction leaves the name out, with a notice.
  if (body.text_box.width() < 2 || body.text_box.height() < 2) {
    out.notice = "The name is left out: there is no room for it beside the ring hole.";
    return out;
  }
  if (context.fonts == nullptr) {
    out.notice = "The name is left out: this build has no fonts to set it.";
    return out;
  }
  // Fonts are fetched by id from the build context's library.
  text::TextEngine engine([library = context.fonts](std::string_view id) { return library->get(id); });
  const text::TextLayout laid = text::layout_text(engine, p.text, p.font, p.textSize, {});
  out.missing = laid.missing;
  if (!laid.error.empty() || laid.regions.empty()) {
    out.notice = laid.error.empty() ? "The name is left out: the font has none of its letters." : laid.error;
    return out;
  }
  const geometry::Box& box = body.text_box;
  // The scale never exceeds 1, so a short name keeps its size. A name laid 60 wide in a 30-wide
  // box whose height fits gets 0.5; the 1e-6 floor guards against a zero-size layout.
  const double scale = std::min({1.0, box.width() / std::max(laid.width, 1e-6), box.height() / std::max(laid.height, 1e-6)});
  out.regions = scaled_and_moved(laid.regions, scale, {(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2});
  // The reported height is the asked-for size times the fitting scale; the TEXT_SMALL check reads
  // it back from the preview.
  out.letter_height = p.textSize * scale;
  return out;
}

// Writes letterHeight and counters into the body's preview even when there are no letters (0 and
// false), so the checks can always read them.
void mark_letters(const KeychainParams& p, const Lettering& letters, model::Part& body, model::BuildResult& result) {
  bool counters = false;
  for (const Region& region : letters.regions) counters = counters || !region.holes.empty();
  body.preview["letterHeight"] = round_to_micron(letters.letter_height);
  body.preview["counters"] = counters;
  if (letters.regions.empty()) return;
  if (p.mark == "cut") {
    // Only outer rings become holes, so letter middles are not cut and fall out; CUT_COUNTERS
    // warns about this.
    for (const Region& region : letters.regions) body.holes.push_back(region.outer);
  } else if (p.mark == "score") {
    text::TextLayout laid;
    laid.regions = letters.regions;
    for (Polygon ring : text::text_marks(laid, text::TextMark::score).score) {
      // Score lines are open polylines, so each ring is closed by repeating its first point.
      ring.push_back(ring.front());
      body.score.push_back(std::move(ring));
    }
  } else if (p.mark == "raised") {
    // Raised letters are welded with a 1.2 mm border into one region and cut as their own part,
    // and that region's outline is scored on the body as a glue guide.
    const Region welded = text::weld(letters.regions, {.border = kRaisedBorder});
    model::Part raised;
    raised.id = "raised-name";
    raised.name = "Raised name";
    raised.outer = welded.outer;
    raised.holes = welded.holes;
    raised.preview = Json{{"kind", "raised"}};
    Polygon guide = welded.outer;
    guide.push_back(guide.front());
    body.score.push_back(std::move(guide));  // where to glue it
    if (p.raisedFrom == "second") generators::cut_from_second_material(raised, result, p.mat);
    result.parts.push_back(std::move(raised));
  } else {
    for (const Region& region : letters.regions) {
      body.engrave.push_back(region.outer);
      body.engrave.insert(body.engrave.end(), region.holes.begin(), region.holes.end());
    }
  }
}

// Each score line and engraved area named for what it draws: the name (its letters, their outlines or
// the raised letters' glue guide) or the border.
void label_marks(const Lettering& letters, std::vector<Polygon> border, model::Part& body) {
  // The Name item's contours are the letters' outer rings; Border holds the score lines made
  // before the letters were marked.
  std::vector<generators::MarkItem> items{{"Name", {}}, {"Border", std::move(border)}};
  for (const Region& region : letters.regions) items[0].contours.push_back(region.outer);
  body.score_labels = generators::mark_labels(body.score, items);
  body.engrave_labels = generators::mark_labels(body.engrave, items);
}

}  // namespace

// Draws a shape icon on a 100-unit tile, fitted into 88 units so 6 are left on each side; a 40 mm
// wide outline scales by 2.2.
std::vector<generators::ArtPath> shape_art(const KeychainParams& p) {
  constexpr double kTile = 100, kRoom = 88;  // the drawing fills the tile but for a margin
  const Body body = body_of(p);
  Polygon outline = outline_with_tab(p, body);
  // The shape icon's ring hole, reversed below when needed so it keeps the opposite winding to the
  // outline.
  Polygon hole = geometry::ellipse(body.hole, p.ringD / 2, p.ringD / 2, 48);
  // Wound against the outline, so the hole stays open under the default fill rule.
  if ((geometry::signed_area(outline) > 0) == (geometry::signed_area(hole) > 0)) std::reverse(hole.begin(), hole.end());
  const geometry::Box box = geometry::box_of(outline);
  const double scale = kRoom / std::max(box.width(), box.height());
  const Point middle{(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2};
  std::string d;
  for (Polygon* ring : {&outline, &hole}) {
    for (Point& q : *ring) q = {(q.x - middle.x) * scale + kTile / 2, (q.y - middle.y) * scale + kTile / 2};
    if (!d.empty()) d += ' ';
    writers::append_path_data(d, *ring, true, {0, 0});
  }
  return {{d, "#c9a46c"}};
}

model::BuildResult build_keychain(const KeychainParams& p, const generators::BuildContext& context) {
  const Body body = body_of(p);
  const Lettering letters = lettering(p, body, context);
  model::BuildResult result;
  model::Part part;
  part.id = "keychain";
  part.name = "Keychain";
  part.outer = outline_with_tab(p, body);
  // The ring hole is a 48-sided polygon of diameter ringD.
  part.holes.push_back(geometry::ellipse(body.hole, p.ringD / 2, p.ringD / 2, 48));
  // Every vertex of the hole must lie inside the outline, tab included; otherwise the whole build
  // fails with this message.
  for (const Point& q : part.holes.front())
    if (!geometry::point_in_polygon(q, part.outer))
      return model::failed_build("The ring hole does not fit on the shape. Turn on the ring tab, make the hole smaller "
                                 "or the shape larger.");
  part.preview = Json{{"kind", "body"}};
  if (p.border) {
    // The border is scored 2.5 mm inside the body outline, tab excluded, with one line per region
    // the inset yields; a narrow shape may give none or several.
    const Region shape = geometry::make_region(body.outline);
    for (const Region& inner : geometry::offset(std::span(&shape, 1), -kBorderInset)) {
      Polygon line = inner.outer;
      line.push_back(line.front());
      part.score.push_back(std::move(line));
    }
  }
  // Copied before the letters are marked, so the Border labels hold only the border lines.
  const std::vector<Polygon> border = part.score;
  result.parts.push_back(std::move(part));
  result.materials = model::MaterialNames{p.material, "", std::nullopt};
  // The body is the first part and stays first, because any raised part is pushed after it.
  mark_letters(p, letters, result.parts.front(), result);
  label_marks(letters, border, result.parts.front());
  // The size comes from the outer outline, ring tab included.
  const geometry::Box box = geometry::box_of(result.parts.front().outer);
  result.stats = {{"Size", format_number(round_to_micron(box.width())) + " × " + format_number(round_to_micron(box.height())) + " mm"},
                  {"Parts", std::to_string(result.parts.size())}};
  if (!letters.notice.empty()) result.notice = letters.notice;
  result.missing = letters.missing;
  return result;
}

}  // namespace corvane::keychain
