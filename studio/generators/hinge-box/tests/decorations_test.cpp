// Ornaments on the hinge box: the faces it offers, and for every preset and a seeded sweep of boxes
// with an ornament on every face, marks that never cross an outline, hole, slot or hinge cut.
#include <gtest/gtest.h>

#include <algorithm>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/mulberry32.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/decorations.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/hinges/ornaments/decoration.h"

namespace corvane::hingebox {
namespace {

// A 30 × 20 art made of a rectangle inset 1 unit, a curve crossing it, and a 4 × 4 square; the
// flag and number after each path are passed through unchanged.
const hinges::OrnamentArt kArt{30, 20,
                               {{"M1 1 H29 V19 H1 Z M1 10 C8 2 22 18 29 10", false, 1},
                                {"M13 8 h4 v4 h-4 z", true, 2}}};

// Builds one user ornament record for a face id, carrying kArt as its own art at size 100; only
// the layout and the operation differ between calls.
Json ornament(const std::string& surface, const char* layout, const char* op) {
  return Json{{"src", "user"}, {"own", Json{{"art", hinges::to_json(kArt)}}}, {"surface", surface},
              {"layout", layout}, {"op", op}, {"size", 100}};
}

// Counts a crossing only when both end-point pairs lie strictly on opposite sides, so touching at
// an end, meeting at a vertex or overlapping collinearly passes.
bool segments_cross(Point a, Point b, Point c, Point d) {
  auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// A cut path with its bounding box cached, so a mark whose box lies apart from it skips the
// segment test.
struct Line {
  const Polygon* points;
  bool closed;
  geometry::Box box;
};

// The first ornament mark of the part that crosses or leaves its outline, holes or cuts.
std::optional<std::string> crossing(const model::Part& part, std::span<const Polygon> marks) {
  // The outline and the holes are closed loops that include the closing segment back to the first
  // point; part cuts are open polylines.
  std::vector<Line> cuts{{&part.outer, true, geometry::box_of(part.outer)}};
  for (const Polygon& h : part.holes) cuts.push_back({&h, true, geometry::box_of(h)});
  for (const Polygon& c : part.cuts) cuts.push_back({&c, false, geometry::box_of(c)});
  const auto apart = [](const geometry::Box& a, const geometry::Box& b) {
    return a.max_x < b.min_x || b.max_x < a.min_x || a.max_y < b.min_y || b.max_y < a.min_y;
  };
  for (const Polygon& mark : marks) {
    // Only the mark's first point is tested for being inside; with the crossing test below, a mark
    // that starts inside and crosses no outline edge stays inside.
    if (!geometry::point_in_polygon(mark.front(), part.outer)) return part.name + ": a mark leaves the outline";
    const geometry::Box box = geometry::box_of(mark);
    for (const Line& cut : cuts) {
      if (apart(box, cut.box)) continue;
      // An open cut of n points has n − 1 segments; a closed one adds the wrap-around segment
      // through (j + 1) % n.
      const std::size_t n = cut.points->size(), segments = cut.closed ? n : n - 1;
      for (std::size_t i = 0; i + 1 < mark.size(); ++i)
        for (std::size_t j = 0; j < segments; ++j)
          if (segments_cross(mark[i], mark[i + 1], (*cut.points)[j], (*cut.points)[(j + 1) % n]))
            return part.name + ": a mark crosses a cut near " + std::to_string(mark[i].x) + "," + std::to_string(mark[i].y);
    }
  }
  return std::nullopt;
}

// Enough faces for every plate and wall kind of a box, without making the sweep slow.
constexpr std::size_t kFacesDecorated = 8;

// The first faces decorated (the layouts taking turns); whether the box built, and how many ornaments it placed.
std::pair<bool, int> check_ornaments(BoxParams p, const std::string& what) {
  // The undecorated build supplies the face list and the baseline part records used to isolate
  // what the ornaments add.
  const Model plain = compute_model(p);
  // A box that does not build is skipped and reported to the caller as not built, with 0 placed.
  if (!plain.ok()) return {false, 0};
  const char* layouts[] = {"single", "grid", "border", "corners"};
  Json list = Json::array();
  int k = 0;
  // Faces are taken in box_faces order; with k running from 0 to 7 the four layouts each come up
  // twice, and even k scores while odd k engraves.
  for (const BoxFace& f : box_faces(plain)) {
    if (list.size() == kFacesDecorated) break;
    list.push_back(ornament(f.face.id, layouts[k % 4], k % 2 == 0 ? "score" : "engrave"));
    ++k;
  }
  // The list goes through clean_decor_json before it is stored on the params, as a stored list
  // would.
  p.ornaments = hinges::clean_decor_json(list);
  const Model m = compute_model(p);
  EXPECT_TRUE(m.ok()) << what;
  // Every ornament must get one decor record, placed or rejected; only records without "rejected"
  // count as placed.
  EXPECT_EQ(m.decor.size(), list.size()) << what;
  int placed = 0;
  for (const Json& r : m.decor) placed += r["rejected"].get<bool>() ? 0 : 1;
  const model::BuildResult parts = to_build_result(p, m);
  const model::BuildResult before = to_build_result(p, plain);
  // Parts are paired by index with the plain build, which relies on ornaments keeping the same
  // part order; hole and cut counts must stay equal, so ornaments may only add marks.
  for (std::size_t i = 0; i < parts.parts.size(); ++i) {
    const model::Part& part = parts.parts[i];
    const model::Part& was = before.parts[i];
    EXPECT_EQ(part.holes.size(), was.holes.size()) << what;
    EXPECT_EQ(part.cuts.size(), was.cuts.size()) << what;
    // The score and engrave paths past the plain build's counts are treated as the ornament marks,
    // and only those are checked.
    const std::span<const Polygon> new_score(part.score.begin() + static_cast<std::ptrdiff_t>(was.score.size()), part.score.end());
    const std::span<const Polygon> new_engrave(part.engrave.begin() + static_cast<std::ptrdiff_t>(was.engrave.size()), part.engrave.end());
    for (const std::span<const Polygon> marks : {new_score, new_engrave})
      if (const auto fault = crossing(part, marks)) {
        ADD_FAILURE() << what << " " << *fault;
        return {true, placed};
      }
  }
  return {true, placed};
}

TEST(HingeBoxDecorations, FacesOfTheDefaultBox) {
  // Face ids start with the first plate's name; each wall face appears both as "NAME#1" and as
  // "NAME#all", and the display name of face 1 is the wall name followed by ": face 1 of ".
  const Model m = compute_model(BoxParams{});
  std::vector<std::string> ids, names;
  for (const BoxFace& f : box_faces(m)) {
    ids.push_back(f.face.id);
    names.push_back(f.face.name);
  }
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), m.plates.front().name);
  const std::string wall = m.walls.front().part.name;
  EXPECT_NE(std::ranges::find(ids, wall + "#1"), ids.end());
  EXPECT_NE(std::ranges::find(ids, wall + "#all"), ids.end());
  const auto first = std::ranges::find(ids, wall + "#1") - ids.begin();
  EXPECT_EQ(names[static_cast<std::size_t>(first)].find(": face 1 of "), wall.size());
}

TEST(HingeBoxDecorations, AMissingFaceIsReported) {
  BoxParams p;
  // One ornament names a face the box lacks and one names the lid; both still get decor records,
  // and the first carries the rejection reason.
  p.ornaments = hinges::clean_decor_json(Json::array({ornament("NO SUCH FACE", "single", "score"), ornament("LID", "single", "score")}));
  const Model m = compute_model(p);
  ASSERT_EQ(m.decor.size(), 2u);
  EXPECT_EQ(m.decor[0]["reason"], "Its surface is no longer part of the design.");
  // The unknown face adds no entry to m.plain, whose size equals the face count of an undecorated
  // default box, and it raises no left-out note.
  EXPECT_EQ(m.plain.size(), box_faces(compute_model(BoxParams{})).size());
  EXPECT_TRUE(std::ranges::none_of(m.issues, [](const ModelNote& n) { return n.left_out; }));
}

TEST(HingeBoxDecorations, EveryPresetKeepsItsMarksOffItsCuts) {
  std::size_t built = 0;
  int placed = 0;
  for (const HingePreset& preset : hinge_presets()) {
    const auto [ok, count] = check_ornaments(preset_params(preset), std::string(preset.id));
    built += ok;
    placed += count;
  }
  EXPECT_EQ(built, hinge_presets().size());
  // More placed ornaments than there are presets shows that the sweep placed marks instead of
  // rejecting them all.
  EXPECT_GT(placed, static_cast<int>(hinge_presets().size()));
}

TEST(HingeBoxDecorations, SeededBoxesKeepTheirMarksOffTheirCuts) {
  // The fixed seed makes the 60 boxes the same on every run, so a failure named "seed i" can be
  // reproduced.
  geometry::Mulberry32 rnd(77);
  const char* shapes[] = {"rect", "pill", "poly", "cyl"};
  const char* lids[] = {"open", "fixed", "removable", "flip", "cap"};
  const char* frets[] = {"none", "lattice", "circles", "honeycomb", "stars"};
  int built = 0;
  for (int i = 0; i < 60; ++i) {
    // A braced list evaluates its elements left to right, so the draws come in a fixed order; if
    // next() lies in [0, 1), W = 80 + floor(next() × 140) is a whole number from 80 to 219.
    const Json j{{"shape", shapes[rnd.next_bits() % 4]},  {"lid", lids[rnd.next_bits() % 5]},
                 {"W", 80 + std::floor(rnd.next() * 140)}, {"D", 60 + std::floor(rnd.next() * 100)},
                 {"dia", 70 + std::floor(rnd.next() * 120)}, {"H", 40 + std::floor(rnd.next() * 100)},
                 {"R", 8 + std::floor(rnd.next() * 20)},   {"fret", frets[rnd.next_bits() % 5]}};
    // merge_params normalises the random record just as it would a stored one.
    built += check_ornaments(merge_params(j), "seed " + std::to_string(i)).first;
  }
  // All 60 random boxes must build.
  EXPECT_EQ(built, 60);
}

}  // namespace
}  // namespace corvane::hingebox
