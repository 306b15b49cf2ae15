/*
 * Jobs run on a real ThreadPool: Inbox gathers delivered answers under a mutex for the test to
 * wait on, and Gate keeps a job busy until the test opens it or its token is stopped, recording
 * which happened.
 */
#include "studio/workers/job_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace corvane::workers {
namespace {

using namespace std::chrono_literals;

// Collects delivered answers and lets a test wait for them.
class Inbox {
 public:
  JobChannel::Deliver deliver() {
    return [this](JobAnswer answer) {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(answer));
      arrived_.notify_all();
    };
  }
  std::vector<JobAnswer> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Gives up after 10 seconds and returns what arrived, so a missing answer fails the size
    // checks instead of hanging.
    arrived_.wait_for(lock, 10s, [&] { return answers_.size() >= count; });
    return answers_;
  }
  std::vector<JobAnswer> now() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<JobAnswer> answers_;
};

// A job that runs until it is stopped or released, and says which of the two happened.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> started{false};
  std::atomic<int> stopped{0};
  JobChannel::Job job(int value) {
    return [this, value](std::stop_token stop) -> Json {
      started = true;
      // Polls every millisecond and returns "stopped" as soon as the token is stopped.
      while (!open) {
        if (stop.stop_requested()) {
          ++stopped;
          return Json("stopped");
        }
        std::this_thread::sleep_for(1ms);
      }
      return Json(value);
    };
  }
};

TEST(JobChannel, IdsIncreaseAndTheNewestAnswerWins) {
  ThreadPool pool(2);
  Inbox inbox;
  JobChannel channel(pool, inbox.deliver());
  Gate gate;
  const std::uint64_t first = channel.submit(gate.job(1));
  // Submitting the second stops the first's token and takes over awaited_id, so job 1 either never
  // runs or returns "stopped" without being delivered.
  const std::uint64_t second = channel.submit(gate.job(2));
  EXPECT_LT(first, second);
  gate.open = true;
  const auto answers = inbox.wait_for(1);
  std::this_thread::sleep_for(50ms);  // a stale answer, if any, would arrive meanwhile
  ASSERT_EQ(inbox.now().size(), 1u);
  EXPECT_EQ(answers[0].id, second);
  EXPECT_EQ(answers[0].result, Json(2));
}

TEST(JobChannel, ASupersededJobIsStoppedThroughItsToken) {
  ThreadPool pool(2);
  Inbox inbox;
  JobChannel channel(pool, inbox.deliver());
  Gate slow;
  channel.submit(slow.job(1));
  // A job replaced while still queued never runs, so the replacement waits until this one runs.
  for (int i = 0; i < 5000 && !slow.started; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(slow.started);
  // This submit stops the running slow job, which counts one stop and returns an answer that is
  // never delivered.
  channel.submit([](std::stop_token) { return Json("fresh"); });
  const auto answers = inbox.wait_for(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].result, Json("fresh"));
  for (int i = 0; i < 1000 && slow.stopped == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(slow.stopped, 1);
}

TEST(JobChannel, CancellingDeliversNothing) {
  ThreadPool pool(1);
  Inbox inbox;
  JobChannel channel(pool, inbox.deliver());
  Gate gate;
  channel.submit(gate.job(1));
  // Cancel stops the gate job's token and clears awaited_id; with one pool thread that job is done
  // before "after" runs, so a single delivered answer shows it was dropped.
  channel.cancel();
  gate.open = true;
  channel.submit([](std::stop_token) { return Json("after"); });
  const auto answers = inbox.wait_for(1);
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(inbox.now().size(), 1u);
  EXPECT_EQ(answers[0].result, Json("after"));
}

TEST(JobChannel, AStoppedJobStillHandsBackItsAnswer) {
  ThreadPool pool(1);
  Inbox inbox;
  JobChannel channel(pool, inbox.deliver());
  Gate gate;
  const std::uint64_t id = channel.submit(gate.job(1));
  for (int i = 0; i < 5000 && !gate.started; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(gate.started);
  // id + 1 is not the awaited id, so it is refused and the job keeps running.
  EXPECT_FALSE(channel.stop(id + 1));
  // Marks id as kept: Gate sees the stop, returns "stopped", and dropped lets that answer through.
  EXPECT_TRUE(channel.stop(id));
  const auto answers = inbox.wait_for(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].id, id);
  EXPECT_EQ(answers[0].result, Json("stopped"));
  EXPECT_FALSE(channel.stop(id));  // answered: nothing left to stop
}

TEST(JobChannel, AnExceptionBecomesAnErrorAnswer) {
  ThreadPool pool(1);
  Inbox inbox;
  JobChannel channel(pool, inbox.deliver());
  // A JobFailure's message becomes the error as it stands, and result stays empty.
  channel.submit([](std::stop_token) -> Json { throw JobFailure{"The model has no closed surface."}; });
  auto answers = inbox.wait_for(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].result);
  EXPECT_EQ(answers[0].error, "The model has no closed surface.");

  // Any other exception yields the generic sentence.
  channel.submit([](std::stop_token) -> Json { throw std::bad_alloc(); });
  answers = inbox.wait_for(2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].error, "Something went wrong.");
}

TEST(JobChannel, ChannelsAreIndependent) {
  ThreadPool pool(2);
  Inbox builds, nests;
  // Both channels share one pool but each has its own State, so submitting on nest stops nothing
  // of build.
  JobChannel build(pool, builds.deliver());
  JobChannel nest(pool, nests.deliver());
  build.submit([](std::stop_token) { return Json("box"); });
  nest.submit([](std::stop_token) { return Json("sheets"); });
  EXPECT_EQ(builds.wait_for(1).at(0).result, Json("box"));
  EXPECT_EQ(nests.wait_for(1).at(0).result, Json("sheets"));
}

}  // namespace
}  // namespace corvane::workers
