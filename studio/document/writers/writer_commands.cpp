/*
 * Registers the export dialog's engine commands in a command table. Each handler reads its Args
 * and returns either JSON or a CommandError whose first field is the error kind: "storage" when
 * the store fails, "invalid" for unreadable input, "export" for a failed export. Only the settings
 * and history commands touch the store, each under its own key; the others turn their arguments
 * into SVG, findings, files or batch rows. The store is captured by reference, so it must outlive
 * the registered handlers.
 */
#include "studio/document/writers/writer_commands.h"

#include "studio/document/model/base64.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/parts.h"
#include "studio/document/writers/batch.h"
#include "studio/document/writers/calibration.h"
#include "studio/document/writers/cut_checks.h"
#include "studio/document/writers/drawing_import.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/export_settings.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/part_labels.h"
#include "studio/document/writers/repair.h"
#include "studio/document/catalogue/catalogue.h"

namespace corvane::writers {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;
using model::member;

// Store keys for the saved export settings and the export history.
constexpr std::string_view kSettingsKey = "corvane-export";
constexpr std::string_view kHistoryKey = "corvane-export-history";

// The kind is "storage" and the three trailing fields are left empty.
CommandError storage_error(const std::string& message) { return {"storage", message, {}, {}, {}}; }

// Only a string value is used; a missing or non-string preferredMachine falls back to the
// catalogue's default machine.
std::string preferred_machine(const Args& args) {
  return args.has("preferredMachine") && args.value("preferredMachine").is_string() ? args.text("preferredMachine")
                                                                                   : std::string(catalogue::kDefaultMachine);
}

std::vector<model::SheetRect> sheets_of(const Args& args) {
  if (!args.has("sheets")) return {};
  // The sheets are wrapped in an empty 0 by 0 layout so they go through the same reader as a
  // layout's own sheets; without a sheets argument the list is empty.
  return model::layout_from_json(Json{{"width", 0}, {"height", 0}, {"items", Json::array()}, {"sheets", args.value("sheets")}})
      .sheets;
}

Json finding_json(const Finding& finding) {
  Json out = {{"code", finding.code},
              {"severity", severity_name(finding.severity)},
              {"message", finding.message},
              {"partIds", finding.partIds}};
  // The bounds appear only when the finding has them, as [minX, minY, maxX, maxY]; count is always
  // written.
  if (finding.at) out["at"] = {finding.at->min_x, finding.at->min_y, finding.at->max_x, finding.at->max_y};
  out["count"] = finding.count;
  return out;
}

GeneratorSvgInfo info_of(const Json& stored) {
  GeneratorSvgInfo info;
  info.generator_name = model::text_or(member(stored, "generatorName"), "design");
  info.design_name = model::text_or(member(stored, "designName"), "Untitled");
  info.summary = model::text_or(member(stored, "summary"), "");
  // T defaults to 3 and K to 0.15, read through clamped_number with bounds 0.05 to 100 and 0 to 5.
  info.T = model::clamped_number(member(stored, "T"), 3, 0.05, 100);
  info.K = model::clamped_number(member(stored, "K"), 0.15, 0, 5);
  // Ky has no default: it is set only when the member is a finite number from 0 to 5, so a Ky of 7
  // is left out entirely.
  if (auto ky = model::finite_number(member(stored, "Ky")); ky && *ky >= 0 && *ky <= 5) info.Ky = ky;
  if (const Json* layers = member(stored, "layers")) info.layers = model::merge_layer_switches(*layers);
  info.repaired = model::true_only(member(stored, "repair"));
  return info;
}

}  // namespace

