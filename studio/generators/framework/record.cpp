/*
 * Helpers for the JSON records every generator keeps. `deep_merge` lays a stored record over the
 * defaults, keeping only keys and basic types the defaults define. `value_at` and `with_value_at`
 * read and write dotted paths. The segment helpers split keys for the advanced-fold and Randomise
 * rules. `machine_profiles_json` and `with_material` build JSON from the machine catalogue and
 * from a picked material.
 */
#include "studio/generators/framework/record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "studio/document/catalogue/catalogue.h"
#include "studio/document/model/json_read.h"

namespace corvane::generators {
namespace {

// Number, text, boolean or object (lists are objects too); null is a type of its own.
int basic_type(const Json& value) {
  // The codes are only compared with each other, never stored.
  if (value.is_number()) return 0;
  if (value.is_string()) return 1;
  if (value.is_boolean()) return 2;
  if (value.is_object() || value.is_array()) return 3;
  return 4;
}

constexpr std::array<std::string_view, 23> kAdvancedSegments{
    "clearance", "fit",    "bleed", "glueTaper", "dustR",   "tuckR", "perfCut", "perfGap",
    "tol",       "jitter", "quiet", "ecc",       "minuteH", "minuteW", "hourHole", "shaft",
    "maxDial",   "web",    "diffT", "screw",     "head",    "dpi",   "lead"};

}  // namespace

Json deep_merge(const Json& defaults, const Json& stored) {
  if (!defaults.is_object() || !stored.is_object()) return defaults;
  Json out = defaults;
  // Iterating the copy of the defaults is what drops stored keys the defaults lack.
  for (auto& [key, fallback] : out.items()) {
    const auto found = stored.find(key);
    if (found == stored.end()) continue;
    // A nested default always recurses; a stored non-object then leaves the nested default as it
    // was.
    if (fallback.is_object()) fallback = deep_merge(fallback, *found);
    else if (basic_type(*found) == basic_type(fallback)) fallback = *found;
  }
  return out;
}

const Json* value_at(const Json& record, std::string_view path) {
  const Json* at = &record;
  while (true) {
    // Without a dot, substr takes the rest of the path, and the walk ends after this step.
    const std::size_t dot = path.find('.');
    // "ring.d" finds "ring" and then "d" inside it; a number or text on the way stops the walk.
    if (!at->is_object()) return nullptr;
    const auto found = at->find(std::string(path.substr(0, dot)));
    if (found == at->end()) return nullptr;
    at = &*found;
    if (dot == std::string_view::npos) return at;
    path.remove_prefix(dot + 1);
  }
}

Json with_value_at(Json record, std::string_view path, Json value) {
  // A non-object at this level is replaced by an empty object, so whatever it held is lost.
  if (!record.is_object()) record = Json::object();
  const std::size_t dot = path.find('.');
  const std::string head(path.substr(0, dot));
  if (dot == std::string_view::npos) {
    record[head] = std::move(value);
    return record;
  }
  // An existing inner object is copied and changed; a missing one starts empty.
  Json inner = record.contains(head) ? record[head] : Json::object();
  record[head] = with_value_at(std::move(inner), path.substr(dot + 1), std::move(value));
  return record;
}

std::string_view last_segment(std::string_view key) {
  const std::size_t dot = key.rfind('.');
  return dot == std::string_view::npos ? key : key.substr(dot + 1);
}

// With no dot, find returns npos and substr takes the whole key.
std::string_view first_segment(std::string_view key) { return key.substr(0, key.find('.')); }

bool is_advanced_key(std::string_view key) {
  return std::find(kAdvancedSegments.begin(), kAdvancedSegments.end(), last_segment(key)) != kAdvancedSegments.end();
}

Json machine_profiles_json() {
  Json machines = Json::array();
  for (const catalogue::MachineProfile& m : catalogue::kMachineProfiles)
    machines.push_back(Json{{"id", m.id}, {"name", m.name}, {"bedW", m.bedW}, {"bedH", m.bedH}, {"format", m.exportFormat}});
  return machines;
}

Json with_material(Json change, const Json& material) {
  const auto number = [&](std::string_view key) { return model::finite_number(model::member(material, key)); };
  // Cleared first so nothing of the previous material survives; only the values this material has
  // go back in.
  change["Ky"] = nullptr;
  change["gamma"] = nullptr;
  change["minFeature"] = 0;
  if (auto T = number("T")) change["T"] = *T;
  const auto kx = number("kx"), ky = number("ky");
  if (kx) change["K"] = *kx;
  // Kerf Y is written only when it differs from kerf X by more than 1e-9; equal kerfs leave it
  // null.
  if (kx && ky && std::abs(*ky - *kx) > 1e-9) change["Ky"] = *ky;
  const Json* user = model::member(material, "user");
  // The strain is taken only when "user" is the boolean true; any other value keeps it null.
  if (user != nullptr && user->is_boolean() && user->get<bool>())
    if (auto gamma = number("gamma")) change["gamma"] = *gamma;
  // A smallest feature of 0 or less leaves the cleared 0.
  if (auto minFeature = number("minFeature"); minFeature && *minFeature > 0) change["minFeature"] = *minFeature;
  return change;
}

}  // namespace corvane::generators
