/*
 * Holds a fixed table of standard inside sizes and turns an entry into a box record. apply_size
 * keeps the record's other settings and adds base, wall and lid thickness from the hinge's T.
 * matching_size runs every entry through apply_size to find which one, if any, the record's
 * outside sizes came from. Lookups scan the table in order and return the first match, or nullptr.
 */
#include "studio/generators/hinge-box/sizes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "studio/document/numbers.h"

namespace corvane::hingebox {
namespace {

using S = StandardSize;
constexpr auto Rm = LidKind::Removable;
constexpr auto Fx = LidKind::Fixed;
constexpr auto Op = LidKind::Open;
constexpr auto No = LidHole::None;
constexpr auto Ti = LidHole::Tissue;
constexpr auto Fi = LidHole::Finger;
constexpr auto Kn = LidHole::Knob;
constexpr auto Co = LidHole::Coin;
constexpr auto Ri = LidHole::Rim;

// Rows are positional: group, id, name, inside w, d and h, then shape, lid, hole, divX, divY and
// R; omitted fields default to Rect, Removable and no hole. So the trailing 10 on the gold coin
// row is its R. For cylinders w is the inside diameter and d is unused.
constexpr std::array<StandardSize, 50> kSizes{{
    {"Tissue boxes", "tissue-regular", "Regular tissue box", 230, 115, 70, Shape::Rect, Rm, Ti},
    {"Tissue boxes", "tissue-family", "Family tissue box", 255, 125, 95, Shape::Rect, Rm, Ti},
    {"Tissue boxes", "tissue-cube", "Cube tissue box", 112, 112, 125, Shape::Rect, Rm, Ti},
    {"Tissue boxes", "tissue-slim", "Slim or car tissue box", 200, 80, 50, Shape::Rect, Rm, Ti},
    {"Tissue boxes", "tissue-pocket", "Pocket tissue holder", 110, 60, 32, Shape::Rect, Rm, Ti},
    {"Tissue boxes", "napkin-box", "Napkin box", 170, 170, 60, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-poker-1", "Poker deck", 92, 67, 20, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-poker-2", "Two poker decks", 92, 67, 38, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-poker-2s", "Two poker decks side by side", 140, 92, 20, Shape::Rect, Rm, Fi, 1},
    {"Playing cards", "cards-bridge-1", "Bridge deck", 92, 61, 20, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-bridge-2", "Two bridge decks", 92, 61, 38, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-tarot", "Tarot deck", 124, 74, 30, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-sleeved", "Sleeved 100-card deck", 96, 71, 68, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-uno", "UNO deck (112 cards)", 90, 60, 36, Shape::Rect, Rm, Fi},
    {"Playing cards", "cards-mini", "Mini cards (44 × 67 mm)", 70, 48, 20, Shape::Rect, Rm, Fi},
    {"Playing cards", "chips-poker", "Poker chips (4 rows)", 180, 175, 42, Shape::Rect, Rm, No, 3},
    {"Jewellery & gold", "ring-single", "Ring box", 55, 55, 35, Shape::Cyl},
    {"Jewellery & gold", "ring-pair", "Wedding rings box", 80, 50, 35, Shape::Rect, Rm, Kn},
    {"Jewellery & gold", "earrings", "Earring box", 60, 60, 28, Shape::Rect, Rm, Kn},
    {"Jewellery & gold", "pendant", "Pendant box", 85, 85, 30, Shape::Rect, Rm, Kn},
    {"Jewellery & gold", "necklace", "Necklace box", 170, 120, 30, Shape::Rect, Rm, Kn},
    {"Jewellery & gold", "bangle", "Bangle box", 90, 90, 45, Shape::Cyl},
    {"Jewellery & gold", "watch-1", "Watch box", 110, 70, 60, Shape::Pill},
    {"Jewellery & gold", "watch-3", "Watch box for three", 240, 110, 80, Shape::Rect, Rm, No, 2},
    {"Jewellery & gold", "jewel-12", "Jewellery organiser (12)", 190, 120, 45, Shape::Rect, Rm, Kn, 3, 2},
    {"Jewellery & gold", "jewel-hex", "Hexagon jewellery box", 110, 110, 50, Shape::Poly, Rm, Kn, 0, 0, 12},
    {"Jewellery & gold", "gold-coin", "Gold coin box", 50, 50, 18, Shape::Rect, Rm, No, 0, 0, 10},
    {"Jewellery & gold", "gold-bar", "Gold bar box (1 oz)", 60, 40, 18, Shape::Rect, Rm, No, 0, 0, 8},
    {"Jewellery & gold", "gold-set", "Gold set box", 200, 150, 40, Shape::Rect, Rm, Kn, 1},
    {"Gifts & home", "gift-s", "Small gift box", 100, 100, 60},
    {"Gifts & home", "gift-m", "Medium gift box", 150, 150, 80},
    {"Gifts & home", "gift-l", "Large gift box", 200, 150, 100},
    {"Gifts & home", "wine", "Wine bottle box", 85, 85, 330, Shape::Cyl},
    {"Gifts & home", "candle", "Candle jar box", 90, 90, 100, Shape::Cyl},
    {"Gifts & home", "cupcake", "Cupcake box", 100, 100, 90},
    {"Gifts & home", "money", "Money box", 100, 100, 110, Shape::Cyl, Fx, Co},
    {"Gifts & home", "keepsake", "Baby keepsake box", 200, 150, 80, Shape::Rect, Rm, No, 1},
    {"Office & desk", "business-cards", "Business card box", 92, 58, 45, Shape::Rect, Rm, Fi},
    {"Office & desk", "pencils", "Pencil box", 200, 60, 30, Shape::Rect, Rm, Fi},
    {"Office & desk", "pen-cup", "Pen cup", 80, 80, 100, Shape::Cyl, Op},
    {"Office & desk", "pen-holder-rim", "Pen holder with a rim", 84, 64, 104, Shape::Rect, Fx, Ri, 0, 0, 20},
    {"Office & desk", "pen-holder-round", "Round pen holder with a rim", 74, 74, 104, Shape::Cyl, Fx, Ri},
    {"Office & desk", "desk-organiser", "Desk organiser", 220, 110, 60, Shape::Rect, Op, No, 2},
    {"Office & desk", "remote", "Remote control holder", 140, 70, 100, Shape::Rect, Op, No, 1},
    {"Kitchen & tea", "tea-4", "Tea bag box (4)", 155, 150, 80, Shape::Rect, Rm, Fi, 1, 1},
    {"Kitchen & tea", "tea-6", "Tea chest (6)", 220, 150, 80, Shape::Rect, Rm, Fi, 2, 1},
    {"Kitchen & tea", "spice-9", "Spice box (9)", 210, 210, 60, Shape::Rect, Rm, No, 2, 2},
    {"Kitchen & tea", "coffee-pods", "Coffee capsule box (15)", 200, 120, 40, Shape::Rect, Rm, No, 4, 2},
    {"Kitchen & tea", "sugar", "Sugar cube box", 110, 80, 50, Shape::Rect, Rm, Kn},
    {"Kitchen & tea", "cutlery", "Cutlery tray", 300, 110, 60, Shape::Rect, Op, No, 2},
}};

}  // namespace

std::span<const StandardSize> standard_sizes() { return kSizes; }

// Returns the first row with this id, or nullptr when none has it.
const StandardSize* find_size(std::string_view id) {
  for (const StandardSize& s : kSizes)
    if (s.id == id) return &s;
  return nullptr;
}

std::string size_label(const StandardSize& size) {
  // Cylinders show w as the diameter and leave d out.
  if (size.shape == Shape::Cyl)
    return std::string(size.name) + " (Ø " + format_number(size.w) + " × " + format_number(size.h) + " mm inside)";
  return std::string(size.name) + " (" + format_number(size.w) + " × " + format_number(size.d) + " × " +
         format_number(size.h) + " mm inside)";
}

BoxParams apply_size(const BoxParams& p, const StandardSize& size) {
  BoxParams q = p;
  // Every thickness added below is this hinge T; the record's other fields, lidLip included, come
  // from p.
  const double T = p.hinge.T;
  q.shape = size.shape;
  q.lid = size.lid;
  // Height is the inside height, plus the base, plus the lid unless the lid is open, plus the lip
  // of a removable lid with lidLip on. With T = 3 and lidLip on, the regular tissue box's h 70
  // becomes 70 + 3 + 3 + 3 = 79.
  q.H = size.h + T + (size.lid == LidKind::Open ? 0 : T) + (size.lid == LidKind::Removable && q.lidLip ? T : 0);
  if (size.shape == Shape::Cyl) {
    q.dia = size.w + 2 * T;
  } else {
    // A wall is added on each side: w 230 with T 3 gives W 236. Polygons use W for both sides and
    // are set to six sides.
    q.W = size.w + 2 * T;
    q.D = size.shape == Shape::Poly ? q.W : size.d + 2 * T;
    if (size.shape == Shape::Poly) q.sides = 6;
  }
  // Unless the row gives R, the corner radius is 16% of the shorter side m, at least T + 4 and at
  // most m/2 − 1, then rounded half up. The poker deck's 92 × 67 with T 3 gives m 73 and 11.68
  // before rounding. For a cylinder, W and D are left as p had them, so m comes from those.
  if (size.shape != Shape::Pill) {
    const double m = std::min(q.W, q.D);
    q.R = size.R > 0 ? size.R : round_half_up(std::min(m / 2 - 1, std::max(T + 4, 0.16 * m)));
  }
  // Pills skip the block above and always get half the shorter outside side.
  if (size.shape == Shape::Pill) q.R = std::min(q.W, q.D) / 2;
  // An open lid never gets a lid hole, whatever the row says.
  q.lidHole = size.hole != LidHole::None && size.lid != LidKind::Open ? size.hole : LidHole::None;
  q.divX = size.divX;
  q.divY = size.divY;
  // divH goes to 0 and the lid hole sizes are unset, so none of p's values for them carries over.
  q.divH = 0;
  q.lidHoleD.reset();
  q.lidHoleW.reset();
  return q;
}

// Each row is converted with p's own T and lidLip, then compared on shape, lid, H and outside size
// within 0.05 mm: only dia for cylinders, W and D otherwise. R, hole and dividers are not
// compared. A record made from a row therefore matches it unless an earlier row converts the same
// way.
const StandardSize* matching_size(const BoxParams& p) {
  for (const StandardSize& s : kSizes) {
    const BoxParams q = apply_size(p, s);
    if (q.shape != p.shape || q.lid != p.lid || std::abs(q.H - p.H) > 0.05) continue;
    const bool same = p.shape == Shape::Cyl ? std::abs(q.dia - p.dia) <= 0.05
                                            : std::abs(q.W - p.W) <= 0.05 && std::abs(q.D - p.D) <= 0.05;
    if (same) return &s;
  }
  return nullptr;
}

}  // namespace corvane::hingebox
