/*
 * Pins how numbers are rounded and written: halves go towards positive infinity, values land on a
 * 0.001 grid, and the text has no exponent, no negative zero, and 0 for NaN or infinity.
 */
#include "studio/document/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

TEST(RoundHalfUp, RoundsHalvesTowardsPositiveInfinity) {
  EXPECT_EQ(round_half_up(2.5), 3.0);
  // Half up, not away from zero: -2.5 gives -2 where std::round would give -3.
  EXPECT_EQ(round_half_up(-2.5), -2.0);
  EXPECT_EQ(round_half_up(-2.6), -3.0);
}

TEST(FormatNumber, WritesTheShortestFormOnTheMicronGrid) {
  struct Case {
    double value;
    const char* text;
  };
  // -0.0005 rounds up to -0 and is written "0", while 0.0005 reaches 0.001; 0.1 + 0.2 loses its
  // binary noise on the grid.
  const Case cases[] = {
      {0.0004, "0"},
      {-0.0001, "0"},
      {-0.0, "0"},
      {1e-7, "0"},
      {0.0005, "0.001"},
      {-0.0005, "0"},
      {-0.0016, "-0.002"},
      {0.1 + 0.2, "0.3"},
      {3.0, "3"},
      {-12.3456, "-12.346"},
      {409.372, "409.372"},
      {1234567.891, "1234567.891"},
      {1e15, "1000000000000000"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.value), c.text) << "value " << c.value;
}

// Appending adds to the end of the string and writes -0.0 as "0".
TEST(FormatNumber, AppendKeepsWhatIsAlreadyThere) {
  std::string out = "M";
  append_number(out, 10.25);
  out += ' ';
  append_number(out, -0.0);
  EXPECT_EQ(out, "M10.25 0");
}

}  // namespace
}  // namespace corvane
