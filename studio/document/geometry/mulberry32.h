#pragma once
// The seeded generator of jittering effects: a stored seed gives the same shape on every machine, so
// every step is exact unsigned 32-bit arithmetic.
#include <cstdint>

namespace corvane::geometry {

class Mulberry32 {
 public:
  // A seed of 0 starts from 2654435769 instead.
  explicit Mulberry32(std::uint32_t seed);
  // The next number in [0, 1).
  double next();
  // The next raw 32-bit draw (next() is this divided by 2^32).
  std::uint32_t next_bits();

 private:
  std::uint32_t state_;
};

}  // namespace corvane::geometry
