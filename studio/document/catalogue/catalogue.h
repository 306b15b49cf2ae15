#pragma once
// The built-in catalogue: sheet materials, the document's material presets, machine profiles and sheet
// sizes, with lookups by id. Plain constant records; the user's own materials live with fabrication.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::catalogue {

// A built-in sheet material of the editors' "Material preset" list. `gamma` is the allowable shear
// strain the hinge bend estimate uses; the "custom" row has no thickness or kerf of its own.
struct SheetMaterial {
  std::string_view key;
  std::string_view name;
  std::optional<double> T;
  std::optional<double> K;
  double gamma = 0;
};

inline constexpr std::array<SheetMaterial, 18> kMaterials{{
    {"birch3", "Baltic birch plywood 3 mm", 3, 0.15, 0.02},
    {"birch18", "Baltic birch plywood 1/8\"", 3.175, 0.15, 0.02},
    {"poplar3", "Poplar plywood 3 mm", 3, 0.16, 0.022},
    {"mdf3", "MDF 3 mm", 3, 0.18, 0.012},
    {"card2", "Chipboard / cardboard 2 mm", 2, 0.2, 0.03},
    {"acr3", "Acrylic 3 mm (brittle)", 3, 0.1, 0.008},
    {"bass3", "Basswood plywood 3 mm", 3, 0.14, 0.022},
    {"walnut3", "Walnut plywood 3 mm", 3, 0.16, 0.018},
    {"birch6", "Baltic birch plywood 6 mm", 6, 0.2, 0.018},
    {"birch14", "Baltic birch plywood 1/4\"", 6.35, 0.2, 0.018},
    {"mdf6", "MDF 6 mm", 6, 0.22, 0.01},
    {"acr2", "Acrylic 2 mm (brittle)", 2, 0.1, 0.008},
    {"acr5", "Acrylic 5 mm (brittle)", 5, 0.12, 0.006},
    {"mirror3", "Mirror acrylic 3 mm", 3, 0.1, 0.006},
    {"leather2", "Veg-tan leather 2 mm", 2, 0.2, 0.05},
    {"felt3", "Wool felt 3 mm", 3, 0.25, 0.06},
    {"cork3", "Cork sheet 3 mm", 3, 0.2, 0.04},
    {"custom", "Custom material", std::nullopt, std::nullopt, 0.018},
}};

// The strain of the "custom" row: what a material without a usable gamma of its own bends like.
inline constexpr double kCustomGamma = 0.018;

// A material of the document's sheets (`materialId`); new generator documents take its thickness.
struct MaterialPreset {
  std::string_view id;
  std::string_view name;
  double thickness = 3;
};

inline constexpr std::string_view kDefaultMaterial = "birch3";

inline constexpr std::array<MaterialPreset, 8> kMaterialPresets{{
    {"birch3", "Baltic birch plywood 3 mm", 3},
    {"birch18", "Baltic birch plywood 1/8\"", 3.175},
    {"poplar3", "Poplar plywood 3 mm", 3},
    {"mdf3", "MDF 3 mm", 3},
    {"card2", "Chipboard / cardboard 2 mm", 2},
    {"acr3", "Acrylic 3 mm (brittle)", 3},
    {"leather2", "Veg-tan leather 2 mm", 2},
    {"anod-al", "Anodised aluminium (marking)", 1},
}};

enum class LaserKind { Co2, Diode, Fiber };

struct MachineProfile {
  std::string_view id;
  std::string_view name;
  LaserKind laser = LaserKind::Co2;
  double watts = 0;
  double bedW = 0;
  double bedH = 0;
  double maxSpeed = 0;  // travel speed, mm/s
  std::string_view origin = "top-left";
  std::string_view exportFormat = "svg";
  bool builtIn = true;
};

inline constexpr std::string_view kDefaultMachine = "co2-50";

