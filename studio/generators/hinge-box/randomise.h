#pragma once
// "Randomise box": a whole new box idea from one of 29 recipes, keeping the material, the sheet and
// every locked setting.
#include <cstdint>
#include <string>
#include <vector>

#include "studio/generators/hinge-box/model.h"
#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

struct RandomiseResult {
  BoxParams params;
  std::string message;  // the toast, saying what was done
  bool new_idea = false;  // false: no recipe built cleanly in 30 tries and the box was kept
};

inline constexpr int kRandomiseTries = 30;
inline constexpr int kRecipeCount = 29;

// The record's fields a maker can lock: every field but the ones Randomise keeps anyway (the material,
// the sheet, what the maker wrote or placed) and the name, which is the new idea's.
std::vector<std::string> lockable_fields();

// `locked` names top-level fields of the record that must not change; names of fields that cannot be
// locked are ignored. Candidates are built with the
// context's fonts, so the text under the box they keep is set (or found not to fit) like any part.
RandomiseResult randomise_box(const BoxParams& current, const std::vector<std::string>& locked, std::uint32_t seed,
                             const BuildContext& context = {});

}  // namespace corvane::hingebox
