#pragma once
// A generator's fields, each declared once: its key, type, range or choices, unit, panel, label, help,
// when it shows and what Randomise does with it. The record's reader and writer, the clamping, the
// editor's form, the lockable list and the page's field descriptions are all read from the table, so a key
// is written in one place. Defaults are the record type's own member initialisers.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"

namespace corvane::fields {

enum class FieldType {
  number,           // clamped to lo..hi
  integer,          // rounded half up, clamped to lo..hi
  automatic,        // unset (automatic) for null or 0; other numbers clamped
  optional_number,  // unset for null; numbers clamped (0 is a value)
  zero_or_number,   // 0 or less is 0 (automatic); other numbers clamped
  flag,
  text,    // at most `hi` characters (code points)
  choice,  // one of `choices` (or what the field's own parser accepts)
  custom,  // read and written by the field's own functions
};

// What Randomise does with a field: draws it (and a maker may lock it), keeps the current value, or
// names the new idea.
enum class RandomiseRule { drawn, kept, named };

struct Choice {
  std::string_view value;
  std::string_view label;
  std::string_view title = {};
};

// How the table reaches a field of the record R. Set exactly the one the field's type uses (`id` and
// `parse` for a choice kept as an enum, `text` for a choice kept as its id).
template <class R>
struct Access {
  double& (*number)(R&) = nullptr;
  int& (*integer)(R&) = nullptr;
  std::optional<double>& (*optional)(R&) = nullptr;
  bool& (*flag)(R&) = nullptr;
  std::string& (*text)(R&) = nullptr;
  std::string_view (*id)(const R&) = nullptr;
  bool (*parse)(R&, std::string_view) = nullptr;  // false: not a value of the field
  void (*read)(R&, const Json&) = nullptr;        // custom
  Json (*write)(const R&) = nullptr;              // custom
};

template <class R>
struct Field {
  std::string_view key;  // the record's key; "fit.sheets" is the member "sheets" of the object "fit"
  FieldType type = FieldType::number;
  Access<R> access;
  double lo = 0, hi = 0;  // range (text: the most characters)
  std::span<const Choice> choices = {};
  std::string_view section = {};  // the panel that shows it; none: not on a panel
  std::string_view label = {};
  std::string_view unit = {};  // "mm", "%" or none
  double step = 0;             // the form's step
  std::string_view help = {};
  bool (*shown)(const R&) = nullptr;                // null: always shown
  std::string_view (*label_for)(const R&) = nullptr;  // the label this record gives it; empty: `label`
  RandomiseRule randomise = RandomiseRule::drawn;
  bool advanced = false;             // sits in its panel's advanced fold
  bool shuffle = false;              // Randomise draws it over its whole range, also in the last draw
  std::string_view editor = {};      // text fields: "font" (the font picker) or "multiline"; empty: plain
  std::string_view placeholder = {};
  bool (*offered)(const R&, std::string_view value) = nullptr;  // a choice's values this record allows; null: all
  std::string (*note_for)(const R&) = nullptr;                   // a sentence under the field; empty: none
  std::string_view sample = {};                                  // font fields: the text the picker previews
  bool random = false;  // a number that seeds a drawing: a "New <label>" button draws a fresh one
  bool rail = false;    // a choice shown as a picker of drawings above the canvas
};

// The accessor of a member, or of a member of a member: `ref<Box, &Box::width>`,
// `ref<Box, &Box::hinge, &Hinge::pitch>`.
template <class R, auto... Members>
constexpr auto& ref(R& r) {
  return (r .* ... .* Members);
}

// The top-level record key a field lives under ("fit" for "fit.sheets").
inline std::string_view top_key(std::string_view key) { return key.substr(0, key.find('.')); }

namespace detail {

// The stored value of a field's key, or nullptr; a dotted key reads only from an object.
inline const Json* stored_value(const Json& record, std::string_view key) {
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos) return model::member(record, key);
  const Json* parent = model::member(record, key.substr(0, dot));
  return parent != nullptr && parent->is_object() ? model::member(*parent, key.substr(dot + 1)) : nullptr;
}

inline Json& written_value(Json& record, std::string_view key) {
  const std::size_t dot = key.find('.');
  if (dot == std::string_view::npos) return record[std::string(key)];
  Json& parent = record[std::string(key.substr(0, dot))];
  return parent[std::string(key.substr(dot + 1))];
}

inline bool is_choice(std::span<const Choice> choices, std::string_view value) {
  return std::any_of(choices.begin(), choices.end(), [&](const Choice& c) { return c.value == value; });
}

template <class R>
void read_field(const Field<R>& f, R& r, const Json* v) {
  const Access<R>& a = f.access;
  switch (f.type) {
    case FieldType::number:
      if (auto n = model::finite_number(v)) a.number(r) = std::clamp(*n, f.lo, f.hi);
      break;
    case FieldType::integer:
      if (auto n = model::finite_number(v)) a.integer(r) = static_cast<int>(std::clamp(std::floor(*n + 0.5), f.lo, f.hi));
      break;
    case FieldType::automatic:
      if (v->is_null()) {
        a.optional(r).reset();
      } else if (auto n = model::finite_number(v)) {
        if (*n == 0) a.optional(r).reset();
        else a.optional(r) = std::clamp(*n, f.lo, f.hi);
      }
      break;
    case FieldType::optional_number:
      if (v->is_null() || v->is_number()) {
        a.optional(r).reset();
        if (auto n = model::finite_number(v)) a.optional(r) = std::clamp(*n, f.lo, f.hi);
      }
      break;
    case FieldType::zero_or_number:
      if (auto n = model::finite_number(v)) a.number(r) = *n <= 0 ? 0 : std::clamp(*n, f.lo, f.hi);
      break;
    case FieldType::flag:
      if (v->is_boolean()) a.flag(r) = v->get<bool>();
      break;
    case FieldType::text:
      if (v->is_string())
        a.text(r) = std::string(model::first_characters(v->get_ref<const std::string&>(), static_cast<std::size_t>(f.hi)));
      break;
    case FieldType::choice:
      if (!v->is_string()) break;
      if (a.parse != nullptr) a.parse(r, v->get_ref<const std::string&>());
      else if (is_choice(f.choices, v->get_ref<const std::string&>())) a.text(r) = v->get<std::string>();
      break;
    case FieldType::custom:
      a.read(r, *v);
      break;
  }
}

template <class R>
void write_field(const Field<R>& f, const R& record, Json& out) {
  R& r = const_cast<R&>(record);  // the accessors hand out references; nothing is changed here
  const Access<R>& a = f.access;
  switch (f.type) {
    case FieldType::number:
    case FieldType::zero_or_number: written_value(out, f.key) = a.number(r); break;
    case FieldType::integer: written_value(out, f.key) = a.integer(r); break;
    case FieldType::automatic:
    case FieldType::optional_number:
      if (const std::optional<double>& v = a.optional(r)) written_value(out, f.key) = *v;
      break;
    case FieldType::flag: written_value(out, f.key) = a.flag(r); break;
    case FieldType::text: written_value(out, f.key) = a.text(r); break;
    case FieldType::choice: written_value(out, f.key) = a.id != nullptr ? Json(a.id(record)) : Json(a.text(r)); break;
    case FieldType::custom: written_value(out, f.key) = a.write(record); break;
  }
}

}  // namespace detail

