/*
 * Runs the write command. It parses the arguments against kWriteCommand and checks --dpi and
 * --format. It then reads the layout file under a size cap and checks its JSON shape. The layout
 * becomes a drawing, is exported with the chosen settings and is written atomically to the -o
 * path. Argument faults return 2; a layout that cannot be read, parsed or exported, or an output
 * that cannot be written, returns 1. Each failure prints one line to err and nothing to out.
 */
#include "studio/document/writers/write_cli.h"

#include <charconv>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/parts.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/json_text.h"

namespace corvane::writers {
namespace {

// 64 MiB; a larger layout gets the same cannot-be-read sentence as a missing file.
constexpr std::size_t kMaxLayoutBytes = 64u * 1024 * 1024;

// This syntax drives parsing, --help and the usage synopsis; the trailing true on -o makes its
// absence a parse error rather than an empty value.
const cli::CommandSyntax kWriteCommand{
    "write",
    "a Layout record in, the cut file out",
    {{"LAYOUT.json", "the Layout record"}},
    {{"--format", cli::ValueKind::text, "svg|dxf|pdf|lbrn2|png|jpg", "the file's format; svg unless given"},
     {"--split", cli::ValueKind::flag, "", "one file per sheet, in a zip"},
     {"--dpi", cli::ValueKind::text, "N", "the resolution of png and jpg, a whole number from 1 to 2400"},
     {"-o", cli::ValueKind::text, "OUT", "where the file goes", true}}};

// The usage line, not a sentence, when the layout or the output is missing: as this command always did.
int usage_or_error(const cli::ParseResult& parsed, std::ostream& out, std::ostream& err) {
  // There is no error object when only --help was asked, so the kind defaults to unknown_option,
  // which never takes the usage branch.
  const cli::ErrorKind kind = parsed.error ? parsed.error->kind : cli::ErrorKind::unknown_option;
  if (!parsed.args.help && (kind == cli::ErrorKind::missing_operand || kind == cli::ErrorKind::missing_option)) {
    err << "Use: " << cli::synopsis(kWriteCommand) << "\n";
    return 2;
  }
  return cli::print_help_or_error(kWriteCommand, parsed, out, err);
}

}  // namespace

int run_write_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(kWriteCommand, args);
  if (!parsed || parsed.args.help) return usage_or_error(parsed, out, err);
  // Parsing succeeded, so the operand and the required -o are both present and the dereference
  // below is sound.
  const std::string& input = parsed.args.operands[0];
  const std::string output = *parsed.args.value("-o");
  const std::string format = parsed.args.value("--format").value_or("svg");
  std::optional<int> dpi;
  if (auto text = parsed.args.value("--dpi")) {
    int number = 0;
    // The whole text must parse: "96.5" stops at the dot and "+5" at the sign, so both are
    // refused, as is anything outside 1 to 2400.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (ec != std::errc{} || end != text->data() + text->size() || number < 1 || number > 2400) {
      err << "The option --dpi needs a whole number from 1 to 2400, not \"" << *text << "\".\n";
      return 2;
    }
    dpi = number;
  }
  // Checked after --dpi, so a bad dpi is reported first when both are wrong.
  if (!is_vector_format(format) && !is_raster_format(format)) {
    err << "The format must be svg, dxf, pdf, lbrn2, png or jpg, not \"" << format << "\".\n";
    return 2;
  }
  auto text = files::read_whole_file(input);
  if (!text || text->size() > kMaxLayoutBytes) {
    err << "The layout file " << input << " cannot be read.\n";
    return 1;
  }
  Json stored = read_json_text(*text).value;
  // JSON that parses but is not an object of the layout shape gets its own sentence, apart from a
  // file that cannot be read.
  if (stored.is_discarded() || !stored.is_object() || model::check_json_shape(stored) != model::JsonShape::ok) {
    err << "The layout file " << input << " is not a layout record.\n";
    return 1;
  }
  const model::Layout layout = model::layout_from_json(stored);
  GeneratorSvgInfo info;
  info.generator_name = "layout";
  // For "/work/plate.json" the design name is "plate"; the summary reads "1 part" or, say, "3
  // parts".
  info.design_name = std::filesystem::path(input).stem().string();
  info.summary = std::to_string(layout.items.size()) + (layout.items.size() == 1 ? " part" : " parts");
  ExportSettings settings;
  settings.format = format;
  settings.split = parsed.args.has("--split");
  settings.dpi = dpi;
  // The exported file's base name is the output path's stem, "out" for out.svg.
  ExportBundle bundle = export_drawing(gen_drawing(layout, info), settings, std::filesystem::path(output).stem().string());
  if (bundle.error) {
    err << *bundle.error << "\n";
    return 1;
  }
  // A split export is a zip whatever the name asked for; the file goes where -o says.
  if (auto failed = files::write_file_atomically(output, bundle.file.data)) {
    err << "The file " << output << " could not be written: " << failed.message() << ".\n";
    return 1;
  }
  // Both the -o path and the bundle's own file name are printed, since they can differ.
  out << "Wrote " << output << " (" << bundle.file.name << ", " << bundle.count << (bundle.count == 1 ? " file" : " files")
      << ").\n";
  for (const std::string& note : bundle.notes) out << note << "\n";
  return 0;
}

std::vector<cli::CommandSyntax> write_cli_commands() { return {kWriteCommand}; }

}  // namespace corvane::writers
