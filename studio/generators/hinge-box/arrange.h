#pragma once
// The hinge box's parts as the studio's records, laid out on the bed or on sheets, and the names its
// files take.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/model/parts.h"
#include "studio/generators/hinge-box/model.h"
#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

// The model's parts with their cut paths: kerf compensation is already in every outline, slot and hole
// (the box compensates each feature by its own direction). Walls first, then plates, dividers, the
// cap's parts and the test strip. `preview` carries kind, wall height and length, label place.
model::BuildResult to_build_result(const BoxParams& p, const Model& m);

// Rows on the bed from (5, 5), walls first then tallest first unless `keep_order`: a part that would
// cross bedW − 5 starts a new row below the row's tallest part plus `gap`; a part wider than an empty
// row still takes that row on its own, so rows never run away.
model::Layout layout_parts(const std::vector<model::CutPart>& parts, double bedW, double gap, bool keep_order);

// W, D, H and dia multiplied (to 0.001 mm), R = max(R·factor, min(R, T + 1)); factor 1 changes nothing.
BoxParams scale_hinge(const BoxParams& p, double factor);

struct Arranged {
  BoxParams params;  // possibly scaled to fit
  Model model;
  model::BuildResult result;
  std::optional<model::Layout> lay;
  int sheets = 0;     // sheets used (1 for the bed)
  bool fits = false;  // every part lies on the bed or the sheets
  double scale = 1;
};

inline constexpr const char* kArrangeFailed =
    "These settings can't make this box. Undo the last change or change a setting back.";

// Build and lay out: fit "off" rows the parts on the bed; "auto" uses as many sheets as the rows need;
// "sheets" shrinks the box with scale_hinge until it fits that many sheets.
Arranged arrange_hinge(const BoxParams& p, const BuildContext& context = {});

// "hingebox-140x90x70-3mm", or the design's own name when it has one.
std::string file_base_name(const BoxParams& p);

// The project file record: app, product "hinge-box", version 1 and the parameters.
Json project_record(const BoxParams& p);

}  // namespace corvane::hingebox
