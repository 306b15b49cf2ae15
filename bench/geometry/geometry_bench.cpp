// The kernel's wrappers against Clipper called directly on the same input, path-data reading, and the
// shape effects on a path of 1000 curved nodes.
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/effects.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/numbers.h"

namespace corvane::geometry {
namespace {

// A small repeatable generator so every run measures the same input.
struct Lcg {
  std::uint32_t state = 12345;
  double next() {
    // A linear congruential step; the unsigned 32-bit product and sum wrap modulo 2^32 by the
    // language rules.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value in [0, 1). A state of 0xFFFFFFFF gives
    // 16777215/16777216.
    return (state >> 8) / 16777216.0;
  }
};

// Makes 10,000 squares of side 2 on a 1.5 mm pitch, each nudged by under 0.3 mm. Neighbours sit at
// most 1.8 mm apart, so each overlaps the next by at least 0.2 mm.
std::vector<Polygon> overlapping_squares() {
  std::vector<Polygon> squares;
  Lcg random;
  for (int row = 0; row < 100; ++row)
    for (int column = 0; column < 100; ++column)
      squares.push_back(rectangle(column * 1.5 + random.next() * 0.3, row * 1.5 + random.next() * 0.3, 2, 2));
  return squares;
}

// Makes 1000 closed rings of 256 points, each with radius 20 ± 3 and 3 to 9 lobes picked by i % 7.
// They are spaced 50 mm apart along x, so rings at most 46 mm wide never touch.
std::vector<Region> wavy_parts() {
  std::vector<Region> parts;
  for (int i = 0; i < 1000; ++i) {
    Polygon outline;
    for (int k = 0; k < 256; ++k) {
      double a = 2 * std::numbers::pi * k / 256;
      double r = 20 + 3 * std::sin(a * (3 + i % 7));
      outline.push_back({i * 50 + r * std::cos(a), r * std::sin(a)});
    }
    parts.push_back(make_region(std::move(outline)));
  }
  return parts;
}

// Scales millimetres by 1000 into Clipper's integers, rounding half up, so 1.2345 mm becomes 1235.
ClipperLib::Path direct_path(const Polygon& polygon) {
  ClipperLib::Path path;
  path.reserve(polygon.size());
  for (const Point& p : polygon)
    path.emplace_back(static_cast<ClipperLib::cInt>(std::floor(p.x * 1000 + 0.5)),
                      static_cast<ClipperLib::cInt>(std::floor(p.y * 1000 + 0.5)));
  return path;
}

// What a caller of Clipper needs at the least: every contour back in millimetres.
std::size_t direct_contours(const ClipperLib::PolyTree& tree) {
  // Visits every node, outer and hole contours alike, through GetFirst and GetNext. Each contour
  // is divided back by 1000, and the returned point count keeps the work from being optimised
  // away.
  std::size_t points = 0;
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
    Polygon polygon;
    polygon.reserve(node->Contour.size());
    for (const ClipperLib::IntPoint& ip : node->Contour) polygon.push_back({static_cast<double>(ip.X) / 1000, static_cast<double>(ip.Y) / 1000});
    points += polygon.size();
    benchmark::DoNotOptimize(polygon.data());
  }
  return points;
}

// The input conversion, the clipping and the conversion back all sit inside the timed loop. This
// makes it measure the same work as unite on the same Polygons.
void UnionDirect(benchmark::State& state) {
  std::vector<Polygon> squares = overlapping_squares();
  for (auto _ : state) {
    ClipperLib::Paths paths;
    paths.reserve(squares.size());
    for (const Polygon& square : squares) paths.push_back(direct_path(square));
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    // Non-zero filling merges overlapping squares into one filled area; every path is a subject
    // and there are no clip paths.
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(direct_contours(tree));
  }
}
BENCHMARK(UnionDirect)->Unit(benchmark::kMillisecond);

void UnionKernel(benchmark::State& state) {
  std::vector<Polygon> squares = overlapping_squares();
  for (auto _ : state) benchmark::DoNotOptimize(unite(squares));
}
BENCHMARK(UnionKernel)->Unit(benchmark::kMillisecond);

// Each part gets a fresh offsetter with miter limit 4 and an arc tolerance of 0.02 mm, which is 20
// in scaled units.
void OffsetDirect(benchmark::State& state) {
  std::vector<Region> parts = wavy_parts();
  for (auto _ : state) {
    for (const Region& part : parts) {
      ClipperLib::ClipperOffset offsetter(4, 0.02 * 1000);
      offsetter.AddPath(direct_path(part.outer), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      ClipperLib::PolyTree tree;
      // Grows each outline outward by 1 mm, which is 1000 scaled units.
      offsetter.Execute(tree, 1.0 * 1000);
      benchmark::DoNotOptimize(direct_contours(tree));
    }
  }
}
BENCHMARK(OffsetDirect)->Unit(benchmark::kMillisecond);

// A one-element span over the part itself gives one kernel call per part, matching the per-part
// loop above.
void OffsetKernel(benchmark::State& state) {
  std::vector<Region> parts = wavy_parts();
  for (auto _ : state)
    for (const Region& part : parts) benchmark::DoNotOptimize(offset(std::span<const Region>(&part, 1), 1.0));
}
BENCHMARK(OffsetKernel)->Unit(benchmark::kMillisecond);

// About 1 MB of path data as drawing programs write it: lines, curves, arcs and closes.
std::string path_data_sample() {
  std::string data;
  Lcg random;
  auto number = [&](double scale) {
    append_number(data, random.next() * scale);
    data += ' ';
  };
  // Each subpath writes a move, then six groups of line, cubic, relative quadratic and arc, then a
  // close. Subpaths repeat until the text reaches at least 1,000,000 bytes.
  while (data.size() < 1'000'000) {
    data += "M";
    number(200), number(200);
    for (int k = 0; k < 6; ++k) {
      data += "L";
      number(200), number(200);
      data += "C";
      for (int c = 0; c < 6; ++c) number(200);
      data += "q";
      for (int c = 0; c < 4; ++c) number(5);
      // The arc has radii 3 and 2, rotation 0, large-arc 0 and sweep 1; its relative endpoint is
      // two numbers under 4.
      data += "a3 2 0 0 1 ";
      number(4), number(4);
    }
    data += "Z";
  }
  return data;
}

void ParsePathData(benchmark::State& state) {
  std::string data = path_data_sample();
  std::size_t points = 0;
  for (auto _ : state) {
    PathDataResult result = parse_path_data(data);
    points = 0;
    for (const Contour& contour : result.contours) points += contour.points.size();
    benchmark::DoNotOptimize(points);
  }
  // Bytes are the sample length times the iterations, so the report shows reading speed. The point
  // count from the last iteration appears as a counter.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(ParsePathData)->Unit(benchmark::kMillisecond);

// A wavy closed outline of 1000 smooth cubic nodes, about 60 mm across, and a line across it for the
// effects that draw along a path.
std::vector<Subpath> wavy_path() {
  // Each node's handles lie on the curve itself, a third of the node spacing to either side. Here
  // step is 2π/1000/3.
  Subpath outline{true, {}};
  constexpr int kNodes = 1000;
  auto at = [](double a) {
    double r = 30 + 3 * std::sin(a * 17);
    return Point{r * std::cos(a), r * std::sin(a)};
  };
  for (int k = 0; k < kNodes; ++k) {
    double a = 2 * std::numbers::pi * k / kNodes, step = 2 * std::numbers::pi / kNodes / 3;
    Point before = at(a - step), after = at(a + step);
    outline.nodes.push_back({at(a), before, after, true});
  }
  // Adds an open two-node line from (-40, 0) to (40, 0). It crosses the outline, whose radius
  // never exceeds 33.
  return {outline, Subpath{false, {{{-40, 0}, {}, {}, false}, {{40, 0}, {}, {}, false}}}};
}

// Each shape effect with its defaults, by kind.
void ShapeEffectOn1000Nodes(benchmark::State& state) {
  static const char* const kKinds[] = {"blockShadow", "depth",       "patternAlongPath", "bend",        "envelope",
                                       "roughen",     "interpolate", "taperStroke",      "powerStroke", "distort"};
  const char* kind = kKinds[state.range(0)];
  std::vector<Subpath> geometry = wavy_path();
  // Argument 1 sets mode to twister; the registration below uses it only with index 9, distort.
  Json params = state.range(1) == 0 ? Json::object() : Json{{"mode", "twister"}};
  std::vector<EffectSpec> effects{{kind, true, params, std::nullopt}};
  std::size_t nodes = 0;
  for (auto _ : state) {
    EffectsResult result = apply_effects(geometry, effects);
    nodes = 0;
    for (const Subpath& subpath : result.geometry) nodes += subpath.nodes.size();
    // Any skipped effect ends the run as an error with the first message, so an effect that did
    // nothing isn't reported as fast.
    if (!result.skipped.empty()) state.SkipWithError(result.skipped[0].message.c_str());
  }
  state.SetLabel(kind);
  state.counters["nodes"] = static_cast<double>(nodes);
}
// Registers all ten kinds with defaults, plus distort with the twister mode.
BENCHMARK(ShapeEffectOn1000Nodes)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0}})
    ->Args({9, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::geometry
