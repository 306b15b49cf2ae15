#include "studio/fabrication/estimate/fabrication_cli.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "host/files/atomic_file.h"
#include "host/platform/system_services.h"
#include "studio/document/store/studio_store.h"
#include "studio/fabrication/estimate/estimate.h"
#include "studio/fabrication/materials/user_materials.h"

namespace corvane::fabrication {
namespace {

constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;

struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;
  std::string error;
};

Options parse(const std::vector<std::string>& args, std::initializer_list<std::string_view> known) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      options.positional.push_back(args[i]);
      continue;
    }
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) {
      options.error = "Unknown option " + args[i] + ".";
      return options;
    }
    if (i + 1 >= args.size()) {
      options.error = "The option " + args[i] + " needs a value.";
      return options;
    }
    options.named[args[i]] = args[i + 1];
    ++i;
  }
  return options;
}

std::optional<double> number(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

store::StoreResult<std::unique_ptr<store::StudioStore>> open_store(const Options& options) {
  auto found = options.named.find("--data-dir");
  const host::UserFolders folders = found != options.named.end() ? host::user_folders_under(found->second)
                                                                   : host::resolve_user_folders(host::read_environment);
  return store::StudioStore::open(store::StudioStore::default_file(folders.data));
}

}  // namespace

int run_estimate_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Options options = parse(args, {"--machine", "--material", "--speed", "--price", "--currency", "--units", "--data-dir"});
  if (!options.error.empty()) {
    err << options.error << "\n";
    return 2;
  }
  if (options.positional.size() != 1 || !options.named.count("--machine")) {
    err << "Use: estimate FILE.svg --machine ID [--material ID] [--speed cut=N,score=N,engrave=N] [--price P --currency C]\n";
    return 2;
  }
  const MachineProfile* machine = findMachine(options.named.at("--machine"));
  if (machine == nullptr) {
    err << "There is no machine \"" << options.named.at("--machine") << "\".\n";
    return 2;
  }
  MachineSpeeds speeds;
  if (auto found = options.named.find("--speed"); found != options.named.end()) {
    std::string_view list = found->second;
    while (!list.empty()) {
      const std::string_view item = list.substr(0, list.find(','));
      list.remove_prefix(std::min(list.size(), item.size() + 1));
      const std::size_t eq = item.find('=');
      const auto value = eq == std::string_view::npos ? std::nullopt : number(item.substr(eq + 1));
      const std::string_view op = item.substr(0, eq);
      if (!value || *value < 0.1 || *value > 5000 || (op != "cut" && op != "score" && op != "engrave")) {
        err << "The option --speed needs cut=N,score=N,engrave=N with speeds from 0.1 to 5000 mm/s.\n";
        return 2;
      }
      (op == "cut" ? speeds.cut : op == "score" ? speeds.score : speeds.engrave) = OperationSpeed{*value, 1};
    }
  }
  std::optional<double> price;
  if (auto found = options.named.find("--price"); found != options.named.end()) {
    price = number(found->second);
    if (!price || *price < 0 || *price > 10'000'000) {
      err << "The option --price needs an amount from 0 to 10000000.\n";
      return 2;
    }
  }
  const std::string currency = options.named.count("--currency") ? options.named.at("--currency") : "";
  const bool inches = options.named.count("--units") && options.named.at("--units") == "in";
  auto text = host::read_whole_file(options.positional[0]);
  if (!text || text->size() > kMaxFileBytes) {
    err << "The cut file " << options.positional[0] << " cannot be read.\n";
    return 1;
  }
  auto measure = measure_cut_file(*text, {});
  if (!measure) {
    err << "The cut file " << options.positional[0] << " is not a readable SVG drawing.\n";
    return 1;
  }
  std::optional<ResolvedMaterial> material;
  if (auto found = options.named.find("--material"); found != options.named.end()) {
    std::vector<UserMaterial> list;
    if (found->second.starts_with("my-")) {
      auto opened = open_store(options);
      if (!opened) {
        err << opened.error->message << "\n";
        return 1;
      }
      auto loaded = load_materials(**opened.value);
      if (!loaded) {
        err << loaded.error->message << "\n";
        return 1;
      }
      list = loaded.value->materials;
    }
    material = resolve_material(found->second, list);
    if (!material) {
      err << "There is no material \"" << found->second << "\".\n";
      return 2;
    }
  }
  for (const auto& [label, value] : measure_lines(*measure, inches)) out << label << ": " << value << "\n";
  const JobTime time = job_time(*measure, *machine, speeds, material && material->user ? &material->laser : nullptr, 0.1);
  std::optional<std::string_view> user_name;
  if (material && material->user) user_name = material->name;
  out << job_time_line(time, machine->name, user_name) << "\n";
  if (auto cost = material_cost(*measure, price)) out << cost_line(*cost, currency) << "\n";
  return 0;
}

int run_materials_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Options options = parse(args, {"--data-dir"});
  if (!options.error.empty()) {
    err << options.error << "\n";
    return 2;
  }
  const auto& p = options.positional;
  const bool valid = (p.size() == 1 && p[0] == "list") || (p.size() == 2 && (p[0] == "import" || p[0] == "export"));
  if (!valid) {
    err << "Use: materials list|import FILE|export FILE [--data-dir DIR]\n";
    return 2;
  }
  auto opened = open_store(options);
  if (!opened) {
    err << opened.error->message << "\n";
    return 1;
  }
  store::StudioStore& store = **opened.value;
  auto loaded = load_materials(store);
  if (!loaded) {
    err << loaded.error->message << "\n";
    return 1;
  }
  const MaterialList& list = *loaded.value;
  if (p[0] == "list") {
    for (const UserMaterial& m : list.materials) {
      out << m.id << "\t" << m.name << "\t" << m.T << " mm \u00b7 kerf " << m.kx;
      if (m.ky && std::abs(*m.ky - m.kx) > 1e-9) out << " / " << *m.ky;
      out << " mm\n";
    }
    if (list.materials.empty()) out << "No materials yet.\n";
    if (list.not_shown() > 0) out << list.not_shown() << " more stored materials are not shown (the list holds 100).\n";
    return 0;
  }
  if (p[0] == "export") {
    if (auto failed = host::write_file_atomically(p[1], export_materials(list))) {
      err << "The file " << p[1] << " could not be written: " << failed.message() << ".\n";
      return 1;
    }
    out << "Exported " << list.materials.size() << (list.materials.size() == 1 ? " material" : " materials") << " to "
        << p[1] << ".\n";
    return 0;
  }
  auto text = host::read_whole_file(p[1]);
  if (!text || text->size() > kMaxFileBytes) {
    err << "The file " << p[1] << " cannot be read.\n";
    return 1;
  }
  ImportResult imported = import_materials(*text, list);
  if (imported.error) {
    err << *imported.error << "\n";
    return 1;
  }
  if (auto saved = save_materials(store, imported.list); !saved) {
    err << saved.error->message << "\n";
    return 1;
  }
  out << import_message(imported) << "\n";
  return 0;
}

}  // namespace corvane::fabrication
