#include "studio/fabrication/arrange/cli/fabrication_cli.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "host/files/atomic_file.h"
#include "studio/document/numbers.h"
#include "studio/fabrication/arrange/arrange.h"
#include "studio/fabrication/materials/materials.h"
#include "studio/fabrication/nesting/nest_json.h"
#include "studio/fabrication/summary/summary.h"

namespace corvane::arrange {

namespace {

constexpr std::size_t kMaxInputBytes = 64u << 20;

struct Options {
  std::string input;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::string error;
};

// The first free word is the input file; options take a value unless they are flags.
Options parse(const std::vector<std::string>& args, const std::string& command, const std::set<std::string>& valued,
              const std::set<std::string>& flags) {
  Options parsed;
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string& word = args[i];
    if (flags.count(word)) {
      parsed.flags.insert(word);
    } else if (valued.count(word)) {
      if (i + 1 >= args.size())
        parsed.error = "The option " + word + " needs a value.";
      else
        parsed.values[word] = args[++i];
    } else if (word.starts_with("-") || !parsed.input.empty()) {
      parsed.error = "Unknown option " + word + " for " + command + ".";
    } else {
      parsed.input = word;
    }
  }
  if (parsed.error.empty() && parsed.input.empty()) parsed.error = command + " needs an input file.";
  return parsed;
}

std::optional<double> number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool read_number(const Options& options, const std::string& name, double& target, std::string& error) {
  auto found = options.values.find(name);
  if (found == options.values.end()) return true;
  auto value = number(found->second);
  if (!value) {
    error = "The option " + name + " needs a number, not \"" + found->second + "\".";
    return false;
  }
  target = *value;
  return true;
}

bool read_sheet(const Options& options, double& w, double& h, std::string& error) {
  auto found = options.values.find("--sheet");
  if (found == options.values.end()) return true;
  auto x = found->second.find('x');
  std::optional<double> width = x == std::string::npos ? std::nullopt : number(found->second.substr(0, x));
  std::optional<double> height = x == std::string::npos ? std::nullopt : number(found->second.substr(x + 1));
  if (!width || !height || *width <= 0 || *height <= 0) {
    error = "The sheet must be given as WIDTHxHEIGHT in millimetres, for example 600x400.";
    return false;
  }
  w = *width;
  h = *height;
  return true;
}

std::optional<std::vector<double>> read_rotate(const Options& options, std::string& error) {
  auto found = options.values.find("--rotate");
  if (found == options.values.end() || found->second == "all") return std::vector<double>{0, 90, 180, 270};
  if (found->second == "half") return std::vector<double>{0, 180};
  if (found->second == "none") return std::vector<double>{0};
  error = "The rotation must be all, half or none.";
  return std::nullopt;
}

// The parsed JSON of a file, or the exit code after a sentence on err.
std::optional<Json> read_json(const std::string& path, std::ostream& err, int& code) {
  auto bytes = host::read_whole_file(path);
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
  Json parsed = Json::parse(*bytes, nullptr, false);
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
  for (const Json& stored : *parsed) parts.push_back(model::part_from_json(stored));
  return parts;
}

}  // namespace

