#include "studio/hinges/hinge_cli.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "host/files/atomic_file.h"
#include "studio/document/numbers.h"
#include "studio/hinges/bend.h"
#include "studio/hinges/inspector.h"
#include "studio/hinges/lattice.h"
#include "studio/hinges/wall.h"

namespace corvane::hinges {
namespace {

// The wall height of the default box (70 mm tall, 3 mm base and lid): Auto-fit's column length when
// none is given.
constexpr double kDefaultWallHeight = 64;

constexpr const char* kUsage =
    "Use: hinge divide|bend|fit|strip, for example hinge bend --length 54 --radius 20.";

struct Arguments {
  std::map<std::string, std::string> options;
  std::string error;
};

Arguments parse_options(const std::vector<std::string>& args, const std::set<std::string>& known) {
  Arguments parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (!known.count(name)) {
      parsed.error = "Unknown option " + name + " for hinge " + args[0] + ".";
      return parsed;
    }
    if (i + 1 >= args.size()) {
      parsed.error = "The option " + name + " needs a value.";
      return parsed;
    }
    parsed.options[name] = args[++i];
  }
  return parsed;
}

std::optional<double> parse_number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Reads the numeric option `name` into `target`; a sentence when it is not a number.
bool read_number(const Arguments& args, const std::string& name, double& target, std::string& error) {
  auto found = args.options.find(name);
  if (found == args.options.end()) return true;
  auto value = parse_number(found->second);
  if (!value) {
    error = "The option " + name + " needs a number, not \"" + found->second + "\".";
    return false;
  }
  target = *value;
  return true;
}

const std::set<std::string> kSettingOptions{"--pattern",  "--cut-style", "--slot-width", "--slit",
                                            "--bridge",   "--pitch",     "--overrun",    "--stretch",
                                            "--thickness", "--kerf",     "--kerf-y",     "--material",
                                            "--gamma",    "--min-feature"};

// Reads a named choice through its parser; the sentence when the value is not one of the choices.
template <class Choice, class Parser>
bool read_choice(const std::map<std::string, std::string>& options, const std::string& name, Parser parse,
                Choice& target, const char* sentence, std::string& error) {
  auto found = options.find(name);
  if (found == options.end()) return true;
  std::optional<Choice> choice = parse(found->second);
  if (!choice) {
    error = sentence;
    return false;
  }
  target = *choice;
  return true;
}

std::optional<HingeSettings> read_settings(const Arguments& args, std::string& error) {
  HingeSettings s;
  const auto& o = args.options;
  if (!read_choice(o, "--pattern", parse_pattern, s.pattern,
                  "The pattern must be straight, wave, relief, serpentine or honeycomb.", error) ||
      !read_choice(o, "--cut-style", parse_cut_style, s.cutStyle, "The cut style must be slot or line.", error))
    return std::nullopt;
  if (auto found = o.find("--material"); found != o.end()) s.material = found->second;
  const std::pair<const char*, double*> numbers[] = {
      {"--slot-width", &s.slotW}, {"--slit", &s.slit},   {"--bridge", &s.bridge},   {"--pitch", &s.pitch},
      {"--overrun", &s.overrun},  {"--stretch", &s.stretch}, {"--thickness", &s.T}, {"--kerf", &s.K},
      {"--min-feature", &s.minFeature}};
  for (const auto& [name, target] : numbers) {
    if (!read_number(args, name, *target, error)) return std::nullopt;
  }
  for (const auto& [name, target] : {std::pair{"--kerf-y", &s.Ky}, std::pair{"--gamma", &s.gamma}}) {
    if (!o.count(name)) continue;
    double value = 0;
    if (!read_number(args, name, value, error)) return std::nullopt;
    *target = value;
  }
  return s;
}

// A required positive length; a sentence when missing or not positive.
std::optional<double> required_length(const Arguments& args, const std::string& name, const std::string& command,
                                     std::string& error) {
  if (!args.options.count(name)) {
    error = "hinge " + command + " needs " + name + ".";
    return std::nullopt;
  }
  double value = 0;
  if (!read_number(args, name, value, error)) return std::nullopt;
  if (!(value > 0)) {
    error = "The option " + name + " must be a positive length in millimetres.";
    return std::nullopt;
  }
  return value;
}

std::string spans(const std::vector<SlitSpan>& list) {
  std::string text = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += '[' + format_number(list[i].from) + ',' + format_number(list[i].to) + ']';
  }
  return text + ']';
}

std::string estimate_fields(const BendEstimate& a) {
  return "rMin " + format_number(a.r_min) + " ratio " + format_number(a.ratio) + " verdict " +
         std::string(verdict_id(a.verdict)) + " barLen " + format_number(a.bar_len) + " barW " + format_number(a.bar_w) +
         " Lp " + format_number(a.Lp) + " nSeg " + std::to_string(a.n_seg) + " gamma " + format_number(a.gamma);
}

