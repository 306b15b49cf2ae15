/*
 * Turns check issues into JSON, orders them by level and applies their fixes: one chosen fix, a
 * single pass of safe fixes, or repeated rounds of checking and fixing.
 */
#include "studio/document/model/issues.h"

#include <algorithm>
#include <set>
#include <utility>

namespace corvane::model {
namespace {

// The pointer points into issue.fixes, so it stays valid only while that issue is alive and
// unchanged.
const IssueFix* first_safe_fix(const Issue& issue) {
  const auto found = std::find_if(issue.fixes.begin(), issue.fixes.end(), [](const IssueFix& fix) { return fix.safe; });
  return found == issue.fixes.end() ? nullptr : &*found;
}

}  // namespace

std::string_view issue_level_name(IssueLevel level) {
  switch (level) {
    case IssueLevel::error: return "error";
    case IssueLevel::warn: return "warn";
    case IssueLevel::info: return "info";
  }
  // Reached only for a value outside the enum, which is reported as info.
  return "info";
}

std::vector<Issue> sorted_by_level(std::vector<Issue> issues) {
  // Relies on the enum order error < warn < info; the stable sort keeps the checker's order within
  // a level.
  std::stable_sort(issues.begin(), issues.end(),
                   [](const Issue& a, const Issue& b) { return static_cast<int>(a.level) < static_cast<int>(b.level); });
  return issues;
}

Json to_json(const Issue& issue) {
  Json fixes = Json::array();
  for (const IssueFix& fix : issue.fixes) fixes.push_back(Json{{"id", fix.id}, {"label", fix.label}, {"safe", fix.safe}});
  Json json{{"code", issue.code},
            {"level", issue_level_name(issue.level)},
            {"message", issue.message},
            {"fixes", std::move(fixes)}};
  // partIds and at are left out when they are empty or absent.
  if (!issue.partIds.empty()) json["partIds"] = issue.partIds;
  if (issue.at) json["at"] = *issue.at;
  return json;
}

Json to_json(const std::vector<Issue>& issues) {
  Json json = Json::array();
  for (const Issue& issue : issues) json.push_back(to_json(issue));
  return json;
}

AutoFixResult auto_fix_all(const DesignParams& params, const Checker& check) {
  AutoFixResult result{params, {}, {}};
  // Holds the (issue code, fix id) pairs already applied; the same fix id may still be applied
  // again under another issue code.
  std::set<std::pair<std::string, std::string>> applied;
  for (int round = 0; round < kAutoFixRounds; ++round) {
    result.remaining = sorted_by_level(check(result.params));
    const IssueFix* chosen = nullptr;
    for (const Issue& issue : result.remaining) {
      const IssueFix* fix = first_safe_fix(issue);
      // insert reports whether the pair is new; an applied pair is passed over and the search
      // moves on to the next issue.
      if (fix != nullptr && applied.insert({issue.code, fix->id}).second) {
        chosen = fix;
        break;
      }
    }
    if (chosen == nullptr) return result;
    // chosen points into result.remaining, so it must be applied here, before the next round
    // overwrites remaining.
    result.params = chosen->apply(result.params);
    result.applied.push_back(chosen->label);
  }
  // When every round has been used, the params are checked once more so that remaining matches the
  // final params.
  result.remaining = sorted_by_level(check(result.params));
  return result;
}

AutoFixResult auto_fix_single_pass(const DesignParams& params, const std::vector<Issue>& issues) {
  AutoFixResult result{params, {}, {}};
  std::set<std::string> applied;
  // Fixes are applied one after another to the accumulating params, in level order; remaining
  // stays empty.
  for (const Issue& issue : sorted_by_level(issues)) {
    const IssueFix* fix = first_safe_fix(issue);
    // Duplicates are found by fix id alone, so issues that share a fix id get it only once.
    if (fix == nullptr || !applied.insert(fix->id).second) continue;
    result.params = fix->apply(result.params);
    result.applied.push_back(fix->label);
  }
  return result;
}

std::optional<DesignParams> apply_fix(const DesignParams& params, const std::vector<Issue>& issues,
                                      std::string_view code, std::string_view fix_id) {
  // Applies the first fix whose id matches on an issue with the given code, whether or not it is
  // marked safe; issues are searched in their given order.
  for (const Issue& issue : issues) {
    if (issue.code != code) continue;
    for (const IssueFix& fix : issue.fixes)
      if (fix.id == fix_id) return fix.apply(params);
  }
  return std::nullopt;
}

}  // namespace corvane::model