int run_nest_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options = parse(args, "nest", {"--sheet", "--gap", "--margin", "--rotate", "--cell"}, {"--json"});
  nesting::NestSpec settings{600, 400, kSheetMargin, 2, {}};
  std::string error = options.error;
  std::optional<std::vector<double>> turns;
  double cell = 0;
  if (error.empty() && read_sheet(options, settings.w, settings.h, error) && read_number(options, "--gap", settings.gap, error) &&
      read_number(options, "--margin", settings.margin, error) && read_number(options, "--cell", cell, error))
    turns = read_rotate(options, error);
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  if (settings.gap < 0 || settings.margin < 0 || (options.values.count("--cell") && cell <= 0)) {
    err << "The gap and margin must not be negative and the cell must be positive.\n";
    return 2;
  }
  if (options.values.count("--cell")) settings.cell = cell;
  int code = 0;
  auto parts = read_parts(options.input, err, code);
  if (!parts) return code;
  std::vector<nesting::NestPart> nest;
  for (std::size_t i = 0; i < parts->size(); ++i) {
    const model::Part& part = (*parts)[i];
    nest.push_back({part.id.empty() ? index_id(i) : part.id, {part.outer}, part.holes,
                    part.upright || !part.images.empty() ? std::vector<double>{0} : *turns});
    for (std::size_t j = 0; j < i; ++j)
      if (nest[j].id == nest.back().id) nest.back().id += "~" + index_id(i);
  }
  nesting::NestOutcome outcome = nesting::nest_parts(nest, settings);
  if (outcome.status != nesting::NestStatus::ok) {
    err << outcome.message << "\n";
    return 2;
  }
  if (options.flags.count("--json")) {
    out << nesting::to_json(outcome.result).dump(2) << "\n";
    return 0;
  }
  const nesting::NestResult& result = outcome.result;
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
  Options options = parse(args, "arrange",
                          {"--sheet", "--gap", "--kerf", "--kerf-y", "--thickness", "--nest", "--rotate", "--copies", "--fit"},
                          {"--json", "--calibration"});
  double bed_w = 600, bed_h = 400, gap = 2, kerf = 0.15, thickness = 3, copies = 1;
  std::string error = options.error;
  if (error.empty() && read_sheet(options, bed_w, bed_h, error) && read_number(options, "--gap", gap, error) &&
      read_number(options, "--kerf", kerf, error) && read_number(options, "--thickness", thickness, error))
    read_number(options, "--copies", copies, error);
  Json sheet{{"nest", options.values.count("--nest") ? options.values["--nest"] : "box"},
             {"copies", copies},
             {"calibration", options.flags.count("--calibration") > 0}};
  if (error.empty() && options.values.count("--nest") && options.values["--nest"] != "box" &&
      options.values["--nest"] != "outline")
    error = "The nesting must be box or outline.";
  if (error.empty() && options.values.count("--kerf-y")) {
    double kerf_y = 0;
    if (read_number(options, "--kerf-y", kerf_y, error)) {
      sheet["kerfXY"] = true;
      sheet["kerfY"] = kerf_y;
    }
  }
  if (error.empty() && options.values.count("--rotate")) {
    const std::string& rotate = options.values["--rotate"];
    if (rotate == "half" || rotate == "none")
      sheet["rotate"] = rotate;
    else if (rotate != "all")
      error = "The rotation must be all, half or none.";
  }
  Json fit{{"mode", "off"}, {"sheets", 1}};
  if (error.empty() && options.values.count("--fit")) {
    const std::string& text = options.values["--fit"];
    std::optional<double> count = text.starts_with("sheets:") ? number(text.substr(7)) : std::nullopt;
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
  auto parts = read_parts(options.input, err, code);
  if (!parts) return code;
  DesignSource design;
  design.params = model::DesignParams(Json{{"T", thickness}, {"K", kerf}, {"bedW", bed_w}, {"bedH", bed_h},
                                           {"gap", gap}, {"sheet", sheet}, {"fit", fit}});
  design.can_scale = true;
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
  nesting::NestCache cache;
  Arrangement arrangement = arrange_design(design, cache);
  if (arrangement.error) {
    err << *arrangement.error << "\n";
    return 2;
  }
  if (options.flags.count("--json")) {
    Json answer = to_json(arrangement);
    answer["issues"] = model::to_json(sheet_issues(design, arrangement));
    out << answer.dump(2) << "\n";
    return 0;
  }
  for (const ArrangedSheet& placed : arrangement.sheets)
    out << placed.label << ": " << format_number(placed.w) << " x " << format_number(placed.h) << " at y "
        << format_number(placed.y) << "\n";
  for (const model::LayoutItem& item : arrangement.lay.items)
    out << "  " << item.pt.id << " x " << format_number(item.pt.bbox.x0 + item.ox) << " y "
        << format_number(item.pt.bbox.y0 + item.oy) << " angle " << format_number(item.pt.turned.value_or(0)) << "\n";
  out << "scale " << format_number(arrangement.fit->scale) << (arrangement.fit->fits ? "" : " (does not fit)") << "\n";
  for (const model::Issue& issue : sheet_issues(design, arrangement)) out << issue.code << ": " << issue.message << "\n";
  return 0;
}

int run_parts_list_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options = parse(args, "parts-list", {"-o", "--title", "--material", "--thickness"}, {});
  summary::SummaryMaterial material{std::string(fabrication::MATERIALS.front().name), 3, 0, 0};
  std::string error = options.error;
  if (error.empty()) read_number(options, "--thickness", material.T, error);
  if (error.empty() && !options.values.count("-o")) error = "parts-list needs -o FILE.csv.";
  if (error.empty() && !(material.T > 0)) error = "The thickness must be a positive length in millimetres.";
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  if (options.values.count("--material")) material.name = options.values["--material"];
  int code = 0;
  auto parsed = read_json(options.input, err, code);
  if (!parsed) return code;
  const Json& stored = parsed->is_object() && parsed->contains("lay") ? (*parsed)["lay"] : *parsed;
  if (!stored.is_object() || !stored.contains("items")) {
    err << "The file " << options.input << " holds no layout.\n";
    return 2;
  }
  model::Layout layout = model::layout_from_json(stored);
  std::vector<model::Part> parts;
  for (const model::LayoutItem& item : layout.items)
    if (item.i >= 0) parts.push_back(item.pt.src);
  std::string title = options.values.count("--title") ? options.values["--title"] : "Parts list";
  std::string csv = summary::parts_list_csv(parts, title, material);
  if (auto failed = host::write_file_atomically(options.values["-o"], csv)) {
    err << "The file " << options.values["-o"] << " cannot be written: " << failed.message() << ".\n";
    return 1;
  }
  out << "parts " << parts.size() << " written to " << options.values["-o"] << "\n";
  return 0;
}

}  // namespace corvane::arrange