inline constexpr std::array<MachineProfile, 9> kMachineProfiles{{
    {"co2-50", "Generic CO\u2082 50 W", LaserKind::Co2, 50, 500, 300, 500, "top-left", "svg", true},
    {"co2-100", "Generic CO\u2082 100 W", LaserKind::Co2, 100, 900, 600, 600, "top-left", "dxf", true},
    {"k40", "K40 (40 W CO\u2082)", LaserKind::Co2, 40, 300, 200, 300, "top-left", "svg", true},
    {"glowforge", "Glowforge Basic / Plus", LaserKind::Co2, 40, 495, 279, 400, "top-left", "svg", true},
    {"xtool-p3", "xTool P3 (80 W CO\u2082)", LaserKind::Co2, 80, 915, 458, 1200, "top-left", "svg", true},
    {"xtool-p2", "xTool P2 (55 W CO\u2082)", LaserKind::Co2, 55, 600, 308, 600, "top-left", "svg", true},
    {"diode-10", "Diode 10 W (xTool D1, Ortur, Sculpfun)", LaserKind::Diode, 10, 430, 390, 400, "top-left",
     "svg", true},
    {"diode-20", "Diode 20 W", LaserKind::Diode, 20, 430, 400, 400, "top-left", "svg", true},
    {"fiber-30", "Fiber 30 W (marking)", LaserKind::Fiber, 30, 110, 110, 7000, "top-left", "svg", true},
}};

// Groups of the "Sheet preset" list, in the order they are shown.
enum class SheetGroup { MachineBed, Paper, Common };

struct SheetPreset {
  std::string_view id;
  std::string_view name;
  double w = 0;
  double h = 0;
  SheetGroup group = SheetGroup::Common;
};

inline constexpr std::array<SheetPreset, 24> kSheetPresets{{
    {"bed-glowforge", "Glowforge bed", 495, 279, SheetGroup::MachineBed},
    {"bed-xtool-p2", "xTool P2 bed", 600, 308, SheetGroup::MachineBed},
    {"bed-xtool-s1", "xTool S1 bed", 498, 319, SheetGroup::MachineBed},
    {"bed-omtech-50", "OMTech 50 W bed", 500, 300, SheetGroup::MachineBed},
    {"bed-k40", "K40 bed", 300, 200, SheetGroup::MachineBed},
    {"bed-xtool-f1", "xTool F1 bed", 115, 115, SheetGroup::MachineBed},
    {"bed-xtool-m1", "xTool M1 bed", 385, 300, SheetGroup::MachineBed},
    {"bed-xtool-d1pro", "xTool D1 Pro bed", 430, 390, SheetGroup::MachineBed},
    {"bed-ortur-lm3", "Ortur Laser Master 3 bed", 400, 380, SheetGroup::MachineBed},
    {"bed-atomstack-a10", "Atomstack A10 Pro / Sculpfun S30 bed", 410, 400, SheetGroup::MachineBed},
    {"bed-falcon2", "Creality Falcon2 bed", 400, 415, SheetGroup::MachineBed},
    {"bed-epilog-edge24", "Epilog Fusion Edge 24 bed", 610, 305, SheetGroup::MachineBed},
    {"bed-omtech-80", "OMTech 80 W bed", 700, 500, SheetGroup::MachineBed},
    {"a5", "A5", 148, 210, SheetGroup::Paper},
    {"a4", "A4", 210, 297, SheetGroup::Paper},
    {"a3", "A3", 297, 420, SheetGroup::Paper},
    {"a2", "A2", 420, 594, SheetGroup::Paper},
    {"letter", "Letter", 215.9, 279.4, SheetGroup::Paper},
    {"12x12", "12 \u00d7 12 in", 304.8, 304.8, SheetGroup::Common},
    {"300x200", "300 \u00d7 200 mm", 300, 200, SheetGroup::Common},
    {"600x400", "600 \u00d7 400 mm", 600, 400, SheetGroup::Common},
    {"400x400", "400 \u00d7 400 mm", 400, 400, SheetGroup::Common},
    {"900x600", "900 \u00d7 600 mm", 900, 600, SheetGroup::Common},
    {"1300x900", "1300 \u00d7 900 mm", 1300, 900, SheetGroup::Common},
}};

// Lookups by id; nullptr when the id is not a built-in one.
const SheetMaterial* find_material(std::string_view key);
const MaterialPreset* find_material_preset(std::string_view id);
const MachineProfile* find_machine(std::string_view id);
const SheetPreset* find_sheet_preset(std::string_view id);

// The preset whose sides both differ from w and h by less than 0.05, or nullptr ("Custom size").
const SheetPreset* match_sheet_preset(double w, double h);

// The option text of a sheet preset: a machine bed reads "<name> (<w> × <h> mm)", others their name.
std::string sheet_preset_label(const SheetPreset& preset);

std::string_view sheet_group_name(SheetGroup group);
std::string_view laser_kind_name(LaserKind kind);

}  // namespace corvane::catalogue
