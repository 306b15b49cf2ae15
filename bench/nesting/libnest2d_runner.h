#pragma once
// libnest2d's outline nester behind a plain interface: its headers need C++17 (under C++20 their
// Radians comparisons are ambiguous), so they stay in a file of their own.
#include <string>
#include <utility>
#include <vector>

namespace corvane::bench {

struct ReferenceRun {
  double density = 0;
  double ms = 0;
  bool all_placed = false;
  std::size_t bins = 0;
  std::string error;  // what libnest2d threw, if it did
};

// shapes: one polygon per item to place (mm); one bin width x length; turns in degrees. Its default
// objective (a compact pile) is kept: a strip objective (lowest top edge) made it open a bin per item.
ReferenceRun run_libnest2d(const std::vector<std::vector<std::pair<double, double>>>& shapes, double width,
                           double length, const std::vector<double>& turns, double accuracy);

}  // namespace corvane::bench
