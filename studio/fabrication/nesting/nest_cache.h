#pragma once
// The cache in front of nesting: repeated requests are answered at no cost, requests estimated to
// be slow are handed to a queue (run later by a nesting job) while the caller lays the parts out by
// their boxes, and requests that failed or were cancelled are never queued again. Lookups and stores
// are locked, so the command handlers of several threads may share one cache (nestings run outside
// the lock); capturing jobs is for a cache one thread owns (the editor's and the build job's).
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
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

  NestCache();  // grid nesting
  explicit NestCache(Nester nester);

  // The result, or nothing ("not yet") when the request went to the queue or failed before. Without
  // a queue every request runs at once and the failed set is not consulted.
  std::optional<NestResult> nest(const std::vector<NestPart>& parts, const NestSpec& settings);

  // The cached result alone: a miss runs nothing and queues nothing.
  std::optional<NestResult> lookup(const std::vector<NestPart>& parts, const NestSpec& settings);

  // Never queues: a miss runs at once. The outcome carries the failure's sentence; `hit` tells a
  // cached answer.
  struct Answer {
    NestOutcome outcome;
    bool hit = false;
  };
  Answer answer(const std::vector<NestPart>& parts, const NestSpec& settings);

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

  double rate() const;  // milliseconds per cost unit
  std::size_t size() const;
  // How many nestings this cache ran itself (a hit runs none).
  std::uint64_t runs() const;

 private:
  struct Entry {
    std::string key;
    std::string ids;
    std::vector<double> request;
    NestResult result;
  };
  struct Request {
    std::string key;
    std::string ids;
    std::vector<double> numbers;
    double cost = 0;
  };
  static Request describe(const std::vector<NestPart>& parts, const NestSpec& settings);
  NestOutcome run(Request request, const std::vector<NestPart>& parts, const NestSpec& settings);
  // The caller holds lock_.
  std::optional<NestResult> find(const Request& request);
  void remember(Entry entry);
  void learn(double ms, double cost);
  bool failed_locked(const std::string& key) const;
  void add_failed(const std::string& key);

  Nester nester_;
  mutable std::mutex lock_;
  std::list<Entry> entries_;  // oldest first
  std::deque<std::string> failed_;
  double rate_ = 0.01;
  std::uint64_t runs_ = 0;
  NestJobSink queue_;
};

}  // namespace corvane::nesting
