#pragma once
// The command line of every corvane-cli subcommand: each option is declared once (its name, whether
// it takes a value, its help line), and the reading of the words, the error sentences and the
// --help text all come from those declarations.
//
//   const cli::CommandSyntax syntax{"nest", "pack parts onto sheets", {{"PARTS.json", "the parts"}},
//                               {{"--gap", cli::ValueKind::number, "G", "space between parts in mm"},
//                                {"--json", cli::ValueKind::flag, "", "print the answer as JSON"}}};
//   const cli::ParseResult parsed = cli::parse_args(syntax, args);
//   if (!parsed || parsed.args.help) return cli::print_help_or_error(syntax, parsed, out, err);
//   double gap = parsed.args.number("--gap").value_or(2);
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// What follows an option's name on the command line.
enum class ValueKind {
  flag,    // nothing: --json
  text,    // the next word, whatever it is: --format svg
  number,  // the next word, a finite decimal number: --gap 2
};

struct OptionSyntax {
  std::string_view name;  // "--gap", "-o"
  ValueKind kind = ValueKind::text;
  std::string_view placeholder;  // the value as help shows it: "G", "FILE.svg"
  std::string_view help;         // one line
  bool required = false;
  bool repeatable = false;     // every occurrence counts (--set KEY=VALUE ...); otherwise the last one wins
  std::string_view alias = {};  // a second spelling of the same option ("--output" for "-o")
};

// A word that is not an option, in order: "PARTS.json", "TEXT".
struct OperandSyntax {
  std::string_view name;
  std::string_view help;
  bool required = true;
};

struct CommandSyntax {
  std::string_view name;     // as typed after corvane-cli: "hinge bend"
  std::string_view summary;  // one line: what the command does
  std::vector<OperandSyntax> operands;
  std::vector<OptionSyntax> options;
};

// One option as given, under its declared name (an alias is read as the name); a flag's value is empty.
struct GivenOption {
  std::string name;
  std::string value;
};

// The command line as read: the operands, and the options in the order they were given.
struct ParsedArgs {
  std::vector<std::string> operands;
  std::vector<GivenOption> given;
  bool help = false;  // --help was asked for; nothing after it was read

  bool has(std::string_view name) const;
  // The last value given for the option.
  std::optional<std::string> value(std::string_view name) const;
  // Every value given for the option, in order.
  std::vector<std::string> values(std::string_view name) const;
  // The last value of a number option (checked while parsing).
  std::optional<double> number(std::string_view name) const;
};

enum class ErrorKind {
  unknown_option,   // a word that looks like an option but is not declared
  missing_value,    // an option that takes a value came last
  bad_number,       // a number option's value is not a finite number
  missing_option,   // a required option was not given
  missing_operand,  // a required operand was not given
  extra_operand,    // more operands than the command takes
};

struct ParseError {
  ErrorKind kind;
  std::string subject;   // the option or word concerned
  std::string sentence;  // one sentence a user can act on
};

struct ParseResult {
  ParsedArgs args;
  std::optional<ParseError> error;
  explicit operator bool() const { return !error.has_value(); }
};

// Reads the words after the command's name. Errors come in the order of the words (unknown options,
// missing values, bad numbers), then missing required options and operands in declaration order.
// "--" ends the options; a word such as "-5" is an operand, not an option.
ParseResult parse_args(const CommandSyntax& syntax, const std::vector<std::string>& words);

// A finite decimal number ("2", "-0.5", "1e3"), or nothing.
std::optional<double> parse_number(std::string_view text);

// "corvane-cli nest PARTS.json [--gap G] [--json]", wrapped to lines of about `width` characters;
// continuation lines are indented.
std::string synopsis(const CommandSyntax& syntax, std::size_t width = 100);

// The --help text of one command: usage, summary, operands and options, in lines of about 100 characters.
std::string help_text(const CommandSyntax& syntax);

// The one-screen list of every command: each one's synopsis and summary.
std::string overview(const std::vector<CommandSyntax>& commands);

// For a parse that gives nothing to run: --help prints the help on `out` (answers 0); an error prints
// its sentence on `err` (answers 2, the usage exit code).
int print_help_or_error(const CommandSyntax& syntax, const ParseResult& parsed, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli
