/*
 * Each arrival bumps arrivals_ and stamps its channel's used with it; a new channel arriving while
 * kChannels are held evicts the one with the smallest stamp.
 */
#include "studio/workers/newest.h"

#include <algorithm>

namespace corvane::workers {

bool NewestRequests::arrive(const std::string& channel, std::uint64_t id) {
  std::lock_guard hold(lock_);
  ++arrivals_;
  auto found = channels_.find(channel);
  if (found == channels_.end()) {
    if (channels_.size() >= kChannels)
      channels_.erase(std::min_element(channels_.begin(), channels_.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
    found = channels_.emplace(channel, Newest{}).first;
  }
  Newest& newest = found->second;
  newest.used = arrivals_;
  // Equal ids pass: arriving 3, then 2, then 3 again gives true, false, true.
  if (id < newest.id) return false;
  newest.id = id;
  return true;
}

bool NewestRequests::is_newest(const std::string& channel, std::uint64_t id) const {
  std::lock_guard hold(lock_);
  const auto found = channels_.find(channel);
  // An unknown or evicted channel counts as newest.
  return found == channels_.end() || found->second.id <= id;
}

}  // namespace corvane::workers
