/*
 * Reads stored export settings from JSON with fallbacks and clamping, writes them back, tells
 * whether the sheets fit the machine's bed, and keeps the export history and per-operation laser
 * settings. Reading resolves the machine profile first, because the bed size and the format fall
 * back to that profile's values. Later, bed_of picks the catalogue bed unless the machine is
 * custom, and bed_status checks each sheet with sheet_fits_bed. The history is kept newest first
 * and capped at kExportHistoryMax.
 */
#include "studio/document/writers/export_settings.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/catalogue/catalogue.h"

namespace corvane::writers {
namespace {

using model::member;

// Scales by 10^decimals, rounds with round_half_up and scales back, so the stream only prints
// digits that are already rounded.
std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(decimals) << round_half_up(value * std::pow(10, decimals)) / std::pow(10, decimals);
  return out.str();
}

// Inches divide by 25.4 and show two decimals; millimetres round to a tenth, so 600 × 400 mm in
// inches becomes "23.62 × 15.75 in".
std::string size_text(double w, double h, bool inches) {
  if (inches) return fixed(w / 25.4, 2) + " \u00d7 " + fixed(h / 25.4, 2) + " in";
  return format_number(round_half_up(w * 10) / 10) + " \u00d7 " + format_number(round_half_up(h * 10) / 10) + " mm";
}

}  // namespace

// A linear search; nullptr for an unknown key, which export_settings_from_json uses to reject a
// stored format.
const ExportFormat* find_export_format(std::string_view key) {
  for (const ExportFormat& format : kExportFormats)
    if (format.key == key) return &format;
  return nullptr;
}

bool is_raster_format(std::string_view key) { return key == "png" || key == "jpg"; }

bool is_vector_format(std::string_view key) { return key == "svg" || key == "dxf" || key == "pdf" || key == "lbrn2"; }

ExportSettings export_settings_from_json(const Json& stored, std::string_view preferred_machine,
                                         std::optional<double> design_thickness) {
  ExportSettings settings;
  const catalogue::MachineProfile* preferred = catalogue::find_machine(preferred_machine);
  // An unknown preferred machine falls back to the first catalogue profile.
  if (preferred == nullptr) preferred = &catalogue::kMachineProfiles.front();
  const std::string machine = model::text_or(member(stored, "machine"), "");
  const catalogue::MachineProfile* profile = catalogue::find_machine(machine);
  // "custom" keeps its name but borrows the preferred profile's bed; a missing or unknown id is
  // replaced by the preferred id, so an unknown machine never survives a read.
  if (machine == "custom") {
    settings.machine = "custom";
    profile = preferred;  // the bed's fallback
  } else {
    if (profile == nullptr) profile = preferred;
    settings.machine = std::string(profile->id);
  }
  // Only a positive finite value is kept, clamped to 20–3000 (5000 becomes 3000, 10 becomes 20); a
  // missing, zero or negative value takes the profile's side.
  auto bed_side = [&](std::string_view key, double fallback) {
    auto value = model::finite_number(member(stored, key));
    return value && *value > 0 ? std::clamp(*value, 20.0, 3000.0) : fallback;
  };
  settings.bedW = bed_side("bedW", profile->bedW);
  settings.bedH = bed_side("bedH", profile->bedH);
  const std::string format = model::text_or(member(stored, "format"), "");
  // A missing or unknown format takes the profile's export format.
  settings.format = find_export_format(format) ? format : std::string(profile->exportFormat);
  settings.split = model::true_only(member(stored, "split"));
  settings.mirror = model::true_only(member(stored, "mirror"));
  settings.hairline = model::true_only(member(stored, "hairline"));
  settings.inches = model::true_only(member(stored, "inches"));
  const Json* merge = member(stored, "merge");
  // Merging defaults to on; only an explicit boolean false turns it off.
  settings.merge = !(merge && merge->is_boolean() && !merge->get<bool>());
  // The dpi is kept only when it exactly matches one of kRasterResolutions; otherwise it is left
  // at its default.
  if (auto dpi = model::finite_number(member(stored, "dpi")))
    if (std::find(kRasterResolutions.begin(), kRasterResolutions.end(), *dpi) != kRasterResolutions.end())
      settings.dpi = static_cast<int>(*dpi);
  // With no stored value, the fallback is the design thickness or 3, clamped like the stored value
  // to 0.2–100.
  settings.stlT = model::clamped_number(member(stored, "stlT"), std::clamp(design_thickness.value_or(3), 0.2, 100.0),
                                        0.2, 100);
  return settings;
}

Json to_json(const ExportSettings& settings) {
  Json out = {{"machine", settings.machine}, {"bedW", settings.bedW},       {"bedH", settings.bedH},
              {"format", settings.format},   {"split", settings.split},    {"mirror", settings.mirror},
              {"hairline", settings.hairline}, {"inches", settings.inches}, {"merge", settings.merge}};
  // dpi is written only when set, so an absent dpi stays absent after a round trip.
  if (settings.dpi) out["dpi"] = *settings.dpi;
  out["stlT"] = settings.stlT;
  return out;
}

