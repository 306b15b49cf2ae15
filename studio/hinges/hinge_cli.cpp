/*
 * Runs one hinge subcommand from command-line words and returns its exit code. run_hinge_cli
 * matches the first word against the command table from hinge_commands, parses the remaining words
 * against that command's syntax, and hands the parsed arguments to the command's run function.
 * Each run function checks its lengths with positive_length, reads and checks the hinge settings
 * through checked_settings where it needs them, calls the hinge engine, and prints one line of
 * "key value" pairs to out. Argument errors go through fail as one sentence on err with exit code
 * 2; a strip file that cannot be written returns 1.
 */
#include "studio/hinges/hinge_cli.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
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

// Printed alone when no words are given, and appended to the message for an unknown command word.
constexpr const char* kUsage =
    "Use: hinge divide|bend|fit|strip, for example hinge bend --length 54 --radius 20.";

// Builds a number-valued option; the fields go in the order name, kind, placeholder, help,
// required.
cli::OptionSyntax length_option(std::string_view name, std::string_view placeholder, std::string_view help,
                              bool required) {
  return {name, cli::ValueKind::number, placeholder, help, required};
}

// The hinge's settings, the same for bend, fit and strip.
std::vector<cli::OptionSyntax> with_settings(std::vector<cli::OptionSyntax> options) {
  // None of these entries passes a required flag, so each takes OptionSyntax's default for that
  // field.
  const cli::OptionSyntax settings[] = {
      {"--pattern", cli::ValueKind::text, "NAME", "straight, wave, relief, serpentine or honeycomb"},
      {"--cut-style", cli::ValueKind::text, "slot|line", "cut slots or single lines"},
      {"--slot-width", cli::ValueKind::number, "W", "the slot's width in mm"},
      {"--slit", cli::ValueKind::number, "S", "the slit's length in mm"},
      {"--bridge", cli::ValueKind::number, "B", "the bridge between slits in mm"},
      {"--pitch", cli::ValueKind::number, "P", "the distance between columns in mm"},
      {"--overrun", cli::ValueKind::number, "O", "how far slits run past the edge in mm"},
      {"--stretch", cli::ValueKind::number, "F", "the pattern's stretch factor"},
      {"--thickness", cli::ValueKind::number, "T", "the material's thickness in mm"},
      {"--kerf", cli::ValueKind::number, "K", "the kerf in mm"},
      {"--kerf-y", cli::ValueKind::number, "KY", "the kerf along the column in mm"},
      {"--material", cli::ValueKind::text, "ID", "the material, for its bend strain"},
      {"--gamma", cli::ValueKind::number, "G", "the material's bend strain, when it is not built in"},
      {"--min-feature", cli::ValueKind::number, "M", "the narrowest bar the material holds in mm"}};
  // The command's own options stay first, and the shared settings follow them in this order.
  options.insert(options.end(), std::begin(settings), std::end(settings));
  return options;
}

// Reads a named choice through its parser; the sentence when the value is not one of the choices.
template <class Choice, class Parser>
bool read_choice(const cli::ParsedArgs& args, std::string_view name, Parser parse, Choice& target,
                 const char* sentence, std::string& error) {
  // An absent option leaves target as it was and succeeds; only a value the parser rejects fails.
  // For example, "--pattern bone" succeeds because parse_pattern reads it as relief.
  const std::optional<std::string> text = args.value(name);
  if (!text) return true;
  std::optional<Choice> choice = parse(*text);
  if (!choice) {
    error = sentence;
    return false;
  }
  target = *choice;
  return true;
}

// Starts from the HingeSettings defaults and overrides only what was given; the values are not
// checked here, which checked_settings does afterwards.
std::optional<HingeSettings> read_settings(const cli::ParsedArgs& args, std::string& error) {
  HingeSettings s;
  // The || short-circuits, so a bad pattern stops before the cut style is read and error holds
  // only the first sentence.
  if (!read_choice(args, "--pattern", parse_pattern, s.pattern,
                   "The pattern must be straight, wave, relief, serpentine or honeycomb.", error) ||
      !read_choice(args, "--cut-style", parse_cut_style, s.cutStyle, "The cut style must be slot or line.", error))
    return std::nullopt;
  s.material = args.value("--material").value_or(s.material);
  // Plain double fields: value_or keeps the default when the option is absent.
  const std::pair<const char*, double*> numbers[] = {
      {"--slot-width", &s.slotW}, {"--slit", &s.slit},   {"--bridge", &s.bridge},   {"--pitch", &s.pitch},
      {"--overrun", &s.overrun},  {"--stretch", &s.stretch}, {"--thickness", &s.T}, {"--kerf", &s.K},
      {"--min-feature", &s.minFeature}};
  for (const auto& [name, target] : numbers) *target = args.number(name).value_or(*target);
  // Ky and gamma are optional fields, so they are written only when given and otherwise stay unset
  // (Ky then falls back to K in kerf_y, and gamma matters only for a material that is not built
  // in).
  for (const auto& [name, target] : {std::pair{"--kerf-y", &s.Ky}, std::pair{"--gamma", &s.gamma}})
    if (const std::optional<double> value = args.number(name)) *target = *value;
  return s;
}

