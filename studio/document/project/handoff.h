#pragma once
// The hand-off between sections: a file opened in one section's editor but owned by another is put
// in the store once and taken (and removed) by the owning section, within 60 seconds.
#include <cstdint>
#include <optional>
#include <string>

#include "studio/document/json.h"
#include "studio/document/store/studio_store.h"

namespace corvane::project {

inline constexpr std::string_view kHandoffKey = "corvane-handoff/open";
inline constexpr std::int64_t kHandoffLifetimeMs = 60'000;
inline constexpr std::string_view kHandoffBlocked =
    "This browser blocked the hand-off between sections. Switch to the section and open the file there.";

struct Handoff {
  std::string section;
  Json params;
  double version = 1;
  std::string name;
  Json handle;  // null on the desktop
  std::int64_t at = 0;
};

Json to_json(const Handoff& handoff);
store::StoreStatus put_handoff(store::StudioStore& store, const Handoff& handoff);
// Takes the record (removing it) when it is for `section` and less than 60 seconds old.
std::optional<Handoff> take_handoff(store::StudioStore& store, std::string_view section, std::int64_t now_ms);
// {id: "file-<at>", name, note: "", params, file: {name, version, handle}}.
Json handoff_preset(const Handoff& handoff);

}  // namespace corvane::project
