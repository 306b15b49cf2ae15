#pragma once
// One decoration of a design's `ornaments` list: which ornament (a library id, or the maker's own
// art), the face it sits on and how it is arranged and marked there. Records come from outside, so
// reading one cleans it: numbers clamped, unknown choices the default, texts cut, and the maker's art
// read within fixed bounds.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges {

inline constexpr std::size_t kMaxDecorations = 24;
inline constexpr std::size_t kMaxOwnPaths = 5000;
inline constexpr std::size_t kMaxOwnPathChars = 400000;
inline constexpr double kMaxArtFrame = 100000;

inline constexpr char kPathDataNotValid[] = "The path data is not valid.";

// The maker's own drawing carried by a decoration whose source is "user".
struct OwnArt {
  std::string name = "My ornament";
  OrnamentArt art;
};

struct Decoration {
  std::string id;
  std::string src;  // a library id, or "user"
  std::optional<OwnArt> own;
  std::string surface;
  std::string op = "score";        // score, engrave
  std::string layout = "single";   // single, grid, border, corners
  std::string align = "center";    // center, top, bottom, left, right
  double x = 0, y = 0;             // nudge, percent of the free play
  double size = 80;                // percent of the available size
  double rotate = 0;               // degrees
  bool mirror = false;
  double spacing = 4;              // mm between copies
  double stroke = 0.6;             // engraved line width, mm
  int density = 3;                 // detail level
  double margin = 3;               // mm kept clear of edges and features
  std::optional<std::array<double, 4>> region;  // x0, y0, x1, y1 as fractions of the free area's box
  double stretch = 1;
};

// Empty when the data parses with the full path grammar, else the sentence that says why not.
std::string path_data_fault(std::string_view d);

// The maker's art within its bounds: a frame in (0, 100000] each way; at most 5000 paths read; each
// path's data only of path characters, parsing, and kept while the total stays within 400,000
// characters. Nothing when no path survives.
std::optional<OrnamentArt> clean_art(const OrnamentArt& art);
std::optional<OrnamentArt> clean_art(const Json& art);
Json to_json(const OrnamentArt& art);

// The maker's drawing from one piece of path data: moved to the origin, its frame its box. The
// sentence says why it cannot be used.
struct OwnArtRead {
  std::optional<OwnArt> own;
  std::string error;
};
OwnArtRead own_art_from_path(std::string_view d, std::string_view name);

// At most 24 decorations, each cleaned; entries with an unknown source, or own art that does not
// survive cleaning, are dropped.
std::vector<Decoration> clean_decor(const Json& list);
Json to_json(const Decoration& decoration);
Json to_json(const std::vector<Decoration>& decorations);
// The list cleaned and written back, as records store it.
Json clean_decor_json(const Json& list);

}  // namespace corvane::hinges
