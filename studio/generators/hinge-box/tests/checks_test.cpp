// Checks and their fixes for the situations a maker meets.
#include <gtest/gtest.h>

#include <algorithm>

#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/export.h"

namespace corvane::hingebox {
namespace {

// Overlays a JSON snippet on the defaults, so each test names only the settings it changes and
// every other key keeps its default value.
BoxParams with(const char* json) { return overlay(defaults(), Json::parse(json)); }

// Runs the chain the editor sees: arrange_hinge builds and lays out the box, then box_checks turns
// that result into the issue list a test inspects.
std::vector<model::Issue> issues_of(const BoxParams& p) { return box_checks(arrange_hinge(p)); }

// Returns a pointer into the given vector, or nullptr when no issue has that code, so callers keep
// the vector in a named local for as long as they use the pointer.
const model::Issue* find(const std::vector<model::Issue>& issues, std::string_view code) {
  auto it = std::find_if(issues.begin(), issues.end(), [&](const model::Issue& i) { return i.code == code; });
  return it == issues.end() ? nullptr : &*it;
}

// Keeps the fixes in the order the issue lists them, so comparing against a vector also checks
// which fix is offered first.
std::vector<std::string> fix_labels(const model::Issue& issue) {
  std::vector<std::string> labels;
  for (const auto& f : issue.fixes) labels.push_back(f.label);
  return labels;
}

TEST(HingeBoxChecks, BuildErrorsAreRewrittenWithTheirFixes) {
  // Width 40 with the 24 mm radius named in the expected message fails because 2 × 24 = 48 > 40;
  // the single BUILD issue offers the radius fix, 40 / 2 = 20, before the width fix to 48.
  const auto issues = issues_of(with(R"({"W":40})"));
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].code, "BUILD");
  EXPECT_EQ(issues[0].message,
            "The width (40 mm) is less than twice the 24 mm corner radius. Make it at least 48 mm, or lower the radius "
            "to 20 mm or less.");
  EXPECT_EQ(fix_labels(issues[0]), (std::vector<std::string>{"Set radius to 20 mm", "Set width to 48 mm"}));

  // A 1.0 mm pitch gives one issue whose only fix is 1.8 mm spacing, marked safe; the auto-fix
  // test below expects this same label to be applied first.
  const auto spacing = issues_of(with(R"({"pitch":1.0})"));
  ASSERT_EQ(spacing.size(), 1u);
  EXPECT_EQ(fix_labels(spacing[0]), (std::vector<std::string>{"Spacing 1.8 mm"}));
  EXPECT_TRUE(spacing[0].fixes[0].safe);

  const auto radius = issues_of(with(R"({"R":3})"));
  EXPECT_EQ(fix_labels(radius[0]), (std::vector<std::string>{"Radius 4 mm"}));
}

