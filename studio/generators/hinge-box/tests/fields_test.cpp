/*
 * Checks the hinge box's field list against how its values are read back. `read_back` writes one
 * value into a partial JSON object, overlays it on the defaults and converts the result back to
 * JSON, so a test sees what the reader stored rather than what it was given. The range test walks
 * every described field that has a minimum and reads values past both ends. The lock test compares
 * `lockable_fields()` with a fixed list, order included.
 */
#include "studio/generators/hinge-box/fields.h"

#include <gtest/gtest.h>

#include "studio/generators/hinge-box/randomise.h"

namespace corvane::hingebox {
namespace {

// The stored value of a field after reading `value` into it.
Json read_back(std::string_view key, double value) {
  Json partial = Json::object();
  // Only the first dot splits the key, so "a.b" becomes partial["a"]["b"]; deeper nesting is not
  // handled.
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos) partial[std::string(key)] = value;
  else partial[std::string(key.substr(0, dot))][std::string(key.substr(dot + 1))] = value;
  const Json stored = to_json(overlay(defaults(), partial));
  return dot == std::string_view::npos ? stored[std::string(key)]
                                       : stored[std::string(key.substr(0, dot))][std::string(key.substr(dot + 1))];
}

// The page offers exactly the range the reader clamps to: a value past either end reads as that end.
TEST(HingeBoxFields, ThePagesRangesAreTheReadersClamping) {
  int checked = 0;
  for (const Json& field : fields::field_descriptions(box_fields())) {
    if (!field.contains("min")) continue;
    const std::string key = field["key"];
    const double lo = field["min"], hi = field["max"];
    EXPECT_EQ(read_back(key, hi + 1000).get<double>(), hi) << key;
    // The low end is tested only when it is positive, because half of a minimum of 0 or less is
    // not below it; for -4, half is -2.
    if (lo > 0) {
      EXPECT_EQ(read_back(key, lo / 2).get<double>(), lo) << key;
    }
    ++checked;
  }
  // The count pins the number of described fields that have a range.
  EXPECT_EQ(checked, 42);
  // `tabW` is checked on its own: 3000 reads back as 500.
  EXPECT_EQ(read_back("tabW", 3000).get<double>(), 500);
}

TEST(HingeBoxFields, LocksAreTheFieldsRandomiseDraws) {
  // Vector equality, so the order of the lockable fields matters as well as which fields they are.
  EXPECT_EQ(lockable_fields(),
            (std::vector<std::string>{"shape",     "W",         "D",         "dia",       "H",         "R",
                                      "sides",     "cylFlats",  "pattern",   "cutStyle",  "slotW",     "slit",
                                      "bridge",    "pitch",     "overrun",   "stretch",   "split",     "seamFingers",
                                      "baseRing",  "baseRingW", "lid",       "lidOver",   "lidLip",    "lidLipScore",
                                      "lidHole",   "lidWindow", "lidSteps",  "lidStepIn", "flipSide",  "baseHole",
                                      "baseHoleD", "hangHoles", "upright",   "divX",      "divY",      "divH",
                                      "fret",      "fretOn",    "fretCell",  "fretBar",   "fretShape", "fretSize",
                                      "fretMark",  "baseTextSize", "baseTextMark"}));
}

}  // namespace
}  // namespace corvane::hingebox
