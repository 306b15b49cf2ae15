/*
 * Turns a generator's assembly plan into steps over the built parts. Each step's ids claim the
 * parts no earlier step has claimed, matching an exact id or that id followed by '~'. The claimed
 * names are then grouped by counted_names. Unclaimed parts go into a final step, and to_json
 * writes the steps as an array of objects.
 */
#include "studio/generators/framework/assembly.h"

#include <algorithm>
#include <utility>

#include "studio/document/model/json_read.h"

namespace corvane::generators {
namespace {

// The names in order of first appearance, a repeated one once with its count.
std::vector<std::string> counted_names(const std::vector<std::string>& names) {
  // A linear search keeps the order of first appearance. For example, {"Side","Lid","Side"} gives
  // {"Side ×2","Lid"}.
  std::vector<std::pair<std::string, int>> counts;
  for (const std::string& name : names) {
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
    if (found == counts.end()) counts.emplace_back(name, 1);
    else ++found->second;
  }
  std::vector<std::string> out;
  for (const auto& [name, n] : counts) out.push_back(n == 1 ? name : name + " ×" + std::to_string(n));
  return out;
}

// With id "wall", "wall" and "wall~2" match, but "walls" and "wall2" do not.
bool names_part(std::string_view id, std::string_view part_id) {
  return part_id == id || (part_id.starts_with(id) && part_id.size() > id.size() && part_id[id.size()] == '~');
}

}  // namespace

std::vector<AssemblyStep> assembly_steps(const Json& plan, const model::BuildResult& result) {
  std::vector<AssemblyStep> steps;
  if (!plan.is_array() || plan.empty()) return steps;
  // A claimed part is skipped by every later id and step, so the first step that names a part
  // wins. One id can claim several parts.
  std::vector<bool> used(result.parts.size(), false);
  for (const Json& step : plan) {
    const Json* ids = model::member(step, "ids");
    if (ids == nullptr || !ids->is_array()) continue;
    std::vector<std::string> names;
    for (const Json& id : *ids) {
      if (!id.is_string()) continue;
      for (std::size_t i = 0; i < result.parts.size(); ++i)
        if (!used[i] && names_part(id.get_ref<const std::string&>(), result.parts[i].id)) {
          used[i] = true;
          names.push_back(result.parts[i].name);
        }
    }
    // A step whose ids claimed nothing is dropped, along with its title and text.
    if (names.empty()) continue;
    steps.push_back({model::text_or(model::member(step, "title"), ""), model::text_or(model::member(step, "text"), ""),
                     counted_names(names)});
  }
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < result.parts.size(); ++i)
    if (!used[i]) rest.push_back(result.parts[i].name);
  if (!rest.empty()) steps.push_back({"Remaining parts", "Fit the remaining parts.", counted_names(rest)});
  return steps;
}

Json to_json(const std::vector<AssemblyStep>& steps) {
  Json out = Json::array();
  for (const AssemblyStep& s : steps) out.push_back(Json{{"title", s.title}, {"text", s.text}, {"parts", s.parts}});
  return out;
}

}  // namespace corvane::generators