std::set<std::string> with_settings(std::set<std::string> options) {
  options.insert(kSettingOptions.begin(), kSettingOptions.end());
  return options;
}

struct Command {
  std::set<std::string> options;
  std::function<int(const Arguments&, std::ostream&, std::ostream&)> run;
};

int fail(std::ostream& err, const std::string& sentence) {
  err << sentence << '\n';
  return 2;
}

int run_divide(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::string error;
  HingeSettings defaults;
  double slit = defaults.slit, bridge = defaults.bridge;
  auto length = required_length(args, "--length", "divide", error);
  if (!length || !read_number(args, "--slit", slit, error) || !read_number(args, "--bridge", bridge, error))
    return fail(err, error);
  if (!(slit > 0 && bridge > 0)) return fail(err, "The slit and the bridge must be positive lengths.");
  const HingeDivision division = hinge_segments(*length, slit, bridge);
  out << "n " << division.n << " Lp " << format_number(division.Lp) << " closed " << spans(division.closed)
      << " open " << spans(division.open) << '\n';
  return 0;
}

// Settings and the checks every hinge runs, for a column of the given length.
std::optional<HingeSettings> checked_settings(const Arguments& args, double column_length, std::string& error) {
  auto settings = read_settings(args, error);
  if (!settings) return std::nullopt;
  if (auto problem = check_hinge(*settings, column_length)) {
    error = *problem;
    return std::nullopt;
  }
  return settings;
}

void print_note(const BendEstimate& a, std::ostream& err) {
  if (!a.note.empty()) err << a.note << '\n';
}

int run_bend(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto length = required_length(args, "--length", "bend", error);
  std::optional<double> radius = length ? required_length(args, "--radius", "bend", error) : std::nullopt;
  if (!radius) return fail(err, error);
  auto settings = checked_settings(args, *length, error);
  if (!settings) return fail(err, error);
  const BendEstimate a = bend_analysis(honey_lattice(*settings), *length, *radius);
  out << estimate_fields(a) << '\n';
  print_note(a, err);
  return 0;
}

int run_fit(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto radius = required_length(args, "--radius", "fit", error);
  if (!radius) return fail(err, error);
  double length = kDefaultWallHeight;
  if (args.options.count("--length")) {
    auto given = required_length(args, "--length", "fit", error);
    if (!given) return fail(err, error);
    length = *given;
  }
  auto settings = checked_settings(args, length, error);
  if (!settings) return fail(err, error);
  const LatticeFit fit = auto_fit(honey_lattice(*settings), length, *radius);
  out << "ok " << (fit.ok ? "true" : "false") << " pitch " << format_number(fit.q.pitch) << " bridge "
      << format_number(fit.q.bridge) << " slit " << format_number(fit.q.slit) << " slotW "
      << format_number(fit.q.slotW) << ' ' << estimate_fields(fit.a) << '\n';
  print_note(fit.a, err);
  return 0;
}

int run_strip(const Arguments& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto width = required_length(args, "--width", "strip", error);
  std::optional<double> height = width ? required_length(args, "--height", "strip", error) : std::nullopt;
  if (!height) return fail(err, error);
  auto file = args.options.find("-o");
  if (file == args.options.end() || file->second.empty()) return fail(err, "hinge strip needs -o FILE.svg.");
  if (!(*width > 30)) return fail(err, "The strip must be wider than 30 mm: 15 mm at each end stay uncut.");
  auto settings = checked_settings(args, *height, error);
  if (!settings) return fail(err, error);
  const HingeSettings s = honey_lattice(*settings);
  const HingeDivision division = hinge_segments(*height, s.slit, s.bridge);
  const WallPart strip = build_test_strip(s, *width - 30, *height, division);
  if (auto failure = host::write_file_atomically(file->second, wall_part_svg(strip, s, division))) {
    err << "Could not write " << file->second << ": " << failure.message() << ".\n";
    return 1;
  }
  out << "file " << file->second << " width " << format_number(strip.w) << " height " << format_number(*height)
      << " columns " << strip.cols.size() << '\n';
  return 0;
}

}  // namespace

int run_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::map<std::string, Command> commands{
      {"divide", {{"--length", "--slit", "--bridge"}, run_divide}},
      {"bend", {with_settings({"--length", "--radius"}), run_bend}},
      {"fit", {with_settings({"--length", "--radius"}), run_fit}},
      {"strip", {with_settings({"--width", "--height", "-o"}), run_strip}},
  };
  if (args.empty()) return fail(err, kUsage);
  auto command = commands.find(args[0]);
  if (command == commands.end()) return fail(err, "Unknown hinge command \"" + args[0] + "\". " + kUsage);
  const Arguments parsed = parse_options(args, command->second.options);
  if (!parsed.error.empty()) return fail(err, parsed.error);
  return command->second.run(parsed, out, err);
}

}  // namespace corvane::hinges
