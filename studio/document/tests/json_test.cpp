/*
 * Checks that reading JSON text refuses nesting past 256 levels and text over a byte limit, each
 * with its problem code and sentence, and that writing JSON replaces bytes that are not UTF-8 and
 * honours an indent.
 */
#include "studio/document/json_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Depth opens followed by as many closes, so nested(2, '[', ']') is "[[]]".
std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ReadJsonText, RefusesTooDeepOrTooLargeTextWithOneSentence) {
  struct Case {
    const char* what;
    std::string text;
    JsonProblem problem;
  };
  const Case cases[] = {
      {"plain object", R"({"a":[1,{"b":"[[[["}]})", JsonProblem::none},
      {"256 arrays", nested(256, '[', ']'), JsonProblem::none},
      {"257 arrays", nested(257, '[', ']'), JsonProblem::too_deep},
      {"50000 objects", std::string(50000, '{'), JsonProblem::too_deep},
      {"50000 mixed", nested(25000, '[', ']') + nested(25000, '{', '}'), JsonProblem::too_deep},
      {"brackets in a string", "[\"" + std::string(50000, '[') + "\\\"\"]", JsonProblem::none},
      {"not json", "{not json", JsonProblem::not_json},
  };
  // Counts the cases run, so a shortened table cannot pass unnoticed.
  int ran = 0;
  for (const Case& c : cases) {
    const JsonReading reading = read_json_text(c.text);
    EXPECT_EQ(reading.problem, c.problem) << c.what;
    EXPECT_EQ(reading.ok(), !reading.value.is_discarded()) << c.what;
    ++ran;
  }
  EXPECT_EQ(ran, 7);
  // Seven bytes against a limit of four give too_large even though the text is valid JSON.
  const JsonReading big = read_json_text("[1,2,3]", {.max_bytes = 4});
  EXPECT_EQ(big.problem, JsonProblem::too_large);
  EXPECT_EQ(json_problem_sentence(JsonProblem::too_deep, "Not JSON."), "The data is nested more than 256 levels deep.");
  EXPECT_EQ(json_problem_sentence(JsonProblem::too_large, "Not JSON."), "The data is larger than 128 MB.");
  EXPECT_EQ(json_problem_sentence(JsonProblem::not_json, "Not JSON."), "Not JSON.");
}

TEST(WriteJsonText, WritesTextThatIsNotUtf8WithReplacementCharacters) {
  // The byte 0xE9 on its own is not a valid UTF-8 sequence, so it is written as the three bytes of
  // U+FFFD.
  EXPECT_EQ(write_json_text(Json{{"path", "caf\xe9.crvp"}}), "{\"path\":\"caf\xef\xbf\xbd.crvp\"}");
  EXPECT_EQ(write_json_text(Json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace corvane
