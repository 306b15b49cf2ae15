/*
 * Runs the two command-line commands, estimate and materials. Both start in read_args, which gives
 * either the parsed arguments or an exit code. Estimate checks the machine, speeds, price and
 * sheets, then reads and measures the SVG. It resolves the material next, opening the studio store
 * only for "my-" ids, and prints the measure lines, the job time line and a cost line when
 * material_cost gives one. Materials lists, exports or imports the user's materials held in the
 * store. Exit code 2 means bad usage or an unknown id, 1 a file or store failure, and 0 success.
 */
#include "studio/fabrication/estimate/fabrication_cli.h"

#include <cmath>
#include <optional>
#include <variant>

#include "studio/document/cli/options.h"
#include "studio/document/files/atomic_file.h"
#include "studio/document/store/studio_store.h"
#include "studio/fabrication/estimate/estimate.h"
#include "studio/fabrication/materials/user_materials.h"

namespace corvane::fabrication {
namespace {

// Cut files and material files above this size are reported as unreadable, the same as a failed
// read.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;

// Both commands share this option, so both open the same store file.
const cli::OptionSyntax kDataDirOption{"--data-dir", cli::ValueKind::text, "DIR",
                                     "keep the studio store under DIR instead of the user's folders"};

// run_estimate_cli reads the --machine value and operands[0] without checking them, so it relies
// on the parser requiring --machine (the true in its entry) and the FILE.svg operand.
const cli::CommandSyntax kEstimateCommand{
    "estimate",
    "the job's time and material cost for a cut file",
    {{"FILE.svg", "the cut file"}},
    {{"--machine", cli::ValueKind::text, "ID", "the machine profile", true},
     {"--material", cli::ValueKind::text, "ID", "a built-in material, or one of the user's (my-...)"},
     {"--speed", cli::ValueKind::text, "cut=N,score=N,engrave=N", "the machine's speeds in mm/s"},
     {"--price", cli::ValueKind::text, "P", "the price of one sheet of material"},
     {"--currency", cli::ValueKind::text, "C", "the currency of the price"},
     {"--sheets", cli::ValueKind::text, "WxH,WxH...", "the design's sheets in mm; the file's page when not given"},
     {"--units", cli::ValueKind::text, "mm|in", "the units of the measures; mm unless given"},
     kDataDirOption}};

// FILE is optional here because list takes none, so run_materials_cli checks the operand count for
// each action itself.
const cli::CommandSyntax kMaterialsCommand{
    "materials",
    "the built-in and the user's materials: list them, or import or export the user's",
    {{"list|import|export", "what to do"}, {"FILE", "the file to import or export", false}},
    {kDataDirOption}};

// The arguments, or the exit code after --help, the usage line or one sentence. Missing or extra
// words get the usage line, as these commands always did.
std::variant<cli::ParsedArgs, int> read_args(const cli::CommandSyntax& syntax, const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err) {
  const cli::ParseResult parsed = cli::parse_args(syntax, args);
  // Only a successful parse without --help yields arguments; every other case below ends in an
  // exit code.
  if (parsed && !parsed.args.help) return parsed.args;
  // Parse errors other than an unknown option or a missing value (such as missing or extra
  // operands) get only the usage line and exit code 2. Those two kinds and --help are left to
  // print_help_or_error, whose code is returned.
  if (parsed.error && parsed.error->kind != cli::ErrorKind::unknown_option && parsed.error->kind != cli::ErrorKind::missing_value) {
    err << "Use: " << cli::synopsis(syntax) << "\n";
    return 2;
  }
  return cli::print_help_or_error(syntax, parsed, out, err);
}

store::StoreResult<std::unique_ptr<store::StudioStore>> open_store(const cli::ParsedArgs& options,
                                                                   const DataFolderOf& data_folder_of) {
  // data_folder_of turns the optional --data-dir value into a folder, and default_file names the
  // store file inside it.
  return store::StudioStore::open(store::StudioStore::default_file(data_folder_of(options.value("--data-dir"))));
}

// "300x200,300x200" as sheets; nothing when an item is not two sizes above 0.
std::optional<std::vector<SheetSize>> parse_sheets(std::string_view list) {
  std::vector<SheetSize> sheets;
  while (!list.empty()) {
    // The item runs up to the next comma, or is the whole rest when there is none.
    const std::string_view item = list.substr(0, list.find(','));
    // min covers the last item, where item.size() + 1 is one more than what is left. For
    // "300x200,150x100" the first pass removes 8 characters and the second removes 7.
    list.remove_prefix(std::min(list.size(), item.size() + 1));
    const std::size_t x = item.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = cli::parse_number(item.substr(0, x));
    const auto h = cli::parse_number(item.substr(x + 1));
    // Each side must be above 0 and at most 1e6 mm. One bad item rejects the whole list.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 1e6 || *h > 1e6) return std::nullopt;
    sheets.push_back({*w, *h});
  }
  // Reached only for an empty string. Something like "," fails earlier, because its empty item has
  // no 'x'.
  if (sheets.empty()) return std::nullopt;
  return sheets;
}

}  // namespace

int run_estimate_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const DataFolderOf& data_folder_of) {
  const auto read = read_args(kEstimateCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const cli::ParsedArgs& options = std::get<cli::ParsedArgs>(read);
  // Safe to dereference only because the parser requires --machine.
  const std::string machine_id = *options.value("--machine");
  const catalogue::MachineProfile* machine = catalogue::find_machine(machine_id);
  if (machine == nullptr) {
    err << "There is no machine \"" << machine_id << "\".\n";
    return 2;
  }
  MachineSpeeds speeds;
  if (const std::optional<std::string> given = options.value("--speed")) {
    std::string_view list = *given;
    // Each item is op=N. A later item for the same operation overwrites an earlier one, and passes
    // is always 1 here.
    while (!list.empty()) {
      const std::string_view item = list.substr(0, list.find(','));
      list.remove_prefix(std::min(list.size(), item.size() + 1));
      const std::size_t eq = item.find('=');
      // An item without '=' gets no value, so it falls into the error below. The substr before it
      // then takes the whole item as op.
      const auto value = eq == std::string_view::npos ? std::nullopt : cli::parse_number(item.substr(eq + 1));
      const std::string_view op = item.substr(0, eq);
      if (!value || *value < 0.1 || *value > 5000 || (op != "cut" && op != "score" && op != "engrave")) {
        err << "The option --speed needs cut=N,score=N,engrave=N with speeds from 0.1 to 5000 mm/s.\n";
        return 2;
      }
      (op == "cut" ? speeds.cut : op == "score" ? speeds.score : speeds.engrave) = OperationSpeed{*value, 1};
    }
  }
  // A price from 0 to 10,000,000 is accepted. Without --price, material_cost gets nothing.
  std::optional<double> price;
  if (const std::optional<std::string> given = options.value("--price")) {
    price = cli::parse_number(*given);
    if (!price || *price < 0 || *price > 10'000'000) {
      err << "The option --price needs an amount from 0 to 10000000.\n";
      return 2;
    }
  }
  // Left empty when --sheets is absent, so measuring falls back to the file's page as the single
  // sheet.
  std::vector<SheetSize> sheets;
  if (const std::optional<std::string> given = options.value("--sheets")) {
    const auto parsed = parse_sheets(*given);
    if (!parsed) {
      err << "The option --sheets needs the sheets' sizes in mm as WxH,WxH (for example 300x200,300x200).\n";
      return 2;
    }
    sheets = *parsed;
  }
  const std::string currency = options.value("--currency").value_or("");
  // Any --units value other than "in", including a misspelled one, means millimetres.
  const bool inches = options.value("--units") == "in";
  const std::string& file = options.operands[0];
  auto text = files::read_whole_file(file);
  if (!text || text->size() > kMaxFileBytes) {
    err << "The cut file " << file << " cannot be read.\n";
    return 1;
  }
  auto measure = measure_cut_file(*text, sheets);
  if (!measure) {
    err << "The cut file " << file << " is not a readable SVG drawing.\n";
    return 1;
  }
  std::optional<ResolvedMaterial> material;
  if (const std::optional<std::string> material_id = options.value("--material")) {
    std::vector<UserMaterial> list;
    // Only "my-" ids need the store. Built-in ids are resolved against an empty list, so no store
    // is opened for them.
    if (material_id->starts_with("my-")) {
      auto opened = open_store(options, data_folder_of);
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
    // An unknown id fails with exit code 2, like other usage errors, after the store has been
    // read.
    material = resolve_material(*material_id, list);
    if (!material) {
      err << "There is no material \"" << *material_id << "\".\n";
      return 2;
    }
  }
  for (const auto& [label, value] : measure_lines(*measure, inches)) out << label << ": " << value << "\n";
  // Only a user material lends its laser settings to job_time, and the interval is fixed at 0.1
  // here, whereas the command table uses the stored settings' interval.
  const JobTime time = job_time(*measure, *machine, speeds, material && material->user ? &material->laser : nullptr, 0.1);
  std::optional<std::string_view> user_name;
  // Naming the user material lets the time line say whose speeds are missing.
  if (material && material->user) user_name = material->name;
  out << job_time_line(time, machine->name, user_name) << "\n";
  if (auto cost = material_cost(*measure, price)) out << cost_line(*cost, currency) << "\n";
  return 0;
}

int run_materials_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const DataFolderOf& data_folder_of) {
  const auto read = read_args(kMaterialsCommand, args, out, err);
  if (const int* code = std::get_if<int>(&read)) return *code;
  const cli::ParsedArgs& options = std::get<cli::ParsedArgs>(read);
  // list takes no file, while import and export take exactly one. The store is opened only after
  // this check passes.
  const auto& p = options.operands;
  const bool valid = (p.size() == 1 && p[0] == "list") || (p.size() == 2 && (p[0] == "import" || p[0] == "export"));
  if (!valid) {
    err << "Use: " << cli::synopsis(kMaterialsCommand) << "\n";
    return 2;
  }
  auto opened = open_store(options, data_folder_of);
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
      // Tab-separated id, name, thickness and kerf. ky is shown after a slash only when it is set
      // and differs from kx by more than 1e-9.
      out << m.id << "\t" << m.name << "\t" << m.T << " mm \u00b7 kerf " << m.kx;
      if (m.ky && std::abs(*m.ky - m.kx) > 1e-9) out << " / " << *m.ky;
      out << " mm\n";
    }
    if (list.materials.empty()) out << "No materials yet.\n";
    // Stored materials beyond those shown are counted rather than listed.
    if (list.not_shown() > 0) out << list.not_shown() << " more stored materials are not shown (the list holds 100).\n";
    return 0;
  }
  if (p[0] == "export") {
    // write_file_atomically yields a value that tests true only on failure, and its message() text
    // is quoted in the error.
    if (auto failed = files::write_file_atomically(p[1], export_materials(list))) {
      err << "The file " << p[1] << " could not be written: " << failed.message() << ".\n";
      return 1;
    }
    out << "Exported " << list.materials.size() << (list.materials.size() == 1 ? " material" : " materials") << " to "
        << p[1] << ".\n";
    return 0;
  }
  // The remaining action is import. The read file is merged into the stored list and saved, and
  // nothing is written when the import reports an error.
  auto text = files::read_whole_file(p[1]);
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

// Both syntaxes, so corvane-cli can print one overview of every command.
std::vector<cli::CommandSyntax> estimate_cli_commands() { return {kEstimateCommand, kMaterialsCommand}; }

}  // namespace corvane::fabrication
