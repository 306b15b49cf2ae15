#pragma once
// One kind of background job (a design build, a nesting run, a slicing run). Every request gets an
// increasing id; submitting a new request stops the one before it through its stop token, and only
// the answer of the newest request still awaited is delivered, so a stale answer never replaces a
// newer one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "studio/document/json.h"
#include "studio/workers/thread_pool.h"

namespace corvane::workers {

// Thrown by a job to fail with a sentence the user may see as it stands.
struct JobFailure {
  std::string message;
};

struct JobAnswer {
  std::uint64_t id = 0;
  std::optional<Json> result;  // set on success
  std::string error;           // set on failure
};

class JobChannel {
 public:
  // Long loops in a job check the token and return early once it is stopped.
  using Job = std::function<Json(std::stop_token)>;
  // Runs on the pool thread that finished the job.
  using Deliver = std::function<void(JobAnswer)>;

  JobChannel(ThreadPool& pool, Deliver deliver);
  ~JobChannel();

  // Stops the job in flight, if any, and queues this one. Returns its id.
  std::uint64_t submit(Job job);
  // Stops the job in flight; its answer is dropped.
  void cancel();
  // Stops job `id` if it is the one awaited, and still delivers what it answers once stopped (a
  // search hands back the best it found so far). False when `id` is no longer awaited.
  bool stop(std::uint64_t id);

 private:
  struct State;
  ThreadPool& pool_;
  std::shared_ptr<State> state_;
};

}  // namespace corvane::workers
