// Runs our nester on the strip-packing instances and, with --peers, libnest2d's outline nester and
// (through node) SVGnest's port beside it, one row per instance and nester: density (items' area /
// (600 x used length)), wall time and whether every item was placed on the one sheet. The peers are
// slow (SVGnest searches for its given seconds on every instance), so they run only when asked.
// "Nest tighter" runs with its default budget of processor time; --tighter-ms 0 leaves it out.
//   nesting_compare [INSTANCE_DIR] [--tighter-ms MS] [--peers [--no-svgnest] [--svgnest-seconds S]
//                   [--libnest2d-accuracy A]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/nesting/instances.h"
#include "studio/document/json.h"
#include "studio/fabrication/nesting/nesting.h"
#include "studio/fabrication/nesting/tighter.h"

#ifdef CORVANE_HAVE_LIBNEST2D
#include "bench/nesting/libnest2d_runner.h"
#endif

namespace corvane::bench {
namespace {

// One printed row. density is a fraction that is printed times 100, and note follows the yes/no
// column.
struct Row {
  double density = 0;
  double ms = 0;
  double cpu_ms = -1;  // processor time of the whole process (all threads); -1 when not measured
  bool all_placed = false;
  std::string note;
};

// Clock ticks since start divided by CLOCKS_PER_SEC, times 1000. For example, 2 × CLOCKS_PER_SEC
// ticks give 2000 ms.
double cpu_ms_since(std::clock_t start) { return 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC; }

double elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// With a budget, "Nest tighter" after the grid (the budget is its search's processor time).
Row run_ours(const Instance& instance, std::optional<double> cell, std::optional<double> tighter_ms = {}) {
  // Each item is expanded by its demand into parts whose id is the part's index. Demands 2 and 1
  // give ids "0", "1" and "2". The density code relies on this to find a placed item with
  // std::stoul(item.id).
  std::vector<nesting::NestPart> parts;
  for (const InstanceItem& item : instance.items)
    for (int k = 0; k < item.demand; ++k)
      parts.push_back({std::to_string(parts.size()), {item.shape}, {}, instance.orientations});
  nesting::NestSpec settings{instance.width, instance.length, 0, 0, cell};
  // Both clocks start after the parts are built, so only the nesting call is timed.
  std::clock_t cpu = std::clock();
  auto start = std::chrono::steady_clock::now();
  nesting::NestOutcome outcome = tighter_ms ? nesting::nest_tighter(parts, settings, {*tighter_ms})
                                            : nesting::nest_parts(parts, settings);
  Row row;
  row.ms = elapsed_ms(start);
  row.cpu_ms = cpu_ms_since(cpu);
  const nesting::NestResult& result = outcome.result;
  // Counts as all placed only with an ok status, nothing too big or empty, exactly one sheet, and
  // as many items on it as parts.
  row.all_placed = outcome.status == nesting::NestStatus::ok && result.tooBig.empty() && result.empty.empty() &&
                   result.sheets.size() == 1 && result.sheets[0].items.size() == parts.size();
  // With no sheet, density stays 0 and the note stays blank.
  if (result.sheets.empty()) return row;
  double used = 0;
  // Used length is the largest y of any turned outline point plus the item's y. For example, a
  // point at 40 after turning, on an item placed at 100, gives 140.
  for (const nesting::NestItem& item : result.sheets[0].items)
    for (const geometry::Point& p : parts[std::stoul(item.id)].outline[0])
      used = std::max(used, nesting::turn_point(p, item.angle).y + item.y);
  double placed_area = 0;
  for (const nesting::NestItem& item : result.sheets[0].items)
    placed_area += std::abs(geometry::signed_area(parts[std::stoul(item.id)].outline[0]));
  // Density is the placed area over width times used length. For example, 36,000 mm² on width 600
  // over a used length of 100 gives 0.6.
  row.density = used > 0 ? placed_area / (instance.width * used) : 0;
  // The note reports the sheet count whatever made the run incomplete.
  if (!row.all_placed) row.note = std::to_string(result.sheets.size()) + " sheets";
  return row;
}

#ifdef CORVANE_HAVE_LIBNEST2D
// Uses the same demand expansion as run_ours, with points as plain pairs. Wall time comes from the
// runner's own measure, and processor time is taken here around the call.
Row run_reference(const Instance& instance, double accuracy) {
  std::vector<std::vector<std::pair<double, double>>> shapes;
  for (const InstanceItem& item : instance.items) {
    std::vector<std::pair<double, double>> shape;
    for (const geometry::Point& p : item.shape) shape.push_back({p.x, p.y});
    for (int k = 0; k < item.demand; ++k) shapes.push_back(shape);
  }
  std::clock_t cpu = std::clock();
  ReferenceRun run = run_libnest2d(shapes, instance.width, instance.length, instance.orientations, accuracy);
  double cpu_ms = cpu_ms_since(cpu);
  // A runner error gives a failed row with zero density, keeping the measured times.
  if (!run.error.empty()) return {0, run.ms, cpu_ms, false, "failed: " + run.error};
  return {run.density, run.ms, cpu_ms, run.all_placed, run.all_placed ? "" : std::to_string(run.bins) + " bins"};
}
#endif

// Runs the script under node with the instance path and search seconds, capturing stdout and
// stderr together. Gives nothing only when the pipe can't be opened.
std::optional<Row> run_svgnest(const std::string& script, const std::string& instance_path, double seconds) {
  std::string command = "node '" + script + "' '" + instance_path + "' " + std::to_string(seconds) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  // The backward search starts at size minus 2, so a trailing newline is passed over. When no
  // earlier newline exists, npos plus 1 wraps to 0 and the whole output is kept.
  auto last_line = output.substr(output.find_last_of('\n', output.size() >= 2 ? output.size() - 2 : 0) + 1);
  // Parses without throwing; bad text gives a discarded value, checked below.
  Json answer = Json::parse(last_line, nullptr, false);
  Row row;
  // A non-zero exit, or a last line that isn't a JSON object, gives a failed note with the first
  // 300 characters of output. Newlines are turned into spaces so the row stays on one line.
  if (status != 0 || answer.is_discarded() || !answer.is_object()) {
    row.note = "failed: " + output.substr(0, std::min<std::size_t>(output.size(), 300));
    for (char& c : row.note)
      if (c == '\n') c = ' ';
    return row;
  }
  // Missing keys fall back to 0, false or empty; cpu_ms keeps -1, so its column prints "-".
  row.density = answer.value("density", 0.0);
  row.ms = answer.value("ms", 0.0);
  row.all_placed = answer.value("allPlaced", false);
  row.note = answer.value("note", "");
  return row;
}

void print(const std::string& instance, const std::string& nester, const Row& row) {
  char cpu[32] = "-";
  if (row.cpu_ms >= 0) std::snprintf(cpu, sizeof cpu, "%.1f", row.cpu_ms);
  std::printf("%-9s %-20s %8.2f %% %11.1f ms %10s  %-4s %s\n", instance.c_str(), nester.c_str(), row.density * 100,
              row.ms, cpu, row.all_placed ? "yes" : "no", row.note.c_str());
  // Flushing each row makes progress show during long peer runs even when stdout is piped.
  std::fflush(stdout);
}

}  // namespace
}  // namespace corvane::bench

