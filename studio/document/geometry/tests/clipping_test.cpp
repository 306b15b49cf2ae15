#include "studio/document/geometry/clipping.h"

#include <gtest/gtest.h>

#include "studio/document/geometry/shapes.h"

namespace corvane::geometry {
namespace {

TEST(Unite, TwoSquaresOverlappingByHalfCoverExactlyOneAndAHalf) {
  const Polygon squares[] = {rectangle(0, 0, 10, 10), rectangle(5, 0, 10, 10)};
  std::vector<Region> regions = unite(squares);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].area, 150.0);
  EXPECT_GT(signed_area(regions[0].outer), 0) << "outer contours keep the positive orientation";
}

}  // namespace
}  // namespace corvane::geometry
