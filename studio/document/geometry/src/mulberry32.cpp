/*
 * Produces pseudo-random 32-bit values by advancing and scrambling a counter, scaled into [0, 1)
 * by next; a zero seed becomes a fixed non-zero one.
 */
#include "studio/document/geometry/mulberry32.h"

namespace corvane::geometry {

Mulberry32::Mulberry32(std::uint32_t seed) : state_(seed == 0 ? 2654435769u : seed) {}

std::uint32_t Mulberry32::next_bits() {
  state_ += 0x6D2B79F5u;
  std::uint32_t t = state_;
  t = (t ^ (t >> 15)) * (t | 1u);
  t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
  return t ^ (t >> 14);
}

double Mulberry32::next() { return static_cast<double>(next_bits()) / 4294967296.0; }

}  // namespace corvane::geometry