// The instances default to CORVANE_NESTING_INSTANCES, and any argument not starting with "--"
// replaces that folder. Exits with 2 on an unknown option and 1 when the folder holds no
// instances.
int main(int argc, char** argv) {
  using namespace corvane::bench;
  std::string dir = CORVANE_NESTING_INSTANCES;
  bool peers = false;
  bool svgnest = true;
  double svgnest_seconds = 60;
  double accuracy = 0.65;
  double tighter_ms = corvane::nesting::kTighterBudgetMs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A value option given last has no value, falls through to the "--" branch and is reported
    // unknown. atof turns unreadable numbers into 0.
    bool has_value = i + 1 < argc;
    if (arg == "--peers") peers = true;
    else if (arg == "--no-svgnest") svgnest = false;
    else if (arg == "--svgnest-seconds" && has_value) svgnest_seconds = std::atof(argv[++i]);
    else if (arg == "--libnest2d-accuracy" && has_value) accuracy = std::atof(argv[++i]);
    else if (arg == "--tighter-ms" && has_value) tighter_ms = std::atof(argv[++i]);
    else if (arg.starts_with("--")) {
      std::fprintf(stderr, "Unknown option %s.\n", arg.c_str());
      return 2;
    } else dir = arg;
  }
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A missing or unreadable folder sets error instead of throwing, leaving files empty for the
  // message below.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (files.empty()) {
    std::fprintf(stderr, "No instances in %s.\n", dir.c_str());
    return 1;
  }
  // Sorting by path keeps the row order the same from run to run.
  std::sort(files.begin(), files.end());
  std::printf("%-9s %-20s %10s %14s %10s  %-4s %s\n", "instance", "nester", "density", "wall time", "cpu ms", "all",
              "note");
  for (const auto& file : files) {
    auto instance = load_instance(file.string());
    if (!instance) {
      std::fprintf(stderr, "%s is not an instance\n", file.c_str());
      // A file that doesn't load as an instance is reported and skipped; the others still run.
      continue;
    }
    print(instance->name, "corvane (auto cell)", run_ours(*instance, std::nullopt));
    print(instance->name, "corvane (1 mm cell)", run_ours(*instance, 1.0));
    // A budget of 0 or less leaves out the tighter row.
    if (tighter_ms > 0) print(instance->name, "corvane tighter", run_ours(*instance, std::nullopt, tighter_ms));
    if (!peers) continue;
#ifdef CORVANE_HAVE_LIBNEST2D
    print(instance->name, "libnest2d", run_reference(*instance, accuracy));
#else
    // Without libnest2d built in, a placeholder row says why.
    print(instance->name, "libnest2d", Row{0, 0, -1, false, "not built: libnest2d-dev and libnlopt-cxx-dev are not installed"});
#endif
    // The SVGnest row is left out silently only when the pipe to node can't be opened.
    if (svgnest)
      if (auto row = run_svgnest(CORVANE_SVGNEST_SCRIPT, file.string(), svgnest_seconds))
        print(instance->name, "svgnest (json-nest)", *row);
  }
  return 0;
}
