/*
 * Checks built-in resolution. A user's "my-" id or an empty key resolves to nothing. mdf6 keeps
 * its catalogue values and one kerf both ways, with neither user nor tested set. The custom row
 * has no thickness and uses the custom gamma.
 */
#include "studio/fabrication/materials/materials.h"

#include <gtest/gtest.h>

namespace corvane::fabrication {
namespace {

TEST(Materials, UnknownIdsResolveToNothing) {
  EXPECT_FALSE(resolve_built_in_material("my-oak"));
  EXPECT_FALSE(resolve_built_in_material(""));
}

TEST(Materials, ResolvedBuiltInUsesOneKerfBothWays) {
  auto mdf = resolve_built_in_material("mdf6");
  ASSERT_TRUE(mdf);
  EXPECT_EQ(mdf->name, "MDF 6 mm");
  EXPECT_EQ(mdf->T, 6.0);
  EXPECT_EQ(mdf->kx, 0.22);
  EXPECT_EQ(mdf->ky, 0.22);
  EXPECT_EQ(mdf->gamma, 0.01);
  EXPECT_FALSE(mdf->user);
  EXPECT_FALSE(mdf->tested);
  auto custom = resolve_built_in_material("custom");
  ASSERT_TRUE(custom);
  EXPECT_FALSE(custom->T);  // the design keeps its own thickness and kerf
  EXPECT_EQ(custom->gamma, catalogue::kCustomGamma);
}

}  // namespace
}  // namespace corvane::fabrication
