/*
 * Draws random values for a generator's schema and returns the first record that passes the
 * definition's checks and builds with its parts on the bed. `eligible_fields` filters the schema
 * through `randomisable` and the locked keys, and `draw` walks those fields in schema order,
 * writing each drawn value into a copy of the record. After the walk, `draw` copies the locked
 * keys and the first material back from the starting record, then merges the result. `randomise`
 * makes the attempts, all from one seeded generator, and tests each with `valid`.
 */
#include "studio/generators/framework/randomise.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "studio/document/geometry/mulberry32.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/text/fonts.h"
#include "studio/generators/framework/pipeline.h"
#include "studio/generators/framework/record.h"

namespace corvane::generators {
namespace {

// Matched against a key's last dotted segment, so "mat.T" is caught as well as "T"; kNeverFirst is
// matched against the first segment, so every field under "job" is caught.
constexpr std::array<std::string_view, 8> kNeverLast{"T", "thick", "thickness", "kerf", "Ky", "K", "material", "units"};
constexpr std::array<std::string_view, 5> kNeverFirst{"batch", "job", "content", "names", "photo"};
// Steps whose panels Randomise draws from; a `shuffle` field is drawn whatever its step.
constexpr std::array<std::string_view, 3> kDrawnSteps{"design", "dimensions", "construction"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A lock covers the exact key or a whole top-level group: locking "mat" covers "mat.mat2" and
// "mat.T2", but locking "mat.mat2" does not cover "mat.T2".
bool is_locked(const std::vector<std::string>& locked, std::string_view key) {
  return std::any_of(locked.begin(), locked.end(), [&](const std::string& k) { return k == key || k == first_segment(key); });
}

// The range a number is drawn from: the whole range for shuffle fields; else 0.6 to 1.6 times the
// default, or near the low end (or round 0) when the default is 0.
std::pair<double, double> number_range(const SchemaField& f, double fallback) {
  if (f.shuffle) return {f.min, f.max};
  if (fallback != 0) {
    // Example: a default of 20 in 5..200 gives 12..32. A negative default gives a > b, which is
    // why the ends are ordered with min and max before clamping.
    const double a = fallback * 0.6, b = fallback * 1.6;
    return {std::clamp(std::min(a, b), f.min, f.max), std::clamp(std::max(a, b), f.min, f.max)};
  }
  const double span = f.max - f.min;
  // A range straddling 0 draws round 0: with -10..10 the span is 20, so values come from
  // -2.5..2.5.
  if (f.min < 0 && f.max > 0) return {-span / 8, span / 8};
  // Otherwise the lowest quarter: 0..2 gives 0..0.5.
  return {f.min, f.min + span / 4};
}

double drawn_number(const SchemaField& f, double fallback, geometry::Mulberry32& random) {
  const auto [lo, hi] = number_range(f, fallback);
  double v = lo + (hi - lo) * random.next();
  // Rounding to an integer or to the step can leave the range (a step of 0.5 turns 199.9 into 200,
  // 4.8 into 5), so the clamp comes after it. The final rounding to three decimals drops float
  // noise such as 0.15000000000000002.
  if (f.integer) v = std::round(v);
  else if (f.step > 0) v = std::round(v / f.step) * f.step;
  return std::round(std::clamp(v, f.min, f.max) * 1000) / 1000;
}

// Only fonts not marked thin are offered; the modulo keeps the index below the count even when the
// scaled draw reaches it.
std::string drawn_font(geometry::Mulberry32& random) {
  std::vector<std::string_view> fonts;
  for (const text::FontEntry& font : text::kFontCatalogue)
    if (!font.thin) fonts.push_back(font.id);
  return std::string(fonts[static_cast<std::size_t>(random.next() * static_cast<double>(fonts.size())) % fonts.size()]);
}

// The values a choice may take for the record: those its view offers, or every option when the view
// names none for it.
std::vector<std::string> offered_options(const SchemaField& field, const ViewState& view) {
  std::vector<std::string> out;
  // The view's `options` is keyed by field key; a missing or non-array entry leaves every option
  // on.
  const Json* offered = model::member(view.options, field.key);
  for (const SchemaOption& option : field.options) {
    const bool on = offered == nullptr || !offered->is_array() ||
                    std::find(offered->begin(), offered->end(), Json(option.value)) != offered->end();
    if (on) out.push_back(option.value);
  }
  return out;
}

// The fields a draw may change, in schema order.
std::vector<const SchemaField*> eligible_fields(const Definition& definition, const std::vector<std::string>& locked,
                                                bool shuffle_only) {
  std::vector<const SchemaField*> out;
  for (const SchemaSection& section : definition.sections)
    for (const SchemaField& field : section.fields)
      if (randomisable(field, section.step) && !is_locked(locked, field.key) && (!shuffle_only || field.shuffle))
        out.push_back(&field);
  return out;
}

model::DesignParams draw(const Definition& definition, const model::DesignParams& current,
                         const std::vector<const SchemaField*>& fields, const std::vector<std::string>& locked,
                         const Json& defaults, geometry::Mulberry32& random) {
  // The view is taken once from the starting record, so visibility and offered options do not
  // follow values drawn earlier in the same pass.
  const ViewState view = definition.view(current);
  model::DesignParams next = current;
  for (const SchemaField* f : fields) {
    if (std::find(view.visible.begin(), view.visible.end(), f->key) == view.visible.end()) continue;
    Json record = next.json();
    if (f->kind == "choice") {
      const std::vector<std::string> options = offered_options(*f, view);
      // Every option is hidden, so the field keeps its value.
      if (options.empty()) continue;
      const std::string& value = options[static_cast<std::size_t>(random.next() * static_cast<double>(options.size())) % options.size()];
      if (definition.apply) {
        // A choice with an `apply` hook may rewrite the whole record (the test generator's "big"
        // also sets size and T); its record replaces `next` and the field is not written again.
        if (std::optional<ChoiceApplied> applied = definition.apply(next, f->key, value)) {
          next = model::DesignParams(applied->params);
          continue;
        }
      }
      const Json* stored = value_at(defaults, f->key);
      // When the default is a number the chosen text is parsed, so numeric choices stay numbers in
      // the record.
      record = with_value_at(std::move(record), f->key, stored != nullptr && stored->is_number() ? Json(std::stod(value)) : Json(value));
    } else if (f->kind == "toggle") {
      record = with_value_at(std::move(record), f->key, random.next() < 0.5);
    } else if (f->kind == "font") {
      record = with_value_at(std::move(record), f->key, drawn_font(random));
    } else if (f->kind == "number") {
      const Json* stored = value_at(defaults, f->key);
      // A field with no numeric default draws as if its default were its minimum.
      const double fallback = stored != nullptr && stored->is_number() ? stored->get<double>() : f->min;
      record = with_value_at(std::move(record), f->key, drawn_number(*f, fallback, random));
    }
    next = model::DesignParams(std::move(record));
  }
  // A choice's `apply` may set other fields too: whatever is locked or never drawn is put back.
  Json record = next.json();
  std::vector<std::string> kept = locked;
  // T, K and material come back even when unlocked, undoing what an `apply` set, such as "big"
  // setting T to 9.
  kept.insert(kept.end(), {"T", "K", "material"});
  for (const std::string& key : kept)
    if (const Json* value = value_at(current.json(), key)) record = with_value_at(std::move(record), key, *value);
  // The merge repairs whatever the draw left out of range or of the wrong type.
  return merge(definition, record);
}

bool valid(const Definition& definition, const model::DesignParams& params, const BuildContext& context) {
  // Only error-level issues reject a draw; warnings and notes pass.
  if (definition.validate) {
    const std::vector<model::Issue> issues = definition.validate(params);
    if (std::any_of(issues.begin(), issues.end(), [](const model::Issue& i) { return i.level == model::IssueLevel::error; }))
      return false;
  }
  // The whole batch is built, so a draw that fits once but breaks for many names is rejected.
  const model::BuildResult result = build_batch(definition, params, context);
  return !result.error && parts_fit_bed(result, params);
}

}  // namespace

bool randomisable(const SchemaField& field, std::string_view step) {
  // Only these four kinds can be drawn; text, images and the like never are.
  if (field.kind != "number" && field.kind != "choice" && field.kind != "toggle" && field.kind != "font") return false;
  // These exclusions come before the `shuffle` test, so a shuffle field named "T" is still never
  // drawn.
  if (!field.randomised || one_of(kNeverLast, last_segment(field.key)) || one_of(kNeverFirst, first_segment(field.key)))
    return false;
  if (field.shuffle) return true;
  // A non-shuffle field is drawn only on a design, dimensions or construction panel, and only
  // outside the advanced fold.
  return one_of(kDrawnSteps, step) && !field.advanced;
}

RandomiseOutcome randomise(const Definition& definition, const model::DesignParams& current,
                           const std::vector<std::string>& locked, std::uint32_t seed, const BuildContext& context) {
  // One generator serves every attempt: each draw gets fresh values, yet the whole run repeats for
  // the same seed.
  geometry::Mulberry32 random(seed);
  const Json defaults = definition.defaults();
  const std::vector<const SchemaField*> all = eligible_fields(definition, locked, false);
  const std::vector<const SchemaField*> shuffled = eligible_fields(definition, locked, true);
  const std::string message = locked.empty() ? kRandomised : kRandomisedLocked;
  // Inclusive bound: kRandomDraws full draws, then one more over the shuffle fields alone, 13
  // attempts in all.
  for (int i = 0; i <= kRandomDraws; ++i) {
    const bool last = i == kRandomDraws;
    // Without shuffle fields the last attempt would draw nothing, so it is skipped.
    if (last && shuffled.empty()) break;
    const model::DesignParams next = draw(definition, current, last ? shuffled : all, locked, defaults, random);
    if (valid(definition, next, context)) return {next, message, true};
  }
  // Every attempt failed: the starting record comes back unchanged.
  return {current, kRandomiseKept, false};
}

std::string autofix_message(const std::vector<std::string>& applied) {
  if (applied.empty()) return "Nothing to fix automatically";
  std::string labels;
  // The separator goes before every label but the first: {"A", "B"} gives "A, B".
  for (const std::string& label : applied) labels += (labels.empty() ? "" : ", ") + label;
  return "Auto-fix: " + labels + ". Ctrl+Z undoes it.";
}

}  // namespace corvane::generators
