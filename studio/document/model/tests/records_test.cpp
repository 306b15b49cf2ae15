/*
 * Tests the record helpers. These cover issue sorting and writing, and the automatic fixer that
 * re-runs a checker and applies fixes whose safe field is true. They also cover section and
 * autosave-key rules, picture href checks, reading parts, builds and layouts, mirroring cut parts,
 * ids and base64.
 */
#include <gtest/gtest.h>

#include <string>

#include "studio/document/model/base64.h"
#include "studio/document/model/ids.h"
#include "studio/document/model/issues.h"
#include "studio/document/model/parts.h"
#include "studio/document/model/sections.h"

namespace corvane::model {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// ---- Issues and the automatic fixer ----

IssueFix set_field(std::string id, std::string key, int value, bool safe = true) {
  // The lambda captures key and value by copy, and each fix returns a changed record through with.
  return {id, "Set " + key, safe, [key, value](const DesignParams& params) { return params.with(key, value); }};
}

// A checker that wants T >= 3 (error, safe fix), gap >= 2 (warn, safe fix), and reports an info note
// with only an unsafe fix.
std::vector<Issue> check(const DesignParams& params) {
  std::vector<Issue> issues;
  // NOTE is reported on every check and its only fix has safe set to false, so it is left over
  // after automatic fixing.
  issues.push_back({"NOTE", IssueLevel::info, "Note", {set_field("n", "note", 1, false)}, {}, {}});
  if (params.number("gap").value_or(0) < 2)
    issues.push_back({"GAP", IssueLevel::warn, "Gap", {set_field("gap", "gap", 2)}, {"p1"}, {}});
  if (params.number("T").value_or(0) < 3)
    issues.push_back({"THIN", IssueLevel::error, "Thin", {set_field("thick", "T", 3)}, {}, {}});
  return issues;
}

TEST(Issues, SortedByLevelKeepingTheCheckersOrder) {
  std::vector<Issue> issues{{"a", IssueLevel::info, "", {}, {}, {}},
                            {"b", IssueLevel::warn, "", {}, {}, {}},
                            {"c", IssueLevel::error, "", {}, {}, {}},
                            {"d", IssueLevel::warn, "", {}, {}, {}},
                            {"e", IssueLevel::error, "", {}, {}, {}}};
  std::string order;
  for (const Issue& issue : sorted_by_level(issues)) order += issue.code;
  // Errors come first, then warnings, then info, and each level keeps the checker's order: c, e,
  // b, d, a.
  EXPECT_EQ(order, "cebda");
}

TEST(Issues, ThePageSeesFixesWithoutTheirFunctions) {
  const Issue issue{"GAP", IssueLevel::warn, "Gap", {set_field("gap", "gap", 2)}, {"p1"}, {}};
  EXPECT_EQ(to_json(issue), parse(R"({"code":"GAP","level":"warn","message":"Gap",
      "fixes":[{"id":"gap","label":"Set gap","safe":true}],"partIds":["p1"]})"));
}

TEST(AutoFix, AppliesSafeFixesErrorsFirstUntilNoneIsLeft) {
  const AutoFixResult result = auto_fix_all(DesignParams(parse(R"({"T":1,"gap":0})")), check);
  // T starts at 1 and gap at 0. The error's fix for T is applied before the warning's fix for gap,
  // and NOTE remains.
  EXPECT_EQ(result.params.json(), parse(R"({"T":3,"gap":2})"));
  EXPECT_EQ(result.applied, (std::vector<std::string>{"Set T", "Set gap"}));
  ASSERT_EQ(result.remaining.size(), 1u);
  EXPECT_EQ(result.remaining[0].code, "NOTE");
}

TEST(AutoFix, AFixThatDoesNotHelpIsAppliedOnceAndTheLoopEnds) {
  int checks = 0;
  const Checker stubborn = [&checks](const DesignParams&) {
    ++checks;
    return std::vector<Issue>{{"BIG", IssueLevel::error, "Big", {set_field("shrink", "w", 1)}, {}, {}}};
  };
  const AutoFixResult result = auto_fix_all(DesignParams(), stubborn);
  EXPECT_EQ(result.applied, (std::vector<std::string>{"Set w"}));
  EXPECT_EQ(result.remaining.size(), 1u);
  // The checker runs twice, once before the fix and once after. The second run still reports the
  // same fix, and the loop stops without applying it again.
  EXPECT_EQ(checks, 2);
}

TEST(AutoFix, StopsAfterEightRounds) {
  int round = 0;
  const Checker endless = [&round](const DesignParams&) {
    const std::string code = "R" + std::to_string(round++);
    // Each round reports a new code with a fix, so only the round limit ends the loop: 8 fixes are
    // applied and one issue is left.
    return std::vector<Issue>{{code, IssueLevel::warn, "", {set_field("f", "n", round)}, {}, {}}};
  };
  const AutoFixResult result = auto_fix_all(DesignParams(), endless);
  EXPECT_EQ(result.applied.size(), 8u);
  EXPECT_EQ(result.remaining.size(), 1u);
}

TEST(AutoFix, SinglePassAppliesEachFixIdOnce) {
  std::vector<Issue> issues{{"A", IssueLevel::warn, "", {set_field("same", "x", 1)}, {}, {}},
                            {"B", IssueLevel::error, "", {set_field("same", "x", 2)}, {}, {}},
                            {"C", IssueLevel::info, "", {set_field("u", "y", 1, false), set_field("s", "z", 1)}, {}, {}}};
  const AutoFixResult result = auto_fix_single_pass(DesignParams(), issues);
  // The error's fix takes the shared id "same", so x is 2 and the warning's fix is skipped. From
  // issue C, only the fix whose safe field is true is applied.
  EXPECT_EQ(result.params.json(), parse(R"({"x":2,"z":1})"));
  EXPECT_TRUE(result.remaining.empty());
}

TEST(AutoFix, ApplyFixByIssueCodeAndFixId) {
  const auto issues = check(DesignParams());
  EXPECT_EQ(apply_fix(DesignParams(), issues, "THIN", "thick")->json(), parse(R"({"T":3})"));
  EXPECT_FALSE(apply_fix(DesignParams(), issues, "THIN", "gap"));
}

// ---- Sections ----

TEST(Sections, ProductsAndAutosaveKeys) {
  const GeneratorCheck registry = [](std::string_view id) { return id == "clock" || id == "qr-code"; };
  // With no product the section is hinge, and variants such as "hinge-box" map to it. Generators
  // count only when the registry knows them.
  EXPECT_EQ(section_for_product(std::nullopt, registry), "hinge");
  EXPECT_EQ(section_for_product("hinge", registry), "hinge");
  EXPECT_EQ(section_for_product("hinge-box", registry), "hinge");
  EXPECT_EQ(section_for_product("letters", registry), "letters");
  EXPECT_EQ(section_for_product("clock", registry), "clock");
  EXPECT_FALSE(section_for_product("testcard", registry));
  EXPECT_FALSE(section_for_product("toaster", registry));
  EXPECT_TRUE(is_former_product("photoproduct"));
  // Generator keys carry the generator id and a version suffix, the hinge section uses the base
  // key, and "studio" has no key.
  EXPECT_EQ(autosave_key_for("qr-code", registry), "corvane-gen-qr-code-v1");
  EXPECT_EQ(autosave_key_for("hinge", registry), "corvane-v1");
  EXPECT_FALSE(autosave_key_for("studio", registry));
  EXPECT_TRUE(is_autosave_key("corvane-gen-clock-v1", registry));
  EXPECT_TRUE(is_autosave_key("corvane-letters-v1", registry));
  EXPECT_FALSE(is_autosave_key("corvane-gen-toaster-v1", registry));
  EXPECT_FALSE(is_autosave_key("corvane-gen-v1", nullptr));
  EXPECT_FALSE(is_autosave_key("corvane-prefs", nullptr));
  EXPECT_FALSE(is_autosave_key("corvane-gen---v1", nullptr));
  EXPECT_FALSE(is_section("Clock", nullptr));
}

// ---- Parts ----

TEST(PictureHref, OnlyBase64PicturesOfThreeTypes) {
  EXPECT_TRUE(is_safe_picture_href("data:image/png;base64,iVBORw0KGgo="));
  EXPECT_TRUE(is_safe_picture_href("data:image/webp;base64,AAAA=="));
  // Three padding characters make the base64 invalid, and an SVG media type is refused even with
  // valid base64.
  EXPECT_FALSE(is_safe_picture_href("data:image/png;base64,AAAA==="));
  EXPECT_FALSE(is_safe_picture_href("data:image/svg+xml;base64,AAAA"));
  // A quote and markup after the payload are refused, and so is any href that is not a data URL.
  EXPECT_FALSE(is_safe_picture_href("data:image/png;base64,AA\"/><script>"));
  EXPECT_FALSE(is_safe_picture_href("https://example.com/a.png"));
}

TEST(Parts, ReadingDropsUnusableGeometryAndKeepsPreviewFields) {
  const Part part = part_from_json(parse(R"({"id":"a","name":"Lid","outer":[[0,0],[10,0],[10,"x"],[0,10]],
      "holes":[[[1,1],[2,1]]],"cuts":[[[0,0],[1,1]],[[5,5]]],"images":[{"href":"javascript:x","x":0,"y":0,"w":1,"h":1}],
      "material":"second","upright":"yes","color":"#abc","pos":[1,2,3]})"));
  // The point with a text coordinate is dropped, leaving 3 points. The two-point hole and the
  // one-point cut are too short and are dropped, as is the image with a non-data href.
  EXPECT_EQ(part.outer.size(), 3u);
  EXPECT_TRUE(part.holes.empty());
  EXPECT_EQ(part.cuts.size(), 1u);
  EXPECT_TRUE(part.images.empty());
  // The text "second" sets the second-material flag. Upright "yes" is not a boolean and reads as
  // false.
  EXPECT_TRUE(part.second_material);
  EXPECT_FALSE(part.upright);
  EXPECT_EQ(part.preview, parse(R"({"color":"#abc","pos":[1,2,3]})"));
  const Json written = to_json(part);
  EXPECT_EQ(written["pos"], parse("[1,2,3]"));
  EXPECT_EQ(written["material"], "second");
}

TEST(Parts, FailedBuildHasNoParts) {
  const BuildResult result = build_result_from_json(parse(R"({"error":"Set a width.","parts":[{"id":"x"}]})"));
  EXPECT_TRUE(result.parts.empty());
  EXPECT_EQ(to_json(result), parse(R"({"parts":[],"stats":[],"error":"Set a width."})"));
}

TEST(CutParts, MirroringFlipsGeometryPicturesAndBox) {
  CutPart part;
  part.outline = {{{0, 0}, {10, 0}, {10, 5}}};
  part.bbox = bounding_box(part.outline);
  part.images = {{"data:image/png;base64,AA==", 2, 1, 3, 2, Polygon{{2, 1}, {5, 1}, {5, 3}}, false, false}};
  const CutPart mirrored = mirror_cut_part(part);
  // Mirroring negates x and reverses the point order, so (0,0),(10,0),(10,5) becomes
  // (-10,5),(-10,0),(0,0).
  EXPECT_EQ(mirrored.outline[0], (Polygon{{-10, 5}, {-10, 0}, {0, 0}}));
  // The picture spans x 2..5, so its mirrored left edge is -5 and its flip flag is toggled.
  EXPECT_EQ(mirrored.images[0].x, -5);
  EXPECT_TRUE(mirrored.images[0].flip);
  EXPECT_EQ(*mirrored.images[0].clip, (Polygon{{-5, 3}, {-5, 1}, {-2, 1}}));
  EXPECT_EQ(mirrored.bbox.x0, -10);
  EXPECT_EQ(mirrored.bbox.x1, 0);
  EXPECT_EQ(to_json(mirror_cut_part(mirrored)), to_json(part));
}

TEST(Layouts, RoundTrip) {
  const Json stored = parse(R"({"width":600,"height":400,"items":[{"pt":{"src":{"id":"a","name":"A","outer":[[0,0],[1,0],[1,1]],
      "holes":[],"cuts":[],"score":[],"engrave":[],"images":[]},"id":"a","name":"A","outline":[[[0,0],[1,0],[1,1]]],"inner":[],
      "cuts":[],"score":[],"engrave":[],"images":[],"bbox":{"x0":0,"y0":0,"x1":1,"y1":1},"kerf":[0.1,0.2],"turned":90},
      "i":-1,"w":1,"h":1,"ox":5,"oy":6}],"sheets":[{"x":0,"y":0,"w":600,"h":400,"label":"Sheet 1 of 1"}]})");
  // Every field, including kerf, turned and the sheet labels, must be written back exactly as it
  // was read.
  EXPECT_EQ(to_json(layout_from_json(stored)), stored);
}

// ---- Ids and encodings ----

TEST(Ids, RandomUuidsAndLocalIds) {
  std::uint64_t next = 0;
  const RandomSource counting = [&next] { return next++ == 0 ? ~0ull : 0ull; };
  // The source first returns all ones and then zeros. The version digit 4 and the variant digit 8
  // are written over those bits.
  EXPECT_EQ(new_id(counting), "ffffffff-ffff-4fff-8000-000000000000");
  const std::string local = new_local_id([] { return 0x0123456789abcdefull; });
  EXPECT_EQ(local, "local-01234567-89ab-4def-8123-456789abcdef");
  EXPECT_EQ(iso_time(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(iso_time(1767225600123), "2026-01-01T00:00:00.123Z");
}

TEST(Base64, RoundTripsAndRefusesDamagedText) {
  for (std::string bytes : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string("\0\xff\x10", 3)})
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  // Missing padding, padding before data and an inner space are each refused.
  EXPECT_FALSE(base64_decode("Zm8"));
  EXPECT_FALSE(base64_decode("Zm=8"));
  EXPECT_FALSE(base64_decode("Zm 8"));
}

}  // namespace
}  // namespace corvane::model
