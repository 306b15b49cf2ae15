#pragma once
// Text as polygons: one shaped line (`ShapedLine`, cached by the `TextEngine`), the layout of several
// lines, and the text style and form (case, slant, width, thickening, curve, circle, stencil).
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/json.h"
#include "studio/document/text/font_file.h"

namespace corvane::text {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;

struct ShapedLine {
  std::vector<Region> regions;              // every glyph united (non-zero), centred on the line's box
  std::vector<std::vector<Polygon>> glyphs;  // each drawable glyph's polygons in the same frame
  double width = 0;
  double height = 0;
  std::vector<std::string> missing;
};

enum class TextCase { as_typed, upper, lower, title };

struct TextStyle {
  TextCase text_case = TextCase::as_typed;
  double slant = 0;    // degrees, -20..30
  double stretch = 100;  // %, 50..200
  double bold = 0;     // mm, 0..3
  double arc = 0;      // degrees, -180..180
};

struct TextForm {
  double circle = 0;   // mm diameter, 0..2000; 0 uses the style's arc
  double stencil = 0;  // mm bridge width, 0..5; 0 is off
};

// Normalised on read: numbers clamped, anything else the default.
TextStyle text_style_from_json(const Json& stored);
TextForm text_form_from_json(const Json& stored);
Json to_json(const TextStyle& style);
Json to_json(const TextForm& form);
bool is_identity(const TextStyle& style, const TextForm& form);

// Upper, lower or title case (each letter after the start, a space, "-", "–", "(", "/", a straight or
// an opening curly double quote upper-cased).
std::string apply_case(std::string_view text, TextCase text_case);

// Where the engine gets fonts: the font or the reason it cannot be had (no font and no reason: still
// loading).
using FontSource = std::function<FontLoad(std::string_view id)>;

// Lays out single lines, caching the results per font, size, spacing and text.
class TextEngine {
 public:
  explicit TextEngine(FontSource fonts);
  // Nothing while the font is not available; `error` then says why, when there is a reason.
  std::shared_ptr<const ShapedLine> line(std::string_view text, std::string_view font_id, double size,
                                         double letter_spacing, std::string* error = nullptr);

 private:
  FontSource fonts_;
  std::mutex mutex_;
  std::map<std::tuple<std::string, double, double, std::string>, std::shared_ptr<const ShapedLine>> cache_;
};

// One line shaped and united, direction "auto" when the line has a letter, size on the cap height.
ShapedLine make_shaped_line(const LoadedFont& font, std::string_view text, double size, double letter_spacing);

enum class Align { left, center, right };

struct LayoutOptions {
  Align align = Align::center;
  double lead = 1.35;
  double spacing = 0;
  TextStyle style;
  TextForm form;
  bool no_weld = false;
};

// The style record's text style and form (one object holds both); the other options keep their defaults.
LayoutOptions layout_options_from_json(const Json& style);

// Text heights a caller may ask for: above 0 and at most this many millimetres.
inline constexpr double kMaxTextSize = 10000;
inline constexpr std::string_view kTextSizeProblem = "The size must be a number of millimetres above 0 and at most 10000.";
bool is_text_size(double size);

// The most characters a text may have; longer texts are refused before anything is shaped.
inline constexpr std::size_t kMaxTextCharacters = 5000;
inline constexpr std::string_view kTextTooLong = "That text is too long: at most 5,000 characters can be set.";

struct TextLayout {
  std::vector<Region> regions;
  std::optional<std::vector<std::vector<Region>>> glyphs;  // each glyph's regions, with no_weld
  double width = 0;
  double height = 0;
  std::size_t lines = 0;  // lines with something on them (blank lines are dropped)
  bool loading = false;
  std::string error;  // why it could not be set: a font that could not be loaded, or the text too long
  std::vector<std::string> missing;
};

TextLayout layout_text(TextEngine& engine, std::string_view text, std::string_view font_id, double size,
                       const LayoutOptions& options);

// The laid-out regions as SVG path data in millimetres (outlines and holes, for the even-odd rule),
// moved by `offset`.
std::string layout_path_data(const TextLayout& layout, Point offset = {});

// The style's transforms on regions centred at 0, 0: stretch and slant, curve or circle (against the
// reference box), thickening, stencil bridges.
std::vector<Region> apply_text_style(std::vector<Region> regions, const TextStyle& style, const TextForm& form,
                                     const geometry::Box& reference);

// Everything moved so the box centre is at 0, 0.
std::vector<Region> centred(std::vector<Region> regions);

struct BridgeResult {
  Region shape;       // the largest piece after bridging
  int separate = 0;   // pieces still apart, larger than 1 mm²
};

// Joins islands to the main shape (and to islands bridged before them) with bars of the given width
// across the nearest points.
BridgeResult bridge_islands(const Region& main, std::vector<Region> islands, double width);

// Points every `step` mm along a closed polygon (its corners kept).
Polygon resample_closed(const Polygon& polygon, double step, std::size_t max_steps_per_edge = 100000);

}  // namespace corvane::text
