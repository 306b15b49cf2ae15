#include "studio/workers/newest.h"

#include <gtest/gtest.h>

namespace corvane::workers {
namespace {

TEST(NewestRequests, ALaterRequestOfTheSameChannelMakesTheEarlierStale) {
  NewestRequests newest;
  EXPECT_TRUE(newest.arrive("a", 1));
  EXPECT_TRUE(newest.is_newest("a", 1));
  EXPECT_TRUE(newest.arrive("a", 3));
  EXPECT_FALSE(newest.is_newest("a", 1));
  EXPECT_FALSE(newest.arrive("a", 2));  // overtaken on its way
  EXPECT_TRUE(newest.is_newest("a", 3));
  EXPECT_TRUE(newest.arrive("a", 3));  // the same request asked again
  // Another caller's numbers are its own.
  EXPECT_TRUE(newest.arrive("b", 1));
  EXPECT_TRUE(newest.is_newest("a", 3));
}

TEST(NewestRequests, TheChannelUsedLongestAgoIsForgottenFirst) {
  NewestRequests newest;
  newest.arrive("kept", 5);
  for (std::size_t i = 0; i + 1 < NewestRequests::kChannels; ++i) {
    newest.arrive("c" + std::to_string(i), 9);
    newest.arrive("kept", 5);
  }
  newest.arrive("one more", 1);
  EXPECT_FALSE(newest.is_newest("kept", 4));
  EXPECT_TRUE(newest.is_newest("c0", 1));  // forgotten: any request counts as newest again
}

}  // namespace
}  // namespace corvane::workers