// A catalogue machine uses its catalogue bed and ignores the stored bedW and bedH; custom or
// unknown ids use the stored sizes.
Bed bed_of(const ExportSettings& settings) {
  if (settings.machine != "custom")
    if (const auto* profile = catalogue::find_machine(settings.machine))
      return {std::string(profile->name), profile->bedW, profile->bedH};
  return {"Your machine", settings.bedW, settings.bedH};
}

// Either orientation is accepted, so a 400 × 600 sheet fits a 600 × 400 bed; the 1e-6 mm tolerance
// absorbs float error.
bool sheet_fits_bed(double w, double h, const Bed& bed) {
  constexpr double tolerance = 1e-6;
  return (w <= bed.w + tolerance && h <= bed.h + tolerance) || (w <= bed.h + tolerance && h <= bed.w + tolerance);
}

std::string bed_status(const std::vector<model::SheetRect>& sheets, double design_w, double design_h,
                       const Bed& bed, bool inches) {
  const std::string bed_size = size_text(bed.w, bed.h, inches);
  std::vector<std::size_t> too_large;
  // With no sheets, the whole design is checked and recorded as index 0.
  if (sheets.empty()) {
    if (!sheet_fits_bed(design_w, design_h, bed)) too_large.push_back(0);
  } else {
    for (std::size_t i = 0; i < sheets.size(); ++i)
      if (!sheet_fits_bed(sheets[i].w, sheets[i].h, bed)) too_large.push_back(i);
  }
  if (too_large.empty()) {
    if (sheets.size() > 1) return "All " + std::to_string(sheets.size()) + " sheets fit this machine's " + bed_size + " bed.";
    return "It fits this machine's " + bed_size + " bed.";
  }
  std::string subject;
  // One or no sheet gives "The design is" and all too large gives "Every sheet is"; otherwise the
  // numbers are listed 1-based, so indices 0 and 2 read "Sheet 1, 3 are".
  if (sheets.size() <= 1) {
    subject = "The design is";
  } else if (too_large.size() == sheets.size()) {
    subject = "Every sheet is";
  } else {
    subject = "Sheet ";
    for (std::size_t k = 0; k < too_large.size(); ++k) subject += (k ? ", " : "") + std::to_string(too_large[k] + 1);
    subject += too_large.size() == 1 ? " is" : " are";
  }
  return subject + " larger than this bed (" + bed_size +
         "). Set the sheet size in the Sheet section to the bed, or choose another machine.";
}

std::vector<HistoryEntry> export_history_from_json(const Json& stored) {
  std::vector<HistoryEntry> history;
  // Anything other than an array gives an empty history; entries lacking a string name and at are
  // skipped, and reading stops at kExportHistoryMax.
  if (!stored.is_array()) return history;
  for (const Json& entry : stored) {
    const Json* name = member(entry, "name");
    const Json* at = member(entry, "at");
    if (!name || !name->is_string() || !at || !at->is_string()) continue;
    history.push_back({name->get<std::string>(), at->get<std::string>()});
    if (history.size() == kExportHistoryMax) break;
  }
  return history;
}

Json to_json(const std::vector<HistoryEntry>& history) {
  Json out = Json::array();
  for (const HistoryEntry& entry : history) out.push_back({{"name", entry.name}, {"at", entry.at}});
  return out;
}

// The new entry goes first and the oldest entries past kExportHistoryMax are dropped.
std::vector<HistoryEntry> add_history_entry(std::vector<HistoryEntry> history, HistoryEntry entry) {
  history.insert(history.begin(), std::move(entry));
  if (history.size() > kExportHistoryMax) history.resize(kExportHistoryMax);
  return history;
}

LaserSettings laser_settings_from_json(const Json& stored) {
  LaserSettings laser;
  if (!stored.is_object()) return laser;
  auto row = [&](std::string_view key) -> std::optional<LaserSetting> {
    const Json* values = member(stored, key);
    if (values == nullptr || !values->is_object()) return std::nullopt;
    auto number = [&](std::string_view name) { return model::finite_number(member(*values, name)).value_or(0.0); };
    // A missing or non-positive speed drops the whole row; power is clamped to 0–100, and passes
    // are rounded and clamped to 1–100, so missing passes become 1.
    if (!(number("speed") > 0)) return std::nullopt;
    return LaserSetting{number("speed"), std::clamp(number("power"), 0.0, 100.0),
                        std::clamp(round_half_up(number("passes")), 1.0, 100.0)};
  };
  laser.cut = row("cut");
  laser.score = row("score");
  laser.engrave = row("engrave");
  return laser;
}

}  // namespace corvane::writers
