/*
 * Wraps one nesting request in a pool job. It runs either the grid or the tighter nesting with the
 * job's stop token and throttles progress through ProgressThrottle. It then turns the outcome into
 * {res, ms}, an empty answer, or a thrown failure.
 */
#include "studio/fabrication/nesting/nest_job.h"

#include "studio/fabrication/nesting/tighter.h"

namespace corvane::nesting {

ProgressThrottle::ProgressThrottle(ProgressSink sink, Clock clock) : sink_(std::move(sink)), clock_(std::move(clock)) {}

void ProgressThrottle::operator()(int done, int total) {
  // No sink or no total means no report. An empty last_ lets the first call through at once.
  if (!sink_ || total <= 0) return;
  auto now = clock_();
  if (last_ && now - *last_ < kProgressInterval) return;
  last_ = now;
  sink_(static_cast<double>(done) / total);
}

workers::JobChannel::Job nest_job(NestRequest request, ProgressSink progress, Clock clock) {
  return [request = std::move(request), progress = std::move(progress), clock = std::move(clock)](std::stop_token stop) {
    ProgressThrottle throttle(progress, clock);
    auto start = clock();
    auto report = [&](int done, int total) { throttle(done, total); };
    NestOutcome outcome = request.tighter_ms
                              ? nest_tighter(request.parts, request.settings, {*request.tighter_ms}, report, stop)
                              : nest_parts(request.parts, request.settings, report, stop);
    // A stop gives an empty answer, not a failure.
    if (outcome.status == NestStatus::cancelled || outcome.stopped) return Json();
    if (outcome.status != NestStatus::ok) throw workers::JobFailure{outcome.message};
    // The time is read from the same clock that drives the throttle, so a test clock controls
    // both.
    double ms = std::chrono::duration<double, std::milli>(clock() - start).count();
    return Json{{"res", to_json(outcome.result)}, {"ms", ms}};
  };
}

}  // namespace corvane::nesting
