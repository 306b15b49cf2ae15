/*
 * Command-line tools for nesting, arranging and listing parts. Each run_*_cli parses its arguments
 * against a fixed syntax, checks the options before reading the input file, reads a size-capped
 * JSON file, and prints either JSON or one line per sheet and item. Their own failures end with 2
 * for bad options or input and 1 for files that cannot be read or written. nest calls the nester
 * directly, arrange builds a DesignSource and runs arrange_design, and parts-list writes its CSV
 * atomically.
 */
#include "studio/fabrication/arrange/cli/fabrication_cli.h"

#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
#include "studio/document/numbers.h"
#include "studio/fabrication/arrange/arrange.h"
#include "studio/document/catalogue/catalogue.h"
#include "studio/fabrication/nesting/nest_json.h"
#include "studio/fabrication/nesting/tighter.h"
#include "studio/fabrication/summary/summary.h"
#include "studio/document/json_text.h"

namespace corvane::arrange {

namespace {

// 64 MiB. A larger file is refused after it is read, with exit code 2.
constexpr std::size_t kMaxInputBytes = 64u << 20;

// Option syntaxes shared by more than one command.
const cli::OptionSyntax kSheetOption{"--sheet", cli::ValueKind::text, "WxH", "the sheet in mm; 600x400 unless given"};
const cli::OptionSyntax kGapOption{"--gap", cli::ValueKind::number, "G", "space between parts in mm; 2 unless given"};
const cli::OptionSyntax kRotateOption{"--rotate", cli::ValueKind::text, "all|half|none",
                                    "the turns a part may take; all unless given"};
const cli::OptionSyntax kJsonOption{"--json", cli::ValueKind::flag, "", "print the answer as JSON"};
const cli::OptionSyntax kTighterOption{"--tighter", cli::ValueKind::flag, "",
                                      "pack tighter on the exact outlines, searching for up to 2 s"};
const cli::OptionSyntax kThicknessOption{"--thickness", cli::ValueKind::number, "T",
                                       "the material's thickness in mm; 3 unless given"};

const cli::CommandSyntax kNestCommand{
    "nest",
    "pack a list of parts onto sheets by their outlines",
    {{"PARTS.json", "a JSON list of parts"}},
    {kSheetOption,
     kGapOption,
     {"--margin", cli::ValueKind::number, "M", "the margin at the sheet's edges in mm"},
     kRotateOption,
     {"--cell", cli::ValueKind::number, "C", "the placement grid's cell in mm"},
     kTighterOption,
     kJsonOption}};

const cli::CommandSyntax kArrangeCommand{
    "arrange",
    "kerf-compensate, copy and lay out parts on sheets",
    {{"PARTS.json", "a JSON list of parts"}},
    {kSheetOption,
     kGapOption,
     {"--kerf", cli::ValueKind::number, "K", "the kerf in mm; 0.15 unless given"},
     {"--kerf-y", cli::ValueKind::number, "KY", "a different kerf across the sheet, in mm"},
     kThicknessOption,
     {"--nest", cli::ValueKind::text, "box|outline", "pack by bounding boxes or by outlines; box unless given"},
     kRotateOption,
     {"--copies", cli::ValueKind::number, "N", "how many copies of the parts"},
     {"--fit", cli::ValueKind::text, "sheets:N|auto", "scale the parts to fit N sheets, or as many as needed"},
     {"--calibration", cli::ValueKind::flag, "", "add the kerf calibration piece"},
     kTighterOption,
     kJsonOption}};

const cli::CommandSyntax kPartsListCommand{
    "parts-list",
    "the parts list of a laid-out design",
    {{"LAYOUT.json", "a layout, or an arrangement that holds one"}},
    {{"-o", cli::ValueKind::text, "FILE.csv", "where the list goes", true},
     {"--title", cli::ValueKind::text, "TITLE", "the list's title; Parts list unless given"},
     {"--material", cli::ValueKind::text, "NAME", "the material's name"},
     kThicknessOption}};

// The arguments, or the exit code after --help or the one sentence.
std::variant<cli::ParsedArgs, int> read_args(const cli::CommandSyntax& syntax, const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err) {
  // A missing operand gets a sentence naming the command, such as "nest needs an input file."
  cli::ParseResult parsed = cli::parse_args(syntax, args);
  if (parsed.error && parsed.error->kind == cli::ErrorKind::missing_operand)
    parsed.error->sentence = std::string(syntax.name) + " needs an input file.";
  // Help, or any parse error, ends the run with the code that print_help_or_error returns.
  if (!parsed || parsed.args.help) return cli::print_help_or_error(syntax, parsed, out, err);
  return std::move(parsed.args);
}

// When --sheet is absent, w and h stay unchanged and the call succeeds. The text is split at the
// first 'x': "600x400" gives 600 and 400, while "600" and "0x400" fail.
bool read_sheet(const cli::ParsedArgs& args, double& w, double& h, std::string& error) {
  const std::optional<std::string> text = args.value("--sheet");
  if (!text) return true;
  auto x = text->find('x');
  std::optional<double> width = x == std::string::npos ? std::nullopt : cli::parse_number(text->substr(0, x));
  std::optional<double> height = x == std::string::npos ? std::nullopt : cli::parse_number(text->substr(x + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    error = "The sheet must be given as WIDTHxHEIGHT in millimetres, for example 600x400.";
    return false;
  }
  w = *width;
  h = *height;
  return true;
}

std::optional<std::vector<double>> read_rotate(const cli::ParsedArgs& args, std::string& error) {
  // Turns are in degrees; all four right angles are allowed unless the option says otherwise.
  const std::string rotate = args.value("--rotate").value_or("all");
  if (rotate == "all") return std::vector<double>{0, 90, 180, 270};
  if (rotate == "half") return std::vector<double>{0, 180};
  if (rotate == "none") return std::vector<double>{0};
  error = "The rotation must be all, half or none.";
  return std::nullopt;
}

// The parsed JSON of a file, or the exit code after a sentence on err.
std::optional<Json> read_json(const std::string& path, std::ostream& err, int& code) {
  // A file that cannot be read gives 1; the size check comes only after reading.
  auto bytes = files::read_whole_file(path);
  if (!bytes) {
    err << "The file " << path << " cannot be read.\n";
    code = 1;
    return std::nullopt;
  }
  if (bytes->size() > kMaxInputBytes) {
    err << "The file " << path << " is too large.\n";
    code = 2;
    return std::nullopt;
  }
  // A parse failure shows up as a discarded value.
  Json parsed = read_json_text(*bytes).value;
  if (parsed.is_discarded()) {
    err << "The file " << path << " is not JSON.\n";
    code = 2;
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::vector<model::Part>> read_parts(const std::string& path, std::ostream& err, int& code) {
  auto parsed = read_json(path, err, code);
  if (!parsed) return std::nullopt;
  if (!parsed->is_array()) {
    err << "The file " << path << " must hold a list of parts.\n";
    code = 2;
    return std::nullopt;
  }
  std::vector<model::Part> parts;
  // Each element is read as a part, with no further checks here.
  for (const Json& stored : *parsed) parts.push_back(model::part_from_json(stored));
  return parts;
}

}  // namespace

int run_nest_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto read = read_args(kNestCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const cli::ParsedArgs& options = std::get<cli::ParsedArgs>(read);
  // Starts from a 600 × 400 mm sheet and default margin, gap and cell, which the options below may
  // replace.
  nesting::NestSpec settings{600, 400, kSheetMargin, 2, {}};
  settings.gap = options.number("--gap").value_or(settings.gap);
  settings.margin = options.number("--margin").value_or(settings.margin);
  const std::optional<double> cell = options.number("--cell");
  std::string error;
  std::optional<std::vector<double>> turns;
  // The rotation is read only when the sheet parsed, so at most one sentence is printed.
  if (read_sheet(options, settings.w, settings.h, error)) turns = read_rotate(options, error);
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  if (settings.gap < 0 || settings.margin < 0 || (cell && *cell <= 0)) {
    err << "The gap and margin must not be negative and the cell must be positive.\n";
    return 2;
  }
  // The cell replaces the default only when it is given.
  if (cell) settings.cell = *cell;
  int code = 0;
  auto parts = read_parts(options.operands[0], err, code);
  if (!parts) return code;
  std::vector<nesting::NestPart> nest;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const model::Part& part = (*parts)[i];
    // Parts without an id take one from their index. Upright parts and parts with images never
    // turn.
    nest.push_back({part.id.empty() ? index_id(i) : part.id, {part.outer}, part.holes,
                    part.upright || !part.images.empty() ? std::vector<double>{0} : *turns});
    // A repeated id gets "~" and its index appended, so item ids stay distinct in the output. Each
    // part is compared with every earlier one.
    for (std::size_t j = 0; j < i; ++j)
      if (nest[j].id == nest.back().id) nest.back().id += "~" + index_id(i);
  }
  nesting::NestOutcome outcome =
      options.has("--tighter") ? nesting::nest_tighter(nest, settings) : nesting::nest_parts(nest, settings);
  if (outcome.status != nesting::NestStatus::ok) {
    err << outcome.message << "\n";
    return 2;
  }
  if (options.has("--json")) {
    out << nesting::to_json(outcome.result).dump(2) << "\n";
    return 0;
  }
  const nesting::NestResult& result = outcome.result;
  // Text output: one line per sheet with its size and an oversize mark, then each item's id,
  // position and angle, then counts of too-big and no-area parts.
  for (std::size_t s = 0; s < result.sheets.size(); ++s) {
    const nesting::NestSheet& sheet = result.sheets[s];
    out << "sheet " << s + 1 << " " << format_number(sheet.w) << "x" << format_number(sheet.h)
        << (sheet.oversize ? " oversize" : "") << "\n";
    for (const nesting::NestItem& item : sheet.items)
      out << "  " << item.id << " x " << format_number(item.x) << " y " << format_number(item.y) << " angle "
          << format_number(item.angle) << "\n";
  }
  if (!result.tooBig.empty()) out << "too big: " << result.tooBig.size() << "\n";
  if (!result.empty.empty()) out << "no area: " << result.empty.size() << "\n";
  return 0;
}

int run_arrange_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto read = read_args(kArrangeCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const cli::ParsedArgs& options = std::get<cli::ParsedArgs>(read);
  double bed_w = 600, bed_h = 400;
  // Defaults are gap 2, kerf 0.15, thickness 3 and one copy. Their ranges are checked later by
  // arrange_design.
  const double gap = options.number("--gap").value_or(2), kerf = options.number("--kerf").value_or(0.15),
               thickness = options.number("--thickness").value_or(3), copies = options.number("--copies").value_or(1);
  std::string error;
  // A sheet fault is stored in error. Each later check runs only while error is still empty, so
  // the first fault is the one printed.
  read_sheet(options, bed_w, bed_h, error);
  const bool tighter = options.has("--tighter");
  // --tighter implies outline nesting unless --nest is given, and refuses box.
  const std::string nest = options.value("--nest").value_or(tighter ? "outline" : "box");
  Json sheet{{"nest", nest}, {"copies", copies}, {"calibration", options.has("--calibration")}};
  if (error.empty() && nest != "box" && nest != "outline") error = "The nesting must be box or outline.";
  if (error.empty() && tighter && nest == "box") error = "Nest tighter packs by outlines: leave out --nest box.";
  // A given --kerf-y turns on separate x and y kerfs.
  if (const std::optional<double> kerf_y = options.number("--kerf-y")) {
    sheet["kerfXY"] = true;
    sheet["kerfY"] = *kerf_y;
  }
  // "all" leaves rotate out of the sheet settings.
  if (const std::optional<std::string> rotate = options.value("--rotate"); error.empty() && rotate) {
    if (*rotate == "half" || *rotate == "none")
      sheet["rotate"] = *rotate;
    else if (*rotate != "all")
      error = "The rotation must be all, half or none.";
  }
  // Without --fit the parts stay at full size.
  Json fit{{"mode", "off"}, {"sheets", 1}};
  if (const std::optional<std::string> given = options.value("--fit"); error.empty() && given) {
    const std::string& text = *given;
    // Example: "sheets:3" gives 3, while "sheets:2.5", "sheets:0" and "sheets:21" are refused.
    std::optional<double> count = text.starts_with("sheets:") ? cli::parse_number(text.substr(7)) : std::nullopt;
    if (text == "auto")
      fit["mode"] = "auto";
    else if (count && *count >= 1 && *count <= 20 && *count == std::floor(*count))
      fit = Json{{"mode", "sheets"}, {"sheets", *count}};
    else
      error = "The fit must be auto or sheets:N with N from 1 to 20.";
  }
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  int code = 0;
  auto parts = read_parts(options.operands[0], err, code);
  if (!parts) return code;
  DesignSource design;
  design.params = model::DesignParams(Json{{"T", thickness}, {"K", kerf}, {"bedW", bed_w}, {"bedH", bed_h},
                                           {"gap", gap}, {"sheet", sheet}, {"fit", fit}});
  // Unlike the engine command, the CLI can scale, so a "sheets" fit may resize the parts.
  design.can_scale = true;
  // Scaling multiplies every point about the origin. The outer ring is wrapped in a one-ring list
  // so it shares the helper with the other ring kinds.
  design.build = [parts = *parts](const model::DesignParams&, double scale) {
    model::BuildResult built;
    built.parts = parts;
    if (scale != 1) {
      auto scaled = [scale](std::vector<model::Polygon>& rings) {
        for (auto& ring : rings)
          for (auto& p : ring) p = {p.x * scale, p.y * scale};
      };
      for (model::Part& part : built.parts) {
        std::vector<model::Polygon> outer{part.outer};
        scaled(outer);
        part.outer = outer[0];
        scaled(part.holes);
        scaled(part.cuts);
        scaled(part.score);
        scaled(part.engrave);
      }
    }
    return built;
  };
  // With --tighter the cache is given the tighter nester; otherwise it is a plain cache.
  auto cache = tighter ? std::make_unique<nesting::NestCache>(nesting::tighter_nester())
                       : std::make_unique<nesting::NestCache>();
  Arrangement arrangement = arrange_design(design, *cache);
  // Invalid settings, invalid geometry and failed builds all exit with 2.
  if (arrangement.error) {
    err << *arrangement.error << "\n";
    return 2;
  }
  if (options.has("--json")) {
    Json answer = to_json(arrangement);
    answer["issues"] = model::to_json(sheet_issues(design, arrangement));
    out << answer.dump(2) << "\n";
    return 0;
  }
  for (const ArrangedSheet& placed : arrangement.sheets)
    out << placed.label << ": " << format_number(placed.w) << " x " << format_number(placed.h) << " at y "
        << format_number(placed.y) << "\n";
  // The printed position is the placed low corner of each turned part's box.
  for (const model::LayoutItem& item : arrangement.lay.items)
    out << "  " << item.pt.id << " x " << format_number(item.pt.bbox.x0 + item.ox) << " y "
        << format_number(item.pt.bbox.y0 + item.oy) << " angle " << format_number(item.pt.turned.value_or(0)) << "\n";
  // arrange_design returns an error whenever the arrangement has no fit record, so fit is present
  // here.
  out << "scale " << format_number(arrangement.fit->scale) << (arrangement.fit->fits ? "" : " (does not fit)") << "\n";
  // The issues are worked out again for the text output.
  for (const model::Issue& issue : sheet_issues(design, arrangement)) out << issue.code << ": " << issue.message << "\n";
  return 0;
}

int run_parts_list_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto read = read_args(kPartsListCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const cli::ParsedArgs& options = std::get<cli::ParsedArgs>(read);
  // The default name is the catalogue's first material, with a thickness of 3 mm.
  summary::SummaryMaterial material{std::string(catalogue::kMaterials.front().name), 3, 0, 0};
  material.T = options.number("--thickness").value_or(material.T);
  // The negated comparison also refuses NaN.
  if (!(material.T > 0)) {
    err << "The thickness must be a positive length in millimetres.\n";
    return 2;
  }
  material.name = options.value("--material").value_or(material.name);
  const std::string& input = options.operands[0];
  const std::string output = *options.value("-o");
  int code = 0;
  auto parsed = read_json(input, err, code);
  if (!parsed) return code;
  // Accepts an arrangement, whose layout sits under "lay", or a bare layout. Either one must be an
  // object holding "items".
  const Json& stored = parsed->is_object() && parsed->contains("lay") ? (*parsed)["lay"] : *parsed;
  if (!stored.is_object() || !stored.contains("items")) {
    err << "The file " << input << " holds no layout.\n";
    return 2;
  }
  model::Layout layout = model::layout_from_json(stored);
  std::vector<model::Part> parts;
  // Only items with a non-negative index contribute their source part, and each such item adds one
  // entry.
  for (const model::LayoutItem& item : layout.items)
    if (item.i >= 0) parts.push_back(item.pt.src);
  const std::string title = options.value("--title").value_or("Parts list");
  std::string csv = summary::parts_list_csv(parts, title, material);
  // The file is written atomically; a failure exits with 1 and gives the reason.
  if (auto failed = files::write_file_atomically(output, csv)) {
    err << "The file " << output << " cannot be written: " << failed.message() << ".\n";
    return 1;
  }
  out << "parts " << parts.size() << " written to " << output << "\n";
  return 0;
}

// The three syntaxes, in the order nest, arrange, parts-list.
std::vector<cli::CommandSyntax> fabrication_cli_commands() { return {kNestCommand, kArrangeCommand, kPartsListCommand}; }

}  // namespace corvane::arrange
