// The default hinge box: 140 x 90 x 70 mm, corner radius 24, 3 mm birch. Its wall strip is 409.37 mm
// long and 64 mm high; its corners bend at a neutral radius of 22.5 mm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "studio/hinges/bend.h"
#include "studio/hinges/cut_paths.h"
#include "studio/hinges/fretwork.h"
#include "studio/hinges/wall.h"

namespace corvane::hinges {
namespace {

constexpr double kStripLength = 268 + std::numbers::pi * 45;
constexpr double kHBody = 64;
constexpr double kRN = 22.5;

std::vector<StripEdge> default_edges() {
  const double lengths[] = {92, 42, 92, 42};
  std::vector<StripEdge> edges;
  for (int k = 0; k < 4; ++k) {
    StripEdge edge{lengths[k], std::numbers::pi / 2, k == 0, {}};
    const int n = tab_count(edge.len, 10, edge.seam);
    for (int t = 0; t < n; ++t) edge.tabs.push_back({edge.len * (t + 0.5) / n, false});
    edges.push_back(edge);
  }
  return edges;
}

// Columns along the whole 409 x 64 mm strip, its outline with notches and caps, and every cut path.
void BM_FillWholeStripStraight(benchmark::State& state) {
  const HingeSettings s;
  std::size_t paths = 0;
  for (auto _ : state) {
    const HingeDivision division = hinge_segments(kHBody, s.slit, s.bridge);
    WallPart wall;
    wall.h_body = kHBody;
    wall.w = kStripLength;
    wall.cols = make_cols(0, kStripLength, s);
    const WallOutline outline = wall_outline(kStripLength, kHBody, {}, {}, wall.cols, s, division, std::nullopt);
    wall.outline = outline.points;
    wall.caps = outline.caps;
    const std::vector<std::string> cuts = wall_cut_paths(wall, s, division, 0, 0);
    const std::string path = outline_path(wall, 0, 0);
    paths = cuts.size();
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["cuts"] = static_cast<double>(paths);
}
BENCHMARK(BM_FillWholeStripStraight)->Unit(benchmark::kMicrosecond);

// The default box's wall as built: zones at the four corners, tabs, seam fingers, then every cut path.
void BM_DefaultBoxWall(benchmark::State& state) {
  const HingeSettings s;
  const std::vector<StripEdge> edges = default_edges();
  for (auto _ : state) {
    const WallBuild build = build_walls(s, WallOptions{}, edges, kRN, kHBody);
    const std::vector<std::string> cuts = wall_cut_paths(build.walls[0], s, build.hs, 0, 0);
    const std::string path = outline_path(build.walls[0], 0, 0);
    benchmark::DoNotOptimize(cuts.data());
    benchmark::DoNotOptimize(path.data());
  }
}
BENCHMARK(BM_DefaultBoxWall)->Unit(benchmark::kMicrosecond);

void BM_AutoFitDefaultCorners(benchmark::State& state) {
  HingeSettings s;
  s.pattern = static_cast<HingePattern>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(auto_fit(s, kHBody, kRN));
  state.SetLabel(std::string(pattern_id(s.pattern)));
}
BENCHMARK(BM_AutoFitDefaultCorners)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Fills the face once per iteration and reports how many holes the last fill cut.
void fill_and_count(benchmark::State& state, const FretPattern& pattern, const FretRegion& region) {
  std::size_t holes = 0;
  for (auto _ : state) {
    const std::vector<geometry::Polygon> out = fretwork(pattern, region);
    holes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["holes"] = static_cast<double>(holes);
}

// A 300 x 200 mm face filled with each cut-out kind at the defaults (cell 16, bar 3): every cell's
// points tested against the bounds, then kept whole. Arg 8 is the heart window (70 % of 200 mm), which
// clips the cells crossing its edge.
void BM_FretworkFill(benchmark::State& state) {
  static constexpr const char* kKinds[] = {"lattice", "floral", "quatrefoil", "honeycomb", "circles", "stars", "leaves"};
  const bool windowed = state.range(0) == 7;
  FretPattern pattern;
  pattern.kind = fret_kind(windowed ? "quatrefoil" : kKinds[state.range(0)]);
  FretRegion region{0, 0, 300, 200, {}, {}, {}};
  if (windowed) region.window = {*window_shape("heart", 150, 100, 140)};
  fill_and_count(state, pattern, region);
  state.SetLabel(windowed ? "quatrefoil in a heart" : kKinds[state.range(0)]);
}
BENCHMARK(BM_FretworkFill)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The tile kind on the same face at its cap: a 10 × 10 tile of a 1,000-point ring at cell 4 would need
// thousands of copies, so the tile is enlarged until its copies hold 120,000 points.
void BM_TileFillAtTheCap(benchmark::State& state) {
  FretPattern pattern;
  pattern.kind = FretKind::Tile;
  pattern.cell = 4;
  geometry::Polygon ring;
  for (int k = 0; k < 1000; ++k)
    ring.push_back({5 + 3 * std::cos(k * std::numbers::pi / 500), 5 + 3 * std::sin(k * std::numbers::pi / 500)});
  pattern.tile = {{ring}, 10, 10};
  const FretRegion region{0, 0, 300, 200, {}, {}, {}};
  fill_and_count(state, pattern, region);
}
BENCHMARK(BM_TileFillAtTheCap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::hinges
