#include "studio/generators/hinge-box/params.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"

namespace corvane::hingebox {
namespace {

using model::member;

template <class E, std::size_t N>
std::string_view id_of(E value, const std::array<std::pair<E, std::string_view>, N>& table) {
  for (const auto& [e, id] : table)
    if (e == value) return id;
  return table[0].second;
}

template <class E, std::size_t N>
std::optional<E> parse_id(const Json* value, const std::array<std::pair<E, std::string_view>, N>& table) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  for (const auto& [e, id] : table)
    if (id == text) return e;
  return std::nullopt;
}

constexpr std::array<std::pair<Shape, std::string_view>, 4> kShapes{
    {{Shape::Rect, "rect"}, {Shape::Pill, "pill"}, {Shape::Poly, "poly"}, {Shape::Cyl, "cyl"}}};
constexpr std::array<std::pair<LidKind, std::string_view>, 5> kLids{{{LidKind::Open, "open"},
                                                                    {LidKind::Fixed, "fixed"},
                                                                    {LidKind::Removable, "removable"},
                                                                    {LidKind::Flip, "flip"},
                                                                    {LidKind::Cap, "cap"}}};
constexpr std::array<std::pair<LidHole, std::string_view>, 7> kLidHoles{{{LidHole::None, "none"},
                                                                        {LidHole::Finger, "finger"},
                                                                        {LidHole::Knob, "knob"},
                                                                        {LidHole::Tissue, "tissue"},
                                                                        {LidHole::Coin, "coin"},
                                                                        {LidHole::Rim, "rim"},
                                                                        {LidHole::Lamp, "lamp"}}};
constexpr std::array<std::pair<BaseHole, std::string_view>, 3> kBaseHoles{
    {{BaseHole::None, "none"}, {BaseHole::Hole, "hole"}, {BaseHole::Rim, "rim"}}};
constexpr std::array<std::pair<Side, std::string_view>, 4> kSides{
    {{Side::Back, "back"}, {Side::Left, "left"}, {Side::Right, "right"}, {Side::Front, "front"}}};

// Reads the partial record's fields onto a base record; each reader ignores a value of the wrong type.
class Reader {
 public:
  explicit Reader(const Json& partial) : partial_(partial) {}

  void number(std::string_view key, double& target, double lo, double hi) const {
    if (auto v = model::finite_number(member(partial_, key))) target = std::clamp(*v, lo, hi);
  }
  void integer(std::string_view key, int& target, int lo, int hi) const {
    if (auto v = model::finite_number(member(partial_, key)))
      target = static_cast<int>(std::clamp(std::floor(*v + 0.5), double(lo), double(hi)));
  }
  // null or 0 clears an automatic value; a number sets it within its range.
  void automatic(std::string_view key, std::optional<double>& target, double lo, double hi) const {
    const Json* value = member(partial_, key);
    if (value == nullptr) return;
    if (value->is_null()) {
      target.reset();
      return;
    }
    auto v = model::finite_number(value);
    if (!v) return;
    if (*v == 0) target.reset();
    else target = std::clamp(*v, lo, hi);
  }
  void flag(std::string_view key, bool& target) const {
    if (const Json* v = member(partial_, key); v != nullptr && v->is_boolean()) target = v->get<bool>();
  }
  // At most `max_characters` characters (code points), so a text in any script keeps its full length.
  void text(std::string_view key, std::string& target, std::size_t max_characters) const {
    if (const Json* v = member(partial_, key); v != nullptr && v->is_string())
      target = std::string(model::first_characters(v->get_ref<const std::string&>(), max_characters));
  }
  void choice(std::string_view key, std::string& target, std::initializer_list<std::string_view> allowed) const {
    target = model::choice_or(member(partial_, key), allowed, target);
  }
  template <class E, std::size_t N>
  void choice(std::string_view key, E& target, const std::array<std::pair<E, std::string_view>, N>& table) const {
    if (auto v = parse_id(member(partial_, key), table)) target = *v;
  }
  const Json* raw(std::string_view key) const { return member(partial_, key); }

 private:
  const Json& partial_;
};

void read_hinge(const Reader& in, hinges::HingeSettings& h) {
  if (const Json* v = in.raw("pattern"); v != nullptr && v->is_string())
    if (auto p = hinges::parse_pattern(v->get<std::string>())) h.pattern = *p;
  if (const Json* v = in.raw("cutStyle"); v != nullptr && v->is_string())
    if (auto c = hinges::parse_cut_style(v->get<std::string>())) h.cutStyle = *c;
  in.number("slotW", h.slotW, 0.05, 20);
  in.number("slit", h.slit, 1, kMaxSize);
  in.number("bridge", h.bridge, 0.2, 100);
  in.number("pitch", h.pitch, 0.2, 100);
  in.number("overrun", h.overrun, 0, 100);
  in.number("stretch", h.stretch, 0, 50);
  in.number("T", h.T, 0.5, 30);
  in.number("K", h.K, 0, 5);
  std::optional<double> ky = h.Ky;
  if (const Json* v = in.raw("Ky"); v != nullptr && (v->is_null() || v->is_number())) {
    ky.reset();
    if (auto n = model::finite_number(v)) ky = std::clamp(*n, 0.0, 5.0);
  }
  h.Ky = ky;
  if (const Json* v = in.raw("material"); v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty())
    h.material = v->get<std::string>().substr(0, 80);
  if (const Json* v = in.raw("gamma"); v != nullptr && (v->is_null() || v->is_number())) {
    h.gamma.reset();
    if (auto n = model::finite_number(v)) h.gamma = std::clamp(*n, 0.0001, 1.0);
  }
  in.number("minFeature", h.minFeature, 0, 10);
}

}  // namespace

