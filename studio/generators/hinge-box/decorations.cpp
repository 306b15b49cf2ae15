/*
 * Finds the faces on a built hinge box that ornaments may sit on, then places the record's
 * decorations there. box_faces turns each plate into one face. Each wall that is neither the test
 * strip nor a divider becomes flat faces, clipped from its outline between hinge column groups,
 * plus an all-around face when it has more than one flat. decorate_box gives copies of those faces
 * to the ornament engine. Each placed mark goes back, by the face's wall flag and index, into a
 * copy of the model, and that copy replaces the model only if the whole run finishes without
 * throwing.
 */
#include "studio/generators/hinge-box/decorations.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/shapes.h"
#include "studio/hinges/ornaments/decorate.h"

namespace corvane::hingebox {

namespace {

using geometry::Point;
using geometry::Polygon;

// A flat stretch must be strictly longer than this to become a face: a 7.9 mm run before the first
// hinge group gives nothing, while a 9 mm run gives a face.
constexpr double kNarrowestFace = 8;  // mm
constexpr double kGroupInset = 0.5;   // mm, hinge groups as holes stop short of the wall's edges

// "LID LIP" -> "Lid lip".
std::string display_name(const std::string& name) {
  std::string out = name;
  // Works byte by byte, and the unsigned char cast keeps bytes above 127 away from toupper and
  // tolower as negative values; an empty name stays empty.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(out[i]))
                                      : std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

void add_marks(hinges::Face& face, const PatternMarks& marks) {
  face.holes.insert(face.holes.end(), marks.holes.begin(), marks.holes.end());
  face.score.insert(face.score.end(), marks.score.begin(), marks.score.end());
  face.engrave.insert(face.engrave.end(), marks.engrave.begin(), marks.engrave.end());
}

hinges::Face plate_face(const Plate& plate) {
  hinges::Face f{plate.name, display_name(plate.name), plate.outline, plate.slots, {}, plate.score, plate.engrave, {}};
  f.holes.insert(f.holes.end(), plate.openings.begin(), plate.openings.end());
  // Band slots are closed shapes but are added as cut lines: repeating the first point turns each
  // into an open polyline that still traces the whole outline.
  for (const Polygon& slot : plate.band_slots) {
    Polygon line = slot;
    line.push_back(slot.front());
    f.cuts.push_back(std::move(line));
  }
  f.cuts.insert(f.cuts.end(), plate.band_lines.begin(), plate.band_lines.end());
  add_marks(f, plate.pattern);
  return f;
}

Polygon wall_outline(const hinges::WallPart& w) {
  // A wall with caps takes its outline from the first contour of the outline path drawn at the
  // origin; with no caps, or when that path parses to nothing, the stored outline is used.
  if (w.caps.empty()) return w.outline;
  const geometry::PathDataResult parsed = geometry::parse_path_data(hinges::outline_path(w, 0, 0));
  return parsed.contours.empty() ? w.outline : parsed.contours.front().points;
}

struct Span {
  double from = 0, to = 0;
};

// Columns grouped where a gap exceeds three times the smallest spacing, each group widened by half it.
std::vector<Span> hinge_groups(const hinges::WallPart& w) {
  // Example: columns at x = 10, 12, 14, 30, 32 give a smallest spacing of 2. The 16 mm gap is more
  // than 6, so the groups are [10, 14] and [30, 32], widened to [9, 15] and [29, 33]. Columns that
  // share one x never set the spacing. If every column sits at one x, smallest stays 0 and there
  // is a single group that is not widened.
  std::vector<double> xs;
  for (const hinges::HingeColumn& c : w.cols) xs.push_back(c.x);
  std::ranges::sort(xs);
  if (xs.empty()) return {};
  double smallest = 0;
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (xs[i] - xs[i - 1] > 1e-9 && (smallest == 0 || xs[i] - xs[i - 1] < smallest)) smallest = xs[i] - xs[i - 1];
  std::vector<Span> groups{{xs.front(), xs.front()}};
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if (smallest > 0 && xs[i] - xs[i - 1] > 3 * smallest) groups.push_back({xs[i], xs[i]});
    else groups.back().to = xs[i];
  }
  for (Span& g : groups) g = {g.from - smallest / 2, g.to + smallest / 2};
  return groups;
}

// The wall's outline within [from, to] along it.
std::optional<Polygon> wall_stretch(const Polygon& outline, const hinges::WallPart& w, double from, double to) {
  const geometry::Region wall = geometry::make_region(outline);
  // The clip rectangle runs from −h_body to 2·h_body in y, so for a wall lying between 0 and
  // h_body only the x limits cut. Only the outer ring of the largest piece is kept; its holes are
  // dropped.
  const geometry::Region cut = geometry::make_region(geometry::rectangle(from, -w.h_body, to - from, 3 * w.h_body));
  const std::vector<geometry::Region> pieces = geometry::intersect(std::span(&wall, 1), std::span(&cut, 1));
  const auto largest = std::ranges::max_element(pieces, {}, &geometry::Region::area);
  if (largest == pieces.end()) return std::nullopt;
  return largest->outer;
}

void add_wall_faces(const WallPiece& piece, std::size_t index, std::vector<BoxFace>& out) {
  const hinges::WallPart& w = piece.part;
  const Polygon outline = wall_outline(w);
  const std::vector<Span> groups = hinge_groups(w);
  std::vector<Span> flat;
  // at is the end of the last covered span, starting at the wall's left edge. With bbox 0..50 and
  // groups [9, 15] and [29, 33], the flats are [0, 9], [15, 29] and [33, 50], giving faces #1 to
  // #3 of 3 and then #all; std::max keeps at from moving back when widened groups overlap.
  double at = w.bbox.min_x;
  for (const Span& g : groups) {
    if (g.from - at > kNarrowestFace) flat.push_back({at, g.from});
    at = std::max(at, g.to);
  }
  if (w.bbox.max_x - at > kNarrowestFace) flat.push_back({at, w.bbox.max_x});
  const std::string name = display_name(w.name);
  const std::size_t n = flat.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::optional<Polygon> stretch = wall_stretch(outline, w, flat[k].from, flat[k].to);
    // A span whose clip gives nothing is skipped, but k still counts it, so the numbers and the n
    // in the names follow the flat spans, not the faces actually made.
    if (!stretch) continue;
    hinges::Face f{w.name + "#" + std::to_string(k + 1), name + ": face " + std::to_string(k + 1) + " of " + std::to_string(n),
                   *stretch, {}, {}, {}, {}, {}};
    add_marks(f, piece.pattern);
    out.push_back({std::move(f), true, index});
  }
  if (n <= 1) return;
  hinges::Face all{w.name + "#all", name + ": all around", outline, {}, {}, {}, {}, {}};
  for (const Span& g : groups)
    all.holes.push_back(geometry::rectangle(g.from, kGroupInset, g.to - g.from, w.h_body - 2 * kGroupInset));
  add_marks(all, piece.pattern);
  out.push_back({std::move(all), true, index});
}

}  // namespace

