#pragma once
// A design's assembly steps from the plan its generator gives: which parts each step adds, by part
// id, with a title and what to do.
#include <string>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/parts.h"

namespace corvane::generators {

struct AssemblyStep {
  std::string title, text;
  std::vector<std::string> parts;  // the new parts' names; a repeated name once as "<name> ×<n>"
};

// The plan's steps ([{title, text, ids}]) over the built parts. An id names a part and the copies a
// batch made of it; ids of no part, or of parts an earlier step took, are dropped, a step left
// without parts too, and parts no step names go into a last "Remaining parts" step. No plan: no steps.
std::vector<AssemblyStep> assembly_steps(const Json& plan, const model::BuildResult& result);

Json to_json(const std::vector<AssemblyStep>& steps);

}  // namespace corvane::generators
