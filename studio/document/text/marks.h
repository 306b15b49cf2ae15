#pragma once
// What builders do with laid-out text: weld the letters into one cuttable piece, mark it as engraving
// or score lines, clip score lines to a shape, set text round a circle, engrave the base text of a
// hinge box, and report characters the font cannot draw.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/model/issues.h"
#include "studio/document/text/layout.h"

namespace corvane::text {

struct WeldOptions {
  double border = 0;               // mm grown round the letters (round joins)
  bool solid = false;              // no holes at all
  double min_hole = 0;             // mm², smaller holes are filled
  std::optional<double> bridge;    // mm bridge width; max(2, 1.5 x border) when not given
};

inline constexpr int kWeldRounds = 60;

// One piece: the largest after up to 60 rounds of bridging the piece nearest to the largest.
Region weld(std::span<const Region> regions, const WeldOptions& options);

enum class TextMark { engrave, score };

struct TextMarks {
  std::vector<Region> engrave;  // filled
  std::vector<Polygon> score;   // closed outlines
};

// Engraving is the united regions; score lines are their outlines, or with No Weld each glyph's own.
TextMarks text_marks(const TextLayout& layout, TextMark mark);

// The parts of open polylines that lie inside the shape (outside its holes), sampled every 0.4 mm;
// runs shorter than 0.6 mm are dropped.
std::vector<Polygon> clip_score_lines(std::span<const Polygon> lines, std::span<const Region> shape);

enum class CircleSide { top, bottom };

// Maps text laid out along x onto a circle of radius R centred at 0, 0 (edges resampled every 0.5 mm).
std::vector<Polygon> text_round_circle(std::span<const Polygon> polygons, double radius, CircleSide side);
// Radians per millimetre along the circle (infinite for radius 0).
double angle_per_mm(double radius);

// The base of a hinge box: its straight-sided core, corner radius and material thickness.
struct BaseShape {
  Polygon core;
  double corner_radius = 0;
  double thickness = 3;
};

struct BaseText {
  std::vector<Region> engrave;
  std::vector<Polygon> score;
  double width = 0, height = 0, scale = 1;
  std::vector<std::string> missing;
  bool loading = false;
  std::string error;
};

// The engraved (or scored) text under a hinge box, from `baseText`, `baseTextFont`, `baseTextSize`
// and `baseTextMark`, shrunk until it keeps 3 mm from the walls.
BaseText base_text(TextEngine& engine, const Json& params, const BaseShape& base);

// The first catalogue font (Fredoka comes first) that has a glyph for every missing character; empty
// when none has them all or none of the fonts can be loaded.
std::string covering_font(std::span<const std::string> missing, const FontSource& fonts);

// MISSING_GLYPHS, or nothing when no character is missing. For Latin characters the fix sets
// `font_field` to `cover` (a font from covering_font), unless it is empty or already the font.
std::optional<model::Issue> missing_glyphs_issue(std::span<const std::string> missing, std::string_view font_id,
                                                 std::string_view cover, std::string_view font_field = "font");

}  // namespace corvane::text
