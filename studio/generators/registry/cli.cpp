/*
 * Runs the command-line commands `generators`, `build <id>` and `export <id>` against the
 * generator registry. Both generator commands share one path. read_options parses the arguments
 * and builds the design record with read_params. It can also read a names file for a batch, and it
 * checks the format. The command then arranges the design and either prints it (build) or writes
 * one file atomically (export). Exit codes are 2 for an unknown or unbuilt id or bad arguments, 1
 * for a design that does not arrange or export, and 0 otherwise.
 */
#include "studio/generators/registry/cli.h"

#include <optional>
#include <variant>

#include "studio/document/files/atomic_file.h"
#include "studio/document/writers/batch.h"
#include "studio/generators/framework/design_cli.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/registry/registry.h"

namespace corvane::generators {
namespace {

// The four design options are inserted before the command's own options, so they come first in
// each command's declaration.
std::vector<cli::OptionSyntax> with_design_options(std::vector<cli::OptionSyntax> options) {
  const cli::OptionSyntax design[] = {
      {"--preset", cli::ValueKind::text, "ID", "start from a preset"},
      {"--params", cli::ValueKind::text, "FILE", "start from a parameter record or a project file"},
      {"--set", cli::ValueKind::text, "KEY=VALUE", "change one field (the value is JSON or text; KEY may be dotted)",
       false, true},
      {"--names", cli::ValueKind::text, "FILE", "one design per name: a list or CSV of names (a batch)"}};
  options.insert(options.begin(), std::begin(design), std::end(design));
  return options;
}

// Takes no arguments or options beyond help; anything else goes to print_help_or_error.
const cli::CommandSyntax kListCommand{"generators", "list the generators: id, name and whether it is made yet", {}, {}};

// Declares only --json beside the design options. --format and -o are therefore never given here,
// so read_options falls back to "svg" and an empty output path.
const cli::CommandSyntax kBuildCommand{
    "build <id>",
    "build a generator's design (ids: corvane-cli generators): its parts, stats and checks",
    {},
    with_design_options({{"--json", cli::ValueKind::flag, "", "print the build result and the issues as JSON"}})};

const cli::CommandSyntax kExportCommand{
    "export <id>",
    "build a generator's design and write its cut file; with --names, a zip of one file per name and summary.csv",
    {},
    with_design_options({{"--format", cli::ValueKind::text, "svg|dxf|png|jpg", "the file's format", true},
                         {"--split", cli::ValueKind::flag, "", "one file per sheet, in a zip"},
                         {"-o", cli::ValueKind::text, "OUT", "where the file goes", true, false, "--output"}})};

// The outcome of read_options. rows is filled only when batch is set. output stays empty when -o
// is absent.
struct Options {
  model::DesignParams params;
  std::vector<writers::BatchRow> rows;
  bool batch = false;
  bool json = false;
  ExportRequest request;
  std::string output;
};

// The design the options choose, read in their order: a preset or a parameter file replaces what came
// before, and every --set applies last.
std::optional<model::DesignParams> read_params(const Definition& d, const cli::ParsedArgs& args, std::string& error) {
  // The record starts empty, so with neither --preset nor --params the design is the generator's
  // defaults. --set values are only collected in this loop. For example, `--set W=60 --preset P`
  // still yields preset P with W set to 60.
  Json record = Json::object();
  std::vector<std::pair<std::string, Json>> sets;
  for (const cli::GivenOption& option : args.given) {
    const std::string& v = option.value;
    if (option.name == "--preset") {
      const auto preset = std::find_if(d.presets.begin(), d.presets.end(), [&](const Preset& p) { return p.id == v; });
      if (preset == d.presets.end()) {
        error = "There is no " + d.name + " preset \"" + v + "\".";
        return std::nullopt;
      }
      // A later --preset or --params replaces the whole record, dropping an earlier one.
      record = preset->params;
    } else if (option.name == "--params") {
      const std::optional<Json> stored = read_params_file(v, error);
      if (!stored) return std::nullopt;
      record = *stored;
    } else if (option.name == "--set") {
      auto set = set_option(v);
      if (!set) {
        // Stops at the first malformed --set; later options are not read.
        error = "Use --set KEY=VALUE, for example --set W=60.";
        return std::nullopt;
      }
      sets.push_back(std::move(*set));
    }
  }
  // The chosen record goes through merge before the sets, so each dotted key lands on the merged
  // record. The result goes through merge again, so the set values pass the same merge as
  // everything else.
  record = merge(d, record).json();
  for (auto& [key, value] : sets) record = with_value_at(std::move(record), key, std::move(value));
  return merge(d, record);
}

// Reads a list or CSV of names into batch rows. A file with no names returns an empty list but
// still sets error, so read_options answers with exit 2.
std::optional<std::vector<writers::BatchRow>> read_names(const std::string& path, std::string& error) {
  const std::optional<std::string> text = files::read_whole_file(path);
  if (!text) {
    error = "Could not read " + path + ".";
    return std::nullopt;
  }
  const writers::BatchRows rows = writers::read_batch_rows(*text);
  if (rows.error) {
    error = *rows.error;
    return std::nullopt;
  }
  if (rows.rows.empty()) error = "The names file " + path + " has no names.";
  return rows.rows;
}

std::variant<Options, int> read_options(const Definition& d, const cli::CommandSyntax& syntax,
                                        const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(syntax, args);
  // A missing required option is answered with the export usage line rather than the generic parse
  // error.
  if (parsed.error && parsed.error->kind == cli::ErrorKind::missing_option) {
    err << "Use export " << d.id << " [options] --format svg|dxf|png|jpg -o OUT.\n";
    return 2;
  }
  // Other parse errors and help requests are answered by print_help_or_error, whose return value
  // is the exit code.
  if (!parsed || parsed.args.help) return cli::print_help_or_error(syntax, parsed, out, err);
  Options o;
  o.json = parsed.args.has("--json");
  o.request.format = parsed.args.value("--format").value_or("svg");
  o.request.split = parsed.args.has("--split");
  o.output = parsed.args.value("-o").value_or("");
  std::string error;
  std::optional<model::DesignParams> params = read_params(d, parsed.args, error);
  // The names file is read only when the record was built, so the first error is the one reported.
  if (params && parsed.args.has("--names")) {
    o.batch = true;
    if (auto rows = read_names(*parsed.args.value("--names"), error)) o.rows = std::move(*rows);
  }
  // The format is checked only when nothing failed earlier. The build command always passes,
  // because its format defaults to "svg".
  if (error.empty() && o.request.format != "svg" && o.request.format != "dxf" && o.request.format != "png" &&
      o.request.format != "jpg")
    error = "The format must be svg, dxf, png or jpg.";
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  // Reached only with error empty.
  o.params = *params;
  return o;
}

// The definition, or the exit code after its sentence.
const Definition* definition_or_say(std::string_view id, std::ostream& err) {
  // Registry ids that have no definition yet print their unavailable sentence here; callers return
  // 2.
  const Definition* d = find_definition(id);
  if (d == nullptr) err << unavailable_text(id) << "\n";
  return d;
}

void print_issues(const std::vector<model::Issue>& issues, std::ostream& out) {
  for (const model::Issue& issue : issues) {
    // One line per issue as "code level: message", then one indented "fix:" line per fix, with "
    // (safe)" added when the fix is marked safe.
    out << issue.code << " " << model::issue_level_name(issue.level) << ": " << issue.message << "\n";
    for (const model::IssueFix& fix : issue.fixes) out << "  fix: " << fix.label << (fix.safe ? " (safe)" : "") << "\n";
  }
}

// The record a batch builds: the names as the sheet job's list (at most 60, as the editor keeps it).
model::DesignParams with_names(const Definition& d, const model::DesignParams& params, const std::vector<writers::BatchRow>& rows) {
  // Names are joined one per line with a trailing newline, so rows Ann and Bo give "Ann\nBo\n".
  // The result is merged so the generator applies its own limits to the list.
  std::string text;
  for (const writers::BatchRow& row : rows) text += row.name + "\n";
  return merge(d, with_value_at(params.json(), "job.names", Json(text)));
}

}  // namespace

int run_generators_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(kListCommand, args);
  if (!parsed || parsed.args.help) return cli::print_help_or_error(kListCommand, parsed, out, err);
  for (const GeneratorInfo& g : generator_infos())
    out << g.id << "\t" << g.name << "\t" << (find_definition(g.id) ? "built" : "not made yet") << "\n";
  return 0;
}

