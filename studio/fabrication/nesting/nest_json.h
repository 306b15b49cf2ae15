#pragma once
// Nesting requests and results as JSON: the nesting job's messages and the engine's `nest` command.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "studio/document/json.h"
#include "studio/fabrication/nesting/nesting.h"

namespace corvane::nesting {

inline constexpr const char* kInvalidGeometry =
    "A part contains invalid geometry. Correct the design before cutting or nesting.";

struct NestRequest {
  std::vector<NestPart> parts;
  NestSpec settings;
  std::optional<double> tighter_ms;  // "Nest tighter" with this budget of processor time
};

// Bounds of the budget a request may give "Nest tighter".
inline constexpr double kMinTighterMs = 10;
inline constexpr double kMaxTighterMs = 60'000;

// {parts: [{id, outline, holes?, angles?}], sheet: {w, h, margin, gap, cell?}, tighter?: true,
// budgetMs?}: with tighter, the grid's layout is packed tighter within budgetMs of processor time
// (2000 unless given, held within 10 .. 60000). A request that cannot
// be nested as it stands (a missing or repeated id, a point that is not two finite numbers, a sheet
// number that is not finite) gives one sentence instead.
std::variant<NestRequest, std::string> nest_request_from_json(const Json& request);
// A list of parts alone, as the command line reads them.
std::variant<std::vector<NestPart>, std::string> nest_parts_from_json(const Json& parts);

Json to_json(const NestPart& part);
Json to_json(const NestSpec& settings);
// {sheets: [{w, h, oversize, items: [{id, angle, x, y}]}], tooBig, empty}
Json to_json(const NestResult& result);
std::variant<NestResult, std::string> nest_result_from_json(const Json& stored);

}  // namespace corvane::nesting
