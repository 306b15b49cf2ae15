#pragma once
// Motif units: what a cut-out pattern repeats, as contours centred on the origin with their larger side
// 100. A library motif is used as drawn; the maker's own art becomes a unit too: a picture traced (on
// the page) into outlines at several darkness levels, or words set in a font.
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/fretwork.h"

namespace corvane::text {
class TextEngine;
}

namespace corvane::hinges {

// The motif choices besides the library: the maker's picture and the maker's words.
inline constexpr std::string_view kPictureMotif = "picture";
inline constexpr std::string_view kTextMotif = "text";

// The side of the frame a picture is traced into: its longer side, the other by its aspect.
inline constexpr double kPictureFrame = 100;

// The maker's own art for a motif (normalised by its reader).
struct MotifArt {
  std::string image;   // the picture's reference; empty when there is none
  double aspect = 1;   // the picture's width over its height
  std::string levels;  // the traced outlines as path data in the picture's frame, one level per "|", darkest first
  std::string name;
  double cut = 50;     // which level, as a share of the levels, %
  bool invert = false;  // the light parts: the outlines taken out of the picture's rectangle
  std::string text = "Love";
  std::string font_id = "pacifico";
};

// The level a picture uses: `cut` % of the way from the darkest to the lightest of `count` levels.
std::size_t picture_level(double cut, std::size_t count);

// Contours moved so their box is centred on the origin and scaled so its larger side is 100; empty
// when they have no area.
std::vector<geometry::Polygon> normalised(std::vector<geometry::Polygon> contours);

// The picture's frame: its longer side kPictureFrame, the other by the aspect (0.1 to 10).
geometry::Box picture_frame(double aspect);

// The picture's traced outlines at its level in its frame, united (holes kept), or its light parts (the
// outlines taken out of the frame); empty when the picture has no outlines.
std::vector<geometry::Polygon> picture_outlines(const MotifArt& art);

// The picture's outlines as a unit (normalised).
std::vector<geometry::Polygon> picture_unit(const MotifArt& art);

// The words set in their font; empty while the font is not there or the words are blank.
std::vector<geometry::Polygon> text_unit(const MotifArt& art, text::TextEngine& engine);

// Normalised units by their inputs: at most 24 units and 12 traced pictures, the oldest dropped first.
// Safe from several threads.
class MotifUnits {
 public:
  // The unit of a library id, of kPictureMotif or of kTextMotif (words need an engine); empty when
  // the art it needs is missing or the id is unknown.
  std::vector<geometry::Polygon> unit(std::string_view id, const MotifArt& art, text::TextEngine* engine);
  // The picture as a seamless tile: its outlines in its frame, whose edges are the repeat.
  FretTile tile(const MotifArt& art);

 private:
  using Entry = std::pair<std::string, std::vector<geometry::Polygon>>;
  std::vector<geometry::Polygon> traced(const MotifArt& art);  // the level's outlines, kept per picture
  static const std::vector<geometry::Polygon>* find(std::list<Entry>& entries, const std::string& key);
  static void keep(std::list<Entry>& entries, std::size_t most, std::string key, std::vector<geometry::Polygon> value);
  std::mutex mutex_;
  std::list<Entry> units_, pictures_;
};

}  // namespace corvane::hinges
