#pragma once
// Cut-path clean-up: repeated points, empty shapes and lines cut twice are removed from each part
// before a file is written.
#include <string>

#include "studio/document/model/parts.h"

namespace corvane::writers {

struct RepairCounts {
  int points = 0;    // repeated points dropped
  int empty = 0;     // closed shapes with fewer than 3 points or under 0.01 mm² dropped
  int repeated = 0;  // shapes drawn a second time dropped
};

struct RepairResult {
  model::Layout layout;
  RepairCounts counts;
};

// Cleans every part's outline, inner polygons and open cuts; added items (index -1) stay as they are.
RepairResult repair_layout(const model::Layout& layout);

// "Cleaned up: removed ..." naming only the non-zero counts; empty when nothing was removed.
std::string repair_summary(const RepairCounts& counts);

}  // namespace corvane::writers