std::vector<BoxFace> box_faces(const Model& m) {
  std::vector<BoxFace> out;
  // index is the position in m.plates or m.walls. Skipped test strips and dividers still advance
  // i, so a face's index points at its own wall.
  for (std::size_t i = 0; i < m.plates.size(); ++i) out.push_back({plate_face(m.plates[i]), false, i});
  for (std::size_t i = 0; i < m.walls.size(); ++i)
    if (!m.walls[i].part.test && !m.walls[i].part.divider) add_wall_faces(m.walls[i], i, out);
  return out;
}

void decorate_box(Model& m, const BoxParams& p) {
  const std::vector<hinges::Decoration> decorations = hinges::clean_decor(p.ornaments);
  if (decorations.empty() || !m.ok()) return;
  const std::vector<BoxFace> box = box_faces(m);
  std::vector<hinges::Face> faces;
  faces.reserve(box.size());
  for (const BoxFace& f : box) faces.push_back(f.face);
  // The placer writes into a copy, so a throw part-way through never leaves m half decorated.
  Model decorated = m;
  try {
    hinges::ArtCache cache;
    const std::vector<hinges::DecorReport> reports = hinges::decorate_faces(
        decorations, faces, p.hinge.T, cache,
        [&](std::size_t at, const hinges::Placed& placed, const hinges::Decoration& d) {
          // at indexes faces, which was filled from box one for one and in the same order, so
          // box[at] is the face just decorated; any op other than "engrave" goes to the score
          // marks.
          const BoxFace& face = box[at];
          const bool engrave = d.op == "engrave";
          std::vector<Polygon>& marks =
              face.wall ? (engrave ? decorated.walls[face.index].ornaments.engrave : decorated.walls[face.index].ornaments.score)
                        : (engrave ? decorated.plates[face.index].engrave : decorated.plates[face.index].score);
          const std::vector<Polygon>& added = engrave ? placed.engrave : placed.score;
          marks.insert(marks.end(), added.begin(), added.end());
        });
    decorated.decor = hinges::to_json(reports);
    decorated.plain = std::move(faces);
  } catch (const std::exception&) {
    return;
  }
  m = std::move(decorated);
}

}  // namespace corvane::hingebox
