#pragma once
// A generator written over a typed record R and its field table gets the definition's record
// functions from here: defaults from R's member initialisers, the repair through the table (numbers
// clamped, texts cut, unknown choices the default), the schema's fields from the table's panels and the
// view from its `shown` and `label_for`. R carries the fields every record shares by deriving from
// `CommonParams`; `common_fields<R>()` declares them once for every generator.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "studio/document/catalogue/catalogue.h"
#include "studio/document/model/design_params.h"
#include "studio/document/model/fit_mode.h"
#include "studio/document/model/layers.h"
#include "studio/generators/fields/field_table.h"
#include "studio/generators/framework/definition.h"
#include "studio/generators/framework/record.h"
#include "studio/hinges/ornaments/decoration.h"
#include "studio/generators/framework/second_material.h"

namespace corvane::generators {

// The hard cap of any count a record names (copies, rows, samples); counts are clamped in the repair.
inline constexpr double kMaxCount = 2000;
// The largest sheet or part size a record may name, in millimetres.
inline constexpr double kMaxLength = 3000;

// What every generator record carries besides its own fields.
struct CommonParams {
  std::string name;
  std::string material{catalogue::kDefaultMaterial};
  double T = 3, K = 0.15;
  double bedW = 600, bedH = 400, gap = 5;
  model::FitSettings fit;
  model::SheetOptions sheet;
  model::JobOptions job;
  model::LayerSwitches layers;
  Json ornaments = Json::array();
};

namespace common_detail {

template <class R>
void read_sheet(R& r, const Json& v) { if (v.is_object()) r.sheet = model::clean_extras(v); }
template <class R>
Json write_sheet(const R& r) { return model::to_json(r.sheet); }
template <class R>
void read_job(R& r, const Json& v) { if (v.is_object()) r.job = model::clean_job(v); }
template <class R>
Json write_job(const R& r) { return model::to_json(r.job); }
template <class R>
void read_layers(R& r, const Json& v) { r.layers = model::merge_layer_switches(v, r.layers); }
template <class R>
Json write_layers(const R& r) { return model::to_json(r.layers); }
// Decorations are cleaned as they are read: at most 24, each within its bounds.
template <class R>
void read_ornaments(R& r, const Json& v) {
  if (v.is_array()) r.ornaments = hinges::clean_decor_json(v);
}
template <class R>
Json write_ornaments(const R& r) { return r.ornaments; }
// The material keeps any non-empty name, cut to 80 bytes.
template <class R>
void read_material(R& r, const Json& v) {
  if (v.is_string() && !v.get_ref<const std::string&>().empty()) r.material = v.get<std::string>().substr(0, 80);
}
template <class R>
Json write_material(const R& r) { return r.material; }
template <class R>
std::string_view fit_id(const R& r) { return model::fit_mode_id(r.fit.mode); }
template <class R>
bool parse_fit(R& r, std::string_view v) {
  const auto mode = model::parse_fit_mode(v);
  if (mode) r.fit.mode = *mode;
  return mode.has_value();
}

inline constexpr std::array<fields::Choice, 3> kFitModes{
    {{"off", "Design size"}, {"sheets", "Resize to fit"}, {"auto", "As many sheets as needed"}}};

}  // namespace common_detail

// The shared fields, in the order they are stored after a generator's own.
template <class R>
constexpr std::array<fields::Field<R>, 13> common_fields() {
  using fields::FieldType;
  using fields::RandomiseRule;
  using namespace common_detail;
  constexpr RandomiseRule kKept = RandomiseRule::kept;
  return {{
      {.key = "material", .type = FieldType::custom, .access = {.read = &read_material<R>, .write = &write_material<R>},
       .randomise = kKept},
      {.key = "T", .access = {.number = &fields::ref<R, &CommonParams::T>}, .lo = 0.5, .hi = 30, .section = "material",
       .label = "Thickness", .unit = "mm", .step = 0.1, .help = "Measure your sheet: slots and tabs are cut for it.",
       .randomise = kKept},
      {.key = "K", .access = {.number = &fields::ref<R, &CommonParams::K>}, .lo = 0, .hi = 2, .section = "material",
       .label = "Kerf", .unit = "mm", .step = 0.01, .help = "The width the laser burns away.", .randomise = kKept},
      {.key = "bedW", .access = {.number = &fields::ref<R, &CommonParams::bedW>}, .lo = 50, .hi = kMaxLength,
       .section = "sheet", .label = "Sheet width", .unit = "mm", .step = 10, .randomise = kKept},
      {.key = "bedH", .access = {.number = &fields::ref<R, &CommonParams::bedH>}, .lo = 50, .hi = kMaxLength,
       .section = "sheet", .label = "Sheet height", .unit = "mm", .step = 10, .randomise = kKept},
      {.key = "gap", .access = {.number = &fields::ref<R, &CommonParams::gap>}, .lo = 0, .hi = 100, .section = "sheet",
       .label = "Spacing", .unit = "mm", .step = 0.5, .help = "Room between parts on the sheet.", .randomise = kKept},
      {.key = "fit.mode", .type = FieldType::choice, .access = {.id = &fit_id<R>, .parse = &parse_fit<R>},
       .choices = kFitModes, .section = "sheet", .label = "Fit to sheets", .randomise = kKept},
      {.key = "fit.sheets", .type = FieldType::integer,
       .access = {.integer = &fields::ref<R, &CommonParams::fit, &model::FitSettings::sheets>}, .lo = 1, .hi = 20,
       .section = "sheet", .label = "Sheets", .help = "How many sheets the resized design must fit.",
       .shown = [](const R& r) { return r.fit.mode == model::FitMode::sheets; }, .randomise = kKept},
      {.key = "sheet", .type = FieldType::custom, .access = {.read = &read_sheet<R>, .write = &write_sheet<R>},
       .randomise = kKept},
      {.key = "job", .type = FieldType::custom, .access = {.read = &read_job<R>, .write = &write_job<R>},
       .randomise = kKept},
      {.key = "layers", .type = FieldType::custom, .access = {.read = &read_layers<R>, .write = &write_layers<R>},
       .randomise = kKept},
      {.key = "ornaments", .type = FieldType::custom,
       .access = {.read = &read_ornaments<R>, .write = &write_ornaments<R>}, .randomise = kKept},
      {.key = "name", .type = FieldType::text, .access = {.text = &fields::ref<R, &CommonParams::name>}, .hi = 120,
       .randomise = RandomiseRule::named},
  }};
}

// Two tables as one, in order.
template <class R, std::size_t N, std::size_t M>
constexpr std::array<fields::Field<R>, N + M> join_fields(const std::array<fields::Field<R>, N>& a,
                                                          const std::array<fields::Field<R>, M>& b) {
  std::array<fields::Field<R>, N + M> out{};
  std::copy(a.begin(), a.end(), out.begin());
  std::copy(b.begin(), b.end(), out.begin() + N);
  return out;
}

// A panel of the editor; its fields are the table's fields naming it, in table order.
struct SectionLayout {
  std::string_view id, title;
  std::string_view step = "design";
  bool open = true;
  std::string_view help = {};
};

template <class R>
R typed_record(std::span<const fields::Field<R>> table, const model::DesignParams& params) {
  return fields::read_record(table, R{}, params.json());
}

namespace typed_detail {

template <class R>
SchemaField schema_field(const fields::Field<R>& f) {
  using fields::FieldType;
  SchemaField out;
  out.key = std::string(f.key);
  out.label = std::string(f.label);
  out.help = std::string(f.help);
  out.unit = std::string(f.unit);
  out.advanced = f.advanced || is_advanced_key(f.key);
  out.shuffle = f.shuffle;
  out.randomised = f.randomise == fields::RandomiseRule::drawn;
  out.placeholder = std::string(f.placeholder);
  out.sample = std::string(f.sample);
  out.random = f.random;
  out.rail = f.rail;
  for (const fields::Choice& c : f.choices) out.options.push_back({std::string(c.value), std::string(c.label), std::string(c.title)});
  if (!f.choices.empty()) {
    out.kind = "choice";
  } else if (f.type == FieldType::flag) {
    out.kind = "toggle";
  } else if (f.type == FieldType::text) {
    out.kind = f.editor == "font" ? "font" : f.editor == "image" ? "image" : "text";
    out.max_length = static_cast<int>(f.hi);
    out.multiline = f.editor == "multiline";
  } else {
    out.kind = "number";
    out.min = f.lo;
    out.max = f.hi;
    out.integer = f.type == FieldType::integer;
    out.step = out.integer ? 1 : f.step;
  }
  return out;
}

}  // namespace typed_detail

// The schema's panels: each section with the table's fields that name it.
template <class R>
std::vector<SchemaSection> typed_sections(std::span<const fields::Field<R>> table, std::span<const SectionLayout> layouts) {
  std::vector<SchemaSection> out;
  for (const SectionLayout& layout : layouts) {
    SchemaSection section{std::string(layout.id), std::string(layout.title), std::string(layout.help),
                          std::string(layout.step), layout.open, {}};
    for (const fields::Field<R>& f : table)
      if (f.section == layout.id) section.fields.push_back(typed_detail::schema_field(f));
    out.push_back(std::move(section));
  }
  return out;
}

// Fills the record functions of a definition from the table: defaults, repair and view, and for a table
// with the second material's fields the choice that also sets its thickness.
template <class R>
void use_field_table(Definition& definition, std::span<const fields::Field<R>> table, std::span<const SectionLayout> sections) {
  definition.defaults = [table] { return fields::write_record(table, R{}); };
  if (std::any_of(table.begin(), table.end(), [](const fields::Field<R>& f) { return f.key == "mat.mat2"; }))
    definition.apply = apply_second_material;
  definition.repair = [table](const Json& merged) { return fields::write_record(table, fields::read_record(table, R{}, merged)); };
  definition.sections = typed_sections(table, sections);
  definition.view = [table](const model::DesignParams& params) {
    const R r = typed_record(table, params);
    ViewState view;
    for (const fields::Field<R>& f : table) {
      if (f.section.empty()) continue;
      const std::string key(f.key);
      if (f.shown == nullptr || f.shown(r)) view.visible.push_back(key);
      if (f.label_for != nullptr)
        if (const std::string_view label = f.label_for(r); !label.empty()) view.labels[key] = label;
      if (f.note_for != nullptr)
        if (std::string note = f.note_for(r); !note.empty()) view.notes[key] = std::move(note);
      if (f.offered != nullptr) {
        Json offered = Json::array();
        for (const fields::Choice& c : f.choices)
          if (f.offered(r, c.value)) offered.push_back(c.value);
        view.options[key] = std::move(offered);
      }
    }
    return view;
  };
}

}  // namespace corvane::generators
