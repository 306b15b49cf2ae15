/*
 * Defines the name-charm generator: a field table for CharmParams, its panel sections, checks and
 * presets, gathered into one Definition. Building maps the record onto keychain parameters through
 * body_of and hands them to the keychain builder, which makes the shape, the lettering, the hole
 * and the tab. The checks read the record again, together with the first part's preview, to warn
 * about a thin hole wall or small lettering. The Definition is made once, on the first call to
 * charm_definition.
 */
#include "studio/generators/charm/charm.h"

#include <array>

#include "studio/document/numbers.h"
#include "studio/generators/framework/names.h"
#include "studio/generators/keychain/keychain.h"

namespace corvane::charm {
namespace {

using fields::Choice;
using fields::FieldType;
using model::DesignParams;
using model::Issue;
using C = CharmParams;
using F = fields::Field<C>;

// body_of passes each kind to the keychain as its shape, except ornament, which becomes round.
constexpr std::array<Choice, 4> kKinds{{{"ornament", "Ornament", "A round bauble"}, {"star", "Star"}, {"heart", "Heart"},
                                        {"tag", "Gift tag"}}};
constexpr std::array<Choice, 3> kMarks{{{"engrave", "Engrave"}, {"cut", "Cut out"}, {"raised", "Raised"}}};
constexpr std::array<Choice, 2> kHangers{{{"hole", "Hole", "A hole inside the shape"},
                                          {"tab", "Tab", "A round tab on top holds the hole"}}};

bool raised(const C& c) { return c.mark == "raised"; }
// The shown predicate of the second-material fields: they apply only to a raised name cut from the
// second material.
bool raised_from_second(const C& c) { return raised(c) && c.raisedFrom == "second"; }
// A gift tag hangs on its ribbon through the hole in its pointed end; a tab there would stand off it.
bool tab_fits(const C& c) { return c.kind != "tag"; }

// raisedFrom shows only for raised lettering, and the hanger's offered hook withholds tab from a
// gift tag. holeD and wall become the keychain's ringD and ringWall.
const auto kOwn = std::to_array<F>({
    {.key = "kind", .type = FieldType::choice, .access = {.text = &fields::ref<C, &C::kind>}, .choices = kKinds,
     .section = "charm", .label = "Charm", .shuffle = true, .rail = true},
    {.key = "size", .access = {.number = &fields::ref<C, &C::size>}, .lo = 25, .hi = 200, .section = "charm",
     .label = "Size", .unit = "mm", .step = 1, .help = "Across the charm."},
    {.key = "text", .type = FieldType::text, .access = {.text = &fields::ref<C, &C::text>}, .hi = 40, .section = "name",
     .label = "Name", .help = "A batch makes one charm per name on the list.", .placeholder = "Type a name"},
    {.key = "font", .type = FieldType::text, .access = {.text = &fields::ref<C, &C::font>}, .hi = 80, .section = "name",
     .label = "Font", .shuffle = true, .editor = "font", .sample = "Ava"},
    {.key = "mark", .type = FieldType::choice, .access = {.text = &fields::ref<C, &C::mark>}, .choices = kMarks,
     .section = "name", .label = "Lettering", .note_for = [](const C& c) { return keychain::cut_letters_note(c.mark, c.font); }},
    {.key = "raisedFrom", .type = FieldType::choice, .access = {.text = &fields::ref<C, &C::raisedFrom>},
     .choices = keychain::kRaisedFrom, .section = "name", .label = "Raised name from", .shown = &raised},
    {.key = "hanger", .type = FieldType::choice, .access = {.text = &fields::ref<C, &C::hanger>}, .choices = kHangers,
     .section = "hole", .label = "Hanging",
     .offered = [](const C& c, std::string_view value) { return value != "tab" || tab_fits(c); }},
    {.key = "holeD", .access = {.number = &fields::ref<C, &C::holeD>}, .lo = 1.5, .hi = 12, .section = "hole",
     .label = "Hole", .unit = "mm", .step = 0.5, .help = "For a ribbon, a jump ring or an ear wire."},
    {.key = "wall", .access = {.number = &fields::ref<C, &C::wall>}, .lo = 1, .hi = 8, .section = "hole",
     .label = "Wall round the hole", .unit = "mm", .step = 0.25, .help = "Material kept round the hole.", .advanced = true},
});

// The charm's own fields come first, then the second-material fields on the name panel, then the
// common fields. write_record and lockable_keys follow this order.
const auto kFields = generators::join_fields(generators::join_fields(kOwn, generators::second_material_fields<C>("name", &raised_from_second)),
                                            generators::common_fields<C>());

constexpr std::array<generators::SectionLayout, 5> kSections{{
    {"charm", "Charm", "dimensions"},
    {"name", "Name", "design"},
    {"hole", "Hanging hole", "construction"},
    {"material", "Material", "material", false},
    {"sheet", "Sheet", "sheet", false},
}};

// The wall field accepts values from 1 mm, so a wall from 1 up to just under 2 still builds but
// gets a warning.
constexpr double kMinWall = 2;

C record_of(const DesignParams& params) { return generators::typed_record(charm_fields(), params); }

// The charm as the keychain body of its shape.
keychain::KeychainParams body_of(const C& c) {
  keychain::KeychainParams k;
  k.shape = c.kind == "ornament" ? "round" : c.kind;
  k.W = c.size;
  // A tag is half as tall as it is wide, and the other kinds nine tenths. Size 70 gives 70 × 35
  // for a tag and 70 × 63 for an ornament, with R 7 and text size 15.4.
  k.H = c.kind == "tag" ? c.size * 0.5 : c.size * 0.9;
  k.R = c.size / 10;
  k.text = c.text;
  k.font = c.font;
  k.textSize = c.size * 0.22;
  k.mark = c.mark;
  k.raisedFrom = c.raisedFrom;
  k.mat = c.mat;
  k.ringD = c.holeD;
  k.ringWall = c.wall;
  // tab_fits is tested again here because a stored tab survives a change of kind to tag; such a
  // tag builds without a tab.
  k.tab = c.hanger == "tab" && tab_fits(c);
  k.material = c.material;
  return k;
}

// Returns warnings only. The wall warning offers a fix that sets the wall to 2.5 mm, the record's
// default.
std::vector<Issue> charm_checks(const DesignParams& params, const model::BuildResult& result) {
  const C c = record_of(params);
  std::vector<Issue> issues;
  if (c.wall < kMinWall)
    issues.push_back({"HOLE_WALL", model::IssueLevel::warn, "The hanging hole needs more surrounding material.",
                      {{"wall-2-5", "Wall of 2.5 mm round the hole", true,
                        [](const DesignParams& p) { return p.with("wall", 2.5); }}},
                      {"keychain"}, {}});
  // With no parts, or no letterHeight in the first preview, the height is 0 and the check is
  // skipped.
  const double height = result.parts.empty() ? 0 : result.parts.front().preview.value("letterHeight", 0.0);
  if (height > 0 && height < 3)
    issues.push_back({"TEXT_SMALL", model::IssueLevel::warn,
                      "The name is set " + format_number(round_to_micron(height)) +
                          " mm high and may not read well. Shorten it or make the charm larger.",
                      {}, {"keychain"}, {}});
  return issues;
}

generators::Definition make_definition() {
  generators::Definition d;
  d.id = "charm";
  d.name = "Name Charms";
  generators::use_field_table(d, charm_fields(), std::span(kSections));
  // The earring's 2 mm wall sits exactly at kMinWall, so this preset raises no wall warning.
  d.presets = {
      {"bauble", "Christmas bauble", "A round ornament with the name engraved.", "Ornaments", {"christmas"},
       Json{{"kind", "ornament"}, {"size", 70}, {"text", "Ava"}}},
      {"star", "Star ornament", "A star on a hanging tab.", "Ornaments", {"christmas", "star"},
       Json{{"kind", "star"}, {"size", 80}, {"hanger", "tab"}, {"text", "Leo"}, {"font", "fredoka"}}},
      {"gift-tag", "Gift tag", "A tag for a ribbon, the name cut through.", "Tags", {"gift"},
       Json{{"kind", "tag"}, {"size", 70}, {"text", "Mum"}, {"mark", "cut"}, {"font", "allerta-stencil"}}},
      {"earring", "Heart earring", "A small heart for an ear wire.", "Jewellery", {"earring"},
       Json{{"kind", "heart"}, {"size", 30}, {"holeD", 1.5}, {"wall", 2}, {"text", ""}}},
  };
  d.build = [](const DesignParams& params, const generators::BuildContext& context) {
    return keychain::build_keychain(body_of(record_of(params)), context);
  };
  d.check = charm_checks;
  d.fonts = [](const DesignParams& params) { return std::vector<std::string>{record_of(params).font}; };
  // A batch varies the text field, making one charm per name.
  d.batch = "text";
  d.file_name = [](const DesignParams& params) {
    const C c = record_of(params);
    // Uses the design's name, and falls back to the charm's text when the name is empty.
    return generators::design_file_name("charm", c.name.empty() ? c.text : c.name, c.kind);
  };
  d.summary = [](const DesignParams& params) {
    const C c = record_of(params);
    return c.kind + " · " + format_number(c.size) + " mm · " + c.mark;
  };
  d.help = {{"Charms with a name: ornaments, stars, hearts and gift tags. A names list makes one charm per name."},
            {"Keep at least 2 mm of material round the hanging hole."},
            {"charm", "ornament", "gift tag", "earring", "name"}};
  // Only the kind field has pictures. A default charm of that kind is drawn as its keychain shape,
  // so ornament draws round; every other key gets no art.
  d.art = [](std::string_view key, std::string_view value) {
    C c;
    c.kind = std::string(value);
    return key == "kind" ? keychain::shape_art(body_of(c)) : std::vector<generators::ArtPath>{};
  };
  d.assembly_plan = [](const DesignParams&, const model::BuildResult& result) { return keychain::assembly_plan(result); };
  // Only size is scaled, rounded to the micron (70 × 1.5 = 105). Hole diameter and wall stay as
  // they are, and a missing or non-numeric size is left untouched.
  d.scale = [](const Json& record, double factor) {
    Json out = record;
    if (out.contains("size") && out["size"].is_number()) out["size"] = round_to_micron(out["size"].get<double>() * factor);
    return out;
  };
  return d;
}

}  // namespace

std::span<const fields::Field<CharmParams>> charm_fields() { return kFields; }

const generators::Definition& charm_definition() {
  // This is a function-local static, so it is built on the first call and the same object is
  // returned after that.
  static const generators::Definition definition = make_definition();
  return definition;
}

}  // namespace corvane::charm