// A length option that must be positive; a sentence when it is not. Nothing without an error when it
// was not given.
std::optional<double> positive_length(const cli::ParsedArgs& args, const std::string& name, std::string& error) {
  // An absent option returns nothing and leaves error untouched, so callers that accept an absent
  // option must test args.has first, as run_fit does.
  const std::optional<double> value = args.number(name);
  // The negated comparison rejects zero, negative values and NaN alike.
  if (value && !(*value > 0)) {
    error = "The option " + name + " must be a positive length in millimetres.";
    return std::nullopt;
  }
  return value;
}

// Renders spans as nested bracket lists with no spaces, for example two spans as "[[a,b],[c,d]]";
// an empty list gives "[]".
std::string spans(const std::vector<SlitSpan>& list) {
  std::string text = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += '[' + format_number(list[i].from) + ',' + format_number(list[i].to) + ']';
  }
  return text + ']';
}

// The shared tail of the bend and fit lines; n_seg is printed as an integer through
// std::to_string, the other figures through format_number.
std::string estimate_fields(const BendEstimate& a) {
  return "rMin " + format_number(a.r_min) + " ratio " + format_number(a.ratio) + " verdict " +
         std::string(verdict_id(a.verdict)) + " barLen " + format_number(a.bar_len) + " barW " + format_number(a.bar_w) +
         " Lp " + format_number(a.Lp) + " nSeg " + std::to_string(a.n_seg) + " gamma " + format_number(a.gamma);
}

// Pairs a command's declared syntax with the function that runs it on the parsed arguments and
// returns the exit code.
struct Command {
  cli::CommandSyntax syntax;
  int (*run)(const cli::ParsedArgs&, std::ostream&, std::ostream&);
};

// Exit code 2 marks bad arguments, which the header separates from 1 for a file that cannot be
// written.
int fail(std::ostream& err, const std::string& sentence) {
  err << sentence << '\n';
  return 2;
}

int run_divide(const cli::ParsedArgs& args, std::ostream& out, std::ostream& err) {
  std::string error;
  HingeSettings defaults;
  // Slit and bridge fall back to the HingeSettings defaults and get only the positivity check
  // below, not the full check_hinge.
  const double slit = args.number("--slit").value_or(defaults.slit);
  const double bridge = args.number("--bridge").value_or(defaults.bridge);
  // The length is checked before slit and bridge, so its sentence wins when several are bad.
  auto length = positive_length(args, "--length", error);
  if (!length) return fail(err, error);
  if (!(slit > 0 && bridge > 0)) return fail(err, "The slit and the bridge must be positive lengths.");
  const HingeDivision division = hinge_segments(*length, slit, bridge);
  out << "n " << division.n << " Lp " << format_number(division.Lp) << " closed " << spans(division.closed)
      << " open " << spans(division.open) << '\n';
  return 0;
}

// Settings and the checks every hinge runs, for a column of the given length.
std::optional<HingeSettings> checked_settings(const cli::ParsedArgs& args, double column_length, std::string& error) {
  auto settings = read_settings(args, error);
  if (!settings) return std::nullopt;
  // The error is check_hinge's first failing message, in its fixed order.
  if (HingeStatus problem = check_hinge(*settings, column_length); !problem.ok()) {
    error = problem.message;
    return std::nullopt;
  }
  return settings;
}

void print_note(const BendEstimate& a, std::ostream& err) {
  // Notes go to err, so out keeps exactly one line.
  if (!a.note.empty()) err << a.note << '\n';
}

int run_bend(const cli::ParsedArgs& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto length = positive_length(args, "--length", error);
  // The radius is read only after the length succeeded; otherwise radius stays empty and error
  // keeps the length's sentence, so the single test below covers both failures.
  std::optional<double> radius = length ? positive_length(args, "--radius", error) : std::nullopt;
  if (!radius) return fail(err, error);
  auto settings = checked_settings(args, *length, error);
  if (!settings) return fail(err, error);
  // honey_lattice is applied after the checks, so for honeycomb the analysis uses slit and bridge
  // derived from slot width and pitch, not the values given.
  const BendEstimate a = bend_analysis(honey_lattice(*settings), *length, *radius);
  out << estimate_fields(a) << '\n';
  print_note(a, err);
  return 0;
}

