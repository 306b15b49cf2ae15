#pragma once
// Small helpers over stored records.
#include <string>
#include <string_view>

#include "studio/document/json.h"

namespace corvane::geometry {

// The defaults with every stored value laid over them that has a key of the defaults and a value of
// the same JSON type (all numbers count as one type); nested objects merge the same way.
Json deep_merge(const Json& defaults, const Json& stored);

// Lower case ASCII letters and digits, every run of other characters turned into one "-", no "-" at
// either end: "My Box #2" -> "my-box-2".
std::string make_slug(std::string_view text);

}  // namespace corvane::geometry