TEST(HingeBoxChecks, TooBigOffersTurningOnlyForAnOblongBed) {
  // On the oblong 400 × 600 bed, turning the sheet is offered before the wall-halves fix, and the
  // count requires exactly one TOO_BIG issue in the list.
  const auto turned = issues_of(with(R"({"bedW":400,"bedH":600})"));
  const model::Issue* big = find(turned, "TOO_BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->message, "The parts do not fit the bed (400 × 600 mm).");
  EXPECT_EQ(fix_labels(*big), (std::vector<std::string>{"Turn the sheet", "Wall in two halves"}));
  EXPECT_EQ(std::count_if(turned.begin(), turned.end(), [](const model::Issue& i) { return i.code == "TOO_BIG"; }), 1);

  // On a square bed turning the sheet changes nothing, so TOO_BIG is still raised but must not
  // offer that fix.
  const auto square = issues_of(with(R"({"bedW":300,"bedH":300})"));
  const model::Issue* square_big = find(square, "TOO_BIG");
  ASSERT_NE(square_big, nullptr);
  for (const std::string& label : fix_labels(*square_big)) EXPECT_NE(label, "Turn the sheet");
}

TEST(HingeBoxChecks, ModelFindingsAreShownOnceUnderTheirOwnCode) {
  // Radius 4 with a 1 mm lid gap leaves no lip; the finding must appear under NO_LIP with a
  // radius-5 fix, and no issue may repeat the model's own sentence about leaving the lip out.
  const auto lipless = issues_of(with(R"({"R":4,"lidGap":1})"));
  const model::Issue* no_lip = find(lipless, "NO_LIP");
  ASSERT_NE(no_lip, nullptr);
  EXPECT_EQ(fix_labels(*no_lip), (std::vector<std::string>{"Radius 5 mm"}));
  for (const model::Issue& i : lipless) EXPECT_EQ(i.message.find("too small for a lid lip, so the lip was left out. Increase"), std::string::npos);

  // A 90 × 90 pill must raise NO_TABS, and no NOTE issue starting with "No flat side" may report
  // the same finding a second time.
  const auto notabs = issues_of(with(R"({"shape":"pill","W":90,"D":90})"));
  const model::Issue* no_tabs = find(notabs, "NO_TABS");
  ASSERT_NE(no_tabs, nullptr);
  for (const model::Issue& i : notabs) EXPECT_NE(i.code == "NOTE" && i.message.rfind("No flat side", 0) == 0, true);
}

TEST(HingeBoxChecks, AutoFixAllEndsWithoutTheFixedIssue) {
  // auto_fix_all takes the design params and the check function; the spacing fix must be the first
  // label applied, there can be at most kAutoFixRounds labels, and no BUILD issue may remain.
  const model::AutoFixResult fixed = model::auto_fix_all(to_design_params(with(R"({"pitch":1.0})")), check_params);
  ASSERT_FALSE(fixed.applied.empty());
  EXPECT_EQ(fixed.applied[0], "Spacing 1.8 mm");
  EXPECT_LE(fixed.applied.size(), static_cast<std::size_t>(model::kAutoFixRounds));
  for (const model::Issue& i : fixed.remaining) EXPECT_NE(i.code, "BUILD");
}

// A slot cut twice reaches the editor as FAB_DUPLICATE_CUT whose fix turns the clean-up on; with it on,
// the exported file loses the copy, FAB_REPAIRED says what went and offers to keep the paths as built.
TEST(HingeBoxChecks, CutPathFaultsOfferTheCleanUp) {
  Arranged a = arrange_hinge(defaults());
  ASSERT_TRUE(a.model.ok() && a.lay);
  // Picks the first plate that has slots; the layout item found next is the drawn copy of that
  // same plate, matched by name, so the duplicate can be added to both the model and the drawing.
  auto plate = std::find_if(a.model.plates.begin(), a.model.plates.end(), [](const Plate& p) { return !p.slots.empty(); });
  ASSERT_NE(plate, a.model.plates.end());
  auto item = std::find_if(a.lay->items.begin(), a.lay->items.end(),
                           [&](const model::LayoutItem& i) { return i.pt.name == plate->name && !i.pt.inner.empty(); });
  ASSERT_NE(item, a.lay->items.end());
  // The untouched default box must report no duplicate, so the finding below can only come from
  // the copy.
  EXPECT_EQ(find(box_checks(a), "FAB_DUPLICATE_CUT"), nullptr);
  plate->slots.push_back(plate->slots.front());
  item->pt.inner.push_back(item->pt.inner.front());
  // Slot count of the drawing with the copy and with repair off; the repaired drawing must come
  // out exactly one short of this.
  const std::size_t drawn = box_drawing(a).slots.size();

  const auto plain = box_checks(a);
  const model::Issue* fault = find(plain, "FAB_DUPLICATE_CUT");
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fix_labels(*fault), (std::vector<std::string>{"Clean up the cut paths"}));
  EXPECT_TRUE(fault->fixes[0].safe);
  // The fix is checked through the round trip from params to design params and back: applying it
  // must switch repair on.
  EXPECT_TRUE(from_design_params(fault->fixes[0].apply(to_design_params(a.params))).repair);
  // With repair off nothing has been removed yet, so no FAB_REPAIRED note may appear.
  EXPECT_EQ(find(plain, "FAB_REPAIRED"), nullptr);

  // Setting repair directly makes box_drawing drop the copy and count it in
  // RepairCounts::repeated.
  a.params.repair = true;
  writers::RepairCounts removed;
  EXPECT_EQ(box_drawing(a, &removed).slots.size(), drawn - 1);
  EXPECT_EQ(removed.repeated, 1);
  const auto cleaned = box_checks(a);
  // With repair on, the duplicate is still reported but without a fix, since the clean-up is
  // already on; the info-level FAB_REPAIRED note reports the removal and offers to turn repair
  // off.
  ASSERT_NE(find(cleaned, "FAB_DUPLICATE_CUT"), nullptr);
  EXPECT_TRUE(find(cleaned, "FAB_DUPLICATE_CUT")->fixes.empty());
  const model::Issue* note = find(cleaned, "FAB_REPAIRED");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->level, model::IssueLevel::info);
  EXPECT_EQ(note->message, "Cleaned up: removed 1 line cut twice. The design itself is unchanged.");
  EXPECT_EQ(fix_labels(*note), (std::vector<std::string>{"Keep the paths as built"}));
  EXPECT_FALSE(from_design_params(note->fixes[0].apply(to_design_params(a.params))).repair);
}

}  // namespace
}  // namespace corvane::hingebox
