/*
 * Parses command-line words against a CommandSyntax and builds usage and help text from the same
 * description. parse_args records each option under its canonical name in ParsedArgs, whose
 * accessors read it back. Parsing stops at the first error, which is returned as a ParseError
 * alongside whatever was parsed so far. The help builders share synopsis_words and wrap, so the
 * usage line and the help screen word options the same way.
 */
#include "studio/document/cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::cli {
namespace {

constexpr std::size_t kHelpColumn = 24;  // where the help lines of operands and options start
constexpr std::size_t kWidth = 100;      // the longest line help writes, unless one word is longer

// Matches an option's name, or its alias when it has one; the first match in declaration order
// wins.
const OptionSyntax* find_option(const CommandSyntax& syntax, std::string_view word) {
  for (const OptionSyntax& option : syntax.options)
    if (word == option.name || (!option.alias.empty() && word == option.alias)) return &option;
  return nullptr;
}

// "-o", "--gap" and "--bogus" are options; "-", "-5" and "-0.5" are operands.
bool looks_like_option(std::string_view word) { return word.size() > 1 && word[0] == '-' && !parse_number(word); }

ParseResult failed(ParseResult result, ErrorKind kind, std::string subject, std::string sentence) {
  result.error = ParseError{kind, std::move(subject), std::move(sentence)};
  return result;
}

std::string unknown_option(const CommandSyntax& syntax, std::string_view word) {
  return "Unknown option " + std::string(word) + " for " + std::string(syntax.name) + ".";
}

// A missing number is named by its option; a missing text also by the form of its value ("-o FILE.svg").
std::string needed_option(const OptionSyntax& option) {
  std::string text(option.name);
  if (option.kind == ValueKind::text && !option.placeholder.empty()) text += " " + std::string(option.placeholder);
  return text;
}

// The option as usage shows it: "--gap G", "-o, --output OUT", "--json".
std::string option_usage(const OptionSyntax& option, bool with_alias) {
  std::string text(option.name);
  if (with_alias && !option.alias.empty()) text += ", " + std::string(option.alias);
  if (option.kind != ValueKind::flag) text += " " + std::string(option.placeholder.empty() ? "VALUE" : option.placeholder);
  return text;
}

// The words of a synopsis; a bracketed group stays one word.
std::vector<std::string> synopsis_words(const CommandSyntax& syntax) {
  std::vector<std::string> words{std::string(syntax.name)};
  for (const OperandSyntax& operand : syntax.operands)
    words.push_back(operand.required ? std::string(operand.name) : "[" + std::string(operand.name) + "]");
  for (const OptionSyntax& option : syntax.options) {
    std::string usage = option_usage(option, false);
    if (option.repeatable) usage += " ...";
    words.push_back(option.required ? usage : "[" + usage + "]");
  }
  return words;
}

// Joins words into lines of about `width` characters; every line after the first starts with `indent`.
std::string wrap(const std::vector<std::string>& words, std::size_t first_length, std::string_view indent,
                 std::size_t width) {
  std::string text;
  std::size_t line = first_length;
  for (const std::string& word : words) {
    if (!text.empty() && line + 1 + word.size() > width) {
      text += "\n" + std::string(indent);
      line = indent.size();
    } else if (!text.empty()) {
      text += ' ';
      ++line;
    }
    text += word;
    line += word.size();
  }
  return text;
}

// Splits on single spaces; runs of spaces produce no empty words.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// "  NAME                  help", the help starting at one column (or on the next line for a long name).
std::string help_line(const std::string& name, std::string_view help) {
  std::string line = "  " + name;
  // An entry longer than 22 characters (a name of 21 or more) pushes the help onto the next line.
  // "  --gap G" is 9 characters long and gets 15 spaces of padding.
  if (line.size() + 2 > kHelpColumn) line += "\n" + std::string(kHelpColumn, ' ');
  else line.append(kHelpColumn - line.size(), ' ');
  return line + wrap(words_of(help), kHelpColumn, std::string(kHelpColumn, ' '), kWidth) + "\n";
}

}  // namespace

bool ParsedArgs::has(std::string_view name) const {
  return std::any_of(given.begin(), given.end(), [&](const GivenOption& option) { return option.name == name; });
}

// The last occurrence wins, so "--gap 1 --gap 2" gives "2".
std::optional<std::string> ParsedArgs::value(std::string_view name) const {
  for (auto option = given.rbegin(); option != given.rend(); ++option)
    if (option->name == name) return option->value;
  return std::nullopt;
}

