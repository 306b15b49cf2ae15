/*
 * Wraps a Definition so that its records always carry a cleaned `ornaments` array and its checks
 * append the decoration issues. The check is replaced by a DecoratedCheck, and decorable tests for
 * that type to return an already wrapped definition unchanged. Defaults and repair wrap the
 * previous functions, which they capture by value.
 */
#include "studio/generators/framework/decorable.h"

#include "studio/hinges/ornaments/decorate.h"
#include "studio/hinges/ornaments/decoration.h"

namespace corvane::generators {

namespace {

using CheckFunction = std::function<std::vector<model::Issue>(const model::DesignParams&, const model::BuildResult&)>;

// The wrapped checks; its type is how a wrapped definition is recognised.
struct DecoratedCheck {
  CheckFunction own;
  std::vector<model::Issue> operator()(const model::DesignParams& params, const model::BuildResult& out) const {
    // An empty own check contributes nothing, so only the decoration issues are returned.
    std::vector<model::Issue> issues = own ? own(params, out) : std::vector<model::Issue>{};
    for (model::Issue& issue : hinges::decor_issues(out.decor)) issues.push_back(std::move(issue));
    return issues;
  }
};

Json with_clean_ornaments(Json record) {
  // Non-objects pass through untouched.
  if (!record.is_object()) return record;
  const auto found = record.find("ornaments");
  // A missing key is cleaned from an empty array, so an object always leaves repair with
  // `ornaments`.
  record["ornaments"] = hinges::clean_decor_json(found == record.end() ? Json::array() : *found);
  return record;
}

}  // namespace

Definition decorable(Definition definition) {
  // This type test is what makes a second wrap a no-op, instead of appending the decoration issues
  // twice.
  if (definition.check.target<DecoratedCheck>() != nullptr) return definition;
  // The old function is captured before the member is reassigned, so the new lambda calls it and
  // not itself.
  definition.defaults = [own = definition.defaults] {
    Json record = own ? own() : Json::object();
    if (record.is_object() && !record.contains("ornaments")) record["ornaments"] = Json::array();
    return record;
  };
  definition.repair = [own = definition.repair](const Json& merged) {
    return with_clean_ornaments(own ? own(merged) : merged);
  };
  definition.check = DecoratedCheck{std::move(definition.check)};
  return definition;
}

}  // namespace corvane::generators
