/*
 * Normalises the shared setup parts of an editor's parameter record: layer switches, the sheet,
 * job and fit records, each read from stored JSON into typed values with unknown or badly typed
 * fields replaced by defaults or left absent, and written back through to_json. DesignParams wraps
 * one JSON object and answers typed reads through member and finite_number; with, merge_params and
 * keep_setup each copy the record and return a new one, so a record is never changed in place.
 * merge_params lays a stored record over defaults and then rebuilds `layers`, and keep_setup
 * copies setup fields of an older record into a new one.
 */
#include "studio/document/model/design_params.h"

#include <algorithm>
#include <utility>

#include "studio/document/model/fit_mode.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"

namespace corvane::model {
namespace {

LayerSwitch merge_switch(const Json* stored, LayerSwitch fallback) {
  // A layer the stored record does not name keeps both default flags.
  if (stored == nullptr) return fallback;
  // Each flag is read separately, so a record naming only "vis" keeps the default "exp".
  return {boolean_or(member(*stored, "vis"), fallback.vis), boolean_or(member(*stored, "exp"), fallback.exp)};
}

Json to_json(const LayerSwitch& layer) { return Json{{"vis", layer.vis}, {"exp", layer.exp}}; }

// A stored null counts as undefined, so it never replaces a value in keep_setup.
bool is_defined(const Json* value) { return value != nullptr && !value->is_null(); }

}  // namespace

LayerSwitches merge_layer_switches(const Json& stored, const LayerSwitches& defaults) {
  return {merge_switch(member(stored, "outline"), defaults.outline),
          merge_switch(member(stored, "slots"), defaults.slots),
          merge_switch(member(stored, "hinge"), defaults.hinge),
          merge_switch(member(stored, "labels"), defaults.labels)};
}

Json to_json(const LayerSwitches& layers) {
  return Json{{"outline", to_json(layers.outline)},
              {"slots", to_json(layers.slots)},
              {"hinge", to_json(layers.hinge)},
              {"labels", to_json(layers.labels)}};
}

SheetOptions clean_extras(const Json& stored) {
  SheetOptions sheet;
  // Any value but "outline", absent included, gives box nesting.
  sheet.nest = text_or(member(stored, "nest"), "") == "outline" ? NestMode::outline : NestMode::box;
  sheet.calibration = true_only(member(stored, "calibration"));
  sheet.labels = true_only(member(stored, "labels"));
  // Copies are held to the 1..50 range the header gives.
  sheet.copies = clamped_integer(member(stored, "copies"), 1, 1, 50);
  // A kerfXY that is not a boolean leaves the field absent rather than false.
  if (const Json* kerf_xy = member(stored, "kerfXY"); kerf_xy != nullptr && kerf_xy->is_boolean())
    sheet.kerfXY = kerf_xy->get<bool>();
  // Clamped, so a stored 3.5 becomes 2.
  if (const auto kerf_y = finite_number(member(stored, "kerfY"))) sheet.kerfY = std::clamp(*kerf_y, 0.0, 2.0);
  if (const auto feature = finite_number(member(stored, "minFeature")))
    sheet.minFeature = std::clamp(*feature, 0.0, 50.0);
  // Values other than "half" and "none" leave rotate absent, which allows all four quarter turns.
  const std::string rotate = text_or(member(stored, "rotate"), "");
  if (rotate == "half") sheet.rotate = RotateRule::half;
  if (rotate == "none") sheet.rotate = RotateRule::none;
  sheet.repair = true_only(member(stored, "repair"));
  return sheet;
}

Json to_json(const SheetOptions& sheet) {
  Json json = Json::object();
  json["nest"] = sheet.nest == NestMode::outline ? "outline" : "box";
  json["calibration"] = sheet.calibration;
  json["labels"] = sheet.labels;
  json["copies"] = sheet.copies;
  if (sheet.kerfXY) json["kerfXY"] = *sheet.kerfXY;
  if (sheet.kerfY) json["kerfY"] = *sheet.kerfY;
  if (sheet.minFeature) json["minFeature"] = *sheet.minFeature;
  if (sheet.rotate) json["rotate"] = *sheet.rotate == RotateRule::half ? "half" : "none";
  // repair is written only when true, so a false value leaves no key behind.
  if (sheet.repair) json["repair"] = true;
  return json;
}

std::vector<std::string> JobOptions::name_list() const {
  std::vector<std::string> list;
  for (std::string_view line : split_lines(names))
    if (!line.empty()) list.emplace_back(line);
  return list;
}

JobOptions clean_job(const Json& stored) {
  JobOptions job;
  job.mirror = true_only(member(stored, "mirror"));
  const std::string text = text_or(member(stored, "names"), "");
  std::size_t kept = 0;
  // The text is cut to 3000 characters before splitting, so a line crossing the cut keeps only its
  // start.
  for (std::string_view line : split_lines(first_characters(text, kJobNamesMaxCharacters))) {
    const std::string_view name = trim_whitespace(line);
    if (name.empty()) continue;
    // Only non-empty names are counted; the loop stops at the 61st, so 60 names are kept.
    if (kept++ == kJobNamesMax) break;
    // Names are joined with single line breaks, with none before the first.
    if (!job.names.empty()) job.names += '\n';
    job.names += name;
  }
  return job;
}

Json to_json(const JobOptions& job) { return Json{{"mirror", job.mirror}, {"names", job.names}}; }

DesignParams::DesignParams() : record_(Json::object()) {}

DesignParams::DesignParams(Json record) : record_(record.is_object() ? std::move(record) : Json::object()) {}

bool DesignParams::has(std::string_view key) const { return member(record_, key) != nullptr; }

std::optional<std::string> DesignParams::text(std::string_view key) const {
  const Json* value = member(record_, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> DesignParams::number(std::string_view key) const { return finite_number(member(record_, key)); }

std::optional<bool> DesignParams::flag(std::string_view key) const {
  const Json* value = member(record_, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

LayerSwitches DesignParams::layers() const {
  const Json* stored = member(record_, "layers");
  // Without a `layers` member every switch takes its default.
  return merge_layer_switches(stored != nullptr ? *stored : Json::object());
}

std::optional<SheetOptions> DesignParams::sheet() const {
  const Json* stored = member(record_, "sheet");
  // An absent sheet gives nothing, while a present one is always cleaned, so callers can tell "not
  // set" from "set to defaults".
  if (stored == nullptr) return std::nullopt;
  return clean_extras(*stored);
}

std::optional<JobOptions> DesignParams::job() const {
  const Json* stored = member(record_, "job");
  if (stored == nullptr) return std::nullopt;
  return clean_job(*stored);
}

std::string_view fit_mode_id(FitMode mode) {
  switch (mode) {
    case FitMode::sheets: return "sheets";
    case FitMode::automatic: return "auto";
    // off and any value not listed both map to "off".
    case FitMode::off: break;
  }
  return "off";
}

// Tries each mode's id in turn; an unknown id gives nothing.
std::optional<FitMode> parse_fit_mode(std::string_view id) {
  for (FitMode mode : {FitMode::off, FitMode::sheets, FitMode::automatic})
    if (fit_mode_id(mode) == id) return mode;
  return std::nullopt;
}

std::optional<FitSettings> DesignParams::fit() const {
  const Json* stored = member(record_, "fit");
  if (stored == nullptr) return std::nullopt;
  FitSettings fit;
  const Json* mode = member(*stored, "mode");
  if (mode != nullptr && mode->is_string())
    fit.mode = parse_fit_mode(mode->get_ref<const std::string&>()).value_or(FitMode::off);
  fit.sheets = clamped_integer(member(*stored, "sheets"), 1, 1, 1000);
  return fit;
}

DesignParams DesignParams::with(std::string_view key, Json value) const {
  Json record = record_;
  // On the ordered JSON type an existing key keeps its position and a new key is appended.
  record[std::string(key)] = std::move(value);
  return DesignParams(std::move(record));
}

Json to_json(const DesignParams& params) { return params.json(); }

DesignParams design_params_from_json(const Json& stored) { return DesignParams(stored); }

DesignParams merge_params(const DesignParams& defaults, const Json& stored) {
  Json record = defaults.json();
  if (stored.is_object())
    for (const auto& [key, value] : stored.items()) record[key] = value;
  // `layers` is rebuilt only when the defaults have one: the defaults' layers are normalised
  // first, then the stored layers are merged over them, so a stored record naming one flag keeps
  // the other defaults; with no stored layers, Json() keeps all defaults.
  if (const Json* layers = member(defaults.json(), "layers"))
    record["layers"] = to_json(merge_layer_switches(member(stored, "layers") != nullptr ? stored["layers"] : Json(),
                                                    merge_layer_switches(*layers)));
  return DesignParams(std::move(record));
}

DesignParams keep_setup(const DesignParams& previous, const DesignParams& next) {
  Json record = next.json();
  const Json& before = previous.json();
  for (std::string_view field : kKeepSetupFields) {
    const Json* old_value = member(before, field);
    // Only fields next already has are overwritten, so no top-level field is added.
    if (record.contains(field) && is_defined(old_value)) record[std::string(field)] = *old_value;
  }
  const Json* old_sheet = member(before, "sheet");
  const auto new_sheet = record.find("sheet");
  // Sheet fields are carried over only when both records hold a sheet object.
  if (old_sheet != nullptr && old_sheet->is_object() && new_sheet != record.end() && new_sheet->is_object()) {
    for (std::string_view field : kKeepSetupSheetFields) {
      const Json* old_value = member(*old_sheet, field);
      // Inside the sheet the four fields are copied even when the new sheet lacks them.
      if (is_defined(old_value)) (*new_sheet)[std::string(field)] = *old_value;
    }
  }
  return DesignParams(std::move(record));
}

}  // namespace corvane::model
