#pragma once
// The "Nest tighter" queue: one list of nesting requests worked one at a time on a thread of its own.
// A new, different list stops the one in work (the newest wins); the same list again while it works
// changes nothing. Each result goes into the cache the arrangement reads, so the layout shows it once
// it is there. Stopping a list keeps the best layout its current search found so far.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studio/fabrication/nesting/nest_cache.h"
#include "studio/fabrication/nesting/tighter.h"
#include "studio/workers/job_channel.h"
#include "studio/workers/thread_pool.h"

namespace corvane::nesting {

struct NestQueueState {
  std::uint64_t run = 0;  // the newest list's number, 0 before the first
  bool working = false;
  double progress = 0;    // of the whole list, 0 to 1
  bool stopped = false;   // the list was stopped before its end
  std::string error;      // why the list failed
};

class NestQueue {
 public:
  explicit NestQueue(std::shared_ptr<NestCache> results, TighterOptions options = {});
  NestQueue(const NestQueue&) = delete;
  NestQueue& operator=(const NestQueue&) = delete;

  // Starts working the list and returns its run number. Requests already in the cache are skipped,
  // except those a stopped search left there, which are searched again.
  std::uint64_t start(std::vector<NestJob> jobs);
  // Stops run `run` if it is still working; false otherwise.
  bool stop(std::uint64_t run);
  NestQueueState state() const;

 private:
  struct Shared;
  std::shared_ptr<NestCache> results_;
  TighterOptions options_;
  std::shared_ptr<Shared> shared_;
  workers::ThreadPool pool_{1};
  workers::JobChannel channel_;  // after the pool: stopped before the pool joins
};

}  // namespace corvane::nesting
