/*
 * Builds the keychain's field table and exposes it through keychain_fields. The table holds the
 * keychain's own fields for shape, name and ring, then the second-material fields, then the common
 * fields. Each field reads and writes one KeychainParams member through a fields::ref accessor.
 * Its shown predicate hides the field when it does not apply: Height is hidden for a round shape,
 * and the lettering fields are hidden while the name is empty. cut_letters_note supplies the
 * warning shown under the Lettering choice.
 */
#include <array>

#include "studio/generators/keychain/keychain.h"

namespace corvane::keychain {
namespace {

using fields::Choice;
using fields::FieldType;
using K = KeychainParams;
using F = fields::Field<K>;

// The shape choices are pairs of stored id and label, some with a description. The id is what
// KeychainParams::shape holds and what the shown predicates compare against.
constexpr std::array<Choice, 4> kShapes{
    {{"round", "Round"}, {"rect", "Rectangle", "A rounded rectangle"}, {"tag", "Tag", "A luggage tag with a cut corner end"},
     {"heart", "Heart"}}};
// The mark choices; their ids are the values that raised and cut_letters_note test for.
constexpr std::array<Choice, 4> kMarks{{{"engrave", "Engrave"},
                                        {"score", "Score", "The letters' outlines, a fine line"},
                                        {"cut", "Cut out", "The letters cut through the keychain"},
                                        {"raised", "Raised", "The letters as a part of their own, glued on top"}}};

// These predicates serve as shown conditions. raised needs a non-empty name as well as the raised
// mark, so clearing the name hides Raised letters from even while mark stays raised.
// raised_from_second builds on raised and gates the second-material fields.
bool not_round(const K& p) { return p.shape != "round"; }
bool has_text(const K& p) { return !p.text.empty(); }
bool raised(const K& p) { return has_text(p) && p.mark == "raised"; }
bool raised_from_second(const K& p) { return raised(p) && p.raisedFrom == "second"; }

// Width's label_for renames the field Diameter for a round shape; for the other shapes it returns
// an empty view, which leaves the Width label in place.
const auto kOwn = std::to_array<F>({
    {.key = "shape", .type = FieldType::choice, .access = {.text = &fields::ref<K, &K::shape>}, .choices = kShapes,
     .section = "shape", .label = "Shape", .shuffle = true, .rail = true},
    {.key = "W", .access = {.number = &fields::ref<K, &K::W>}, .lo = 15, .hi = 150, .section = "shape", .label = "Width",
     .unit = "mm", .step = 1, .help = "Across the shape, the ring tab not included.",
     .label_for = [](const K& p) { return p.shape == "round" ? std::string_view("Diameter") : std::string_view(); }},
    {.key = "H", .access = {.number = &fields::ref<K, &K::H>}, .lo = 10, .hi = 150, .section = "shape", .label = "Height",
     .unit = "mm", .step = 1, .shown = &not_round},
    {.key = "R", .access = {.number = &fields::ref<K, &K::R>}, .lo = 0, .hi = 30, .section = "shape",
     .label = "Corner radius", .unit = "mm", .step = 0.5, .shown = [](const K& p) { return p.shape == "rect"; }},
    {.key = "border", .type = FieldType::flag, .access = {.flag = &fields::ref<K, &K::border>}, .section = "shape",
     .label = "Scored border", .help = "A line 2.5 mm inside the edge."},
    {.key = "text", .type = FieldType::text, .access = {.text = &fields::ref<K, &K::text>}, .hi = 40, .section = "name",
     .label = "Name", .help = "The name on the keychain; a batch sets one per name on the list.",
     .placeholder = "Type a name"},
    {.key = "font", .type = FieldType::text, .access = {.text = &fields::ref<K, &K::font>}, .hi = 80, .section = "name",
     .label = "Font", .shown = &has_text, .shuffle = true, .editor = "font", .sample = "Emma"},
    {.key = "textSize", .access = {.number = &fields::ref<K, &K::textSize>}, .lo = 3, .hi = 60, .section = "name",
     .label = "Letter height", .unit = "mm", .step = 0.5,
     .help = "The tallest the letters are set; a long name is made smaller to fit.", .shown = &has_text},
    {.key = "mark", .type = FieldType::choice, .access = {.text = &fields::ref<K, &K::mark>}, .choices = kMarks,
     .section = "name", .label = "Lettering", .shown = &has_text,
     .note_for = [](const K& p) { return cut_letters_note(p.mark, p.font); }},
    {.key = "raisedFrom", .type = FieldType::choice, .access = {.text = &fields::ref<K, &K::raisedFrom>},
     .choices = kRaisedFrom, .section = "name", .label = "Raised letters from", .shown = &raised},
    {.key = "ringD", .access = {.number = &fields::ref<K, &K::ringD>}, .lo = 2, .hi = 15, .section = "ring",
     .label = "Ring hole", .unit = "mm", .step = 0.5, .help = "The hole for the split ring or the chain."},
    {.key = "tab", .type = FieldType::flag, .access = {.flag = &fields::ref<K, &K::tab>}, .section = "ring",
     .label = "Ring tab", .help = "The hole sits on a round tab outside the shape, so the name keeps its room."},
    {.key = "ringWall", .access = {.number = &fields::ref<K, &K::ringWall>}, .lo = 1, .hi = 8, .section = "ring",
     .label = "Wall round the hole", .unit = "mm", .step = 0.25,
     .help = "Material left round the ring hole; thin walls snap.", .advanced = true},
});

// The panel order is the keychain's own fields, then the second-material fields placed in the name
// section and shown only for raised letters from the second sheet, then the common fields.
const auto kFields = generators::join_fields(generators::join_fields(kOwn, generators::second_material_fields<K>("name", &raised_from_second)),
                                            generators::common_fields<K>());

}  // namespace

// Returns a view of a namespace-level constant, so the span stays valid for the whole run.
std::span<const fields::Field<KeychainParams>> keychain_fields() { return kFields; }

// Returns no note unless the mark is cut and the font id lacks "stencil". The search is
// case-sensitive. Example: cut with fredoka gives the note, while engrave with any font gives an
// empty string.
std::string cut_letters_note(std::string_view mark, std::string_view font) {
  if (mark != "cut" || font.find("stencil") != std::string_view::npos) return {};
  return "Cut-out letters lose the middles of letters such as o, a and e; a stencil font keeps them.";
}

}  // namespace corvane::keychain
