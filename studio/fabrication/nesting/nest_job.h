#pragma once
// The nesting worker as an engine job: one request runs on the pool, reports its progress at most
// every 80 ms and stops through its stop token when a newer request or a cancel supersedes it.
#include <chrono>
#include <functional>

#include "studio/fabrication/nesting/nest_json.h"
#include "studio/workers/job_channel.h"

namespace corvane::nesting {

using ProgressSink = std::function<void(double fraction)>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr std::chrono::milliseconds kProgressInterval{80};

// Passes (done, total) on as a fraction, the first call at once and then at most one per interval.
class ProgressThrottle {
 public:
  ProgressThrottle(ProgressSink sink, Clock clock);
  void operator()(int done, int total);

 private:
  ProgressSink sink_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// The job's answer is {res, ms}; a request that cannot be nested fails with its sentence; a stopped
// job returns at once (its answer is dropped by the channel). A request for "Nest tighter" reports
// progress over its budget and stops at its next placement.
workers::JobChannel::Job nest_job(NestRequest request, ProgressSink progress,
                                  Clock clock = [] { return std::chrono::steady_clock::now(); });

}  // namespace corvane::nesting
