#include "studio/fabrication/nesting/nesting_commands.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "studio/fabrication/nesting/nest_cache.h"
#include "studio/fabrication/nesting/nest_json.h"
#include "studio/fabrication/nesting/tighter.h"

namespace corvane::nesting {

namespace {

// One cache for the grid and one for tighter layouts, shared by every call: a repeated request is
// answered from them. A tighter request with another budget is another request.
struct Caches {
  static constexpr std::size_t kBudgets = 4;  // caches of tighter layouts kept, one per budget
  std::shared_ptr<NestCache> grid = std::make_shared<NestCache>();
  std::map<double, std::shared_ptr<NestCache>> tighter;
  std::mutex lock;  // guards the map; the caches lock themselves
  std::shared_ptr<NestCache> tighter_cache(double budget_ms) {
    std::lock_guard hold(lock);
    if (!tighter.count(budget_ms) && tighter.size() >= kBudgets) tighter.erase(tighter.begin());
    auto& cache = tighter[budget_ms];
    if (!cache) cache = std::make_shared<NestCache>(tighter_nester({budget_ms}));
    return cache;
  }
};

}  // namespace

void register_nesting_commands(commands::CommandTable& table) {
  table.add("nest", [caches = std::make_shared<Caches>()](const commands::Args& args) -> commands::CommandOutcome {
    auto request = nest_request_from_json(args.all());
    if (auto* error = std::get_if<std::string>(&request)) return commands::CommandError{"invalid", *error};
    const NestRequest& nest = std::get<NestRequest>(request);
    std::shared_ptr<NestCache> cache = nest.tighter_ms ? caches->tighter_cache(*nest.tighter_ms) : caches->grid;
    auto start = std::chrono::steady_clock::now();
    NestCache::Answer answer = cache->answer(nest.parts, nest.settings);
    if (answer.outcome.status != NestStatus::ok) return commands::CommandError{"invalid", answer.outcome.message};
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Json{{"res", to_json(answer.outcome.result)}, {"ms", ms}, {"cached", answer.hit}};
  });
}

}  // namespace corvane::nesting