// True for every registry id, including ones not built yet. Those then fail in definition_or_say
// with exit 2.
bool is_generator_id(std::string_view id) { return find_info(id) != nullptr; }

int run_build_generator_cli(std::string_view id, const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err, const text::FontFileReader& builtin_fonts) {
  const Definition* d = definition_or_say(id, err);
  if (d == nullptr) return 2;
  const auto read = read_options(*d, kBuildCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const Options& o = std::get<Options>(read);
  // The font library is made from the built-in font reader alone, with nullptr for the second
  // source.
  text::FontLibrary fonts(builtin_fonts, nullptr);
  // A batch build arranges one record that carries all the names as its job list, not one design
  // per name.
  const model::DesignParams params = o.batch ? with_names(*d, o.params, o.rows) : o.params;
  const Arranged a = arrange_generator(*d, params, {&fonts});
  if (o.json) {
    // JSON mode prints the result and issues even when the arrangement failed; the exit code still
    // tells failure apart.
    out << Json{{"result", model::to_json(a.result)}, {"issues", model::to_json(a.issues)}}.dump(2) << "\n";
    return a.ok() ? 0 : 1;
  }
  if (a.ok()) {
    out << d->name << " " << d->file_name(params) << "\n";
    out << "Parts:";
    for (const model::Part& part : a.result.parts) out << " " << part.name << ";";
    out << "\n";
    for (const model::StatLine& stat : a.result.stats) out << stat.label << ": " << stat.value << "\n";
    // The Sheets line appears only when the arrangement has a fit record, with a note when the
    // parts do not fit.
    if (a.arrangement.fit) out << "Sheets: " << a.arrangement.fit->sheets << (a.arrangement.fit->fits ? "" : " (the parts do not fit)") << "\n";
  }
  // Issues are printed whether or not the design arranged.
  print_issues(a.issues, out);
  return a.ok() ? 0 : 1;
}

int run_export_generator_cli(std::string_view id, const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err, const text::FontFileReader& builtin_fonts) {
  const Definition* d = definition_or_say(id, err);
  if (d == nullptr) return 2;
  const auto read = read_options(*d, kExportCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const Options& o = std::get<Options>(read);
  text::FontLibrary fonts(builtin_fonts, nullptr);
  const BuildContext context{&fonts};
  std::string status;
  writers::ExportBundle bundle;
  if (o.batch) {
    // The batch exporter gets an empty photo map, so rows that name a photo have no picture to
    // use. Its status sentence is printed after the file is written.
    BatchExport batch = export_batch(*d, o.params, o.rows, {}, o.request, context);
    bundle = std::move(batch.bundle);
    status = std::move(batch.status);
  } else {
    bundle = export_generator(*d, arrange_generator(*d, o.params, context), o.request);
  }
  if (bundle.error) {
    err << *bundle.error << "\n";
    return 1;
  }
  // The file is written atomically; a non-zero error_code means nothing was written and the exit
  // code is 1.
  if (const std::error_code ec = files::write_file_atomically(o.output, bundle.file.data)) {
    err << "Could not write " << o.output << ": " << ec.message() << ".\n";
    return 1;
  }
  out << "Wrote " << o.output << " (" << bundle.file.name;
  // The file count is mentioned only when the bundle holds more than one file, as with --split or
  // a batch.
  if (bundle.count > 1) out << ", " << bundle.count << " files";
  out << ")\n";
  if (!status.empty()) out << status << "\n";
  for (const std::string& note : bundle.notes) out << note << "\n";
  return 0;
}

// The three declarations, in the order list, build, export.
std::vector<cli::CommandSyntax> generator_cli_commands() { return {kListCommand, kBuildCommand, kExportCommand}; }

}  // namespace corvane::generators
