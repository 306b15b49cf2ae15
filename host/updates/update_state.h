#pragma once
// Where an update stands, as the page's update dialog and settings line show it.
#include <cstdint>
#include <optional>
#include <string>

#include "host/updates/updater.h"
#include "studio/document/json.h"

namespace corvane::host {

struct UpdateState {
  // "idle", "checking", "none", "available", "downloading", "installing", "restarting", "error"
  std::string phase = "idle";
  std::optional<Release> release;  // the release found, kept for a later "Update now"
  std::uint64_t done = 0;
  std::optional<std::uint64_t> total;
  std::string message;                      // with "error"
  std::optional<std::int64_t> checked_at;   // with "none": milliseconds since 1970
};

// {phase, info?, done?, total?, message?, checkedAt?}
Json to_json(const UpdateState& state, std::string_view current_version);

}  // namespace corvane::host
