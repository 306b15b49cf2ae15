#pragma once
// The names of a generator's files and its users' presets.
#include <string>
#include <string_view>

namespace corvane::generators {

// The design name in lower case with every run of characters other than a-z and 0-9 turned into one
// hyphen, and leading and trailing hyphens removed: "Emma & Joe's Clock!" is "emma-joe-s-clock".
std::string name_slug(std::string_view name);

// "<kind>-<slug>-<variant>": the kind left out when the slug already holds it as a whole word, the
// slug the kind word when it is empty (so a name of only symbols still names its file), the variant
// left out when empty.
std::string design_file_name(std::string_view kind, std::string_view name, std::string_view variant);

inline constexpr std::size_t kPresetNameMax = 60;
inline constexpr std::string_view kPresetNameFallback = "My preset";

// A user's preset name: runs of white space collapsed to one space, trimmed, at most 60 characters
// (code points); "My preset" when nothing is left.
std::string preset_name(std::string_view typed);

}  // namespace corvane::generators