std::string_view shape_id(Shape shape) { return id_of(shape, kShapes); }
std::string_view lid_kind_id(LidKind lid) { return id_of(lid, kLids); }
std::string_view lid_hole_id(LidHole hole) { return id_of(hole, kLidHoles); }
std::string_view base_hole_id(BaseHole hole) { return id_of(hole, kBaseHoles); }
std::string_view side_id(Side side) { return id_of(side, kSides); }

BoxParams defaults() { return BoxParams{}; }

std::string BoxParams::to_json_text(const BoxParams& p) { return to_json(p).dump(); }

Json to_json(const BoxParams& p) {
  const hinges::HingeSettings& h = p.hinge;
  Json j = Json::object();
  j["name"] = p.name;
  j["shape"] = shape_id(p.shape);
  j["W"] = p.W;
  j["D"] = p.D;
  j["dia"] = p.dia;
  j["H"] = p.H;
  j["R"] = p.R;
  j["sides"] = p.sides;
  j["cylFlats"] = p.cylFlats;
  j["pattern"] = hinges::pattern_id(h.pattern);
  j["cutStyle"] = hinges::cut_style_id(h.cutStyle);
  j["slotW"] = h.slotW;
  j["slit"] = h.slit;
  j["bridge"] = h.bridge;
  j["pitch"] = h.pitch;
  j["overrun"] = h.overrun;
  j["stretch"] = h.stretch;
  j["material"] = h.material;
  j["T"] = h.T;
  j["K"] = h.K;
  if (h.Ky) j["Ky"] = *h.Ky;
  if (h.gamma) j["gamma"] = *h.gamma;
  j["minFeature"] = h.minFeature;
  j["tabW"] = p.tabW;
  j["slotClr"] = p.slotClr;
  j["lidGap"] = p.lidGap;
  j["split"] = p.split;
  j["seamFingers"] = p.seamFingers;
  j["baseRing"] = p.baseRing;
  j["baseRingW"] = p.baseRingW;
  j["lid"] = lid_kind_id(p.lid);
  j["lidOver"] = p.lidOver;
  j["lidLip"] = p.lidLip;
  j["lidLipScore"] = p.lidLipScore;
  j["lidHole"] = lid_hole_id(p.lidHole);
  if (p.lidHoleD) j["lidHoleD"] = *p.lidHoleD;
  if (p.lidHoleW) j["lidHoleW"] = *p.lidHoleW;
  j["lidWindow"] = p.lidWindow;
  j["lidSteps"] = p.lidSteps;
  j["lidStepIn"] = p.lidStepIn;
  j["flipSide"] = side_id(p.flipSide);
  if (p.flipBand) j["flipBand"] = *p.flipBand;
  if (p.flipFixed) j["flipFixed"] = *p.flipFixed;
  if (p.capH) j["capH"] = *p.capH;
  j["baseHole"] = base_hole_id(p.baseHole);
  j["baseHoleD"] = p.baseHoleD;
  if (p.baseHoleW) j["baseHoleW"] = *p.baseHoleW;
  j["hangHoles"] = p.hangHoles;
  j["upright"] = p.upright;
  j["divX"] = p.divX;
  j["divY"] = p.divY;
  j["divH"] = p.divH;
  j["fret"] = p.fret;
  j["fretOn"] = p.fretOn;
  j["fretCell"] = p.fretCell;
  j["fretBar"] = p.fretBar;
  j["fretMotif"] = p.fretMotif;
  j["fretShape"] = p.fretShape;
  j["fretSize"] = p.fretSize;
  j["fretMark"] = p.fretMark;
  j["baseText"] = p.baseText;
  j["baseTextFont"] = p.baseTextFont;
  j["baseTextSize"] = p.baseTextSize;
  j["baseTextMark"] = p.baseTextMark;
  j["ornaments"] = p.ornaments;
  j["bedW"] = p.bedW;
  j["bedH"] = p.bedH;
  j["gap"] = p.gap;
  j["fit"] = Json{{"mode", p.fit.mode}, {"sheets", p.fit.sheets}};
  j["labels"] = p.labels;
  j["testStrip"] = p.testStrip;
  j["layers"] = model::to_json(p.layers);
  return j;
}