// Every occurrence, in command-line order.
std::vector<std::string> ParsedArgs::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const GivenOption& option : given)
    if (option.name == name) found.push_back(option.value);
  return found;
}

// nullopt both when the option is absent and when its text is not a number.
std::optional<double> ParsedArgs::number(std::string_view name) const {
  const std::optional<std::string> text = value(name);
  return text ? parse_number(*text) : std::nullopt;
}

std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed and the value finite, so "3mm", "" and "inf" are refused;
  // from_chars also takes no leading '+'.
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

ParseResult parse_args(const CommandSyntax& syntax, const std::vector<std::string>& words) {
  ParseResult result;
  ParsedArgs& args = result.args;
  bool options_ended = false;
  // Known options are tried first, so a value-taking option consumes the next word even when it
  // starts with '-', as in "--gap -5".
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const OptionSyntax* option = options_ended ? nullptr : find_option(syntax, word);
    if (option != nullptr && option->kind == ValueKind::flag) {
      args.given.push_back({std::string(option->name), ""});
    } else if (option != nullptr) {
      if (i + 1 >= words.size())
        return failed(std::move(result), ErrorKind::missing_value, word, "The option " + word + " needs a value.");
      const std::string& value = words[++i];
      if (option->kind == ValueKind::number && !parse_number(value))
        return failed(std::move(result), ErrorKind::bad_number, word,
                      "The option " + word + " needs a number, not \"" + value + "\".");
      args.given.push_back({std::string(option->name), value});
    } else if (!options_ended && word == "--help") {
      args.help = true;
      return result;
    } else if (!options_ended && word == "--") {
      options_ended = true;
    } else if (!options_ended && looks_like_option(word)) {
      return failed(std::move(result), ErrorKind::unknown_option, word, unknown_option(syntax, word));
    } else if (args.operands.size() >= syntax.operands.size()) {
      return failed(std::move(result), ErrorKind::extra_operand, word, unknown_option(syntax, word));
    } else {
      args.operands.push_back(word);
    }
  }
  // Only the first missing required operand is reported, and operands are checked before options.
  for (std::size_t i = args.operands.size(); i < syntax.operands.size(); ++i)
    if (syntax.operands[i].required)
      return failed(std::move(result), ErrorKind::missing_operand, std::string(syntax.operands[i].name),
                    std::string(syntax.name) + " needs " + std::string(syntax.operands[i].name) + ".");
  for (const OptionSyntax& option : syntax.options)
    if (option.required && !args.has(option.name))
      return failed(std::move(result), ErrorKind::missing_option, std::string(option.name),
                    std::string(syntax.name) + " needs " + needed_option(option) + ".");
  return result;
}

std::string synopsis(const CommandSyntax& syntax, std::size_t width) {
  // The first line starts at column 0, and continuation lines are indented four spaces.
  return wrap(synopsis_words(syntax), 0, "    ", width);
}

std::string help_text(const CommandSyntax& syntax) {
  constexpr std::string_view kLead = "Usage: corvane-cli ";
  // The synopsis continues the "Usage: corvane-cli " prefix, so the prefix's length is the first
  // line's starting column.
  std::string text = std::string(kLead) + wrap(synopsis_words(syntax), kLead.size(), "    ", kWidth) + "\n";
  text += wrap(words_of(syntax.summary), 0, "", kWidth) + "\n";
  if (!syntax.operands.empty()) {
    text += "\nOperands:\n";
    for (const OperandSyntax& operand : syntax.operands)
      text += help_line(std::string(operand.name), operand.help);
  }
  text += "\nOptions:\n";
  for (const OptionSyntax& option : syntax.options) {
    std::string help(option.help);
    if (option.required) help += " (required)";
    if (option.repeatable) help += " (repeatable)";
    text += help_line(option_usage(option, true), help);
  }
  return text + help_line("--help", "print this help");
}

// Each synopsis starts at column 2 with continuations at 6, and the summary follows at column 8.
std::string overview(const std::vector<CommandSyntax>& commands) {
  std::string text;
  for (const CommandSyntax& command : commands)
    text += "  " + wrap(synopsis_words(command), 2, "      ", kWidth) + "\n        " +
            wrap(words_of(command.summary), 8, "        ", kWidth) + "\n";
  return text;
}

// On a parse error, writes its sentence to err and returns 2; otherwise writes the help text to
// out and returns 0.
int print_help_or_error(const CommandSyntax& syntax, const ParseResult& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.error) {
    err << parsed.error->sentence << "\n";
    return 2;
  }
  out << help_text(syntax);
  return 0;
}

}  // namespace corvane::cli
