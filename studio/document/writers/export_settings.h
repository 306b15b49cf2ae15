#pragma once
// Export formats, the export settings record (per machine and format) with its normalisation, the
// bed check of the export dialog, and the export history.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/parts.h"

namespace corvane::writers {

struct ExportFormat {
  std::string_view key;
  std::string_view name;
  std::string_view extension;
  std::string_view mime;
  std::string_view about;      // shown in the dialog; empty where the format has none here
  std::string_view cut_order;  // ditto
};

inline constexpr std::array<ExportFormat, 10> kExportFormats{{
    {"svg", "SVG", "svg", "image/svg+xml",
     "Layered by colour for LightBurn, xTool Creative Space, Glowforge and Inkscape.",
     "The layers are written engrave, score, inner cuts, outline, but an SVG cannot make the software keep that "
     "order: check that inner cuts run before outlines."},
    {"dxf", "DXF", "dxf", "application/dxf",
     "R12 for CAD programs and older laser software. Pictures cannot go in a DXF.", ""},
    {"pdf", "PDF", "pdf", "application/pdf", "", ""},
    {"png", "PNG", "png", "image/png", "", ""},
    {"jpg", "JPG", "jpg", "image/jpeg", "", ""},
    {"lbrn2", "LightBurn", "lbrn2", "application/xml",
     "A LightBurn project with one layer per cut type. Text and pictures are left out: import the SVG for those.",
     "LightBurn follows the order in the file: engrave, score, inner cuts, then outlines (layer priority)."},
    {"stl", "STL (3D print)", "stl", "model/stl", "", ""},
    {"glb", "GLB 3D", "glb", "model/gltf-binary", "", ""},
    {"csv", "Parts CSV", "csv", "text/csv", "", ""},
    {"guide", "Assembly PDF", "pdf", "application/pdf", "", ""},
}};

const ExportFormat* find_export_format(std::string_view key);
bool is_raster_format(std::string_view key);
// The formats the export bundle writes from the drawing's lines: SVG, DXF, PDF and LightBurn.
bool is_vector_format(std::string_view key);

inline constexpr double kHairlineWidth = 0.0254;  // mm, 0.001 in
inline constexpr std::array<int, 4> kRasterResolutions{72, 150, 300, 600};

// What the laser does for one operation, from the material's saved settings.
struct LaserSetting {
  double speed = 0;  // mm/s
  double power = 0;  // percent
  double passes = 1;
};
struct LaserSettings {
  std::optional<LaserSetting> cut, score, engrave;
};

// {"cut"|"score"|"engrave": {"speed", "power", "passes"}} as a material's record gives them; a row
// without a positive finite speed is left out, power is held to 0..100 and passes to 1..100.
LaserSettings laser_settings_from_json(const Json& stored);

struct ExportSettings {
  std::string machine;  // a machine profile id or "custom"
  double bedW = 0, bedH = 0;
  std::string format = "svg";
  bool split = false;
  bool mirror = false;
  bool hairline = false;
  bool inches = false;
  bool merge = true;
  std::optional<int> dpi;  // 72, 150, 300 or 600; 300 is used when absent
  double stlT = 3;
  LaserSettings laser;  // the design's material, for LightBurn's cut settings; never stored
};

// The settings of a stored record ("corvane-export"), normalised: an unknown machine falls back to the
// preferred one (else the first profile), the bed to the machine's (a stored positive size is clamped
// to 20..3000), an unknown format to the machine's. `design_thickness` seeds `stlT`.
ExportSettings export_settings_from_json(const Json& stored, std::string_view preferred_machine,
                                         std::optional<double> design_thickness = std::nullopt);
Json to_json(const ExportSettings& settings);

// The bed in force and its name: the machine's, or the stored size as "Your machine".
struct Bed {
  std::string name;
  double w = 0, h = 0;
};
Bed bed_of(const ExportSettings& settings);

// A sheet fits when its sides fit the bed either way round (1e-6 mm tolerance).
bool sheet_fits_bed(double w, double h, const Bed& bed);

// The dialog's status line for the sheets (the whole design when there are none), sizes in mm or in.
std::string bed_status(const std::vector<model::SheetRect>& sheets, double design_w, double design_h,
                       const Bed& bed, bool inches);

struct HistoryEntry {
  std::string name;
  std::string at;  // ISO time
};
inline constexpr std::size_t kExportHistoryMax = 30;

std::vector<HistoryEntry> export_history_from_json(const Json& stored);
Json to_json(const std::vector<HistoryEntry>& history);
// The history with a new entry in front, at most 30 kept.
std::vector<HistoryEntry> add_history_entry(std::vector<HistoryEntry> history, HistoryEntry entry);

}  // namespace corvane::writers
