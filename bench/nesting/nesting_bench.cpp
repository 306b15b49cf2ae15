// Nesting speed: 100 irregular parts of 100 points each onto 600 x 400 sheets with four turns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "studio/fabrication/nesting/nesting.h"

namespace {

using corvane::nesting::NestPart;

// Star-like outlines with a jagged rim: concave, 100 points, 20 to 90 mm across.
std::vector<NestPart> irregular_parts(int count, int points, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> size(10, 45), rim(0.55, 1.0), stretch(0.5, 1.0);
  std::vector<NestPart> parts;
  for (int i = 0; i < count; ++i) {
    double r = size(random), sy = stretch(random);
    NestPart part{std::to_string(i), {{}}, {}, {0, 90, 180, 270}};
    for (int k = 0; k < points; ++k) {
      double a = 2 * std::numbers::pi * k / points;
      double d = r * rim(random);
      part.outline[0].push_back({d * std::cos(a), d * std::sin(a) * sy});
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

void NestHundredIrregularParts(benchmark::State& state) {
  std::vector<NestPart> parts = irregular_parts(100, 100, 7);
  corvane::nesting::NestSpec settings{600, 400, 5, 2, {}};
  std::size_t sheets = 0;
  for (auto _ : state) {
    auto outcome = corvane::nesting::nest_parts(parts, settings);
    sheets = outcome.result.sheets.size();
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["sheets"] = double(sheets);
}
BENCHMARK(NestHundredIrregularParts)->Unit(benchmark::kMillisecond);

void RasterizeOnePart(benchmark::State& state) {
  std::vector<NestPart> parts = irregular_parts(1, 100, 11);
  for (auto _ : state) benchmark::DoNotOptimize(corvane::nesting::rasterize_part(parts[0], 90, 1.75, 1, 590, 390));
}
BENCHMARK(RasterizeOnePart)->Unit(benchmark::kMicrosecond);

}  // namespace
