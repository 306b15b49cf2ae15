/*
 * Runs libnest2d's no-fit-polygon placer with first-fit selection on the given shapes and reports
 * its time, bin count and the density of what landed in the first bin. Coordinates go to integer
 * micrometres on the way in and back to mm on the way out. The timing covers only the nest call,
 * and a thrown exception returns early with only the error filled.
 */
#include "bench/nesting/libnest2d_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <libnest2d/libnest2d.hpp>

namespace corvane::bench {

ReferenceRun run_libnest2d(const std::vector<std::vector<std::pair<double, double>>>& shapes, double width,
                           double length, const std::vector<double>& turns, double accuracy) {
  using namespace libnest2d;
  constexpr double kUnits = 1000;  // micrometres, as our Clipper scale
  std::vector<Item> items;
  double area = 0;
  for (const auto& shape : shapes) {
    ClipperLib::Path path;
    for (const auto& p : shape)
      path.push_back({ClipperLib::cInt(std::llround(p.first * kUnits)), ClipperLib::cInt(std::llround(p.second * kUnits))});
    area += std::abs(ClipperLib::Area(path)) / (kUnits * kUnits);
    // libnest2d wants clockwise outer contours, closed.
    if (ClipperLib::Orientation(path)) std::reverse(path.begin(), path.end());
    path.push_back(path.front());
    items.emplace_back(path);
  }
  NestConfig<NfpPlacer, FirstFitSelection> config;
  config.placer_config.rotations.clear();
  // The placer's default rotations are cleared first, so only these turns, converted from degrees
  // to radians, are tried.
  for (double angle : turns) config.placer_config.rotations.push_back(Radians(angle * Pi / 180));
  config.placer_config.alignment = NfpPlacer::Config::Alignment::DONT_ALIGN;
  config.placer_config.starting_point = NfpPlacer::Config::Alignment::BOTTOM_LEFT;
  config.placer_config.accuracy = float(accuracy);
  config.placer_config.parallel = false;
  Box bin(ClipperLib::cInt(std::llround(width * kUnits)), ClipperLib::cInt(std::llround(length * kUnits)));
  auto start = std::chrono::steady_clock::now();
  ReferenceRun run;
  std::size_t bins = 0;
  try {
    bins = nest(items, bin, 0, config);
  } catch (const std::exception& error) {
    run.error = error.what();
    return run;
  }
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.bins = bins;
  double min_y = INFINITY, max_y = -INFINITY, placed_area = 0;
  std::size_t placed = 0;
  for (Item& item : items) {
    if (item.binId() != 0) continue;
    ++placed;
    placed_area += std::abs(item.area()) / (kUnits * kUnits);
    auto box = item.boundingBox();
    min_y = std::min(min_y, double(getY(box.minCorner())) / kUnits);
    max_y = std::max(max_y, double(getY(box.maxCorner())) / kUnits);
  }
  // The height used runs from the lower of the bin's bottom and the lowest item to the highest
  // item top. Density is the placed area over width times that height; for example, 180000 mm²
  // over 600 x 400 gives 0.75.
  double used = max_y - std::min(double(getY(bin.minCorner())) / kUnits, min_y);
  run.density = placed && used > 0 ? placed_area / (width * used) : 0;
  // True only when one bin was enough and every item reports bin 0.
  run.all_placed = bins == 1 && placed == items.size();
  (void)area;
  return run;
}

}  // namespace corvane::bench
