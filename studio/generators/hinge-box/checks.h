#pragma once
// The hinge box's checks: the model's findings turned into issues with one-click fixes.
#include <vector>

#include "studio/document/model/issues.h"
#include "studio/generators/hinge-box/arrange.h"

namespace corvane::hingebox {

// Checks of an arranged box, sorted error, warn, info. A failed build gives BUILD only.
std::vector<model::Issue> box_checks(const Arranged& arranged);

// Arranges the record and checks it; the checker "Auto-fix all" runs. Built without fonts.
std::vector<model::Issue> check_params(const model::DesignParams& params);
// The same checker, building with the context's fonts (their MISSING_GLYPHS issue has a fix).
model::Checker params_checker(const BuildContext& context);

// The sentence the BUILD check shows for a build error.
std::string build_error_text(const BoxParams& p, const BuildStatus& error);

// The TOO_BIG issue, or nothing when the parts fit. The one place this issue is made.
std::optional<model::Issue> too_big_issue(const Arranged& arranged);

}  // namespace corvane::hingebox
