#pragma once
// Output layers of flat designs and the Studio's 30 cut layers with their fixed colour palette.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"

namespace corvane::model {

struct OutputLayer {
  std::string_view key;
  std::string_view name;            // in hinge-box files
  std::string_view code;            // two-digit palette code
  std::string_view color;           // stroke colour
  std::string_view generator_name;  // in generator files; empty where not used
};

// Written in this table's order; every writer cuts engrave, score, inner cuts, then the outline.
inline constexpr std::array<OutputLayer, 4> kExportLayers{{
    {"outline", "Outline cut", "02", "#FF0000", "Outline cut"},
    {"slots", "Inner cuts (slots)", "03", "#00E000", "Inner cuts"},
    {"hinge", "Hinge slits", "01", "#0000FF", "Score lines"},
    {"labels", "Part labels (engrave)", "00", "#000000", "Engrave"},
}};
inline constexpr OutputLayer kScoreLayer{"score", "Score lines", "05", "#FF8000", ""};

// The generator name of an export layer key; nothing for keys without one.
std::optional<std::string_view> generator_layer_name(std::string_view key);

inline constexpr std::size_t kCutLayerCount = 30;
inline constexpr std::array<std::string_view, kCutLayerCount> kCutLayerPalette{
    "#000000", "#0000FF", "#FF0000", "#00E000", "#D0D000", "#FF8000", "#00E0E0", "#FF00FF", "#B4B4B4", "#0000A0",
    "#A00000", "#00A000", "#A0A000", "#C08000", "#00A0FF", "#A000A0", "#808080", "#7D87B9", "#BB7784", "#4A6FE3",
    "#D33F6A", "#8CD78C", "#F0B98D", "#F6C4E1", "#FA9ED4", "#500A78", "#B45A00", "#004754", "#86FA88", "#FFDB66"};

// The palette index of a colour written exactly as in the palette (trimmed, any case); -1 when absent.
int palette_index(std::string_view color);
// The nearest palette colour by squared RGB distance ("#RGB" or "#RRGGBB", "#" optional, any case);
// the lower index on a tie, 0 for an unparsable colour.
int nearest_palette_index(std::string_view color);

struct Rgb {
  int r = 0, g = 0, b = 0;
};
// "#RGB" or "#RRGGBB" with or without "#", any case; nothing otherwise.
std::optional<Rgb> parse_hex_color(std::string_view color);

enum class CutMode { fill, score, cut };

struct CutLayer {
  int index = 0;
  std::string name;
  std::string color;
  CutMode mode = CutMode::cut;
  double speed = 12;  // mm/s
  double power = 65;  // percent
  int passes = 1;
  double interval = 0.1;  // mm, line interval of fills
  bool air = true;
  int priority = 2;
  bool output = true;
  bool show = true;
  double kerf = 0;  // mm
};

CutLayer default_cut_layer(int index);
std::vector<CutLayer> default_cut_layers();

Json to_json(const CutLayer& layer);
// The layer at `index` read from a stored record: colour and index come from the palette position,
// other fields are kept when valid (numbers clamped) and take the index's defaults otherwise.
CutLayer cut_layer_from_json(const Json& stored, int index);

std::string_view cut_mode_name(CutMode mode);

}  // namespace corvane::model
