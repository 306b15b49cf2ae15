/*
 * Registers the material and estimate commands in a command table, each handler returning JSON or
 * a CommandError. Handlers that read stored materials load them through load_materials first and
 * turn a failure into a "storage" error. Estimate settings are kept in the store under
 * kEstimateKey as JSON; a missing or non-JSON value reads as an empty object. The handlers capture
 * the store by reference, so it must outlive the table.
 */
#include "studio/fabrication/estimate/fabrication_commands.h"

#include <random>

#include "studio/document/model/json_read.h"
#include "studio/fabrication/estimate/estimate.h"
#include "studio/fabrication/materials/user_materials.h"

namespace corvane::fabrication {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// Kind "storage" with the message, and the other three fields left empty.
CommandError storage_error(const std::string& message) { return {"storage", message, {}, {}, {}}; }

Json list_json(const MaterialList& list) {
  Json materials = Json::array();
  for (const UserMaterial& material : list.materials) materials.push_back(to_json(material));
  // notShown tells the dialog how many stored entries the list leaves out.
  return {{"materials", materials}, {"notShown", list.not_shown()}};
}

// Only the operations the material sets appear as keys, each with speed, power and passes.
Json laser_json(const LaserSettings& laser) {
  Json out = Json::object();
  auto row = [](const LaserSetting& s) { return Json{{"speed", s.speed}, {"power", s.power}, {"passes", s.passes}}; };
  if (laser.cut) out["cut"] = row(*laser.cut);
  if (laser.score) out["score"] = row(*laser.score);
  if (laser.engrave) out["engrave"] = row(*laser.engrave);
  return out;
}

Json resolved_json(const ResolvedMaterial& m) {
  Json out = {{"name", m.name}};
  // Thickness and kerf become an explicit null when unset, while clearance through spacing below
  // are left out when unset.
  out["T"] = m.T ? Json(*m.T) : Json(nullptr);
  out["kx"] = m.kx ? Json(*m.kx) : Json(nullptr);
  out["ky"] = m.ky ? Json(*m.ky) : Json(nullptr);
  out["minFeature"] = m.minFeature;
  out["gamma"] = m.gamma;
  out["laser"] = laser_json(m.laser);
  out["user"] = m.user;
  if (m.clearance) out["clearance"] = *m.clearance;
  // Grain X gives "x", Y gives "y" and any other value gives "none". For rotate, Half gives
  // "half", None gives "none" and anything else gives "any".
  if (m.grain) out["grain"] = *m.grain == Grain::X ? "x" : *m.grain == Grain::Y ? "y" : "none";
  if (m.rotate) out["rotate"] = *m.rotate == NestingTurns::Half ? "half" : *m.rotate == NestingTurns::None ? "none" : "any";
  if (m.bridge) out["bridge"] = *m.bridge;
  if (m.spacing) out["spacing"] = *m.spacing;
  out["tested"] = m.tested;
  return out;
}

std::vector<SheetSize> sheets_of(const Args& args) {
  std::vector<SheetSize> sheets;
  // A missing or non-array "sheets" gives no sheets, so measuring uses the file's page.
  if (!args.has("sheets") || !args.value("sheets").is_array()) return sheets;
  for (const Json& sheet : args.value("sheets")) {
    const double w = model::clamped_number(model::member(sheet, "w"), 0, 0, 1e6);
    const double h = model::clamped_number(model::member(sheet, "h"), 0, 0, 1e6);
    // Each side is read through clamped_number with bounds 0 and 1e6. A sheet with a side that
    // comes out as 0 is dropped quietly, unlike the command line, which rejects the whole list.
    if (w > 0 && h > 0) sheets.push_back({w, h});
  }
  return sheets;
}

// Only the exact string "in" selects inches.
bool inches_of(const Args& args) { return args.has("units") && args.value("units") == "in"; }

Json lines_json(const CutMeasure& measure, bool inches) {
  Json lines = Json::array();
  for (const auto& [label, value] : measure_lines(measure, inches)) lines.push_back({{"label", label}, {"value", value}});
  return lines;
}

Json measure_json(const CutMeasure& m) {
  return {{"cut", m.cut}, {"score", m.score}, {"engraveArea", m.engraveArea}, {"travel", m.travel},
          {"paths", m.paths}, {"partsArea", m.partsArea}, {"sheets", m.sheets.size()}};
}

std::optional<double> optional_number(const Args& args, std::string_view key) {
  // An absent key gives nothing, and a present one goes through finite_number.
  return args.has(key) ? model::finite_number(&args.value(key)) : std::nullopt;
}

}  // namespace

