/*
 * Each submit stops the previous request's token, creates a fresh stop source and a new id, and
 * posts the job with a shared pointer to the state, so a queued or running task keeps its mutex
 * and deliver callback even after the channel is gone. The posted task checks dropped before and
 * after running the job, then claim, so at most one answer per id reaches deliver.
 */
#include "studio/workers/job_channel.h"

#include <exception>
#include <mutex>

namespace corvane::workers {

struct JobChannel::State {
  std::mutex mutex;
  std::uint64_t last_id = 0;
  std::uint64_t awaited_id = 0;  // 0: nothing awaited
  std::uint64_t kept_id = 0;     // stopped, but its answer is still wanted
  std::stop_source stop;
  Deliver deliver;

  // Claims the right to deliver the answer of id; false when a newer request replaced it.
  bool claim(std::uint64_t id) {
    std::lock_guard lock(mutex);
    // Clearing awaited_id makes any later claim of this id, and stop(id), fail.
    if (awaited_id != id) return false;
    awaited_id = 0;
    return true;
  }
  bool dropped(std::uint64_t id, const std::stop_token& token) {
    // A stopped token counts as dropped unless stop() marked this very id as kept.
    if (!token.stop_requested()) return false;
    std::lock_guard lock(mutex);
    return kept_id != id;
  }
};

JobChannel::JobChannel(ThreadPool& pool, Deliver deliver) : pool_(pool), state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
}

JobChannel::~JobChannel() { cancel(); }

std::uint64_t JobChannel::submit(Job job) {
  std::uint64_t id;
  std::stop_token token;
  {
    std::lock_guard lock(state_->mutex);
    state_->stop.request_stop();
    // A fresh source, so the new job's token is not already stopped by the line above.
    state_->stop = std::stop_source();
    token = state_->stop.get_token();
    id = ++state_->last_id;
    state_->awaited_id = id;
  }
  pool_.post([state = state_, job = std::move(job), token, id] {
    if (state->dropped(id, token)) return;  // replaced while queued
    JobAnswer answer{id, std::nullopt, {}};
    try {
      answer.result = job(token);
    } catch (const JobFailure& failure) {
      answer.error = failure.message;
    } catch (...) {
      answer.error = "Something went wrong.";
    }
    if (state->dropped(id, token) || !state->claim(id)) return;
    state->deliver(std::move(answer));
  });
  return id;
}

void JobChannel::cancel() {
  std::lock_guard lock(state_->mutex);
  state_->stop.request_stop();
  state_->awaited_id = 0;
}

bool JobChannel::stop(std::uint64_t id) {
  std::lock_guard lock(state_->mutex);
  // Ids start at 1, so 0 never matches.
  if (id == 0 || state_->awaited_id != id) return false;
  state_->kept_id = id;
  state_->stop.request_stop();
  return true;
}

}  // namespace corvane::workers
