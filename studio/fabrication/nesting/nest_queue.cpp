/*
 * Works lists of NestJob one at a time on a one-thread pool through a job channel. The state
 * callers read is kept in a Shared block under its own lock. start builds a worker lambda that
 * walks the list in order and skips requests already cached. It runs nest_tighter on the rest and
 * stores or marks each outcome in the shared cache. The lambda and the channel's callback both
 * hold the Shared block, and the callback closes the run's state.
 */
#include "studio/fabrication/nesting/nest_queue.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace corvane::nesting {

namespace {

// Keys in order, each followed by a comma, so the same jobs in another order count as a different
// list.
std::string keys_of(const std::vector<NestJob>& jobs) {
  std::string keys;
  for (const NestJob& job : jobs) keys += job.key + ",";
  return keys;
}

}  // namespace

struct NestQueue::Shared {
  mutable std::mutex lock;
  NestQueueState state;
  std::uint64_t channel_id = 0;  // the job channel's id of the list in work
  std::string keys;              // of the list in work
  std::set<std::string> partial;  // keys whose cached layout a stopped search left

  void progress(std::uint64_t run, double fraction) {
    std::lock_guard hold(lock);
    // Reports from an older run are dropped. The clamp keeps progress from going backward or past
    // 1.
    if (state.run == run) state.progress = std::clamp(fraction, state.progress, 1.0);
  }
  bool take_partial(const std::string& key) {
    std::lock_guard hold(lock);
    // Taking the mark clears it, so a key is searched again only once per stop.
    return partial.erase(key) > 0;
  }
  void mark_partial(const std::string& key) {
    std::lock_guard hold(lock);
    partial.insert(key);
  }
};

NestQueue::NestQueue(std::shared_ptr<NestCache> results, TighterOptions options)
    : results_(std::move(results)),
      options_(options),
      shared_(std::make_shared<Shared>()),
      channel_(pool_, [shared = shared_](workers::JobAnswer answer) {
        std::lock_guard hold(shared->lock);
        // Answers for a list that has since been replaced change nothing.
        if (answer.id != shared->channel_id) return;
        shared->state.working = false;
        shared->keys.clear();
        if (answer.result) {
          shared->state.stopped = answer.result->value("stopped", false);
          if (!shared->state.stopped) shared->state.progress = 1;
        } else {
          shared->state.error = answer.error;
        }
      }) {}

std::uint64_t NestQueue::start(std::vector<NestJob> jobs) {
  std::lock_guard hold(shared_->lock);
  const std::string keys = keys_of(jobs);
  // The same list while it works keeps its run. Otherwise the state resets to a new working run
  // with no progress, stop or error.
  if (shared_->state.working && keys == shared_->keys) return shared_->state.run;
  const std::uint64_t run = shared_->state.run + 1;
  shared_->state = {run, true, 0, false, {}};
  shared_->keys = keys;
  auto work = [results = results_, options = options_, shared = shared_, jobs = std::move(jobs),
              run](std::stop_token stop) -> Json {
    const double count = static_cast<double>(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (stop.stop_requested()) return Json{{"stopped", true}};
      const NestJob& job = jobs[i];
      if (!shared->take_partial(job.key) && results->lookup(job.parts, job.settings)) continue;
      const double index = static_cast<double>(i);
      // Example: with 4 jobs, job index 1 at 3 of 6 steps reports (1 + 0.5) / 4 = 0.375.
      auto report = [&](int done, int total) { shared->progress(run, (index + double(done) / std::max(1, total)) / count); };
      const auto began = std::chrono::steady_clock::now();
      NestOutcome outcome = nest_tighter(job.parts, job.settings, options, report, stop);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
      if (outcome.status == NestStatus::ok) results->store(job, outcome.result, ms);
      // Only too-large or invalid requests are marked, so nest will not queue them again; other
      // failures are not recorded.
      if (outcome.status == NestStatus::too_large || outcome.status == NestStatus::invalid) results->mark_failed(job.key);
      if (outcome.stopped || stop.stop_requested()) {
        // A result found before a stop is stored and marked partial, so the next start searches it
        // again instead of skipping it.
        if (outcome.status == NestStatus::ok) shared->mark_partial(job.key);
        return Json{{"stopped", true}};
      }
    }
    return Json{{"stopped", false}};
  };
  shared_->channel_id = channel_.submit(std::move(work));
  return run;
}

bool NestQueue::stop(std::uint64_t run) {
  std::lock_guard hold(shared_->lock);
  if (run != shared_->state.run || !shared_->state.working) return false;
  return channel_.stop(shared_->channel_id);
}

NestQueueState NestQueue::state() const {
  std::lock_guard hold(shared_->lock);
  return shared_->state;
}

}  // namespace corvane::nesting
