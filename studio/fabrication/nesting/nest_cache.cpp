/*
 * Turns a nesting request into one flat list of numbers, a two-lane hash key and a cost estimate.
 * It keeps up to 64 finished results in a list ordered from least to most recently used. nest,
 * lookup and answer all describe the request first, then search the entries under the lock. On a
 * miss, nest runs the nester outside the lock, or hands the request to the capture queue when its
 * cost times the learned rate is over 30 ms. Both its own runs and stored queue results feed the
 * rate and the entries, while failures go to a bounded list of keys.
 */
#include "studio/fabrication/nesting/nest_cache.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

namespace corvane::nesting {

namespace {

// Writes the ring count, then each ring's point count and its x, y pairs, so the boundaries
// between rings are kept in the numbers.
void flatten_rings(std::vector<double>& out, const std::vector<Polygon>& rings) {
  out.push_back(static_cast<double>(rings.size()));
  for (const Polygon& ring : rings) {
    out.push_back(static_cast<double>(ring.size()));
    for (const Point& p : ring) {
      out.push_back(p.x);
      out.push_back(p.y);
    }
  }
}

std::string base36(std::uint32_t value) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  // A do-while so that zero still gives "0". Digits are put in front: 71 gives 35 ('z') and then
  // 1, so "1z".
  do {
    text.insert(text.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return text;
}

std::string joined_ids(const std::vector<NestPart>& parts) {
  std::string ids;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) ids += '|';
    ids += parts[i].id;
  }
  return ids;
}

// NaN counts as equal to NaN so that a request without a cell (flattened as NaN) matches itself.
// The lengths must match too.
bool same_numbers(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

}  // namespace

std::vector<double> flatten_request(const std::vector<NestPart>& parts, const NestSpec& settings) {
  std::vector<double> out{settings.w, settings.h, settings.margin, settings.gap,
                          settings.cell ? *settings.cell : std::numeric_limits<double>::quiet_NaN(),
                          static_cast<double>(parts.size())};
  for (const NestPart& part : parts) {
    out.push_back(static_cast<double>(part.angles.size()));
    out.insert(out.end(), part.angles.begin(), part.angles.end());
    flatten_rings(out, part.outline);
    // Holes are written only when the part has some, so a part without holes adds no hole count.
    if (!part.holes.empty()) flatten_rings(out, part.holes);
  }
  return out;
}

std::string hash_numbers(const std::vector<double>& numbers) {
  std::uint32_t a = 2166136261u;
  std::uint32_t b = 16777619u;
  // Each double's 64 bits are split in halves. Lane a mixes the low half then the high, and lane b
  // the reverse with its own multiplier, giving two independent 32-bit values.
  for (double number : numbers) {
    auto bits = std::bit_cast<std::uint64_t>(number);
    auto lo = static_cast<std::uint32_t>(bits);
    auto hi = static_cast<std::uint32_t>(bits >> 32);
    a = ((a ^ lo) * 16777619u) ^ hi;
    b = ((b ^ hi) * 1540483477u) ^ lo;
  }
  return base36(a) + "." + base36(b);
}

std::string nest_key(const std::vector<NestPart>& parts, const NestSpec& settings) {
  return hash_numbers(flatten_request(parts, settings)) + ":" + std::to_string(joined_ids(parts).size());
}

double nest_cost(const std::vector<NestPart>& parts, const NestSpec& settings) {
  // Example: a 600 x 400 sheet gives 2400, and a part with 2 angles and one 4-point outline adds 2
  // * 104 = 208, for 2608. A part with no angles counts once, and hole points are not counted.
  double cost = settings.w * settings.h / 100;
  for (const NestPart& part : parts) {
    double points = 0;
    for (const Polygon& ring : part.outline) points += static_cast<double>(ring.size());
    cost += std::max<double>(1, static_cast<double>(part.angles.size())) * (100 + points);
  }
  return cost;
}

NestCache::NestCache() : NestCache([](const std::vector<NestPart>& parts, const NestSpec& settings) {
  return nest_parts(parts, settings);
}) {}

NestCache::NestCache(Nester nester) : nester_(std::move(nester)) {}

NestCache::Request NestCache::describe(const std::vector<NestPart>& parts, const NestSpec& settings) {
  // The key is built last so it reuses the flattened numbers and joined ids instead of flattening
  // again as nest_key does.
  Request request{{}, joined_ids(parts), flatten_request(parts, settings), nest_cost(parts, settings)};
  request.key = hash_numbers(request.numbers) + ":" + std::to_string(request.ids.size());
  return request;
}

std::optional<NestResult> NestCache::find(const Request& request) {
  // Key, ids and every number must agree; the key alone is not relied on, since two requests may
  // hash alike.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key != request.key || it->ids != request.ids || !same_numbers(it->request, request.numbers)) continue;
    // Moving the hit to the back keeps the list ordered by last use, so the eviction at the front
    // in remember drops the least recently used entry.
    entries_.splice(entries_.end(), entries_, it);  // now the newest
    return entries_.back().result;
  }
  return std::nullopt;
}

