#pragma once
// Check results with one-click fixes. A fix is applied here by its id; the page only sees
// {id, label, safe} and asks for a fix by issue code and fix id.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/design_params.h"

namespace corvane::model {

enum class IssueLevel { error, warn, info };

std::string_view issue_level_name(IssueLevel level);

struct IssueFix {
  std::string id;
  std::string label;
  bool safe = false;  // the automatic fixer may apply it on its own
  std::function<DesignParams(const DesignParams&)> apply;
};

struct Issue {
  std::string code;
  IssueLevel level = IssueLevel::info;
  std::string message;
  std::vector<IssueFix> fixes;
  std::vector<std::string> partIds;  // parts the editor highlights; empty when none
  std::optional<Json> at;
};

// The hint a safe fix's button carries.
inline constexpr std::string_view kAutoFixHint = "Auto-fix all applies this one";

// Error, then warn, then info, keeping the checker's order within a level.
std::vector<Issue> sorted_by_level(std::vector<Issue> issues);

// The page's view: {code, level, message, fixes: [{id, label, safe}], partIds?, at?}.
Json to_json(const Issue& issue);
Json to_json(const std::vector<Issue>& issues);

using Checker = std::function<std::vector<Issue>(const DesignParams&)>;

struct AutoFixResult {
  DesignParams params;
  std::vector<std::string> applied;  // labels of the fixes applied, in order
  std::vector<Issue> remaining;      // sorted by level
};

inline constexpr int kAutoFixRounds = 8;

// "Auto-fix all": up to 8 rounds of checking and applying the first safe fix of the first issue whose
// (issue code, fix id) pair has not been applied yet; stops when there is no such fix.
AutoFixResult auto_fix_all(const DesignParams& params, const Checker& check);

// One pass over the sorted issues: the first safe fix of each issue, each fix id at most once.
// Reports no remaining issues.
AutoFixResult auto_fix_single_pass(const DesignParams& params, const std::vector<Issue>& issues);

// Applies the fix `fix_id` of the issue `code`; nothing when the pair is not among the issues.
std::optional<DesignParams> apply_fix(const DesignParams& params, const std::vector<Issue>& issues,
                                      std::string_view code, std::string_view fix_id);

}  // namespace corvane::model
