#pragma once
// "Nest tighter": starts from the grid's layout, slides every part toward the sheet's first corner
// (lowest y, then lowest x) on its outline grown by half the gap, then searches orders and turns
// of the parts for a denser packing by bottom-left placement on no-fit polygons (built on outlines
// simplified to a hundredth of a millimetre and grown by what that dropped), within a budget of
// processor time. The gap between parts and the margin hold to a hundredth of a millimetre, and the
// result is never worse than the grid's.
#include <cstdint>
#include <stop_token>
#include <vector>

#include "studio/fabrication/nesting/nesting.h"

namespace corvane::nesting {

inline constexpr double kTighterBudgetMs = 2000;

struct TighterOptions {
  double budget_ms = kTighterBudgetMs;  // processor time of the calling thread, the whole call
  std::uint32_t seed = 1;
};

// How much material a layout takes; lower is better: the normal sheets used, then the length used on
// the last of them (the largest y any of its parts reaches).
struct LayoutCost {
  std::size_t sheets = 0;
  double length = 0;
  friend auto operator<=>(const LayoutCost&, const LayoutCost&) = default;
};

LayoutCost layout_cost(const std::vector<NestPart>& parts, const NestResult& result);

// Grid nesting followed by the tighter search, within the budget as a whole (when even the first
// bottom-left fill does not finish within it, the grid's layout compacted is the answer). Progress
// goes from 0 to 1000 over the budget. A stop request ends the search at the next placement or
// no-fit polygon: the answer is the best layout found so far, with `stopped` set (or the grid's
// cancelled outcome when the grid itself was stopped).
NestOutcome nest_tighter(const std::vector<NestPart>& parts, const NestSpec& settings,
                         const TighterOptions& options = {}, const NestProgress& progress = {},
                         std::stop_token stop = {});

// nest_tighter with these options, for a cache of tighter layouts.
Nester tighter_nester(TighterOptions options = {});

// The tighter search from a grid result of the same parts and sheet. Oversize sheets, tooBig and
// empty are passed through unchanged.
NestOutcome tighten(const std::vector<NestPart>& parts, const NestSpec& settings, const NestResult& grid,
                    const TighterOptions& options = {}, const NestProgress& progress = {},
                    std::stop_token stop = {});

}  // namespace corvane::nesting
