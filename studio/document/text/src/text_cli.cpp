/*
 * Command-line front end that lays out one text and lists the built-in fonts. run_text_cli parses
 * the arguments against kTextCommand and reads them into TextArgs. It then lays the text out
 * through a FontLibrary and a TextEngine and prints the width, the height and the missing
 * characters, with an optional SVG file. It returns 2 for unusable arguments, 1 for a layout or
 * write failure and 0 on success.
 */
#include "studio/document/text/text_cli.h"

#include <cstdlib>
#include <optional>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/layout.h"
#include "studio/document/json_text.h"

namespace corvane::text {
namespace {

const cli::CommandSyntax kTextCommand{
    "text",
    "shape text: width, height and missing characters",
    {{"TEXT", "the text to lay out, as one argument (quote it)"}},
    {{"--font", cli::ValueKind::text, "ID", "the font (corvane-cli fonts list); fredoka unless given"},
     {"--size", cli::ValueKind::text, "MM", "the size in millimetres; 10 unless given"},
     {"--style", cli::ValueKind::text, "JSON", "the text style as a JSON object"},
     {"--fonts", cli::ValueKind::text, "DIR", "read the built-in fonts from this folder"},
     {"-o", cli::ValueKind::text, "out.svg", "also write the laid-out text as SVG"}}};

const cli::CommandSyntax kFontsCommand{"fonts list", "the built-in fonts, one a line", {}, {}};

// Defaults used when an option is absent: kDefaultFont, size 10 and an empty style object.
struct TextArgs {
  std::string font{kDefaultFont};
  double size = 10;
  Json style = Json::object();
  std::optional<std::string> fonts_dir;
  std::string text;
  std::optional<std::string> output;
};

// The sentences this command has always used for a missing or a split text.
std::string problem_of(const cli::ParseError& error) {
  if (error.kind == cli::ErrorKind::missing_operand) return "Give the text to lay out.";
  if (error.kind == cli::ErrorKind::extra_operand) return "Give the text as one argument (quote it).";
  return error.sentence;
}

// Nothing with a message in `problem` when the arguments cannot be used.
std::optional<TextArgs> read_args(const cli::ParsedArgs& args, std::string& problem) {
  TextArgs parsed;
  parsed.font = args.value("--font").value_or(parsed.font);
  if (auto value = args.value("--size")) {
    char* end = nullptr;
    // An empty value leaves *end at the terminator, so it needs its own check. "12mm" stops strtod
    // at 'm' and is refused.
    parsed.size = std::strtod(value->c_str(), &end);
    if (value->empty() || *end != '\0' || !is_text_size(parsed.size)) {
      problem = std::string(kTextSizeProblem);
      return std::nullopt;
    }
  }
  if (auto value = args.value("--style")) {
    // Any value whose read result is not an object is refused.
    parsed.style = read_json_text(*value).value;
    if (!parsed.style.is_object()) {
      problem = "The style must be a JSON object.";
      return std::nullopt;
    }
  }
  parsed.fonts_dir = args.value("--fonts");
  parsed.output = args.value("-o");
  // Only reached after parsing succeeded; a missing or extra operand is a parse error.
  parsed.text = args.operands.at(0);
  return parsed;
}

// Pads the text box by 1 mm on every side: a 30 by 10 mm text gets a 32 by 12 mm view box, and the
// point 16, 6 is passed to the path.
std::string svg_of(const TextLayout& layout) {
  const double margin = 1;
  const double w = layout.width + 2 * margin, h = layout.height + 2 * margin;
  std::string svg = svg_root({.size_in_mm = true, .view_w = w, .view_h = h}) + "\n";
  svg += "<path fill=\"#000\" fill-rule=\"evenodd\" d=\"" + layout_path_data(layout, {w / 2, h / 2}) + "\"/>\n</svg>\n";
  return svg;
}

}  // namespace

int run_text_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const FontFileReader& builtin_fonts) {
  const cli::ParseResult given = cli::parse_args(kTextCommand, args);
  if (given.args.help) return cli::print_help_or_error(kTextCommand, given, out, err);
  // Holds a parse error's sentence; read_args runs only when parsing succeeded, and it may replace
  // the sentence.
  std::string problem = given.error ? problem_of(*given.error) : "";
  const auto parsed = given ? read_args(given.args, problem) : std::nullopt;
  if (!parsed) {
    err << problem << "\nusage: corvane-cli " << cli::synopsis(kTextCommand) << "\n";
    return 2;
  }
  // A --fonts folder replaces the built-in reader; no store is passed.
  FontLibrary fonts(parsed->fonts_dir ? font_folder_reader(*parsed->fonts_dir) : builtin_fonts, nullptr);
  // The engine looks fonts up by id in the library, which lives until this function returns.
  TextEngine engine([&](std::string_view id) { return fonts.get(id); });
  const auto layout =
      layout_text(engine, parsed->text, parsed->font, parsed->size, layout_options_from_json(parsed->style));
  if (!layout.error.empty()) {
    err << layout.error << "\n";
    return 1;
  }
  out << "width " << format_number(layout.width) << " mm\n";
  out << "height " << format_number(layout.height) << " mm\n";
  out << "missing";
  for (const auto& c : layout.missing) out << " " << c;
  out << "\n";
  if (parsed->output) {
    // The measurements are already printed, so a failed write still returns 1 after them.
    if (auto failed = files::write_file_atomically(*parsed->output, svg_of(layout))) {
      err << "Could not write " << *parsed->output << ": " << failed.message() << "\n";
      return 1;
    }
  }
  return 0;
}

int run_fonts_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "--help") return cli::print_help_or_error(kFontsCommand, {}, out, err);
  // Only "list" is accepted as the first word; "--help" prints help, and anything else prints
  // usage and returns 2.
  if (args.empty() || args[0] != "list") {
    err << "usage: corvane-cli " << cli::synopsis(kFontsCommand) << "\n";
    return 2;
  }
  // The words after "list" are parsed against a command with no operands or options.
  const cli::ParseResult given = cli::parse_args(kFontsCommand, {args.begin() + 1, args.end()});
  if (!given || given.args.help) return cli::print_help_or_error(kFontsCommand, given, out, err);
  // One tab-separated line per catalogue entry: id, name, category and file.
  for (const auto& entry : kFontCatalogue)
    out << entry.id << "\t" << entry.name << "\t" << entry.category << "\t" << entry.file << "\n";
  return 0;
}

std::vector<cli::CommandSyntax> text_cli_commands() { return {kTextCommand, kFontsCommand}; }

}  // namespace corvane::text
