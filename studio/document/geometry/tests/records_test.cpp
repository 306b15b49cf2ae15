/*
 * Checks that deep_merge keeps a stored value only where the defaults have the same key with the
 * same JSON type, recursing into objects, and that make_slug lower-cases text and joins the
 * remaining runs of letters and digits with single dashes.
 */
#include "studio/document/geometry/records.h"

#include <gtest/gtest.h>

namespace corvane::geometry {
namespace {

TEST(DeepMerge, KeepsOnlyKnownKeysOfTheSameType) {
  Json defaults = Json::parse(R"({"a": 1, "b": "x", "c": {"d": true, "e": [1]}, "f": 2.5})");
  Json stored = Json::parse(R"({"a": 7.5, "b": 3, "c": {"d": false, "e": "no", "z": 1}, "f": null, "g": 9})");
  // "a" takes 7.5 because both values are numbers, "b" keeps "x" because 3 is not a string, "e"
  // keeps [1], null "f" keeps 2.5, and the unknown "z" and "g" are dropped.
  EXPECT_EQ(deep_merge(defaults, stored), Json::parse(R"({"a": 7.5, "b": "x", "c": {"d": false, "e": [1]}, "f": 2.5})"));
  // A stored value that is not an object gives the defaults back whole.
  EXPECT_EQ(deep_merge(defaults, Json("text")), defaults);
  EXPECT_EQ(deep_merge(defaults, Json::parse(R"({"c": 5})"))["c"], defaults["c"]);
}

TEST(MakeSlug, LowerCaseWithSingleDashes) {
  struct Case {
    const char* text;
    const char* slug;
  };
  // Accented letters count as separators, so "ÄÖ ü" leaves nothing and "Crème" splits into
  // "cr-me".
  const Case cases[] = {{"My Box #2", "my-box-2"},  {"  --Hello__World--  ", "hello-world"},
                        {"ÄÖ ü", ""},                {"abc", "abc"},
                        {"Crème brûlée", "cr-me-br-l-e"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(make_slug(c.text), c.slug) << c.text;
}

}  // namespace
}  // namespace corvane::geometry
