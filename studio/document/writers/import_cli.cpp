/*
 * Runs the "import" command: it parses the arguments, reads the whole file and hands the bytes to
 * read_drawing_file, which returns either a Json report or one sentence to print as the error.
 * Bulky keys are taken out of the report, which is then printed as JSON with --json or as summary
 * lines otherwise. The exit code is 1 when the file cannot be read or is refused, 0 after a
 * report, and whatever print_help_or_error gives for help or bad arguments.
 */
#include "studio/document/writers/import_cli.h"

#include "studio/document/files/atomic_file.h"
#include "studio/document/json_text.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/drawing_import.h"

namespace corvane::writers {
namespace {

const cli::CommandSyntax kImportCommand{
    "import",
    "read a drawing from outside and say what it holds",
    {{"FILE", "a .dxf or .svg drawing, or a .png, .jpg or .webp picture"}},
    {{"--json", cli::ValueKind::flag, "", "print the paths, layers, size, units, skipped entities and warnings as JSON"}}};

}  // namespace

int run_import_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(kImportCommand, args);
  if (!parsed || parsed.args.help) return cli::print_help_or_error(kImportCommand, parsed, out, err);
  // Indexing the first operand relies on a successful parse having required the FILE operand.
  const std::string& file = parsed.args.operands[0];
  auto bytes = files::read_whole_file(file);
  if (!bytes) {
    err << "The file " << file << " cannot be read.\n";
    return 1;
  }
  std::variant<Json, std::string> read = read_drawing_file(file, *bytes);
  if (const std::string* sentence = std::get_if<std::string>(&read)) {
    err << *sentence << "\n";
    return 1;
  }
  Json report = std::get<Json>(std::move(read));
  // These keys are removed before either output, so even the JSON report leaves them out.
  for (const char* bulky : {"svg", "document", "assets"}) report.erase(bulky);
  if (parsed.args.has("--json")) {
    out << write_json_text(report) << "\n";
    return 0;
  }
  out << "Read " << file << ": " << report["paths"].get<int>() << " paths, "
      << format_number(report["width"].get<double>()) << " x " << format_number(report["height"].get<double>())
      << " (" << report["units"].get<std::string>() << ").\n";
  // Per-layer lines are printed only for SVG reports.
  if (report["kind"] == "svg")
    for (const Json& layer : report["layers"])
      out << "Layer " << layer["name"].get<std::string>() << " (" << layer["colour"].get<std::string>()
          << "): " << layer["paths"].get<int>() << " paths\n";
  if (!report["skipped"].empty()) {
    out << "Skipped:";
    bool first = true;
    // "skipped" is an object of type to count: {"HATCH": 1, "SPLINE": 2} prints "Skipped: 1 HATCH,
    // 2 SPLINE."
    for (const auto& [type, count] : report["skipped"].items()) {
      out << (first ? " " : ", ") << count.get<int>() << " " << type;
      first = false;
    }
    out << ".\n";
  }
  for (const Json& warning : report["warnings"]) out << warning.get<std::string>() << "\n";
  return 0;
}

// The single command this file contributes, for a caller to list with the others.
std::vector<cli::CommandSyntax> import_cli_commands() { return {kImportCommand}; }

}  // namespace corvane::writers
