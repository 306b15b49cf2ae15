#pragma once
// The cache in front of nesting: repeated requests are answered at no cost, requests estimated to
// be slow are handed to a queue (run later by a nesting job) while the caller lays the parts out by
// their boxes, and requests that failed or were cancelled are never queued again. One NestCache per
// thread of work (the editor's and the build job's each own one); it is not shared between threads.
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "studio/fabrication/nesting/nesting.h"

namespace corvane::nesting {

// The request as one list of numbers: w, h, margin, gap, cell (NaN when absent), part count; per part
// its angle count, the angles, its ring count and per ring the point count and the x, y pairs. The
// part's own holes follow its rings the same way (count, then rings) when it has any.
std::vector<double> flatten_request(const std::vector<NestPart>& parts, const NestSpec& settings);

// Two 32-bit lanes over the 8-byte doubles, written in base 36 and joined by ".".
std::string hash_numbers(const std::vector<double>& numbers);

// The hash, ":" and the character length of the ids joined by "|".
std::string nest_key(const std::vector<NestPart>& parts, const NestSpec& settings);

// w * h / 100 + per part max(1, angle count) * (100 + point count of its rings).
double nest_cost(const std::vector<NestPart>& parts, const NestSpec& settings);

struct NestJob {
  std::string key;
  std::vector<NestPart> parts;
  NestSpec settings;
};

using NestJobSink = std::function<void(const NestJob&)>;

class NestCache {
 public:
  static constexpr std::size_t kEntries = 64;
  static constexpr std::size_t kFailedKeys = 256;
  static constexpr double kDeferAboveMs = 30;

  // The result, or nothing ("not yet") when the request went to the queue or failed before. Without
  // a queue every request runs at once and the failed set is not consulted.
  std::optional<NestResult> nest(const std::vector<NestPart>& parts, const NestSpec& settings);

  // Runs `work` with `sink` as the queue and restores the previous queue afterwards, also on a throw.
  template <class Work>
  auto capture_jobs(NestJobSink sink, Work&& work) {
    struct Restore {
      NestCache& cache;
      NestJobSink previous;
      ~Restore() { cache.queue_ = std::move(previous); }
    } restore{*this, std::exchange(queue_, std::move(sink))};
    return work();
  }

  // A job finished elsewhere: cache its result and learn from its time.
  void store(const NestJob& job, const NestResult& result, double ms);
  void mark_failed(const std::string& key);
  bool failed(const std::string& key) const;

  double rate() const { return rate_; }  // milliseconds per cost unit
  std::size_t size() const { return entries_.size(); }
  // How many nestings this cache ran itself (a hit runs none).
  std::uint64_t runs() const { return runs_; }

 private:
  struct Entry {
    std::string key;
    std::string ids;
    std::vector<double> request;
    NestResult result;
  };
  void remember(Entry entry);
  void learn(double ms, double cost);

  std::list<Entry> entries_;  // oldest first
  std::deque<std::string> failed_;
  double rate_ = 0.01;
  std::uint64_t runs_ = 0;
  NestJobSink queue_;
};

}  // namespace corvane::nesting