NestOutcome NestCache::run(Request request, const std::vector<NestPart>& parts, const NestSpec& settings) {
  auto start = std::chrono::steady_clock::now();
  // The nester runs without the lock, so other threads can look up and store while it works; only
  // the bookkeeping below is locked.
  NestOutcome outcome = nester_(parts, settings);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::lock_guard hold(lock_);
  ++runs_;
  learn(ms, request.cost);
  if (outcome.status != NestStatus::ok)
    add_failed(request.key);
  else
    remember({std::move(request.key), std::move(request.ids), std::move(request.numbers), outcome.result});
  return outcome;
}

std::optional<NestResult> NestCache::nest(const std::vector<NestPart>& parts, const NestSpec& settings) {
  Request request = describe(parts, settings);
  bool defer = false;
  {
    std::lock_guard hold(lock_);
    // A hit returns before the failed check, so a cached result wins over a failed mark.
    if (auto hit = find(request)) return hit;
    if (queue_ && failed_locked(request.key)) return std::nullopt;
    // Example with a queue set: cost 2608 at the starting rate of 0.01 estimates 26 ms and runs
    // now, while at a rate of 0.015 it estimates 39 ms and is queued.
    defer = queue_ && request.cost * rate_ > kDeferAboveMs;
  }
  if (defer) {
    // The queue is called after the lock is released. The job carries the key, so a later store or
    // mark_failed uses the same key.
    queue_(NestJob{request.key, parts, settings});
    return std::nullopt;
  }
  NestOutcome outcome = run(std::move(request), parts, settings);
  if (outcome.status != NestStatus::ok) return std::nullopt;
  return std::move(outcome.result);
}

std::optional<NestResult> NestCache::lookup(const std::vector<NestPart>& parts, const NestSpec& settings) {
  Request request = describe(parts, settings);
  std::lock_guard hold(lock_);
  return find(request);
}

NestCache::Answer NestCache::answer(const std::vector<NestPart>& parts, const NestSpec& settings) {
  Request request = describe(parts, settings);
  {
    std::lock_guard hold(lock_);
    // A hit is reported as an ok outcome with hit set. A miss runs and passes its outcome on,
    // failures included.
    if (auto hit = find(request)) return {{NestStatus::ok, std::move(*hit), {}, false}, true};
  }
  return {run(std::move(request), parts, settings), false};
}

void NestCache::store(const NestJob& job, const NestResult& result, double ms) {
  Entry entry{job.key, joined_ids(job.parts), flatten_request(job.parts, job.settings), result};
  double cost = nest_cost(job.parts, job.settings);
  std::lock_guard hold(lock_);
  remember(std::move(entry));
  learn(ms, cost);
}

void NestCache::mark_failed(const std::string& key) {
  std::lock_guard hold(lock_);
  add_failed(key);
}

void NestCache::add_failed(const std::string& key) {
  // Each key is kept once. Past 256, the oldest is dropped, so an old failure may be tried again.
  if (failed_locked(key)) return;
  failed_.push_back(key);
  if (failed_.size() > kFailedKeys) failed_.pop_front();
}

bool NestCache::failed(const std::string& key) const {
  std::lock_guard hold(lock_);
  return failed_locked(key);
}

bool NestCache::failed_locked(const std::string& key) const {
  return std::find(failed_.begin(), failed_.end(), key) != failed_.end();
}

double NestCache::rate() const {
  std::lock_guard hold(lock_);
  return rate_;
}

std::size_t NestCache::size() const {
  std::lock_guard hold(lock_);
  return entries_.size();
}

std::uint64_t NestCache::runs() const {
  std::lock_guard hold(lock_);
  return runs_;
}

void NestCache::remember(Entry entry) {
  // An entry with the same key and ids is replaced, not duplicated. Past 64 entries, the front
  // (least recently used) goes.
  entries_.remove_if([&](const Entry& old) { return old.key == entry.key && old.ids == entry.ids; });
  entries_.push_back(std::move(entry));
  if (entries_.size() > kEntries) entries_.pop_front();
}

void NestCache::learn(double ms, double cost) {
  // A zero cost or time gives an infinite, NaN or zero ratio, which is ignored. Otherwise the rate
  // moves halfway: a rate of 0.01 and 52 ms at cost 2600 (0.02) give 0.015.
  double r = ms / cost;
  if (std::isfinite(r) && r > 0) rate_ = 0.5 * rate_ + 0.5 * r;
}

}  // namespace corvane::nesting
