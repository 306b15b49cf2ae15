/*
 * Runs NestQueue on real rectangle jobs and polls its state every 2 ms until it stops working or a
 * time limit passes. A short run must finish with progress 1 and leave each job's layout in the
 * shared NestCache. A long run stopped by its own run id must still keep a layout holding every
 * part. Starting an equal list again must keep the run id, while a different list gets a larger id
 * that alone can be stopped.
 */
#include "studio/fabrication/nesting/nest_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "studio/document/geometry/shapes.h"

namespace corvane::nesting {
namespace {

using namespace std::chrono_literals;

// Enough odd rectangles that the search runs its whole budget.
NestJob job_of(int parts, double sheet_w) {
  NestJob job;
  // Sizes vary with i, widths 17 to 39 and heights 11 to 29: part 3 is 17 + 21 = 38 wide and 11 +
  // 15 = 26 tall.
  for (int i = 0; i < parts; ++i)
    job.parts.push_back({"p" + std::to_string(i), {geometry::rectangle(0, 0, 17 + (i * 7) % 23, 11 + (i * 5) % 19)}, {},
                         {0, 90}});
  // Fields are width, height, margin, gap and cell: sheet_w wide, 400 tall, a 5 mm margin, a 2 mm
  // gap and no given cell.
  job.settings = {sheet_w, 400, 5, 2, {}};
  job.key = nest_key(job.parts, job.settings);
  return job;
}

// Returns the last state read, so callers must still check working themselves, because the time
// limit may pass first.
NestQueueState wait_while_working(const NestQueue& queue, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (queue.state().working && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  return queue.state();
}

TEST(NestQueue, AFinishedListLeavesEachLayoutInTheCache) {
  auto results = std::make_shared<NestCache>();
  // Here the options hold 50, against the 60'000 of the tests below, and this run is expected to
  // finish on its own within the 20 s wait.
  NestQueue queue(results, {50});
  const std::vector<NestJob> jobs{job_of(6, 200), job_of(5, 300)};
  const std::uint64_t run = queue.start(jobs);
  const NestQueueState done = wait_while_working(queue, 20s);
  EXPECT_EQ(done.run, run);
  EXPECT_FALSE(done.working);
  EXPECT_FALSE(done.stopped);
  EXPECT_EQ(done.progress, 1);
  for (const NestJob& job : jobs) EXPECT_TRUE(results->lookup(job.parts, job.settings));
  EXPECT_EQ(results->runs(), 0u);  // stored by the queue, never run by the cache itself
}

TEST(NestQueue, StoppingKeepsTheBestLayoutSoFarAndEndsQuickly) {
  auto results = std::make_shared<NestCache>();
  NestQueue queue(results, {60'000});
  const NestJob job = job_of(40, 300);
  const std::uint64_t run = queue.start({job});
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (queue.state().progress <= 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  ASSERT_GT(queue.state().progress, 0) << "the search never reported progress";
  // run + 1 has never been issued, so stop refuses it and the search goes on.
  EXPECT_FALSE(queue.stop(run + 1));
  ASSERT_TRUE(queue.stop(run));
  const NestQueueState state = wait_while_working(queue, 10s);
  EXPECT_FALSE(state.working);
  EXPECT_TRUE(state.stopped);
  EXPECT_TRUE(state.error.empty());
  const std::optional<NestResult> kept = results->lookup(job.parts, job.settings);
  ASSERT_TRUE(kept);
  std::size_t placed = 0;
  for (const NestSheet& sheet : kept->sheets) placed += sheet.items.size();
  // The stored layout must place all 40 parts, so a stop never leaves a partial layout in the
  // cache.
  EXPECT_EQ(placed, job.parts.size());
  EXPECT_FALSE(queue.stop(run));  // nothing left to stop
}

TEST(NestQueue, TheNewestListWinsAndTheSameListDoesNotRestart) {
  auto results = std::make_shared<NestCache>();
  NestQueue queue(results, {60'000});
  const NestJob first = job_of(30, 300), second = job_of(30, 250);
  const std::uint64_t run = queue.start({first});
  // The same list while it is still running returns the running id instead of starting over.
  EXPECT_EQ(queue.start({first}), run);
  const std::uint64_t next = queue.start({second});
  EXPECT_GT(next, run);
  // Once a newer list has replaced it, the older run id no longer stops anything.
  EXPECT_FALSE(queue.stop(run));
  ASSERT_TRUE(queue.stop(next));
  const NestQueueState state = wait_while_working(queue, 20s);
  EXPECT_EQ(state.run, next);
  EXPECT_FALSE(state.working);
}

}  // namespace
}  // namespace corvane::nesting
