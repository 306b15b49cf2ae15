/*
 * Tests the command-line reader and its help writers with one declared command, kCut. kCut has a
 * required operand and an optional one, one flag, two number options (one of them required), and
 * three text options: a plain one, a required one with an alias, and a repeatable one. Each test
 * drives parse_args or a text builder with literal words and compares the whole answer. So the
 * exact wording and layout of errors, help, synopsis and overview are all part of what a change
 * must keep.
 */
#include "studio/document/cli/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane::cli {
namespace {

// One of each kind of declaration.
const CommandSyntax kCut{"cut",
                       "cut parts out of a sheet",
                       {{"PARTS.json", "the parts"}, {"SHEET", "the sheet's name", false}},
                       {{"--gap", ValueKind::number, "G", "space between parts in mm"},
                        {"--format", ValueKind::text, "svg|png", "the file's format"},
                        {"-o", ValueKind::text, "FILE.svg", "where the file goes", true, false, "--output"},
                        {"--radius", ValueKind::number, "R", "the bend radius in mm", true},
                        {"--set", ValueKind::text, "KEY=VALUE", "change one field", false, true},
                        {"--json", ValueKind::flag, "", "print the answer as JSON"}}};

using Words = std::vector<std::string>;

// Each case lists the words, the operands expected, and every given option as a name and value
// pair in the order read.
TEST(CliOptions, ReadsOperandsOptionsAndFlagsInOrder) {
  struct Case {
    Words words;
    Words operands;
    std::vector<std::pair<std::string, std::string>> given;
  };
  const Case cases[] = {
      {{"a.json", "-o", "x.svg", "--radius", "2"}, {"a.json"}, {{"-o", "x.svg"}, {"--radius", "2"}}},
      // An alias is read as the declared name; a flag has no value.
      {{"--output", "x.svg", "--json", "a.json", "--radius", "1e1"},
       {"a.json"},
       {{"-o", "x.svg"}, {"--json", ""}, {"--radius", "1e1"}}},
      // Repeated options are all kept; negative numbers are values and operands, not options.
      {{"--set", "W=1", "-o", "x", "--set", "H=2", "--radius", "-0.5", "-5", "b"},
       {"-5", "b"},
       {{"--set", "W=1"}, {"-o", "x"}, {"--set", "H=2"}, {"--radius", "-0.5"}}},
      // A value is the next word whatever it is; after "--" every word is an operand.
      {{"-o", "--json", "--radius", "3", "--", "--gap"}, {"--gap"}, {{"-o", "--json"}, {"--radius", "3"}}},
  };
  for (const Case& c : cases) {
    const ParseResult parsed = parse_args(kCut, c.words);
    // The message after << is built only when the assertion fails, which is the only time error is
    // set and can be dereferenced.
    ASSERT_TRUE(parsed) << parsed.error->sentence;
    EXPECT_FALSE(parsed.args.help);
    EXPECT_EQ(parsed.args.operands, c.operands);
    // Flattens the options into pairs so the whole ordered list, with aliases already under their
    // declared names, compares in one step.
    std::vector<std::pair<std::string, std::string>> given;
    for (const GivenOption& option : parsed.args.given) given.emplace_back(option.name, option.value);
    EXPECT_EQ(given, c.given);
  }
}

// Gives --gap twice and --set twice, so value and number must keep only the last occurrence (3.5,
// not 2) while values keeps both in order.
TEST(CliOptions, AnswersTheLastValueOrEveryValue) {
  const ParseResult parsed =
      parse_args(kCut, {"a.json", "--set", "W=1", "--gap", "2", "-o", "x", "--gap", "3.5", "--set", "H=2", "--radius", "1"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.args.number("--gap"), 3.5);
  EXPECT_EQ(parsed.args.value("--gap"), "3.5");
  EXPECT_EQ(parsed.args.values("--set"), (Words{"W=1", "H=2"}));
  EXPECT_TRUE(parsed.args.has("-o"));
  EXPECT_FALSE(parsed.args.has("--json"));
  // An option that was never given answers nullopt from both value and number, whatever kind it
  // is.
  EXPECT_EQ(parsed.args.value("--format"), std::nullopt);
  EXPECT_EQ(parsed.args.number("--format"), std::nullopt);
}

// The number cases show that a unit suffix, "nan" and a leading plus are each refused.
TEST(CliOptions, AFaultIsOneSentenceOfItsKind) {
  struct Case {
    Words words;
    ErrorKind kind;
    std::string sentence;
  };
  const Case cases[] = {
      {{"a.json", "--bogus"}, ErrorKind::unknown_option, "Unknown option --bogus for cut."},
      {{"a.json", "-x", "--radius", "1"}, ErrorKind::unknown_option, "Unknown option -x for cut."},
      {{"a.json", "big", "third", "--radius", "1"}, ErrorKind::extra_operand, "Unknown option third for cut."},
      {{"a.json", "--radius"}, ErrorKind::missing_value, "The option --radius needs a value."},
      {{"a.json", "-o", "x", "--output"}, ErrorKind::missing_value, "The option --output needs a value."},
      {{"a.json", "--radius", "12mm"}, ErrorKind::bad_number, "The option --radius needs a number, not \"12mm\"."},
      {{"a.json", "--radius", "nan"}, ErrorKind::bad_number, "The option --radius needs a number, not \"nan\"."},
      {{"a.json", "--gap", "+1"}, ErrorKind::bad_number, "The option --gap needs a number, not \"+1\"."},
      {{"-o", "x", "--radius", "1"}, ErrorKind::missing_operand, "cut needs PARTS.json."},
      // A missing number is named by its option, a missing text also by the form of its value.
      {{"a.json", "-o", "x"}, ErrorKind::missing_option, "cut needs --radius."},
      {{"a.json", "--radius", "1"}, ErrorKind::missing_option, "cut needs -o FILE.svg."},
      // The words are read in order: the first fault is the one told.
      {{"--gap", "x", "--bogus"}, ErrorKind::bad_number, "The option --gap needs a number, not \"x\"."},
  };
  // For each case, print_help_or_error must write the same sentence plus a newline to err, write
  // nothing to out, and answer 2.
  for (const Case& c : cases) {
    const ParseResult parsed = parse_args(kCut, c.words);
    ASSERT_FALSE(parsed) << c.sentence;
    EXPECT_EQ(parsed.error->kind, c.kind) << c.sentence;
    EXPECT_EQ(parsed.error->sentence, c.sentence);
    std::ostringstream out, err;
    EXPECT_EQ(print_help_or_error(kCut, parsed, out, err), 2);
    EXPECT_EQ(err.str(), c.sentence + "\n");
    EXPECT_EQ(out.str(), "");
  }
}

// --help comes after a valid --gap and before an undeclared word, yet the parse succeeds: reading
// stops at --help, so --bogus is never reported.
TEST(CliOptions, HelpStopsTheReadingAndPrintsTheDeclarations) {
  const ParseResult parsed = parse_args(kCut, {"--gap", "1", "--help", "--bogus"});
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed.args.help);
  std::ostringstream out, err;
  EXPECT_EQ(print_help_or_error(kCut, parsed, out, err), 0);
  EXPECT_EQ(err.str(), "");
  // The expected text fixes the layout. The usage line wraps with a four-space indent and option
  // help starts in column 24. A spelling too long for that column pushes its help onto the next
  // line, and (required) or (repeatable) is appended. --help is listed even though kCut never
  // declares it.
  EXPECT_EQ(out.str(),
            "Usage: corvane-cli cut PARTS.json [SHEET] [--gap G] [--format svg|png] -o FILE.svg --radius R\n"
            "    [--set KEY=VALUE ...] [--json]\n"
            "cut parts out of a sheet\n"
            "\n"
            "Operands:\n"
            "  PARTS.json            the parts\n"
            "  SHEET                 the sheet's name\n"
            "\n"
            "Options:\n"
            "  --gap G               space between parts in mm\n"
            "  --format svg|png      the file's format\n"
            "  -o, --output FILE.svg\n"
            "                        where the file goes (required)\n"
            "  --radius R            the bend radius in mm (required)\n"
            "  --set KEY=VALUE       change one field (repeatable)\n"
            "  --json                print the answer as JSON\n"
            "  --help                print this help\n");
  // "--help" as an option's value or after "--" is only a word.
  EXPECT_FALSE(parse_args(kCut, {"a.json", "-o", "--help", "--radius", "1"}).args.help);
  EXPECT_FALSE(parse_args(kCut, {"--", "--help"}).args.help);
}

TEST(CliOptions, TheOverviewListsEveryCommandWithItsOptions) {
  // A command with no operands or options has a synopsis that is just its name, without the
  // corvane-cli prefix that help's Usage line adds.
  const CommandSyntax list{"fonts list", "the built-in fonts", {}, {}};
  EXPECT_EQ(synopsis(list), "fonts list");
  // At width 60 the first line is 51 characters; adding the unit -o FILE.svg would make it 63, so
  // it starts the indented second line.
  EXPECT_EQ(synopsis(kCut, 60),
            "cut PARTS.json [SHEET] [--gap G] [--format svg|png]\n"
            "    -o FILE.svg --radius R [--set KEY=VALUE ...] [--json]");
  // Each synopsis is indented two spaces and its summary eight. The first line reaches 98
  // characters, so [--json] (9 more) moves to a continuation line indented six.
  EXPECT_EQ(overview({kCut, list}),
            "  cut PARTS.json [SHEET] [--gap G] [--format svg|png] -o FILE.svg --radius R [--set KEY=VALUE ...]\n"
            "      [--json]\n"
            "        cut parts out of a sheet\n"
            "  fonts list\n"
            "        the built-in fonts\n");
}

// One long sentence serves as both summary and option help. Its continuation must sit under column
// 24, and no line of help or overview may pass 100 characters.
TEST(CliOptions, LongHelpIsWrappedUnderItsColumn) {
  const std::string_view prose =
      "a sentence long enough to need a second line and perhaps a third one when it is written out in full, "
      "since help lines stop at about a hundred characters";
  const CommandSyntax wordy{"wordy", prose, {}, {{"--mode", ValueKind::text, "A|B", prose}}};
  const std::string help = help_text(wordy);
  EXPECT_NE(help.find("\n  --mode A|B            a sentence long enough"), std::string::npos) << help;
  EXPECT_NE(help.find("\n                        "), std::string::npos) << help;
  std::size_t lines = 0;
  for (const std::string& text : {help, overview({wordy})}) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line); ++lines) EXPECT_LE(line.size(), 100u) << line;
  }
  // The line count across both texts is fixed, so a change to wrapping or to section layout shows
  // up here even when every line stays short.
  EXPECT_EQ(lines, 11u);
}

}  // namespace
}  // namespace corvane::cli
