#pragma once
// "Randomise design" and "Auto-fix all" over any generator's schema and checks.
#include <cstdint>
#include <string>
#include <vector>

#include "studio/generators/framework/definition.h"

namespace corvane::generators {

inline constexpr int kRandomDraws = 12;

struct RandomiseOutcome {
  model::DesignParams params;
  std::string message;  // the toast
  bool changed = false;  // false: no draw made a valid design and the record was kept
};

inline constexpr const char* kRandomised = "New random design. Ctrl+Z undoes it.";
inline constexpr const char* kRandomisedLocked = "New random design; locked settings kept. Ctrl+Z undoes it.";
inline constexpr const char* kRandomiseKept =
    "No random design worked with these settings, so your design is kept. Unlock a setting or try again.";

// Whether Randomise may draw the field of a panel of this step: never thickness, kerf, material or
// batch fields, whatever the field says.
bool randomisable(const SchemaField& field, std::string_view step);

// Up to 12 draws until one validates and builds with every part on the bed, then one draw over the
// `shuffle` fields only; when none works the current record comes back with kRandomiseKept. Locked
// keys (a field's key or its top-level key) are never drawn.
RandomiseOutcome randomise(const Definition& definition, const model::DesignParams& current,
                           const std::vector<std::string>& locked, std::uint32_t seed, const BuildContext& context);

// "Auto-fix: <labels>. Ctrl+Z undoes it." or "Nothing to fix automatically".
std::string autofix_message(const std::vector<std::string>& applied);

}  // namespace corvane::generators