int run_fit(const cli::ParsedArgs& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto radius = positive_length(args, "--radius", error);
  if (!radius) return fail(err, error);
  // Auto-fit's column length when --length is absent.
  double length = kDefaultWallHeight;
  // args.has separates an absent length, which keeps 64, from one that is given but not positive,
  // which fails.
  if (args.has("--length")) {
    auto given = positive_length(args, "--length", error);
    if (!given) return fail(err, error);
    length = *given;
  }
  auto settings = checked_settings(args, length, error);
  if (!settings) return fail(err, error);
  const LatticeFit fit = auto_fit(honey_lattice(*settings), length, *radius);
  // The ok flag and the fitted pitch, bridge, slit and slot width come first, then the estimate of
  // the fitted lattice.
  out << "ok " << (fit.ok ? "true" : "false") << " pitch " << format_number(fit.q.pitch) << " bridge "
      << format_number(fit.q.bridge) << " slit " << format_number(fit.q.slit) << " slotW "
      << format_number(fit.q.slotW) << ' ' << estimate_fields(fit.a) << '\n';
  print_note(fit.a, err);
  return 0;
}

int run_strip(const cli::ParsedArgs& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto width = positive_length(args, "--width", error);
  // Same chaining as run_bend: the height is read only when the width succeeded.
  std::optional<double> height = width ? positive_length(args, "--height", error) : std::nullopt;
  if (!height) return fail(err, error);
  const std::string file = args.value("-o").value_or("");
  if (file.empty()) return fail(err, "hinge strip needs -o FILE.svg.");
  // For example a width of 100 leaves 70 mm of cut strip passed to build_test_strip below.
  if (!(*width > 30)) return fail(err, "The strip must be wider than 30 mm: 15 mm at each end stay uncut.");
  auto settings = checked_settings(args, *height, error);
  if (!settings) return fail(err, error);
  // The division uses the honeycomb-derived slit and bridge, the same values the strip is built
  // and drawn with.
  const HingeSettings s = honey_lattice(*settings);
  const HingeDivision division = hinge_segments(*height, s.slit, s.bridge);
  const WallPart strip = build_test_strip(s, *width - 30, *height, division);
  // A returned value signals a write failure and carries the message shown.
  if (auto failure = files::write_file_atomically(file, wall_part_svg(strip, s, division))) {
    err << "Could not write " << file << ": " << failure.message() << ".\n";
    return 1;
  }
  // Reports the built part's width, which may differ from the requested width, and how many
  // columns it holds.
  out << "file " << file << " width " << format_number(strip.w) << " height " << format_number(*height)
      << " columns " << strip.cols.size() << '\n';
  return 0;
}

// Built anew on every call; the names carry the "hinge " prefix that run_hinge_cli strips, and
// this order is the order of the help overview.
std::vector<Command> hinge_commands() {
  return {
      {{"hinge divide",
        "the closed and open spans of a hinge column",
        {},
        {length_option("--length", "L", "the column's length in mm", true),
         length_option("--slit", "S", "the slit's length in mm", false),
         length_option("--bridge", "B", "the bridge between slits in mm", false)}},
       run_divide},
      {{"hinge bend",
        "whether the hinge bends to a radius: the smallest radius, the ratio and the verdict",
        {},
        with_settings({length_option("--length", "L", "the column's length in mm", true),
                       length_option("--radius", "R", "the radius to bend to in mm", true)})},
       run_bend},
      {{"hinge fit",
        "the lattice Auto-fit finds for a radius",
        {},
        with_settings({length_option("--length", "L", "the column's length in mm; 64 unless given", false),
                       length_option("--radius", "R", "the radius to bend to in mm", true)})},
       run_fit},
      {{"hinge strip",
        "a test strip of the hinge as SVG",
        {},
        with_settings({length_option("--width", "W", "the strip's width in mm, over 30", true),
                       length_option("--height", "H", "the strip's height in mm", true),
                       {"-o", cli::ValueKind::text, "FILE.svg", "where the strip goes", true}})},
       run_strip},
  };
}

}  // namespace

int run_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::vector<Command> commands = hinge_commands();
  // No words at all prints the usage sentence with exit code 2.
  if (args.empty()) return fail(err, kUsage);
  // Only a first word of --help prints the overview of all commands; "--help" after a command word
  // is handled by that command's parse below.
  if (args[0] == "--help") {
    out << cli::overview(hinge_cli_commands());
    return 0;
  }
  // substr(6) drops the six characters of "hinge ", so "hinge bend" matches the word "bend".
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& c) { return c.syntax.name.substr(6) == args[0]; });
  if (command == commands.end()) return fail(err, "Unknown hinge command \"" + args[0] + "\". " + kUsage);
  const cli::ParseResult parsed = cli::parse_args(command->syntax, {args.begin() + 1, args.end()});
  // A parse failure and a command's own --help both go to print_help_or_error, which chooses the
  // message and the exit code.
  if (!parsed || parsed.args.help) return cli::print_help_or_error(command->syntax, parsed, out, err);
  return command->run(parsed.args, out, err);
}

// Copies only the syntax from the same table run_hinge_cli dispatches on, so help and dispatch
// list the same commands.
std::vector<cli::CommandSyntax> hinge_cli_commands() {
  std::vector<cli::CommandSyntax> list;
  for (const Command& command : hinge_commands()) list.push_back(command.syntax);
  return list;
}

}  // namespace corvane::hinges
