#pragma once
// The record rules every generator shares: the deep merge onto the defaults, dotted paths into a
// record, and which fields are fine adjustments that sit in a panel's advanced fold.
#include <string_view>

#include "studio/document/json.h"

namespace corvane::generators {

// Walks the defaults' keys only: a nested object is merged recursively; any other stored value is taken
// when it has the default's basic type (number, text, boolean, or object where a list counts as an
// object); keys the defaults lack are dropped. A stored value that is not an object gives the defaults.
Json deep_merge(const Json& defaults, const Json& stored);

// The value at a dotted path ("ring.d"), or null when a step is missing or not an object.
const Json* value_at(const Json& record, std::string_view path);

// A copy of the record with the value at a dotted path set, every object on the way copied (and made
// when missing).
Json with_value_at(Json record, std::string_view path, Json value);

// A fine adjustment: its last key segment is one of the names that always sit in the advanced fold.
bool is_advanced_key(std::string_view key);

// The key's last dotted segment.
std::string_view last_segment(std::string_view key);
std::string_view first_segment(std::string_view key);

// The machine profiles as the editors' export dialog and estimate list them: {id, name, bedW, bedH, format}.
Json machine_profiles_json();

// A picked material's fields over a change that names the material: nothing of the previous
// material stays (kerf Y, strain, smallest feature); thickness and kerf come from the material, kerf Y
// only when it differs, the strain only for the user's own materials, the smallest feature when set.
// A record without those keys drops them again in its merge.
Json with_material(Json change, const Json& material);

}  // namespace corvane::generators
