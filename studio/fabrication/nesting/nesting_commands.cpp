#include "studio/fabrication/nesting/nesting_commands.h"

#include <chrono>

#include "studio/fabrication/nesting/nest_json.h"

namespace corvane::nesting {

void register_nesting_commands(commands::CommandTable& table) {
  table.add("nest", [](const commands::Args& args) -> commands::CommandOutcome {
    auto request = nest_request_from_json(args.all());
    if (auto* error = std::get_if<std::string>(&request)) return commands::CommandError{"invalid", *error};
    const NestRequest& nest = std::get<NestRequest>(request);
    auto start = std::chrono::steady_clock::now();
    NestOutcome outcome = nest_parts(nest.parts, nest.settings);
    if (outcome.status != NestStatus::ok) return commands::CommandError{"invalid", outcome.message};
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Json{{"res", to_json(outcome.result)}, {"ms", ms}};
  });
}

}  // namespace corvane::nesting
