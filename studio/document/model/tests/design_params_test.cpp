/*
 * Checks how stored design records are normalised and combined. Sheet and job settings are cleaned
 * into bounded values with defaults, and layer switches and stored fields are merged onto defaults
 * key by key. Setup values from an old record are carried into a new one, and unknown fields
 * survive a round trip in their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "studio/document/model/design_params.h"

namespace corvane::model {
namespace {

Json parse(const char* text) { return Json::parse(text); }

struct SheetCase {
  const char* stored;
  const char* cleaned;
};

class CleanExtras : public testing::TestWithParam<SheetCase> {};

TEST_P(CleanExtras, KeepsOnlyKnownFieldsWithinTheirRanges) {
  EXPECT_EQ(to_json(clean_extras(parse(GetParam().stored))), parse(GetParam().cleaned)) << GetParam().stored;
}

constexpr const char* kBase = R"({"nest":"box","calibration":false,"labels":false,"copies":1})";

// Copies are kept within 1..50 and rounded half up (2.5 gives 3), and a text "7" falls back to 1.
// kerfY is clamped to 0..2 and minFeature to at most 50. Only the nest and rotate choices shown
// here survive, and non-boolean flags fall back to their defaults. kerfXY and repair are written
// only when stored as booleans, and unknown keys are dropped.
INSTANTIATE_TEST_SUITE_P(
    StoredSheets, CleanExtras,
    testing::Values(SheetCase{"{}", kBase}, SheetCase{"null", kBase}, SheetCase{"[1,2]", kBase},
                    SheetCase{R"({"copies":0})", kBase},
                    SheetCase{R"({"copies":51})", R"({"nest":"box","calibration":false,"labels":false,"copies":50})"},
                    SheetCase{R"({"copies":2.6})", R"({"nest":"box","calibration":false,"labels":false,"copies":3})"},
                    SheetCase{R"({"copies":2.5})", R"({"nest":"box","calibration":false,"labels":false,"copies":3})"},
                    SheetCase{R"({"copies":"7"})", kBase},
                    SheetCase{R"({"kerfY":5})",
                              R"({"nest":"box","calibration":false,"labels":false,"copies":1,"kerfY":2})"},
                    SheetCase{R"({"kerfY":-1})",
                              R"({"nest":"box","calibration":false,"labels":false,"copies":1,"kerfY":0})"},
                    SheetCase{R"({"minFeature":80})",
                              R"({"nest":"box","calibration":false,"labels":false,"copies":1,"minFeature":50})"},
                    SheetCase{R"({"nest":"shape"})", kBase},
                    SheetCase{R"({"nest":"outline"})", R"({"nest":"outline","calibration":false,"labels":false,"copies":1})"},
                    SheetCase{R"({"rotate":"quarter"})", kBase},
                    SheetCase{R"({"rotate":"half"})",
                              R"({"nest":"box","calibration":false,"labels":false,"copies":1,"rotate":"half"})"},
                    SheetCase{R"({"calibration":"yes","labels":1,"repair":false})", kBase},
                    SheetCase{R"({"calibration":true,"repair":true,"kerfXY":false,"extra":3})",
                              R"({"nest":"box","calibration":true,"labels":false,"copies":1,"kerfXY":false,"repair":true})"}));

// Pads each name with two leading spaces and one trailing space before the separator, so clean_job
// must trim every name. For example, count 2 with "\n" gives "  name 1 \n  name 2 \n".
std::string numbered_lines(int count, const char* separator) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "  name " + std::to_string(i) + " " + separator;
  return text;
}

// The separator puts a whitespace-only line between names. Those lines are dropped before the
// 60-name limit applies, so names 61 to 80 are cut.
TEST(CleanJob, KeepsTheFirstSixtyNonBlankTrimmedNames) {
  const JobOptions job = clean_job(Json{{"mirror", true}, {"names", numbered_lines(80, "\n \t\n")}});
  const auto names = job.name_list();
  ASSERT_EQ(names.size(), 60u);
  EXPECT_EQ(names.front(), "name 1");
  EXPECT_EQ(names.back(), "name 60");
  EXPECT_TRUE(job.mirror);
}

TEST(CleanJob, ReadsEveryKindOfLineBreak) {
  // CRLF, lone CR and LF all become LF, and the trailing empty lines are removed.
  EXPECT_EQ(clean_job(Json{{"names", "Ann\r\nBo\rCy\n\n"}}).names, "Ann\nBo\nCy");
}

TEST(CleanJob, CutsTheTextAtThreeThousandCharactersNotBytes) {
  // 2999 two-byte characters and then a name: the cut falls inside the name, never inside a character.
  std::string text;
  for (int i = 0; i < 2999; ++i) text += "\xC3\xA9";
  text += "XYZ";
  const JobOptions job = clean_job(Json{{"names", text}});
  // 2999 two-byte characters plus 'X' make 3000 characters in 5999 bytes.
  EXPECT_EQ(job.names.size(), 2999u * 2 + 1);
  EXPECT_EQ(job.names.back(), 'X');
}

TEST(CleanJob, DefaultsForDamagedRecords) {
  EXPECT_EQ(to_json(clean_job(parse(R"({"mirror":"true","names":42})"))), parse(R"({"mirror":false,"names":""})"));
}

TEST(LayerSwitches, MergeKeyByKey) {
  // Every layer starts visible and exported, and an object overrides only the keys it has. The
  // non-object "slots" and the numeric "vis" are ignored.
  const LayerSwitches layers = merge_layer_switches(parse(R"({"hinge":{"exp":false},"slots":"off","labels":{"vis":0}})"));
  EXPECT_EQ(to_json(layers), parse(R"({"outline":{"vis":true,"exp":true},"slots":{"vis":true,"exp":true},
      "hinge":{"vis":true,"exp":false},"labels":{"vis":true,"exp":true}})"));
}

TEST(DesignParams, UnknownFieldsSurviveARoundTripInOrder) {
  const Json stored = parse(R"({"zeta":1,"name":"Box","custom":{"deep":[1,{"x":2}]},"alpha":null})");
  const DesignParams params = design_params_from_json(stored);
  EXPECT_EQ(to_json(params).dump(), stored.dump());
  EXPECT_EQ(params.text("name"), "Box");
  EXPECT_FALSE(params.number("name"));
}

TEST(DesignParams, WithMakesANewRecordAndLeavesTheOldOne) {
  const DesignParams before(parse(R"({"T":3,"K":0.15})"));
  const DesignParams after = before.with("T", 4);
  EXPECT_EQ(before.number("T"), 3);
  EXPECT_EQ(after.json().dump(), R"({"T":4,"K":0.15})");
}

TEST(DesignParams, SheetAndJobViewsAreNormalised) {
  // A copies value of 99 is clamped to 50, an unknown fit mode becomes off and 0 sheets becomes 1.
  // An absent job gives no view.
  const DesignParams params(parse(R"({"sheet":{"copies":99},"fit":{"mode":"sometimes","sheets":0}})"));
  EXPECT_EQ(params.sheet()->copies, 50);
  EXPECT_FALSE(params.job());
  EXPECT_EQ(params.fit()->mode, FitMode::off);
  EXPECT_EQ(params.fit()->sheets, 1);
}

TEST(MergeParams, StoredFieldsOverDefaultsWithLayersKeyByKey) {
  const DesignParams defaults(parse(R"({"name":"Box","T":3,"layers":{"outline":{"vis":true,"exp":true},
      "slots":{"vis":true,"exp":false},"hinge":{"vis":true,"exp":true},"labels":{"vis":false,"exp":true}}})"));
  // T comes from the stored record. hinge.vis is replaced while hinge.exp keeps its default, and
  // the unknown "extra" is appended after the default keys.
  EXPECT_EQ(merge_params(defaults, parse(R"({"T":6,"extra":[1],"layers":{"hinge":{"vis":false}}})")).json(),
            parse(R"({"name":"Box","T":6,"layers":{"outline":{"vis":true,"exp":true},"slots":{"vis":true,"exp":false},
                "hinge":{"vis":false,"exp":true},"labels":{"vis":false,"exp":true}},"extra":[1]})"));
  EXPECT_EQ(merge_params(defaults, parse("[]")).json(), defaults.json());
}

TEST(KeepSetup, CopiesOnlyFieldsTheNewRecordHas) {
  const DesignParams previous(parse(R"({"material":"mdf3","T":6,"K":0.2,"Ky":0.3,"gap":8,"name":"Old",
      "sheet":{"kerfXY":true,"kerfY":0.3,"rotate":"none","copies":9}})"));
  const DesignParams next(parse(R"({"name":"New","material":"birch3","T":3,"K":0.15,"labels":true})"));
  // Previous values replace next's only for setup keys that next already has (material, T, K).
  // Name stays "New", and Ky, gap and sheet, which next lacks, are not added.
  EXPECT_EQ(keep_setup(previous, next).json(),
            parse(R"({"name":"New","material":"mdf3","T":6,"K":0.2,"labels":true})"));
}

TEST(KeepSetup, CarriesSheetSettingsOnlyBetweenSheets) {
  const DesignParams previous(parse(R"({"T":6,"sheet":{"kerfXY":true,"kerfY":0.3,"rotate":"none","copies":9},
      "bedW":{"w":[1,2]}})"));
  const DesignParams next(parse(R"({"T":3,"bedW":null,"sheet":{"copies":2,"minFeature":1}})"));
  // bedW, which next holds as null, takes the previous value. Inside sheet, next keeps its own
  // copies and minFeature and gains the previous kerfXY, kerfY and rotate.
  EXPECT_EQ(keep_setup(previous, next).json(),
            parse(R"({"T":6,"bedW":{"w":[1,2]},"sheet":{"copies":2,"minFeature":1,"kerfXY":true,"kerfY":0.3,"rotate":"none"}})"));
}

TEST(KeepSetup, UndefinedPreviousValuesAreNotCopied) {
  const DesignParams previous(parse(R"({"T":null})"));
  const DesignParams next(parse(R"({"T":3,"sheet":{}})"));
  // A null previous value does not overwrite 3, and next's empty sheet stays as it is.
  EXPECT_EQ(keep_setup(previous, next).json(), next.json());
}

}  // namespace
}  // namespace corvane::model
