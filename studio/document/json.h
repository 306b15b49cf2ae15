#pragma once
// The one JSON type of the code base: objects keep their keys in insertion order, so records are
// written with their fields in the documented order.
#include <nlohmann/json.hpp>

namespace corvane {
using Json = nlohmann::ordered_json;
}
