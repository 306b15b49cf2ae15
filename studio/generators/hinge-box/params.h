#pragma once
// The hinge box's parameter record: typed fields, their defaults, and the one reader that turns any
// stored or partial JSON record into a whole, clamped record.
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/json.h"
#include "studio/document/model/design_params.h"
#include "studio/hinges/hinge_settings.h"

namespace corvane::hingebox {

enum class Shape { Rect, Pill, Poly, Cyl };
enum class LidKind { Open, Fixed, Removable, Flip, Cap };
enum class LidHole { None, Finger, Knob, Tissue, Coin, Rim, Lamp };
enum class BaseHole { None, Hole, Rim };
enum class Side { Back, Left, Right, Front };

// The stored names of the choices, and back; nothing for an unknown name.
std::string_view shape_id(Shape shape);
std::string_view lid_kind_id(LidKind lid);
std::string_view lid_hole_id(LidHole hole);
std::string_view base_hole_id(BaseHole hole);
std::string_view side_id(Side side);
std::optional<Shape> parse_shape(std::string_view id);
std::optional<LidKind> parse_lid_kind(std::string_view id);
std::optional<LidHole> parse_lid_hole(std::string_view id);
std::optional<BaseHole> parse_base_hole(std::string_view id);
std::optional<Side> parse_side(std::string_view id);

// Upper bound of every size, so a crafted record cannot make a build run away.
inline constexpr double kMaxSize = 3000;

// Lengths in millimetres. An unset optional means "automatic" (or "the kind's default"). Every field's
// key, range and form are declared once in the field table (fields.h); the defaults are here.
struct BoxParams {
  std::string name = "Untitled box";
  Shape shape = Shape::Rect;
  double W = 140, D = 90, dia = 90, H = 70, R = 24;
  int sides = 6, cylFlats = 6;
  double tabW = 10, slotClr = 0.1, lidGap = 0.3;
  int split = 1;
  bool seamFingers = true, baseRing = false;
  double baseRingW = 8;
  LidKind lid = LidKind::Removable;
  double lidOver = 0;
  bool lidLip = true, lidLipScore = false;
  LidHole lidHole = LidHole::None;
  std::optional<double> lidHoleD, lidHoleW;
  bool lidWindow = false;
  int lidSteps = 0;
  double lidStepIn = 6;
  Side flipSide = Side::Back;
  std::optional<double> flipBand, flipFixed, capH;
  BaseHole baseHole = BaseHole::None;
  double baseHoleD = 10;
  std::optional<double> baseHoleW;
  bool hangHoles = false, upright = false;
  int divX = 0, divY = 0;
  double divH = 0;  // 0: up to the lid
  // Cut-out pattern and decoration: kept and normalised here, drawn by their own modules.
  std::string fret = "none", fretOn = "both";
  double fretCell = 16, fretBar = 3;
  std::string fretMotif = "heart", fretShape = "full";
  double fretSize = 70;
  std::string fretMark = "cut";
  std::string baseText, baseTextFont = "montserrat";
  double baseTextSize = 5;
  std::string baseTextMark = "engrave";
  Json ornaments = Json::array();
  double bedW = 600, bedH = 400, gap = 5;
  model::FitSettings fit;
  bool labels = false, testStrip = false;
  bool repair = false;  // the exported cut paths cleaned up (repeated points, empty shapes, lines cut twice)
  model::LayerSwitches layers;
  hinges::HingeSettings hinge;  // pattern, cutStyle, slotW, slit, bridge, pitch, overrun, stretch, T, K, Ky, ...

  friend bool operator==(const BoxParams& a, const BoxParams& b) { return to_json_text(a) == to_json_text(b); }
  static std::string to_json_text(const BoxParams& p);
};

// The defaults as a record.
BoxParams defaults();

// The record as stored: every field in the field table's order; unset optionals are left out.
Json to_json(const BoxParams& p);

// Reads any JSON value laid over `base`: known keys only, each of its own type, numbers clamped to
// their ranges, unknown choices keep the base value. Total: never throws.
BoxParams overlay(const BoxParams& base, const Json& partial);

// A stored record (project file, autosave): migrated from older shapes, then laid over the defaults.
// Old records: "bone" reads as relief; a record without `cutStyle` was cut as single lines; missing
// `stretch` 0, `slotW` 0.8, `testStrip` false.
BoxParams merge_params(const Json& stored);

model::DesignParams to_design_params(const BoxParams& p);
BoxParams from_design_params(const model::DesignParams& params);

// The hinge settings as the engine sees them.
const hinges::HingeSettings& hinge_of(const BoxParams& p);

}  // namespace corvane::hingebox
