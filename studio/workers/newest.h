#pragma once
// The newest request of each caller's channel, for commands answered at once rather than through a
// JobChannel: a caller numbers its requests on a channel of its own, and a request that a newer one
// of the same channel replaced is stale, so its work may be skipped and its answer dropped.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvane::workers {

class NewestRequests {
 public:
  // Channels remembered; the one used longest ago is forgotten first, and starts again when it returns.
  static constexpr std::size_t kChannels = 64;

  // Notes a request's arrival; false when a newer request of its channel arrived first.
  bool arrive(const std::string& channel, std::uint64_t id);
  // True while no newer request of the channel has arrived.
  bool is_newest(const std::string& channel, std::uint64_t id) const;

 private:
  struct Newest {
    std::uint64_t id = 0;
    std::uint64_t used = 0;  // the arrival count when the channel was last used
  };
  mutable std::mutex lock_;
  std::map<std::string, Newest, std::less<>> channels_;
  std::uint64_t arrivals_ = 0;
};

}  // namespace corvane::workers