void register_writer_commands(commands::CommandTable& table, store::StudioStore& store) {
  table.add("export_formats", [](const Args&) -> CommandOutcome {
    Json out = Json::array();
    for (const ExportFormat& f : kExportFormats)
      out.push_back({{"key", f.key}, {"name", f.name}, {"extension", f.extension}, {"mime", f.mime}, {"about", f.about},
                     {"cutOrder", f.cut_order}, {"raster", is_raster_format(f.key)}});
    return out;
  });
  table.add("export_settings_load", [&store](const Args& args) -> CommandOutcome {
    auto stored = store.get(kSettingsKey);
    if (!stored) return storage_error(stored.error->message);
    // A missing value, or one not stored as JSON, reads as an empty object for
    // export_settings_from_json.
    const Json value = stored.value && stored.value->kind == store::ValueKind::json ? stored.value->json : Json::object();
    // The thickness is passed only when the argument is present, as finite_number reads it.
    std::optional<double> thickness = args.has("thickness") ? model::finite_number(&args.value("thickness")) : std::nullopt;
    return to_json(export_settings_from_json(value, preferred_machine(args), thickness));
  });
  table.add("export_settings_save", [&store](const Args& args) -> CommandOutcome {
    // The settings go through export_settings_from_json before saving, and the stored result, not
    // the raw argument, is returned.
    const ExportSettings settings = export_settings_from_json(args.object("settings"), preferred_machine(args));
    if (auto saved = store.set_json(kSettingsKey, to_json(settings)); !saved) return storage_error(saved.error->message);
    return to_json(settings);
  });
  table.add("export_history_load", [&store](const Args&) -> CommandOutcome {
    auto stored = store.get(kHistoryKey);
    if (!stored) return storage_error(stored.error->message);
    // A missing history reads as an empty array.
    return to_json(export_history_from_json(stored.value ? stored.value->json : Json::array()));
  });
  table.add("export_history_add", [&store](const Args& args) -> CommandOutcome {
    auto stored = store.get(kHistoryKey);
    if (!stored) return storage_error(stored.error->message);
    // Load, add, then save: a failed load returns before anything is written, and the reply is the
    // history as saved.
    auto history = add_history_entry(export_history_from_json(stored.value ? stored.value->json : Json::array()),
                                     {args.text("name"), args.text("at")});
    if (auto saved = store.set_json(kHistoryKey, to_json(history)); !saved) return storage_error(saved.error->message);
    return to_json(history);
  });
  table.add("export_bed_status", [](const Args& args) -> CommandOutcome {
    const ExportSettings settings = export_settings_from_json(args.object("settings"), preferred_machine(args));
    // Only a literal true selects inches; any other value, or none, leaves it false.
    const bool inches = args.has("inches") && args.value("inches") == true;
    return Json{{"text", bed_status(sheets_of(args), args.number("width"), args.number("height"), bed_of(settings), inches)}};
  });
  table.add("generator_svg", [](const Args& args) -> CommandOutcome {
    model::Layout layout = model::layout_from_json(args.object("layout"));
    const Json info_json = args.has("info") ? args.value("info") : Json::object();
    GeneratorSvgInfo info = info_of(info_json);
    Json notes = Json::array();
    // Repair runs first, so the labels and calibration added below are not passed through
    // repair_layout; only a non-empty repair summary becomes a note.
    if (info.repaired) {
      RepairResult repaired = repair_layout(layout);
      layout = std::move(repaired.layout);
      if (auto summary = repair_summary(repaired.counts); !summary.empty()) notes.push_back(summary);
    }
    if (model::true_only(member(info_json, "labels"))) layout = with_part_labels(std::move(layout));
    // Calibration is added after the labels and uses the K that info_of read.
    if (model::true_only(member(info_json, "calibration"))) layout = with_calibration(std::move(layout), info.K);
    return Json{{"svg", gen_svg(layout, info)}, {"notes", notes}};
  });
  table.add("cut_path_checks", [](const Args& args) -> CommandOutcome {
    const model::Layout layout = model::layout_from_json(args.object("layout"));
    CheckOptions options;
    // Without options the CheckOptions defaults stand; with them, each field falls back to the
    // given default, and maxVertices is read within 4 to 10,000,000.
    if (args.has("options")) {
      const Json& o = args.value("options");
      options.minFeature = model::clamped_number(member(o, "minFeature"), 0, 0, 50);
      options.maxVertices = static_cast<std::size_t>(model::clamped_integer(member(o, "maxVertices"), 50000, 4, 10'000'000));
      // A keepOut that is not an array is ignored; each zone's x and y are bounded by ±1e6 and its
      // width and height by 0 to 1e6.
      if (const Json* zones = member(o, "keepOut"); zones && zones->is_array())
        for (const Json& z : *zones)
          options.keepOut.push_back({model::clamped_number(member(z, "x"), 0, -1e6, 1e6),
                                     model::clamped_number(member(z, "y"), 0, -1e6, 1e6),
                                     model::clamped_number(member(z, "w"), 0, 0, 1e6),
                                     model::clamped_number(member(z, "h"), 0, 0, 1e6)});
    }
    Json out = Json::array();
    for (const Finding& f : check_cut_paths(check_parts_of(layout), check_sheets_of(layout), options))
      out.push_back(finding_json(f));
    return out;
  });
  table.add("export_bundle", [](const Args& args) -> CommandOutcome {
    // A missing or non-string base becomes "design".
    const std::string base = args.has("base") && args.value("base").is_string() ? args.text("base") : "design";
    ExportSettings settings = export_settings_from_json(args.object("settings"), preferred_machine(args));
    // Laser settings given on their own replace those read from settings.
    if (args.has("laser")) settings.laser = laser_settings_from_json(args.value("laser"));
    ExportBundle bundle = export_svg_file(args.text("svg"), sheets_of(args), settings, base);
    if (bundle.error) return CommandError{"export", *bundle.error, {}, {}, {}};
    // The file's bytes go back as Base64 so they can travel inside JSON.
    return Json{{"file", {{"name", bundle.file.name}, {"data", model::base64_encode(bundle.file.data)}, {"mime", bundle.file.mime}}},
                {"count", bundle.count},
                {"notes", bundle.notes}};
  });
  // A drawing file from outside (its name and Base64 bytes): what it holds, and a DXF as a plain SVG.
  table.add("drawing_import", [](const Args& args) -> CommandOutcome {
    const std::optional<std::string> bytes = model::base64_decode(args.text("data"));
    // Data that does not decode as Base64 gets a fixed sentence instead of the reader's.
    if (!bytes) return CommandError{"invalid", "That file could not be read.", {}, {}, {}};
    std::variant<Json, std::string> read = read_drawing_file(args.text("name"), *bytes);
    // The reader returns either the description as JSON or one sentence, which becomes an
    // "invalid" error.
    if (const std::string* sentence = std::get_if<std::string>(&read)) return CommandError{"invalid", *sentence, {}, {}, {}};
    return std::get<Json>(std::move(read));
  });
  table.add("batch_rows", [](const Args& args) -> CommandOutcome {
    BatchRows rows = read_batch_rows(args.text("text"));
    // A reading error fails the whole command; otherwise the rows come back with the count the
    // reader dropped.
    if (rows.error) return CommandError{"invalid", *rows.error, {}, {}, {}};
    Json out = Json::array();
    for (const BatchRow& row : rows.rows) out.push_back({{"name", row.name}, {"date", row.date}, {"photo", row.photo}});
    return Json{{"rows", out}, {"dropped", rows.dropped}};
  });
  table.add("batch_summary", [](const Args& args) -> CommandOutcome {
    std::vector<BatchOutcome> outcomes;
    // Missing name, date, photo or result members become empty strings.
    for (const Json& o : args.value("outcomes"))
      outcomes.push_back({{model::text_or(member(o, "name"), ""), model::text_or(member(o, "date"), ""),
                           model::text_or(member(o, "photo"), "")},
                          model::text_or(member(o, "result"), "")});
    return Json{{"csv", batch_summary_csv(outcomes)}, {"status", batch_status(args.text("file"), outcomes)}};
  });
}

}  // namespace corvane::writers
