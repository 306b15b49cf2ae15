#include "studio/fabrication/nesting/nest_cache.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

namespace corvane::nesting {

namespace {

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
    if (!part.holes.empty()) flatten_rings(out, part.holes);
  }
  return out;
}

std::string hash_numbers(const std::vector<double>& numbers) {
  std::uint32_t a = 2166136261u;
  std::uint32_t b = 16777619u;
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
  double cost = settings.w * settings.h / 100;
  for (const NestPart& part : parts) {
    double points = 0;
    for (const Polygon& ring : part.outline) points += static_cast<double>(ring.size());
    cost += std::max<double>(1, static_cast<double>(part.angles.size())) * (100 + points);
  }
  return cost;
}

std::optional<NestResult> NestCache::nest(const std::vector<NestPart>& parts, const NestSpec& settings) {
  std::vector<double> request = flatten_request(parts, settings);
  std::string ids = joined_ids(parts);
  std::string key = hash_numbers(request) + ":" + std::to_string(ids.size());
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key != key || it->ids != ids || !same_numbers(it->request, request)) continue;
    entries_.splice(entries_.end(), entries_, it);  // now the newest
    return entries_.back().result;
  }
  double cost = nest_cost(parts, settings);
  if (queue_) {
    if (failed(key)) return std::nullopt;
    if (cost * rate_ > kDeferAboveMs) {
      queue_(NestJob{key, parts, settings});
      return std::nullopt;
    }
  }
  auto start = std::chrono::steady_clock::now();
  NestOutcome outcome = nest_parts(parts, settings);
  ++runs_;
  learn(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), cost);
  if (outcome.status != NestStatus::ok) {
    mark_failed(key);
    return std::nullopt;
  }
  remember({key, std::move(ids), std::move(request), outcome.result});
  return outcome.result;
}

void NestCache::store(const NestJob& job, const NestResult& result, double ms) {
  remember({job.key, joined_ids(job.parts), flatten_request(job.parts, job.settings), result});
  learn(ms, nest_cost(job.parts, job.settings));
}

void NestCache::mark_failed(const std::string& key) {
  if (failed(key)) return;
  failed_.push_back(key);
  if (failed_.size() > kFailedKeys) failed_.pop_front();
}

bool NestCache::failed(const std::string& key) const {
  return std::find(failed_.begin(), failed_.end(), key) != failed_.end();
}

void NestCache::remember(Entry entry) {
  entries_.remove_if([&](const Entry& old) { return old.key == entry.key && old.ids == entry.ids; });
  entries_.push_back(std::move(entry));
  if (entries_.size() > kEntries) entries_.pop_front();
}

void NestCache::learn(double ms, double cost) {
  double r = ms / cost;
  if (std::isfinite(r) && r > 0) rate_ = 0.5 * rate_ + 0.5 * r;
}

}  // namespace corvane::nesting