BoxParams overlay(const BoxParams& base, const Json& partial) {
  BoxParams p = base;
  if (!partial.is_object()) return p;
  const Reader in(partial);
  in.text("name", p.name, 120);
  in.choice("shape", p.shape, kShapes);
  in.number("W", p.W, 10, kMaxSize);
  in.number("D", p.D, 10, kMaxSize);
  in.number("dia", p.dia, 20, kMaxSize);
  in.number("H", p.H, 10, kMaxSize);
  in.number("R", p.R, 1, kMaxSize);
  in.integer("sides", p.sides, 3, 12);
  in.integer("cylFlats", p.cylFlats, 3, 16);
  read_hinge(in, p.hinge);
  in.number("tabW", p.tabW, 3, 500);
  in.number("slotClr", p.slotClr, -0.5, 5);
  in.number("lidGap", p.lidGap, 0, 10);
  in.integer("split", p.split, 1, 2);
  in.flag("seamFingers", p.seamFingers);
  in.flag("baseRing", p.baseRing);
  in.number("baseRingW", p.baseRingW, 3, 40);
  in.choice("lid", p.lid, kLids);
  in.number("lidOver", p.lidOver, 0, 100);
  in.flag("lidLip", p.lidLip);
  in.flag("lidLipScore", p.lidLipScore);
  in.choice("lidHole", p.lidHole, kLidHoles);
  in.automatic("lidHoleD", p.lidHoleD, 1, 500);
  in.automatic("lidHoleW", p.lidHoleW, 1, 200);
  in.flag("lidWindow", p.lidWindow);
  in.integer("lidSteps", p.lidSteps, 0, 3);
  in.number("lidStepIn", p.lidStepIn, 1, 60);
  in.choice("flipSide", p.flipSide, kSides);
  in.automatic("flipBand", p.flipBand, 4, 300);
  in.automatic("flipFixed", p.flipFixed, 3, 200);
  in.automatic("capH", p.capH, 12, kMaxSize);
  in.choice("baseHole", p.baseHole, kBaseHoles);
  in.number("baseHoleD", p.baseHoleD, 2, 500);
  in.automatic("baseHoleW", p.baseHoleW, 1, 200);
  in.flag("hangHoles", p.hangHoles);
  in.flag("upright", p.upright);
  in.integer("divX", p.divX, 0, 8);
  in.integer("divY", p.divY, 0, 8);
  if (auto v = model::finite_number(in.raw("divH"))) p.divH = *v <= 0 ? 0 : std::clamp(*v, 10.0, kMaxSize);
  in.text("fret", p.fret, 40);
  in.choice("fretOn", p.fretOn, {"both", "lid", "walls"});
  in.number("fretCell", p.fretCell, 4, 200);
  in.number("fretBar", p.fretBar, 0.5, 50);
  in.text("fretMotif", p.fretMotif, 40);
  in.text("fretShape", p.fretShape, 40);
  in.number("fretSize", p.fretSize, 10, 100);
  in.choice("fretMark", p.fretMark, {"cut", "engrave", "score"});
  in.text("baseText", p.baseText, 300);
  in.text("baseTextFont", p.baseTextFont, 80);
  in.number("baseTextSize", p.baseTextSize, 1.5, 40);
  in.choice("baseTextMark", p.baseTextMark, {"engrave", "score"});
  if (const Json* v = in.raw("ornaments"); v != nullptr && v->is_array()) {
    // Ornaments belong to the decoration module; only plain records survive, at most 100.
    p.ornaments = Json::array();
    for (const Json& o : *v)
      if (o.is_object() && p.ornaments.size() < 100 && model::check_json_shape(o, {16, 2000}) == model::JsonShape::ok)
        p.ornaments.push_back(o);
  }
  in.number("bedW", p.bedW, 50, kMaxSize);
  in.number("bedH", p.bedH, 50, kMaxSize);
  in.number("gap", p.gap, 0, 100);
  if (const Json* fit = in.raw("fit"); fit != nullptr && fit->is_object()) {
    p.fit.mode = model::choice_or(member(*fit, "mode"), {"off", "sheets", "auto"}, p.fit.mode);
    p.fit.sheets = model::clamped_integer(member(*fit, "sheets"), p.fit.sheets, 1, 20);
  }
  in.flag("labels", p.labels);
  in.flag("testStrip", p.testStrip);
  if (const Json* layers = in.raw("layers")) p.layers = model::merge_layer_switches(*layers, p.layers);
  return p;
}

BoxParams merge_params(const Json& stored) {
  if (!stored.is_object()) return defaults();
  Json migrated = stored;
  if (!migrated.contains("cutStyle")) migrated["cutStyle"] = "line";
  if (!migrated.contains("slotW")) migrated["slotW"] = 0.8;
  if (!migrated.contains("stretch")) migrated["stretch"] = 0;
  if (!migrated.contains("testStrip")) migrated["testStrip"] = false;
  return overlay(defaults(), migrated);
}

model::DesignParams to_design_params(const BoxParams& p) { return model::DesignParams(to_json(p)); }

BoxParams from_design_params(const model::DesignParams& params) { return overlay(defaults(), params.json()); }

const hinges::HingeSettings& hinge_of(const BoxParams& p) { return p.hinge; }

}  // namespace corvane::hingebox
