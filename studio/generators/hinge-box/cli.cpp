/*
 * Implements the `build hinge` and `export hinge` commands. Both share one option syntax for
 * choosing the design, and `read_options` turns the parsed arguments into an `Options` holding the
 * record and the output choices, or an exit code. The record starts from the defaults, is replaced
 * by a preset, a standard size or a parameter file as the options come, and gets every `--set`
 * overlaid last. Both commands then build through `arrange_hinge`, using a font library over the
 * built-in fonts. `build` prints or emits JSON of the result and its checks; `export` writes the
 * bundle from `export_box` to the output path.
 */
#include "studio/generators/hinge-box/cli.h"

#include <iterator>
#include <optional>
#include <sstream>
#include <variant>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
#include "studio/document/text/font_file.h"
#include "studio/generators/framework/design_cli.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/commands.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/sizes.h"
#include "studio/document/json_text.h"

namespace corvane::hingebox {
namespace {

// `format` and `output` are filled only by the export options, and `json` and `all_presets` only
// by the build options.
struct Options {
  BoxParams params;
  bool json = false;
  bool all_presets = false;
  std::string format, output;
  bool split = false;
  bool inches = false;
};

// The options that choose the design, shared by build and export.
std::vector<cli::OptionSyntax> with_design_options(std::vector<cli::OptionSyntax> options) {
  const cli::OptionSyntax design[] = {
      {"--preset", cli::ValueKind::text, "ID", "start from a preset"},
      {"--size", cli::ValueKind::text, "ID", "start from a standard size"},
      {"--params", cli::ValueKind::text, "FILE", "start from a parameter record or a project file"},
      {"--set", cli::ValueKind::text, "KEY=VALUE", "change one field (the value is JSON or text)", false, true}};
  // The design options are put first, so both commands list them before their own options.
  options.insert(options.begin(), std::begin(design), std::end(design));
  return options;
}

const cli::CommandSyntax kBuildCommand{
    "build hinge",
    "build a hinge box: its parts, stats, bend verdict and checks",
    {},
    with_design_options({{"--json", cli::ValueKind::flag, "", "print the build result and the issues as JSON"},
                         {"--all-presets", cli::ValueKind::flag, "", "build every preset, one line each"}})};

const cli::CommandSyntax kExportCommand{
    "export hinge",
    "build a hinge box and write its cut file",
    {},
    with_design_options({{"--format", cli::ValueKind::text, "svg|dxf|pdf|lbrn2|png|jpg", "the file's format", true},
                         {"--inches", cli::ValueKind::flag, "", "DXF numbers in inches"},
                         {"--split", cli::ValueKind::flag, "", "one file per sheet, in a zip"},
                         {"-o", cli::ValueKind::text, "OUT", "where the file goes", true, false, "--output"}})};

// The design the options choose, read in their order: a preset, a size or a parameter file replaces
// what came before, and every --set applies last.
std::optional<BoxParams> read_params(const cli::ParsedArgs& args, std::string& error) {
  // A `--size` applies its size to the record current at that point, while `--preset` and
  // `--params` replace the record entirely.
  BoxParams params = defaults();
  Json sets = Json::object();
  bool chosen = false;
  for (const cli::GivenOption& option : args.given) {
    const std::string& v = option.value;
    if (option.name == "--preset" || option.name == "--size") {
      // `chosen` is shared by both options, so any second `--preset` or `--size` is rejected, not
      // only a mix of the two.
      if (chosen) {
        error = "Use only one of --preset and --size.";
        return std::nullopt;
      }
      chosen = true;
      if (option.name == "--preset") {
        const HingePreset* preset = find_preset(v);
        if (!preset) {
          error = "There is no hinge box preset \"" + v + "\".";
          return std::nullopt;
        }
        params = preset_params(*preset);
      } else {
        const StandardSize* size = find_size(v);
        if (!size) {
          error = "There is no standard size \"" + v + "\".";
          return std::nullopt;
        }
        params = apply_size(params, *size);
      }
    } else if (option.name == "--params") {
      const std::optional<Json> stored = generators::read_params_file(v, error);
      if (!stored) return std::nullopt;
      // A later `--preset` or `--size` replaces this record in turn, and `--set` values still
      // apply on top.
      params = merge_params(*stored);
    } else if (option.name == "--set") {
      auto set = generators::set_option(v);
      if (!set) {
        error = "Use --set KEY=VALUE, for example --set W=160.";
        return std::nullopt;
      }
      // The changes are gathered into one object, so a repeated key keeps its last value. They
      // apply only after every other option, whatever their place on the line.
      sets[set->first] = std::move(set->second);
    }
  }
  return overlay(params, sets);
}

// The design and what to do with it, or the exit code after --help or one sentence.
std::variant<Options, int> read_options(const cli::CommandSyntax& syntax, const std::vector<std::string>& args,
                                        std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(syntax, args);
  // A missing required option prints this usage line itself. Other parse errors and `--help` go to
  // the shared printer.
  if (parsed.error && parsed.error->kind == cli::ErrorKind::missing_option) {
    err << "Use export hinge [options] --format svg|dxf|pdf|lbrn2|png|jpg -o OUT.\n";
    return 2;
  }
  if (!parsed || parsed.args.help) return cli::print_help_or_error(syntax, parsed, out, err);
  Options o;
  o.json = parsed.args.has("--json");
  o.all_presets = parsed.args.has("--all-presets");
  o.split = parsed.args.has("--split");
  o.inches = parsed.args.has("--inches");
  o.format = parsed.args.value("--format").value_or("");
  o.output = parsed.args.value("-o").value_or("");
  std::string error;
  std::optional<BoxParams> params = read_params(parsed.args, error);
  // The format is checked only when it was given and the record was read. Export checks for an
  // empty format itself.
  if (params && parsed.args.has("--format") && !writers::is_vector_format(o.format) && !writers::is_raster_format(o.format))
    error = "The format must be svg, dxf, pdf, lbrn2, png or jpg.";
  // The first error found is the one printed: a bad record comes before a bad format. Every
  // argument error exits with 2.
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  // `params` holds a value here, because every path that leaves it empty sets `error` and returns
  // above.
  o.params = *params;
  return o;
}

void print_issues(const std::vector<model::Issue>& issues, std::ostream& out) {
  for (const model::Issue& issue : issues) {
    // For example: `NO_LIP warn: The corner radius …`, followed by one indented `fix:` line per
    // fix, with "(safe)" after the fixes marked safe.
    out << issue.code << " " << model::issue_level_name(issue.level) << ": " << issue.message << "\n";
    for (const model::IssueFix& fix : issue.fixes) out << "  fix: " << fix.label << (fix.safe ? " (safe)" : "") << "\n";
  }
}

bool has_error(const std::vector<model::Issue>& issues) {
  for (const model::Issue& issue : issues)
    if (issue.level == model::IssueLevel::error) return true;
  return false;
}

}  // namespace

int run_build_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        const text::FontFileReader& builtin_fonts) {
  const auto read = read_options(kBuildCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const Options* options = &std::get<Options>(read);
  // The library reads only the built-in fonts. `context` points to it, so it must outlive every
  // arrangement below.
  text::FontLibrary fonts(builtin_fonts, nullptr);
  const BuildContext context{&fonts};
  if (options->all_presets) {
    // Every preset is built even after a failure. The exit code is 1 when at least one preset
    // failed.
    int failed = 0;
    for (const HingePreset& preset : hinge_presets()) {
      const Arranged a = arrange_hinge(preset_params(preset), context);
      const std::vector<model::Issue> issues = box_checks(a);
      out << preset.id << ": ";
      if (!a.model.ok()) {
        ++failed;
        out << "error: " << a.model.error.message << "\n";
        continue;
      }
      // One line per preset: part count, verdict, sheets, whether the parts fit, and the issue
      // count.
      out << a.result.parts.size() << " parts, " << hinges::verdict_id(a.model.analysis.verdict) << ", " << a.sheets
          << (a.sheets == 1 ? " sheet" : " sheets") << (a.fits ? "" : ", does not fit") << ", " << issues.size()
          << (issues.size() == 1 ? " issue" : " issues") << "\n";
    }
    return failed == 0 ? 0 : 1;
  }
  const Arranged a = arrange_hinge(options->params, context);
  const std::vector<model::Issue> issues = box_checks(a);
  if (options->json) {
    out << Json{{"result", model::to_json(a.result)}, {"issues", model::to_json(issues)}}.dump(2) << "\n";
    // In JSON mode, only a failed build gives exit code 1; issues alone never do.
    return a.model.ok() ? 0 : 1;
  }
  if (a.model.ok()) {
    out << "Box " << file_base_name(a.params) << "\n";
    out << "Parts:";
    for (const model::Part& part : a.result.parts) out << " " << part.name << ";";
    out << "\n";
    for (const model::StatLine& stat : a.result.stats) out << stat.label << ": " << stat.value << "\n";
    out << "Sheets: " << a.sheets << (a.fits ? "" : " (the parts do not fit)") << "\n";
  }
  print_issues(issues, out);
  // The issues are printed even when the build failed, and the BUILD error among them explains the
  // failure. Warnings and other errors on a built box still exit with 0.
  return has_error(issues) && !a.model.ok() ? 1 : 0;
}

int run_export_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         const text::FontFileReader& builtin_fonts) {
  const auto read = read_options(kExportCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const Options* options = &std::get<Options>(read);
  // These are required by the syntax too; this check also catches them when they were given with
  // an empty value.
  if (options->format.empty() || options->output.empty()) {
    err << "Use export hinge [options] --format svg|dxf|pdf|lbrn2|png|jpg -o OUT.\n";
    return 2;
  }
  text::FontLibrary fonts(builtin_fonts, nullptr);
  const Arranged a = arrange_hinge(options->params, {&fonts});
  if (!a.model.ok()) {
    // Uses the same sentence as the BUILD check, so the command line and the editor word a failure
    // alike.
    err << build_error_text(a.params, a.model.error) << "\n";
    return 1;
  }
  ExportRequest request;
  request.format = options->format;
  request.split = options->split;
  request.inches = options->inches;
  const writers::ExportBundle bundle = export_box(a, request);
  if (bundle.error) {
    err << *bundle.error << "\n";
    return 1;
  }
  // Only a successful export reaches the disk. The write goes through `write_file_atomically`, and
  // its error code is reported in one sentence.
  if (const std::error_code ec = files::write_file_atomically(options->output, bundle.file.data)) {
    err << "Could not write " << options->output << ": " << ec.message() << ".\n";
    return 1;
  }
  out << "Wrote " << options->output << " (" << bundle.file.name;
  // The count is shown only for bundles of several files, such as one file per sheet.
  if (bundle.count > 1) out << ", " << bundle.count << " files";
  out << ")\n";
  for (const std::string& note : bundle.notes) out << note << "\n";
  return 0;
}

std::vector<cli::CommandSyntax> hingebox_cli_commands() { return {kBuildCommand, kExportCommand}; }

}  // namespace corvane::hingebox
