#pragma once
// The hinge fields of a design, the values derived from them, the hinge style presets and the
// settings checks every hinge runs before anything is built.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/catalogue/catalogue.h"
#include "studio/document/model/status.h"

namespace corvane::hinges {

enum class HingePattern { Straight, Wave, Relief, Serpentine, Honeycomb };
enum class CutStyle { Slot, Line };

// Lengths in millimetres. Defaults are the hinge box's.
struct HingeSettings {
  HingePattern pattern = HingePattern::Straight;
  CutStyle cutStyle = CutStyle::Slot;
  double slotW = 0.8;    // slot (honeycomb: cell) width
  double slit = 28;      // target slit length
  double bridge = 3;     // uncut material between the slits of one column
  double pitch = 2.5;    // distance between neighbouring columns
  double overrun = 3;    // how far a zone reaches past a corner arc onto the flat sides
  double stretch = 0;    // percent, shortens zones for the opening cuts
  double T = 3;          // material thickness
  double K = 0.15;       // kerf along X
  std::optional<double> Ky;  // kerf along Y; unset means K
  std::string material{catalogue::kDefaultMaterial};
  std::optional<double> gamma;  // used only when `material` is not a built-in id
  double minFeature = 0;        // narrowest bar the material holds; 0 = unset

  friend bool operator==(const HingeSettings&, const HingeSettings&) = default;
};

struct PatternInfo {
  HingePattern pattern;
  std::string_view id;
  std::string_view button;
  std::string_view tooltip;
};

// In the order of the panel's buttons.
inline constexpr std::array<PatternInfo, 5> kHingePatterns{{
    {HingePattern::Straight, "straight", "Straight", "Straight lattice"},
    {HingePattern::Wave, "wave", "Wave", "Wave lattice: parallel waves, constant bar width"},
    {HingePattern::Relief, "relief", "Relief", "Lattice with round relief holes at every cut end"},
    {HingePattern::Serpentine, "serpentine", "Serpentine",
     "Serpentine: cuts from alternating edges, for very tight bends"},
    {HingePattern::Honeycomb, "honeycomb", "Honeycomb",
     "Honeycomb: nested hexagon cells, a stiff, even bend for large radii"},
}};

std::string_view pattern_id(HingePattern pattern);
// A stored pattern name; the old name "bone" reads as relief. Nothing for an unknown name.
std::optional<HingePattern> parse_pattern(std::string_view id);
std::string_view cut_style_id(CutStyle style);
std::optional<CutStyle> parse_cut_style(std::string_view id);

// A hinge style preset: it sets only the fields it names.
struct HingeStyle {
  std::string_view id;
  std::string_view name;
  std::string_view title;
  std::optional<double> slit;
  std::optional<double> bridge;
  std::optional<double> pitch;
  CutStyle cutStyle = CutStyle::Slot;
};

inline constexpr std::array<HingeStyle, 5> kHingeStyles{{
    {"standard", "Standard", "Default slit length, bridge and spacing", 28, 3, 2.5, CutStyle::Slot},
    {"fine", "Fine", "Shorter slits closer together: a smoother bend, more cutting", 20, 2.5, 2, CutStyle::Slot},
    {"flexible", "Flexible", "Long slits and thin bridges for tighter bends", 40, 2, 2.5, CutStyle::Slot},
    {"stiff", "Stiff", "Short slits and wide bridges for a firmer wall", 20, 4.5, 3.5, CutStyle::Slot},
    {"line", "Single line", "Each slit is one cut line instead of a slot (keeps the other settings)",
     std::nullopt, std::nullopt, std::nullopt, CutStyle::Line},
}};

HingeSettings apply_hinge_style(HingeSettings settings, const HingeStyle& style);
// The style whose fields all equal the settings' (the first in panel order), or nullptr.
const HingeStyle* current_hinge_style(const HingeSettings& settings);

// Derived values.
double kerf_y(const HingeSettings& s);
bool cuts_slots(const HingeSettings& s);  // slot cut style, or honeycomb (always slots)
double cut_width(const HingeSettings& s);
double bar_width(const HingeSettings& s);  // torsion bar (honeycomb: cell wall) width
// Half the cut width seen along the unit direction (dx, dy) when X and Y kerf differ.
double half_kerf_along(const HingeSettings& s, double dx, double dy);
// Honeycomb derives slit and bridge from the cell width and spacing; other patterns pass unchanged.
HingeSettings honey_lattice(HingeSettings s);
bool merges_edge_cuts(const HingeSettings& s);  // edge-crossing slots become notches of the outline (slot cuts)

struct WaveParams {
  double amplitude;
  double wavelength;
};
WaveParams wave_params(const HingeSettings& s);
// The wave's sideways offset at a position along the column.
double wave_offset(const WaveParams& wave, double y);
double relief_radius(const HingeSettings& s);

// The allowable shear strain of the settings' material: the built-in table's by id, else the
// settings' own, else the generic value. A value that is not above 0 (or not a number) would make the
// bend estimate infinite or negative, so the generic value is used and `fallback` says so.
struct MaterialStrain {
  double gamma;
  bool fallback;  // the material's own gamma was unusable
};
MaterialStrain material_strain(const HingeSettings& s);

// Why the hinge engine refuses settings.
enum class HingeError {
  none,
  not_a_number,
  kerf,
  kerf_y,
  not_positive,
  slot_width,              // slots no wider than the kerf
  honeycomb_walls_thin,    // the walls between honeycomb cells
  spacing_too_tight,       // columns closer than a cut and the thinnest bar
  serpentine_wall_short,   // no room for serpentine cuts and their bridges
};
using HingeStatus = model::Status<HingeError>;

// Settings checks, each the first failure or ok. A box runs them among its own checks in this
// order: numbers, kerf, dimensions, lattice, then the serpentine wall once its height is known.
HingeStatus check_hinge_numbers(const HingeSettings& s);
HingeStatus check_hinge_kerf(const HingeSettings& s);
HingeStatus check_hinge_dimensions(const HingeSettings& s);
HingeStatus check_hinge_lattice(const HingeSettings& s);
HingeStatus check_serpentine_wall(const HingeSettings& s, double h_body);
// All of the above in order; the wall check only with a wall height.
HingeStatus check_hinge(const HingeSettings& s, std::optional<double> h_body = std::nullopt);

enum class NoteLevel { Info, Warn };

// What a hinge note is about, so a caller acts on it without reading its words.
enum class HingeNoteCode { weak_bars, bars_under_min_feature, acrylic, short_slits, serpentine, flexible, strain_fallback };

struct HingeNote {
  NoteLevel level;
  std::string text;
  HingeNoteCode code;
};

std::string_view note_level_id(NoteLevel level);

}  // namespace corvane::hinges
