/*
 * Reads and writes cut-layer settings and matches colours against the cut-layer palette. A layer's
 * defaults come from default_cut_layer by its index, and cut_layer_from_json starts from those
 * defaults, replacing a stored field only when it has the right type, clamped to its range.
 * Palette lookups either match a colour text exactly, ignoring case and surrounding whitespace, or
 * pick the entry closest in RGB.
 */
#include "studio/document/model/layers.h"

#include <limits>

#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"

namespace corvane::model {
namespace {

// Gives the value 0..15 of one hex digit in either case, and -1 for any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ASCII-only upper-casing; other bytes pass through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Two decimal digits for 0..99, so 7 gives "07".
std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

}  // namespace

std::optional<std::string_view> generator_layer_name(std::string_view key) {
  for (const OutputLayer& layer : kExportLayers)
    if (layer.key == key) return layer.generator_name;
  return std::nullopt;
}

int palette_index(std::string_view color) {
  const std::string_view trimmed = trim_whitespace(color);
  for (std::size_t i = 0; i < kCutLayerPalette.size(); ++i) {
    const std::string_view entry = kCutLayerPalette[i];
    if (trimmed.size() != entry.size()) continue;
    bool same = true;
    // Only the input is upper-cased, so an entry matches when its stored text equals the trimmed,
    // upper-cased input, as " abc " against "ABC"; the result is -1 when no entry matches.
    for (std::size_t c = 0; c < entry.size() && same; ++c) same = upper(trimmed[c]) == entry[c];
    if (same) return static_cast<int>(i);
  }
  return -1;
}

std::optional<Rgb> parse_hex_color(std::string_view color) {
  if (color.starts_with('#')) color.remove_prefix(1);
  // A leading # is optional; only 3 or 6 digits are accepted, and this is checked before the digit
  // array is filled.
  if (color.size() != 3 && color.size() != 6) return std::nullopt;
  int digits[6];
  for (std::size_t i = 0; i < color.size(); ++i)
    if ((digits[i] = hex_digit(color[i])) < 0) return std::nullopt;
  // The short form repeats each digit, so "f80" gives (255, 136, 0).
  if (color.size() == 3) return Rgb{digits[0] * 17, digits[1] * 17, digits[2] * 17};
  return Rgb{digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]};
}

int nearest_palette_index(std::string_view color) {
  const std::optional<Rgb> wanted = parse_hex_color(trim_whitespace(color));
  // An unreadable colour maps to index 0.
  if (!wanted) return 0;
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < kCutLayerPalette.size(); ++i) {
    // Relies on every palette entry parsing as a hex colour.
    const Rgb entry = *parse_hex_color(kCutLayerPalette[i]);
    const int dr = entry.r - wanted->r, dg = entry.g - wanted->g, db = entry.b - wanted->b;
    // Squared RGB distance; the strict less-than keeps the earliest entry on a tie.
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::string_view cut_mode_name(CutMode mode) {
  switch (mode) {
    case CutMode::fill: return "fill";
    case CutMode::score: return "score";
    case CutMode::cut: return "cut";
  }
  // Out-of-range values are named as cut.
  return "cut";
}

CutLayer default_cut_layer(int index) {
  static constexpr std::array<std::string_view, 4> kNamed{"Engrave", "Score", "Cut", "Inner cuts"};
  CutLayer layer;
  layer.index = index;
  // The first four layers have fixed names and the rest get "C" and two digits, so index 5 is
  // "C05"; the colour is read from the palette by index, so the index must lie inside it.
  layer.name = index < 4 ? std::string(kNamed[static_cast<std::size_t>(index)]) : "C" + two_digits(index);
  layer.color = std::string(kCutLayerPalette[static_cast<std::size_t>(index)]);
  // Index 0 fills, 1 scores and every higher index cuts; the mode then sets speed, power and
  // priority, and air is on only for cutting.
  layer.mode = index == 0 ? CutMode::fill : index == 1 ? CutMode::score : CutMode::cut;
  switch (layer.mode) {
    case CutMode::fill: layer.speed = 250, layer.power = 30, layer.priority = 0; break;
    case CutMode::score: layer.speed = 150, layer.power = 20, layer.priority = 1; break;
    case CutMode::cut: layer.speed = 12, layer.power = 65, layer.priority = 2; break;
  }
  layer.air = layer.mode == CutMode::cut;
  return layer;
}

std::vector<CutLayer> default_cut_layers() {
  std::vector<CutLayer> layers;
  for (int i = 0; i < static_cast<int>(kCutLayerCount); ++i) layers.push_back(default_cut_layer(i));
  return layers;
}

Json to_json(const CutLayer& layer) {
  return Json{{"index", layer.index},     {"name", layer.name},         {"color", layer.color},
              {"mode", cut_mode_name(layer.mode)}, {"speed", layer.speed}, {"power", layer.power},
              {"passes", layer.passes},   {"interval", layer.interval}, {"air", layer.air},
              {"priority", layer.priority}, {"output", layer.output},   {"show", layer.show},
              {"kerf", layer.kerf}};
}

CutLayer cut_layer_from_json(const Json& stored, int index) {
  // Starts from this index's defaults, so a missing or mistyped field keeps the default for this
  // position.
  CutLayer layer = default_cut_layer(index);
  layer.name = text_or(member(stored, "name"), layer.name);
  // An unknown mode text falls back to the default mode's name before it is turned back into a
  // CutMode.
  const std::string mode = choice_or(member(stored, "mode"), {"fill", "score", "cut"}, cut_mode_name(layer.mode));
  layer.mode = mode == "fill" ? CutMode::fill : mode == "score" ? CutMode::score : CutMode::cut;
  // Stored numbers are clamped: speed 0.1..10000, power 0..100, passes 1..100 rounded half up,
  // interval 0.01..10, priority 0..99 and kerf 0..5.
  layer.speed = clamped_number(member(stored, "speed"), layer.speed, 0.1, 10000);
  layer.power = clamped_number(member(stored, "power"), layer.power, 0, 100);
  layer.passes = clamped_integer(member(stored, "passes"), layer.passes, 1, 100);
  layer.interval = clamped_number(member(stored, "interval"), layer.interval, 0.01, 10);
  layer.air = boolean_or(member(stored, "air"), layer.air);
  layer.priority = clamped_integer(member(stored, "priority"), layer.priority, 0, 99);
  layer.output = boolean_or(member(stored, "output"), layer.output);
  layer.show = boolean_or(member(stored, "show"), layer.show);
  layer.kerf = clamped_number(member(stored, "kerf"), layer.kerf, 0, 5);
  return layer;
}

}  // namespace corvane::model
