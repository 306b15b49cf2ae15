#pragma once
// The build pipeline every generator runs through: the build with any failure turned into one
// sentence, marks clipped to their parts, the decorations, the batch of names, and the arrangement on
// sheets through the fit-to-sheets library; then the checks shown.
#include <string>
#include <vector>

#include "studio/document/writers/repair.h"
#include "studio/fabrication/arrange/arrange.h"
#include "studio/fabrication/nesting/nest_cache.h"
#include "studio/generators/framework/definition.h"

namespace corvane::generators {

inline constexpr const char* kBuildFailed =
    "These settings can't make this design. Undo the last change or change a setting back.";
inline constexpr std::size_t kBatchPartLimit = 2000;
inline constexpr const char* kDecorationsLeftOut =
    "The decorations could not be placed with these settings and are left out.";

// "A batch of <n> would cut <parts × n> parts; the limit is 2000. Use fewer names or a simpler design."
std::string batch_limit_text(std::size_t names, std::size_t parts);

// Every score line and engraved area that crosses its part's outline cut back to the inside of it
// (lines split, areas intersected), each piece keeping its mark's label; marks wholly inside are kept
// as they are.
void clip_marks(model::Part& part);

// The record's decorations placed on the result's parts (each part is a face, by id), with a report per
// decoration; when placing fails as a whole the result is kept undecorated with a notice.
model::BuildResult place_ornaments(const model::DesignParams& params, model::BuildResult result);

// Steps 1 to 4: the build (a throw or a result without parts or error becomes kBuildFailed), marks
// clipped, decorations placed.
model::BuildResult run_build(const Definition& definition, const model::DesignParams& params, const BuildContext& context);

// Step 5: once per name of the sheet job when the generator takes batches, else run_build.
model::BuildResult build_batch(const Definition& definition, const model::DesignParams& params,
                               const BuildContext& context);

struct Arranged {
  model::DesignParams params;
  arrange::Arrangement arrangement;  // `error` when the design did not build
  model::BuildResult result;         // the build as arranged (scaled when resized to fit)
  std::vector<model::Issue> issues;  // the checks shown
  bool ok() const { return !arrangement.error.has_value(); }
};

// The whole pipeline and the checks: validate and the error for a failed build; otherwise the
// generator's checks followed by the sheet checks.
Arranged arrange_generator(const Definition& definition, const model::DesignParams& params,
                           const BuildContext& context);

// The nesting requests the arrangement makes when it nests by outline (what "Nest tighter" packs), one
// per group of parts: the last asked for each (the size a fit to sheets settled on).
std::vector<nesting::NestJob> nest_requests(const Definition& definition, const model::DesignParams& params,
                                            const BuildContext& context);

// The cut-path checks of a placed layout as issues ("FAB_" codes, blocking as error, warning as warn,
// note as info). While the clean-up of the exported paths is off (`removed` null), short segments,
// empty shapes and lines cut twice offer `clean_up`; with it on, FAB_REPAIRED says what it removed and
// offers `keep`.
std::vector<model::Issue> cut_path_issues(const model::Layout& layout, double min_feature,
                                          const writers::RepairCounts* removed, const model::IssueFix& clean_up,
                                          const model::IssueFix& keep);

// Every part inside the bed less 10 mm each way, in either orientation.
bool parts_fit_bed(const model::BuildResult& result, const model::DesignParams& params);

// The checks as a checker for Auto-fix all.
model::Checker checker_of(const Definition& definition, const BuildContext& context);

}  // namespace corvane::generators
