/*
 * Declares the hinge box record's editable fields as one table. Each entry pairs a JSON key with
 * an access built by the helpers below, which point generic accessors at a member chain such as
 * hinge.pitch. An entry also carries its bounds, step, section, label, unit and help text, a
 * predicate saying when it shows, a function giving a different label in some settings, and a
 * randomise rule. The choice lists give the ids stored in the record, each with its label.
 * box_fields hands out the whole table as a span.
 */
#include "studio/generators/hinge-box/fields.h"

#include <array>
#include <span>
#include <vector>

#include "studio/document/model/fit_mode.h"
#include "studio/document/model/json_read.h"
#include "studio/generators/framework/typed.h"
#include "studio/hinges/motifs.h"

namespace corvane::hingebox {
namespace {

using fields::Choice;
using fields::FieldType;
using fields::RandomiseRule;
using hinges::HingePattern;
using hinges::HingeSettings;
using A = fields::Access<BoxParams>;
using F = fields::Field<BoxParams>;

// Each helper fills one slot of the access with the fields::ref instantiation for the member chain
// M..., so number<kHinge, &HingeSettings::pitch>() reaches p.hinge.pitch; the other slots stay
// empty.
template <auto... M>
constexpr A number() { return {.number = &fields::ref<BoxParams, M...>}; }
// Whole numbers such as sides, split, lidSteps and the divider counts.
template <auto... M>
constexpr A integer() { return {.integer = &fields::ref<BoxParams, M...>}; }
// Members that may be absent: Ky and gamma in the hinge, and the automatic sizes such as lidHoleD,
// flipBand and capH.
template <auto... M>
constexpr A optional() { return {.optional = &fields::ref<BoxParams, M...>}; }
// On/off members such as seamFingers, baseRing and labels.
template <auto... M>
constexpr A flag() { return {.flag = &fields::ref<BoxParams, M...>}; }
// Free text, also used for the choices kept as strings: fret, fretOn, fretShape and fretMark.
template <auto... M>
constexpr A text() { return {.text = &fields::ref<BoxParams, M...>}; }

// A choice kept as an enum: written by its id, read by its parser.
template <auto Id, auto... M>
std::string_view id_at(const BoxParams& p) { return Id(fields::ref<const BoxParams, M...>(p)); }
// The record changes only when Parse accepts the value; an unknown id leaves the member as it was
// and returns false.
template <auto Parse, auto... M>
bool parse_at(BoxParams& p, std::string_view value) {
  // Parse's result is tested for a value and then dereferenced, so it returns an optional.
  const auto parsed = Parse(value);
  if (parsed) fields::ref<BoxParams, M...>(p) = *parsed;
  return parsed.has_value();
}
// Used for choices kept as enums, such as the shape, lid kind, hinge pattern and fit mode: Id
// writes the member's id and Parse reads one back.
template <auto Id, auto Parse, auto... M>
constexpr A named() { return {.id = &id_at<Id, M...>, .parse = &parse_at<Parse, M...>}; }

// The first step of every member chain that goes into the hinge settings.
constexpr auto kHinge = &BoxParams::hinge;

bool honeycomb(const BoxParams& p) { return p.hinge.pattern == HingePattern::Honeycomb; }
// An open box hides the lid's overhang, hole, steps and window.
bool is_open(const BoxParams& p) { return p.lid == LidKind::Open; }
// lidLip shows only for a removable lid, and lidLipScore also needs the lip turned on.
bool removable(const BoxParams& p) { return p.lid == LidKind::Removable; }
// The tissue and coin holes are slots, so they get a slot length and a slot width.
bool lid_slot(const BoxParams& p) { return p.lidHole == LidHole::Tissue || p.lidHole == LidHole::Coin; }
// Any fret text other than "none" counts, an empty one included, so the fret section's other
// fields show for it.
bool fretted(const BoxParams& p) { return p.fret != "none"; }
// Blank base text hides the font, letter height and mark fields.
bool has_base_text(const BoxParams& p) { return !p.baseText.empty(); }

// The material keeps any non-empty name, cut to 80 bytes.
void read_material(BoxParams& p, const Json& v) {
  // A value that is not a string, or is an empty string, leaves the material as it was; a longer
  // name keeps its first 80 bytes, so a 100-byte name loses its last 20.
  if (v.is_string() && !v.get_ref<const std::string&>().empty()) p.hinge.material = v.get<std::string>().substr(0, 80);
}
// Writes the name as stored, whether it is "custom" or a shortened name entered by the user.
Json write_material(const BoxParams& p) { return p.hinge.material; }

// The first item of each choice is the id the record stores and the second its label; a third,
// where given, is help text.
constexpr std::array<Choice, 2> kCutStyles{{
    {"slot", "Slots", "Each cut is a round-ended slot of set width; edge cuts become notches in the outline"},
    {"line", "Single line", "Each cut is a single laser line (kerf width only)"},
}};
// The ids "1" and "2" label the values of the integer split field, whose range of 1 to 2 matches
// them.
constexpr std::array<Choice, 2> kSplits{{{"1", "One strip"}, {"2", "Two halves"}}};
// The four sides a flip lid's hinge may sit on.
constexpr std::array<Choice, 4> kFlipSides{{{"back", "Back"}, {"left", "Left"}, {"right", "Right"}, {"front", "Front"}}};
// Seven lid holes; rim, tissue and coin bring in the width field, and every kind except none and
// rim brings in the size field.
constexpr std::array<Choice, 7> kLidHoles{{{"none", "None"},
                                           {"finger", "Finger hole"},
                                           {"knob", "Knob hole"},
                                           {"tissue", "Tissue slot"},
                                           {"coin", "Coin slot"},
                                           {"rim", "Rim"},
                                           {"lamp", "Lamp holder (E27)"}}};
// Here rim opens the bottom and brings in the bottom-rim width, while hole brings in the hole
// size.
constexpr std::array<Choice, 3> kBaseHoles{{
    {"none", "None"},
    {"hole", "Hole", "A round hole in the middle: a lamp cord, or to drain a planter"},
    {"rim", "Open", "An open bottom with a rim round the edge: a lamp shade or a sleeve"},
}};
// fret is a text field, so these ids are stored as text; "none" hides the section's other fields
// and "motif" shows the motif picker.
constexpr std::array<Choice, 9> kFrets{{{"none", "None"},
                                       {"lattice", "Diamond lattice"},
                                       {"floral", "Floral rosettes"},
                                       {"quatrefoil", "Moroccan quatrefoil"},
                                       {"honeycomb", "Honeycomb"},
                                       {"circles", "Circles"},
                                       {"stars", "Stars"},
                                       {"leaves", "Woven leaves"},
                                       {"motif", "A motif (yours or from the library)"}}};
// The motif library's ids and labels, in its order.
std::span<const Choice> motif_choices() {
  // Built once, on the first call, from the motif library in its order; the span returned points
  // at this static vector, so it stays valid for the whole run.
  static const std::vector<Choice> choices = [] {
    std::vector<Choice> out;
    for (const hinges::MotifInfo& m : hinges::motif_library()) out.push_back({m.id, m.label});
    return out;
  }();
  return choices;
}
// The same three ids that pattern_on_lid and pattern_on_walls test for.
constexpr std::array<Choice, 3> kFretOn{{{"both", "All of them"}, {"lid", "Lid"}, {"walls", "Walls"}}};
// "full" hides the shape size, because the whole face is filled.
constexpr std::array<Choice, 6> kFretShapes{{{"full", "Whole face"},
                                            {"circle", "Circle"},
                                            {"heart", "Heart"},
                                            {"star", "Star"},
                                            {"hexagon", "Hexagon"},
                                            {"diamond", "Diamond"}}};
// How fret holes end up: cut through, engraved as areas, or scored as outlines.
constexpr std::array<Choice, 3> kFretMarks{{{"cut", "Cut out"}, {"engrave", "Engrave"}, {"score", "Score"}}};
// Base text can only be engraved or scored, never cut.
constexpr std::array<Choice, 2> kTextMarks{{{"engrave", "Engrave"}, {"score", "Score"}}};
// Only "sheets" shows the sheet count field below.
constexpr std::array<Choice, 3> kFitModes{{{"off", "Design size"}, {"sheets", "Resize to fit"}, {"auto", "As many sheets as needed"}}};

// Shorthand for the randomise rule on the entries that carry it: the material and kerfs, the joint
// clearances, the motif, the text, the ornaments, the sheet settings, the labels and the layers.
constexpr RandomiseRule kKept = RandomiseRule::kept;

// The table is sized by std::to_array from its entries. Keys are the record's JSON names, with
// dotted keys such as fit.mode for nested members. Every entry that omits the type uses number
// access. Ten entries give no section or label: name, shape, pattern, material, gamma, lid,
// ornaments, fit.mode, repair and layers. The shown predicates read the whole record, so W hides
// for a cylinder while dia shows instead. label_for returns an empty view except in its named
// cases, for example "Across" for W on a polygon box.
const auto kFields = std::to_array<F>({
    {.key = "name", .type = FieldType::text, .access = text<&BoxParams::name>(), .hi = 120, .randomise = RandomiseRule::named},
    {.key = "shape", .type = FieldType::choice, .access = named<&shape_id, &parse_shape, &BoxParams::shape>()},
    {.key = "W", .access = number<&BoxParams::W>(), .lo = 10, .hi = kMaxSize, .section = "dimensions", .label = "Width",
     .unit = "mm", .step = 1, .help = "Outside width of the box.",
     .shown = [](const BoxParams& p) { return p.shape != Shape::Cyl; },
     .label_for = [](const BoxParams& p) { return p.shape == Shape::Poly ? std::string_view("Across") : std::string_view(); }},
    {.key = "D", .access = number<&BoxParams::D>(), .lo = 10, .hi = kMaxSize, .section = "dimensions", .label = "Depth",
     .unit = "mm", .step = 1, .help = "Outside depth of the box.",
     .shown = [](const BoxParams& p) { return p.shape == Shape::Rect || p.shape == Shape::Pill; }},
    {.key = "dia", .access = number<&BoxParams::dia>(), .lo = 20, .hi = kMaxSize, .section = "dimensions",
     .label = "Diameter", .unit = "mm", .step = 1, .help = "Outside diameter of the cylinder.",
     .shown = [](const BoxParams& p) { return p.shape == Shape::Cyl; }},
    {.key = "H", .access = number<&BoxParams::H>(), .lo = 10, .hi = kMaxSize, .section = "dimensions", .label = "Height",
     .unit = "mm", .step = 1, .help = "Outside height, base and lid plates included."},
    {.key = "R", .access = number<&BoxParams::R>(), .lo = 1, .hi = kMaxSize, .section = "dimensions", .label = "Radius",
     .unit = "mm", .step = 0.5, .help = "Outside radius of the bent corners.",
     .shown = [](const BoxParams& p) { return p.shape == Shape::Rect || p.shape == Shape::Poly; }},
    {.key = "sides", .type = FieldType::integer, .access = integer<&BoxParams::sides>(), .lo = 3, .hi = 12,
     .section = "dimensions", .label = "Sides", .shown = [](const BoxParams& p) { return p.shape == Shape::Poly; }},
    {.key = "cylFlats", .type = FieldType::integer, .access = integer<&BoxParams::cylFlats>(), .lo = 3, .hi = 16,
     .section = "dimensions", .label = "Tab flats", .help = "Flat stretches of a cylinder, one tab each.",
     .shown = [](const BoxParams& p) { return p.shape == Shape::Cyl; }},
    {.key = "pattern", .type = FieldType::choice,
     .access = named<&hinges::pattern_id, &hinges::parse_pattern, kHinge, &HingeSettings::pattern>()},
    {.key = "cutStyle", .type = FieldType::choice,
     .access = named<&hinges::cut_style_id, &hinges::parse_cut_style, kHinge, &HingeSettings::cutStyle>(),
     .choices = kCutStyles, .section = "hinge", .label = "Cut style", .shown = [](const BoxParams& p) { return !honeycomb(p); }},
    {.key = "slotW", .access = number<kHinge, &HingeSettings::slotW>(), .lo = 0.05, .hi = 20, .section = "hinge",
     .label = "Slot width", .unit = "mm", .step = 0.05, .shown = [](const BoxParams& p) { return hinges::cuts_slots(p.hinge); },
     .label_for = [](const BoxParams& p) { return honeycomb(p) ? std::string_view("Cell width") : std::string_view(); }},
    {.key = "slit", .access = number<kHinge, &HingeSettings::slit>(), .lo = 1, .hi = kMaxSize, .section = "hinge",
     .label = "Slit", .unit = "mm", .step = 0.5, .help = "Target slit length.",
     .shown = [](const BoxParams& p) { return !honeycomb(p) && p.hinge.pattern != HingePattern::Serpentine; }},
    {.key = "bridge", .access = number<kHinge, &HingeSettings::bridge>(), .lo = 0.2, .hi = 100, .section = "hinge",
     .label = "Bridge", .unit = "mm", .step = 0.25, .help = "Uncut material between the slits of one column.",
     .shown = [](const BoxParams& p) { return !honeycomb(p); }},
    {.key = "pitch", .access = number<kHinge, &HingeSettings::pitch>(), .lo = 0.2, .hi = 100, .section = "hinge",
     .label = "Spacing", .unit = "mm", .step = 0.05, .help = "Distance between neighbouring columns."},
    {.key = "overrun", .access = number<kHinge, &HingeSettings::overrun>(), .lo = 0, .hi = 100, .section = "hinge",
     .label = "Overrun", .unit = "mm", .step = 0.5,
     .help = "How far a hinge zone reaches past the corner onto the flat sides."},
    {.key = "stretch", .access = number<kHinge, &HingeSettings::stretch>(), .lo = 0, .hi = 50, .section = "hinge",
     .label = "Stretch %", .unit = "%", .step = 0.5},
    {.key = "material", .type = FieldType::custom, .access = {.read = &read_material, .write = &write_material},
     .randomise = kKept},
    {.key = "T", .access = number<kHinge, &HingeSettings::T>(), .lo = 0.5, .hi = 30, .section = "material",
     .label = "Thick", .unit = "mm", .step = 0.1, .help = "Measure your sheet: the joints are cut for this thickness.",
     .randomise = kKept},
    {.key = "K", .access = number<kHinge, &HingeSettings::K>(), .lo = 0, .hi = 5, .section = "material", .label = "Kerf",
     .unit = "mm", .step = 0.01, .help = "The width the laser burns away.",
     .label_for = [](const BoxParams& p) { return p.hinge.Ky ? std::string_view("Kerf X") : std::string_view(); },
     .randomise = kKept},
    {.key = "Ky", .type = FieldType::optional_number, .access = optional<kHinge, &HingeSettings::Ky>(), .lo = 0, .hi = 5,
     .section = "material", .label = "Kerf Y", .unit = "mm", .step = 0.01,
     .help = "The width the laser burns away across horizontal edges.",
     .shown = [](const BoxParams& p) { return p.hinge.Ky.has_value(); }, .randomise = kKept},
    {.key = "gamma", .type = FieldType::optional_number, .access = optional<kHinge, &HingeSettings::gamma>(),
     .lo = 0.0001, .hi = 1, .randomise = kKept},
    {.key = "minFeature", .access = number<kHinge, &HingeSettings::minFeature>(), .lo = 0, .hi = 50,
     .section = "material", .label = "Min feature", .unit = "mm", .step = 0.1,
     .help = "The narrowest bar your material holds; 0 uses the usual 0.9 mm.", .randomise = kKept},
    {.key = "tabW", .access = number<&BoxParams::tabW>(), .lo = 3, .hi = 500, .section = "joints", .label = "Tab width",
     .unit = "mm", .step = 0.5, .randomise = kKept},
    {.key = "slotClr", .access = number<&BoxParams::slotClr>(), .lo = -0.5, .hi = 5, .section = "joints",
     .label = "Slot play", .unit = "mm", .step = 0.05, .help = "Clearance added to every tab slot.", .randomise = kKept},
    {.key = "lidGap", .access = number<&BoxParams::lidGap>(), .lo = 0, .hi = 10, .section = "joints", .label = "Lid gap",
     .unit = "mm", .step = 0.05, .help = "Clearance of the lid lip, the support ring and a cap.", .randomise = kKept},
    {.key = "split", .type = FieldType::integer, .access = integer<&BoxParams::split>(), .lo = 1, .hi = 2,
     .choices = kSplits, .section = "joints", .label = "Wall pieces"},
    {.key = "seamFingers", .type = FieldType::flag, .access = flag<&BoxParams::seamFingers>(), .section = "joints",
     .label = "Seam fingers", .help = "The two ends of the wall lock together with fingers"},
    {.key = "baseRing", .type = FieldType::flag, .access = flag<&BoxParams::baseRing>(), .section = "joints",
     .label = "Support ring",
     .help = "A ring glued on the base, inside the wall, so the bottom of the hinge has a shoulder to sit on"},
    {.key = "baseRingW", .access = number<&BoxParams::baseRingW>(), .lo = 3, .hi = 40, .section = "joints",
     .label = "Ring width", .unit = "mm", .step = 0.5, .shown = [](const BoxParams& p) { return p.baseRing; }},
    {.key = "lid", .type = FieldType::choice, .access = named<&lid_kind_id, &parse_lid_kind, &BoxParams::lid>()},
    {.key = "lidOver", .access = number<&BoxParams::lidOver>(), .lo = 0, .hi = 100, .section = "lid", .label = "Overhang",
     .unit = "mm", .step = 0.5, .help = "The lid plate is this much larger than the box all round.",
     .shown = [](const BoxParams& p) { return !is_open(p) && p.lid != LidKind::Cap; }},
    {.key = "lidLip", .type = FieldType::flag, .access = flag<&BoxParams::lidLip>(), .section = "lid",
     .label = "Lip under the lid", .help = "A second plate under the lid that sits inside the walls and keeps it in place",
     .shown = &removable},
    {.key = "lidLipScore", .type = FieldType::flag, .access = flag<&BoxParams::lidLipScore>(), .section = "lid",
     .label = "Score the lip on the lid",
     .help = "Marks the lip's outline on the lid, so the lip lines up when you glue it. Put the scored side down.",
     .shown = [](const BoxParams& p) { return removable(p) && p.lidLip; }},
    {.key = "lidHole", .type = FieldType::choice, .access = named<&lid_hole_id, &parse_lid_hole, &BoxParams::lidHole>(),
     .choices = kLidHoles, .section = "lid", .label = "Hole", .shown = [](const BoxParams& p) { return !is_open(p); }},
    {.key = "lidHoleD", .type = FieldType::automatic, .access = optional<&BoxParams::lidHoleD>(), .lo = 1, .hi = 500,
     .section = "lid", .label = "Hole size", .unit = "mm", .step = 0.5,
     .shown = [](const BoxParams& p) { return !is_open(p) && p.lidHole != LidHole::None && p.lidHole != LidHole::Rim; },
     .label_for = [](const BoxParams& p) { return lid_slot(p) ? std::string_view("Slot length") : std::string_view(); }},
    {.key = "lidHoleW", .type = FieldType::automatic, .access = optional<&BoxParams::lidHoleW>(), .lo = 1, .hi = 200,
     .section = "lid", .label = "Slot width", .unit = "mm", .step = 0.5,
     .shown = [](const BoxParams& p) { return !is_open(p) && (lid_slot(p) || p.lidHole == LidHole::Rim); },
     .label_for = [](const BoxParams& p) {
       // The rim hole reuses this width for the top rim; the tissue and coin slots and every other
       // hole get the empty view.
       return p.lidHole == LidHole::Rim ? std::string_view("Top rim width") : std::string_view();
     }},
    {.key = "lidWindow", .type = FieldType::flag, .access = flag<&BoxParams::lidWindow>(), .section = "lid",
     .label = "Clear window", .help = "A clear acrylic plate under the rim: a display box or a display cabinet",
     .shown = [](const BoxParams& p) {
       // The window needs the rim hole together with a removable, flip or fixed lid, so a cap lid
       // with a rim hole hides it, even though the hole field itself shows for every lid except an
       // open one.
       return p.lidHole == LidHole::Rim && (removable(p) || p.lid == LidKind::Flip || p.lid == LidKind::Fixed);
     }},
    {.key = "lidSteps", .type = FieldType::integer, .access = integer<&BoxParams::lidSteps>(), .lo = 0, .hi = 3,
     .section = "lid", .label = "Steps", .help = "Smaller plates stacked on the lid, for a stepped top.",
     .shown = [](const BoxParams& p) { return !is_open(p) && p.lid != LidKind::Flip; }},
    {.key = "lidStepIn", .access = number<&BoxParams::lidStepIn>(), .lo = 1, .hi = 60, .section = "lid",
     .label = "Step size", .unit = "mm", .step = 0.5, .help = "How much smaller each step is all round.",
     .shown = [](const BoxParams& p) { return !is_open(p) && p.lid != LidKind::Flip && p.lidSteps > 0; }},
    {.key = "flipSide", .type = FieldType::choice, .access = named<&side_id, &parse_side, &BoxParams::flipSide>(),
     .choices = kFlipSides, .section = "lid", .label = "Hinge side",
     .shown = [](const BoxParams& p) { return p.lid == LidKind::Flip; }},
    {.key = "flipBand", .type = FieldType::automatic, .access = optional<&BoxParams::flipBand>(), .lo = 4, .hi = 300,
     .section = "lid", .label = "Hinge band", .unit = "mm", .step = 0.5,
     .help = "How wide the lid's living-hinge band is. Wider opens further; the automatic width targets an estimated "
             "105°. Verify on a material test strip.",
     .shown = [](const BoxParams& p) { return p.lid == LidKind::Flip; }},
    {.key = "flipFixed", .type = FieldType::automatic, .access = optional<&BoxParams::flipFixed>(), .lo = 3, .hi = 200,
     .section = "lid", .label = "Fixed strip", .unit = "mm", .step = 0.5,
     .help = "The strip behind the band that the wall's tabs hold.",
     .shown = [](const BoxParams& p) { return p.lid == LidKind::Flip; }},
    {.key = "capH", .type = FieldType::automatic, .access = optional<&BoxParams::capH>(), .lo = 12, .hi = kMaxSize,
     .section = "lid", .label = "Cap height", .unit = "mm", .step = 1,
     .help = "How far the cap comes down over the box, top included.",
     .shown = [](const BoxParams& p) { return p.lid == LidKind::Cap; }},
    {.key = "baseHole", .type = FieldType::choice, .access = named<&base_hole_id, &parse_base_hole, &BoxParams::baseHole>(),
     .choices = kBaseHoles, .section = "base", .label = "Opening"},
    {.key = "baseHoleD", .access = number<&BoxParams::baseHoleD>(), .lo = 2, .hi = 500, .section = "base",
     .label = "Hole size", .unit = "mm", .step = 0.5, .shown = [](const BoxParams& p) { return p.baseHole == BaseHole::Hole; }},
    {.key = "baseHoleW", .type = FieldType::automatic, .access = optional<&BoxParams::baseHoleW>(), .lo = 1, .hi = 200,
     .section = "base", .label = "Bottom rim", .unit = "mm", .step = 0.5,
     .shown = [](const BoxParams& p) { return p.baseHole == BaseHole::Rim; }},
    {.key = "hangHoles", .type = FieldType::flag, .access = flag<&BoxParams::hangHoles>(), .section = "base",
     .label = "Hanging holes",
     .help = "Two keyhole slots near the top of the base, to hang the box on two screws: a wall cabinet or a wall planter"},
    {.key = "upright", .type = FieldType::flag, .access = flag<&BoxParams::upright>(), .section = "base",
     .label = "Stand it up (cabinet)", .help = "Shows the box stood on its side."},
    {.key = "divX", .type = FieldType::integer, .access = integer<&BoxParams::divX>(), .lo = 0, .hi = 8,
     .section = "dividers", .label = "Across width"},
    {.key = "divY", .type = FieldType::integer, .access = integer<&BoxParams::divY>(), .lo = 0, .hi = 8,
     .section = "dividers", .label = "Across depth"},
    {.key = "divH", .type = FieldType::zero_or_number, .access = number<&BoxParams::divH>(), .lo = 10, .hi = kMaxSize,
     .section = "dividers", .label = "Height", .unit = "mm", .step = 1, .help = "0 or the full height: up to the lid.",
     .shown = [](const BoxParams& p) { return p.divX > 0 || p.divY > 0; }},
    {.key = "fret", .type = FieldType::text, .access = text<&BoxParams::fret>(), .hi = 40, .choices = kFrets,
     .section = "fret", .label = "Pattern",
     .help = "The shape of the holes; None leaves the parts plain. A motif repeats a shape from the library, or your own "
             "picture or words; your own tile repeats a whole picture or SVG edge to edge, joined across the seams."},
    {.key = "fretOn", .type = FieldType::choice, .access = text<&BoxParams::fretOn>(), .choices = kFretOn,
     .section = "fret", .label = "Put it on", .shown = &fretted},
    {.key = "fretCell", .access = number<&BoxParams::fretCell>(), .lo = 4, .hi = 200, .section = "fret",
     .label = "Pattern size", .unit = "mm", .step = 0.5, .help = "How far the pattern repeats; larger shapes cut faster.",
     .shown = &fretted},
    {.key = "fretBar", .access = number<&BoxParams::fretBar>(), .lo = 0.5, .hi = 50, .section = "fret",
     .label = "Bar width", .unit = "mm", .step = 0.25,
     .help = "The narrowest material left between holes; keep it at least the material thickness for wood.",
     .shown = &fretted},
    {.key = "fretMotif", .type = FieldType::text, .access = text<&BoxParams::fretMotif>(), .hi = 40, .choices = motif_choices(),
     .section = "fret", .label = "Motif",
     .help = "The shape that repeats: one from the library, a picture of yours (traced into outlines) or your own words.",
     .shown = [](const BoxParams& p) { return fretted(p) && p.fret == "motif"; }, .randomise = kKept},
    {.key = "fretShape", .type = FieldType::text, .access = text<&BoxParams::fretShape>(), .hi = 40,
     .choices = kFretShapes, .section = "fret", .label = "Shape",
     .help = "Fill the whole face, or only a shape in its middle: a circle, heart, star, hexagon or diamond.",
     .shown = &fretted},
    {.key = "fretSize", .access = number<&BoxParams::fretSize>(), .lo = 10, .hi = 100, .section = "fret",
     .label = "Shape size", .unit = "%", .step = 1, .help = "The shape's size as a share of the face.",
     .shown = [](const BoxParams& p) { return fretted(p) && p.fretShape != "full"; }},
    {.key = "fretMark", .type = FieldType::choice, .access = text<&BoxParams::fretMark>(), .choices = kFretMarks,
     .section = "fret", .label = "Mark",
     .help = "Cut the pattern through, engrave it, or score its outlines. Engraved and scored patterns keep the part "
             "closed and strong.",
     .shown = &fretted},
    {.key = "baseText", .type = FieldType::text, .access = text<&BoxParams::baseText>(), .hi = 300, .section = "text",
     .label = "Text under the box", .randomise = kKept},
    {.key = "baseTextFont", .type = FieldType::text, .access = text<&BoxParams::baseTextFont>(), .hi = 80,
     .section = "text", .label = "Font", .shown = &has_base_text, .randomise = kKept, .editor = "font"},
    {.key = "baseTextSize", .access = number<&BoxParams::baseTextSize>(), .lo = 1.5, .hi = 40, .section = "text",
     .label = "Letter height", .unit = "mm", .step = 0.5, .shown = &has_base_text},
    {.key = "baseTextMark", .type = FieldType::choice, .access = text<&BoxParams::baseTextMark>(), .choices = kTextMarks,
     .section = "text", .label = "Mark", .shown = &has_base_text},
    {.key = "ornaments", .type = FieldType::custom, .access = {.read = &generators::common_detail::read_ornaments<BoxParams>, .write = &generators::common_detail::write_ornaments<BoxParams>},
     .randomise = kKept},
    {.key = "bedW", .access = number<&BoxParams::bedW>(), .lo = 50, .hi = kMaxSize, .section = "sheet", .label = "Bed W",
     .unit = "mm", .step = 10, .randomise = kKept},
    {.key = "bedH", .access = number<&BoxParams::bedH>(), .lo = 50, .hi = kMaxSize, .section = "sheet", .label = "Bed H",
     .unit = "mm", .step = 10, .randomise = kKept},
    {.key = "gap", .access = number<&BoxParams::gap>(), .lo = 0, .hi = 100, .section = "sheet", .label = "Spacing",
     .unit = "mm", .step = 0.5, .help = "Room between parts on the sheet.", .randomise = kKept},
    {.key = "fit.mode", .type = FieldType::choice,
     .access = named<&model::fit_mode_id, &model::parse_fit_mode, &BoxParams::fit, &model::FitSettings::mode>(),
     .choices = kFitModes, .randomise = kKept},
    {.key = "fit.sheets", .type = FieldType::integer, .access = integer<&BoxParams::fit, &model::FitSettings::sheets>(),
     .lo = 1, .hi = 20, .section = "sheet", .label = "Sheets", .help = "How many sheets the resized design must fit.",
     .shown = [](const BoxParams& p) { return p.fit.mode == model::FitMode::sheets; }, .randomise = kKept},
    {.key = "labels", .type = FieldType::flag, .access = flag<&BoxParams::labels>(), .section = "layers",
     .label = "Engrave part names", .help = "Engrave each part's name on it.", .randomise = kKept},
    {.key = "testStrip", .type = FieldType::flag, .access = flag<&BoxParams::testStrip>(), .section = "sheet",
     .label = "Add a bend test strip", .randomise = kKept},
    {.key = "repair", .type = FieldType::flag, .access = flag<&BoxParams::repair>(), .randomise = kKept},
    {.key = "layers", .type = FieldType::custom, .access = {.read = &generators::common_detail::read_layers<BoxParams>, .write = &generators::common_detail::write_layers<BoxParams>},
     .randomise = kKept},
});

}  // namespace

// The span views the static table, so it stays valid for the whole run and keeps the table's
// order.
std::span<const fields::Field<BoxParams>> box_fields() { return kFields; }

}  // namespace corvane::hingebox
