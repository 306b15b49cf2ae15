/*
 * Pins the generator's output so a seed always yields the same draws: seed 1 must give three exact
 * doubles in order, and seed 0 must give the same raw bits as seed 2654435769.
 */
#include "studio/document/geometry/mulberry32.h"

#include <gtest/gtest.h>

namespace corvane::geometry {
namespace {

TEST(Mulberry32, DrawsTheSameSequenceEverywhere) {
  Mulberry32 random(1);
  EXPECT_EQ(random.next(), 0.6270739405881613);
  EXPECT_EQ(random.next(), 0.002735721180215478);
  EXPECT_EQ(random.next(), 0.5274470399599522);
}

TEST(Mulberry32, SeedZeroStartsFromTheGoldenRatioConstant) {
  Mulberry32 zero(0), golden(2654435769u);
  // Five raw draws are compared bit for bit, so the two seeds must lead to the same internal
  // state.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zero.next_bits(), golden.next_bits());
}

}  // namespace
}  // namespace corvane::geometry