void register_fabrication_commands(commands::CommandTable& table, store::StudioStore& store, model::RandomSource random) {
  // Without a random source handed in, a 64-bit Mersenne Twister seeded from random_device is
  // used. The shared_ptr keeps one engine state shared by every copy of the lambda.
  if (!random) {
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    random = [engine] { return (*engine)(); };
  }
  table.add("materials_load", [&store](const Args&) -> CommandOutcome {
    auto loaded = load_materials(store);
    if (!loaded) return storage_error(loaded.error->message);
    return list_json(*loaded.value);
  });
  table.add("materials_save", [&store](const Args& args) -> CommandOutcome {
    auto loaded = load_materials(store);
    if (!loaded) return storage_error(loaded.error->message);
    // The shown entries come from the arguments, which replace those that were stored.
    MaterialList list = material_list_from_json(args.value("materials"));
    list.kept = loaded.value->kept;  // the stored entries the dialog does not show stay as they were
    if (auto saved = save_materials(store, list); !saved) return storage_error(saved.error->message);
    return list_json(list);
  });
  table.add("materials_import", [&store](const Args& args) -> CommandOutcome {
    auto loaded = load_materials(store);
    if (!loaded) return storage_error(loaded.error->message);
    // The text is merged into the stored list. A rejected import returns "invalid" and saves
    // nothing.
    ImportResult imported = import_materials(args.text("text"), *loaded.value);
    if (imported.error) return CommandError{"invalid", *imported.error, {}, {}, {}};
    if (auto saved = save_materials(store, imported.list); !saved) return storage_error(saved.error->message);
    Json out = list_json(imported.list);
    out["added"] = imported.added;
    out["replaced"] = imported.replaced;
    out["skipped"] = imported.skipped;
    out["message"] = import_message(imported);
    return out;
  });
  table.add("materials_export", [&store](const Args&) -> CommandOutcome {
    auto loaded = load_materials(store);
    if (!loaded) return storage_error(loaded.error->message);
    // Returns a file name, a MIME type and the text, for the caller to save as a download.
    return Json{{"name", "corvane-materials.json"}, {"mime", "application/json"}, {"text", export_materials(*loaded.value)}};
  });
  table.add("material_new", [random](const Args& args) -> CommandOutcome {
    // A missing or non-string key falls back to "custom". T and K are optional numbers.
    const std::string key = args.has("key") && args.value("key").is_string() ? args.text("key") : "custom";
    return to_json(new_material_from_builtin(key, new_material_id(random), optional_number(args, "T"),
                                             optional_number(args, "K")));
  });
  table.add("material_resolve", [&store](const Args& args) -> CommandOutcome {
    auto loaded = load_materials(store);
    if (!loaded) return storage_error(loaded.error->message);
    auto resolved = resolve_material(args.text("id"), loaded.value->materials);
    // Null, not an error, when the id resolves to no material.
    return resolved ? resolved_json(*resolved) : Json(nullptr);
  });
  table.add("material_laser_check", [](const Args& args) -> CommandOutcome {
    // Checks one laser row without touching the store.
    auto problem = laser_row_problem(args.text("operation"), optional_number(args, "speed"),
                                     optional_number(args, "power"), optional_number(args, "passes"));
    return Json{{"problem", problem ? Json(*problem) : Json(nullptr)}};
  });
  auto preferred = [](const Args& args) {
    // A missing or non-string preferredMachine falls back to the catalogue's default machine.
    return args.has("preferredMachine") && args.value("preferredMachine").is_string() ? args.text("preferredMachine")
                                                                                     : std::string(catalogue::kDefaultMachine);
  };
  table.add("estimate_settings_load", [&store, preferred](const Args& args) -> CommandOutcome {
    auto stored = store.get(kEstimateKey);
    if (!stored) return storage_error(stored.error->message);
    // A stored value that is absent or not JSON reads as an empty object, so
    // estimate_settings_from_json supplies every default.
    const Json value = stored.value && stored.value->kind == store::ValueKind::json ? stored.value->json : Json::object();
    return to_json(estimate_settings_from_json(value, preferred(args)));
  });
  table.add("estimate_settings_save", [&store, preferred](const Args& args) -> CommandOutcome {
    // The settings are normalised through estimate_settings_from_json before saving, and the
    // normalised form is what is stored and returned.
    const EstimateSettings settings = estimate_settings_from_json(args.object("settings"), preferred(args));
    if (auto saved = store.set_json(kEstimateKey, to_json(settings)); !saved) return storage_error(saved.error->message);
    return to_json(settings);
  });
  table.add("estimate_measure", [](const Args& args) -> CommandOutcome {
    auto measure = measure_cut_file(args.text("svg"), sheets_of(args));
    // An unreadable SVG gives null rather than an error.
    if (!measure) return Json(nullptr);
    Json out = measure_json(*measure);
    out["lines"] = lines_json(*measure, inches_of(args));
    return out;
  });
  table.add("estimate_job", [&store](const Args& args) -> CommandOutcome {
    auto measure = measure_cut_file(args.text("svg"), sheets_of(args));
    if (!measure) return Json(nullptr);
    const bool inches = inches_of(args);
    Json out = {{"measure", measure_json(*measure)}, {"lines", lines_json(*measure, inches)}};
    auto stored = store.get(kEstimateKey);
    // Unlike estimate_settings_load, a store failure here is not reported; it falls back to the
    // default settings.
    const Json value = stored && stored.value && stored.value->kind == store::ValueKind::json ? stored.value->json : Json::object();
    const EstimateSettings settings = estimate_settings_from_json(value, catalogue::kDefaultMachine);
    // A string "machine" argument overrides the stored machine choice.
    const std::string machine_id = args.has("machine") && args.value("machine").is_string() ? args.text("machine") : settings.machine;
    const catalogue::MachineProfile* machine = catalogue::find_machine(machine_id);
    std::optional<ResolvedMaterial> material;
    if (args.has("materialId") && args.value("materialId").is_string()) {
      auto loaded = load_materials(store);
      // A failed material load leaves the job without a material instead of failing the command.
      if (loaded) material = resolve_material(args.text("materialId"), loaded.value->materials);
    }
    if (machine == nullptr) {
      // An unknown machine still returns the measure and cost, but without total or travelSpeed
      // keys.
      out["time"] = "Choose a machine to estimate the time.";
    } else {
      auto speeds = settings.speeds.find(machine_id);
      // A machine with no stored speeds gets empty speeds, so job_time marks as missing each
      // operation it has a length for.
      const JobTime time = job_time(*measure, *machine, speeds == settings.speeds.end() ? MachineSpeeds{} : speeds->second,
                                    material && material->user ? &material->laser : nullptr, settings.interval);
      std::optional<std::string_view> user_name;
      if (material && material->user) user_name = material->name;
      out["time"] = job_time_line(time, machine->name, user_name);
      out["total"] = time.total ? Json(*time.total) : Json(nullptr);
      out["travelSpeed"] = machine->maxSpeed;
    }
    // The operations whose speed the user's material gives: the panel shows them and does not ask.
    out["fromMaterial"] = Json::array();
    if (material && material->user) {
      if (material->laser.cut) out["fromMaterial"].push_back("cut");
      if (material->laser.score) out["fromMaterial"].push_back("score");
      if (material->laser.engrave) out["fromMaterial"].push_back("engrave");
    }
    // The price and currency come from the stored settings, not from the arguments.
    auto cost = material_cost(*measure, settings.price);
    out["cost"] = cost ? Json(cost_line(*cost, settings.currency)) : Json(nullptr);
    return out;
  });
}

}  // namespace corvane::fabrication