// Reads any JSON value laid over `base`: known keys only, each of its own type, numbers clamped to
// their ranges, unknown choices keep the base value. Total: never throws.
template <class R>
R read_record(std::span<const Field<R>> table, const R& base, const Json& partial) {
  R r = base;
  if (!partial.is_object()) return r;
  for (const Field<R>& f : table)
    if (const Json* v = detail::stored_value(partial, f.key)) detail::read_field(f, r, v);
  return r;
}

// The record as stored: every field in table order; unset optionals are left out.
template <class R>
Json write_record(std::span<const Field<R>> table, const R& r) {
  Json j = Json::object();
  for (const Field<R>& f : table) detail::write_field(f, r, j);
  return j;
}

// The editor's form for one record: the keys of fields that mean nothing for it, and the labels it
// changes.
template <class R>
Json form_json(std::span<const Field<R>> table, const R& r) {
  std::vector<std::string_view> hidden;
  Json labels = Json::object();
  for (const Field<R>& f : table) {
    if (f.shown != nullptr && !f.shown(r)) hidden.push_back(f.key);
    if (f.label_for == nullptr) continue;
    if (const std::string_view label = f.label_for(r); !label.empty()) labels[std::string(f.key)] = label;
  }
  return Json{{"hidden", hidden}, {"labels", std::move(labels)}};
}

// Top-level keys in table order that Randomise draws and a maker can lock. A field the default record
// leaves unset (worked out by the build) has no stored value to keep, so it has no lock.
template <class R>
std::vector<std::string> lockable_keys(std::span<const Field<R>> table) {
  const Json stored = write_record(table, R{});
  std::vector<std::string> keys;
  for (const Field<R>& f : table) {
    const std::string key(top_key(f.key));
    if (f.randomise == RandomiseRule::drawn && stored.contains(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
      keys.push_back(key);
  }
  return keys;
}

// Top-level keys Randomise keeps from the current record.
template <class R>
std::vector<std::string> kept_keys(std::span<const Field<R>> table) {
  std::vector<std::string> keys;
  for (const Field<R>& f : table) {
    const std::string key(top_key(f.key));
    if (f.randomise == RandomiseRule::kept && std::find(keys.begin(), keys.end(), key) == keys.end())
      keys.push_back(key);
  }
  return keys;
}

// The page's description of every field on a panel: {key, section, label, kind, min, max, step,
// unit?, help?, automatic?, options?, numeric?}. Lengths in millimetres are "length" fields.
template <class R>
Json field_descriptions(std::span<const Field<R>> table) {
  Json out = Json::array();
  for (const Field<R>& f : table) {
    if (f.section.empty()) continue;
    Json described{{"key", f.key}, {"section", f.section}, {"label", f.label}};
    const bool numeric = f.type != FieldType::flag && f.type != FieldType::text && f.type != FieldType::choice &&
                         f.type != FieldType::custom;
    if (!f.choices.empty()) {
      described["kind"] = "choice";
      Json options = Json::array();
      for (const Choice& c : f.choices) {
        Json option{{"value", c.value}, {"label", c.label}};
        if (!c.title.empty()) option["title"] = c.title;
        options.push_back(std::move(option));
      }
      described["options"] = std::move(options);
      if (numeric) described["numeric"] = true;
    } else if (numeric) {
      described["kind"] = f.unit == "mm" ? "length" : "number";
      described["min"] = f.type == FieldType::zero_or_number ? 0.0 : f.lo;  // 0 is a value the form offers
      described["max"] = f.hi;
      described["step"] = f.type == FieldType::integer ? 1.0 : f.step;
      if (!f.unit.empty() && f.unit != "mm") described["unit"] = f.unit;
      if (f.type == FieldType::automatic) described["automatic"] = true;
    } else {
      described["kind"] = f.type == FieldType::flag ? "flag" : f.editor == "font" ? "font" : "text";
    }
    if (!f.help.empty()) described["help"] = f.help;
    out.push_back(std::move(described));
  }
  return out;
}

}  // namespace corvane::fields
