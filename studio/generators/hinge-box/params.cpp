/*
 * Converts the box record to and from its stored forms. Each choice enum maps to its stored name
 * through a small table of pairs, searched one way by id_of and the other by parse_id. Whole
 * records go through the field table: to_json writes, overlay reads over a base, and merge_params
 * first fills in keys that older stored records lack.
 */
#include "studio/generators/hinge-box/params.h"

#include <array>
#include <utility>

#include "studio/generators/hinge-box/fields.h"

namespace corvane::hingebox {
namespace {

// Linear scan for the first pair holding the value. A value found in no pair, such as one cast
// from an out-of-range integer, gets the first pair's name, so the table must not be empty.
template <class E, std::size_t N>
std::string_view id_of(E value, const std::array<std::pair<E, std::string_view>, N>& table) {
  for (const auto& [e, id] : table)
    if (e == value) return id;
  return table[0].second;
}

// Exact, case-sensitive match on the stored name: "cyl" gives Shape::Cyl, while "Cyl" gives
// nullopt and leaves the caller to keep its own value.
template <class E, std::size_t N>
std::optional<E> parse_id(std::string_view text, const std::array<std::pair<E, std::string_view>, N>& table) {
  for (const auto& [e, id] : table)
    if (id == text) return e;
  return std::nullopt;
}

// Each table's first pair is the name id_of falls back to. Names must stay distinct, or parse_id
// only ever finds the first pair that has one.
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

}  // namespace

std::string_view shape_id(Shape shape) { return id_of(shape, kShapes); }
std::string_view lid_kind_id(LidKind lid) { return id_of(lid, kLids); }
std::string_view lid_hole_id(LidHole hole) { return id_of(hole, kLidHoles); }
std::string_view base_hole_id(BaseHole hole) { return id_of(hole, kBaseHoles); }
std::string_view side_id(Side side) { return id_of(side, kSides); }
std::optional<Shape> parse_shape(std::string_view id) { return parse_id(id, kShapes); }
std::optional<LidKind> parse_lid_kind(std::string_view id) { return parse_id(id, kLids); }
std::optional<LidHole> parse_lid_hole(std::string_view id) { return parse_id(id, kLidHoles); }
std::optional<BaseHole> parse_base_hole(std::string_view id) { return parse_id(id, kBaseHoles); }
std::optional<Side> parse_side(std::string_view id) { return parse_id(id, kSides); }

BoxParams defaults() { return BoxParams{}; }

std::string BoxParams::to_json_text(const BoxParams& p) { return to_json(p).dump(); }

Json to_json(const BoxParams& p) { return fields::write_record(box_fields(), p); }

BoxParams overlay(const BoxParams& base, const Json& partial) { return fields::read_record(box_fields(), base, partial); }

// A value that is not an object, such as an array or null, yields the plain defaults. Otherwise
// only keys the record lacks are added, so a stored value always wins: a record with no cutStyle
// reads as "line" whatever the current default is. The filled-in copy then goes through overlay,
// so these values are checked and clamped like any other.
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

// Returns a reference into p, so it is valid only while p lives.
const hinges::HingeSettings& hinge_of(const BoxParams& p) { return p.hinge; }

}  // namespace corvane::hingebox
