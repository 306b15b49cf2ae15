// Nesting speed: 100 irregular parts of 100 points each onto 600 x 400 sheets with four turns, and
// "Nest tighter" on copies of a detailed keychain (to the end of its budget, and from a stop to its end).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <stop_token>
#include <thread>

#include "studio/fabrication/nesting/nesting.h"
#include "studio/fabrication/nesting/tighter.h"

namespace {

using corvane::nesting::NestPart;

// Star-like outlines with a jagged rim: concave, 100 points, 20 to 90 mm across.
std::vector<NestPart> irregular_parts(int count, int points, unsigned seed) {
  // A fixed seed gives the same parts on every run. Each part's radius r is 10 to 45 mm, each
  // point lies at r times a rim factor of 0.55 to 1, and y is squeezed by one stretch factor per
  // part, so the outlines are jagged and concave.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> size(10, 45), rim(0.55, 1.0), stretch(0.5, 1.0);
  std::vector<NestPart> parts;
  for (int i = 0; i < count; ++i) {
    double r = size(random), sy = stretch(random);
    // The id comes from the index, with one empty outer ring filled below, no holes, and the four
    // quarter turns.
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
    // Kept from the last iteration only, for the counter below.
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

using corvane::nesting::Polygon;

// Points are spaced evenly counter-clockwise, the first at angle 0, and the first point is not
// repeated at the end.
Polygon circle(double cx, double cy, double r, int points) {
  Polygon out;
  for (int k = 0; k < points; ++k) {
    double a = 2 * std::numbers::pi * k / points;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

// A 60 x 25 mm tag with round corners (300 points), a hole for the ring and 12 letter-sized holes.
NestPart keychain(std::string id) {
  NestPart part{std::move(id), {{}}, {circle(6, 12.5, 2.5, 64)}, {0, 90, 180, 270}};
  const double w = 60, h = 25, r = 6;
  const double centres[4][2] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
  for (int corner = 0; corner < 4; ++corner)
    for (int k = 0; k < 75; ++k) {
      // Corner 0 sweeps from -90° to 0°, corner 1 from 0° to 90°, and so on. Dividing k by 74 puts
      // the 75th point exactly on the end angle, so the 300 points run counter-clockwise and
      // consecutive corners are joined by straight edges.
      double a = std::numbers::pi / 2 * (corner - 1 + k / 74.0);
      part.outline[0].push_back({centres[corner][0] + r * std::cos(a), centres[corner][1] + r * std::sin(a)});
    }
  for (int letter = 0; letter < 6; ++letter) {
    double x = 16 + 6.5 * letter;
    part.holes.push_back(circle(x, 16, 1.6, 24));
    // Each letter is a dot of radius 1.6 at y 16 and a 0.8 x 5 mm bar below it, at x = 16, 22.5,
    // up to 48.5.
    part.holes.push_back({{x - 0.4, 6}, {x + 0.4, 6}, {x + 0.4, 11}, {x - 0.4, 11}});
  }
  return part;
}

std::vector<NestPart> keychains(int count) {
  std::vector<NestPart> parts;
  for (int i = 0; i < count; ++i) parts.push_back(keychain(std::to_string(i)));
  return parts;
}

const corvane::nesting::NestSpec kKeychainSheet{300, 200, 5, 2, {}};

void NestTighterKeychains(benchmark::State& state) {
  std::vector<NestPart> parts = keychains(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(corvane::nesting::nest_tighter(parts, kKeychainSheet));
}
BENCHMARK(NestTighterKeychains)->Arg(4)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// From a stop requested 200 ms into the run to its answer.
void StopNestTighterKeychains(benchmark::State& state) {
  std::vector<NestPart> parts = keychains(int(state.range(0)));
  for (auto _ : state) {
    std::stop_source source;
    std::chrono::steady_clock::time_point asked;
    // Sleeps 200 ms, stamps the time, then requests the stop. The stamp is read only after join,
    // so it has always been written by then.
    std::jthread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      asked = std::chrono::steady_clock::now();
      source.request_stop();
    });
    auto outcome = corvane::nesting::nest_tighter(parts, kKeychainSheet, {}, {}, source.get_token());
    stopper.join();
    // Manual time runs from the stop request to now. When the run ends before 200 ms the
    // difference is negative and is clamped to 0.
    state.SetIterationTime(std::max(0.0, std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()));
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(StopNestTighterKeychains)->Arg(4)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
