/*
 * Checks the cleaning of ornament input. clean_decor_json and clean_decor clamp or round each
 * decoration field, fall back to a default on an unknown choice, drop fields and entries they
 * cannot keep, and cap the list. clean_art keeps only path data that parses and stays within its
 * frame, path count and text limits. own_art_from_path frames a single path by its own box. Every
 * decoration case starts from user(), so each row changes one field.
 */
#include <gtest/gtest.h>

#include <string>

#include "studio/hinges/ornaments/decoration.h"

namespace corvane::hinges {
namespace {

// Builds a decoration that passes cleaning: a 10 × 10 drawing with one line, on surface LID. An
// object `fields` is merged over it so its keys override the base; anything else leaves the base
// as is.
Json user(const Json& fields) {
  Json art{{"w", 10}, {"h", 10}, {"paths", Json::array()}};
  art["paths"].push_back(Json{{"d", "M0,0 L10,10"}});
  Json d{{"src", "user"}, {"own", Json{{"art", art}}}, {"surface", "LID"}};
  if (fields.is_object()) d.update(fields);
  return d;
}

TEST(CleanDecor, ClampsNumbersAndDefaultsChoices) {
  struct Case {
    Json in;
    const char* key;
    Json expected;
  };
  // Each row sets one field and reads it back. For region, corners (0.2, 0.6) and (0.1, 0.30004)
  // come back as the low corner then the high one, rounded: {0.1, 0.3, 0.2, 0.6}.
  const Case cases[] = {
      {{{"size", 500}}, "size", 100},
      {{{"size", 1}}, "size", 5},
      {{{"x", -300}}, "x", -100},
      {{{"rotate", 400}}, "rotate", 180},
      {{{"spacing", -5}}, "spacing", 0},
      {{{"stroke", 0.05}}, "stroke", 0.2},
      {{{"margin", 99}}, "margin", 50},
      {{{"density", 2.6}}, "density", 3},
      {{{"density", 1.2}}, "density", 1},
      {{{"density", "fine"}}, "density", 3},
      {{{"op", "burn"}}, "op", "score"},
      {{{"op", "engrave"}}, "op", "engrave"},
      {{{"layout", "spiral"}}, "layout", "single"},
      {{{"layout", "corners"}}, "layout", "corners"},
      {{{"align", "middle"}}, "align", "center"},
      {{{"mirror", "yes"}}, "mirror", false},
      {{{"stretch", 2.34567}}, "stretch", 2.346},
      {{{"stretch", 50}}, "stretch", 10},
      {{{"id", std::string(60, 'a')}}, "id", std::string(40, 'a')},
      {{}, "id", "d1"},
      {{{"region", {0.2, 0.6, 0.1, 0.30004}}}, "region", Json::array({0.1, 0.3, 0.2, 0.6})},
  };
  for (const Case& c : cases) {
    const Json out = clean_decor_json(Json::array({user(c.in)}));
    ASSERT_EQ(out.size(), 1u) << c.in.dump();
    EXPECT_EQ(out[0][c.key], c.expected) << c.in.dump();
  }
  // Pins the table's length, so a lost row fails the test.
  EXPECT_EQ(std::size(cases), 21u);
}

TEST(CleanDecor, DropsWhatCannotBeKept) {
  const Json regions_dropped[] = {Json::array({0, 0, 1, 1}), Json::array({0.5, 0, 0.51, 1}), Json::array({0, 0, 1})};
  for (const Json& region : regions_dropped)
    EXPECT_FALSE(clean_decor_json(Json::array({user({{"region", region}})}))[0].contains("region")) << region.dump();
  EXPECT_FALSE(clean_decor_json(Json::array({user({})}))[0].contains("stretch"));

  // The first four entries fail: an unknown source, a user entry without own art, a non-object,
  // and art of zero width. Ids still count them, so the first kept entry is d5. Own art without a
  // name gets the default name.
  Json list = Json::array({Json{{"src", "no-such-ornament"}}, Json{{"src", "user"}}, 3, user({{"own", {{"art", {{"w", 0}}}}}})});
  for (int i = 0; i < 30; ++i) list.push_back(user({}));
  const std::vector<Decoration> kept = clean_decor(list);
  ASSERT_EQ(kept.size(), kMaxDecorations);
  EXPECT_EQ(kept.front().id, "d5");
  EXPECT_EQ(kept.front().own->name, "My ornament");
}

TEST(CleanArt, KeepsOnlyPathsThatParse) {
  struct Case {
    const char* d;
    bool kept;
  };
  const Case cases[] = {
      {"M0 0 H5 V5 C1 1 2 2 3 3 S4 4 5 5 Q1 1 2 2 T3 3 A5 5 0 0 1 10 10 Z", true},
      {"m1 1 l1 1 h1 v1 c1 1 2 2 3 3 s1 1 2 2 q1 1 2 2 t1 1 a2 3 30 1 0 4 4 z", true},
      {"M-1.5e1,+2E-1 L.5.5", true},
      {"M0 0 L10 10 <script>", false},
      {"L10 10", false},
      {"M0 0 L 1e999 0", false},
      {"M0 0 L 10", false},
      {"M0 0 X 10 10", false},
      {"M0 0", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The second path, filled and at level 7, parses in every case; it comes back last with level
    // 1.
    const OrnamentArt art{10, 10, {{c.d, false, 1}, {"M0,0 L1,1", true, 7}}};
    const std::optional<OrnamentArt> out = clean_art(art);
    ASSERT_TRUE(out) << c.d;
    EXPECT_EQ(out->paths.size(), c.kept ? 2u : 1u) << c.d;
    EXPECT_TRUE(out->paths.back().fill);
    EXPECT_EQ(out->paths.back().level, 1);
  }
  EXPECT_EQ(std::size(cases), 10u);
}

TEST(CleanArt, HoldsItsBounds) {
  for (const Json& frame : {Json{{"w", 0}, {"h", 5}}, Json{{"w", 100001}, {"h", 5}}, Json{{"w", -1}, {"h", 5}},
                            Json{{"w", "5"}, {"h", 5}}}) {
    Json art = frame;
    art["paths"] = Json::array({{{"d", "M0 0 L1 1"}}});
    EXPECT_FALSE(clean_art(art)) << frame.dump();
  }
  EXPECT_FALSE(clean_art(Json{{"w", 5}, {"h", 5}, {"paths", Json::array({{{"d", "M0 0"}}})}}));

  OrnamentArt many{10, 10, std::vector<OrnamentPath>(kMaxOwnPaths + 10, {"M0 0 L1 1", false, 2})};
  EXPECT_EQ(clean_art(many)->paths.size(), kMaxOwnPaths);
  std::string big = "M0 0";
  while (big.size() < 150000) big += " L1 1";
  // The short fourth path is dropped as well, because reading ends at the third path rather than
  // skipping it.
  OrnamentArt heavy{10, 10, {{big, false, 3}, {big, false, 1}, {big, false, 1}, {"M0 0 L2 2", false, 1}}};
  const std::optional<OrnamentArt> cut = clean_art(heavy);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->paths.size(), 2u);  // the third would pass 400,000 characters; reading stops there
  EXPECT_EQ(cut->paths.front().level, 3);
}

}  // namespace
}  // namespace corvane::hinges

namespace corvane::hinges {
namespace {

TEST(OwnArt, IsMovedToTheOriginWithItsBoxAsFrame) {
  // The box of all points, the control point included, runs from 10 to 40 by 10 to 30. The drawing
  // is shifted by (−10, −10) and framed 30 × 20, and the name is trimmed.
  const OwnArtRead read = own_art_from_path("M10 10 L20 30 Q30 10 40 30", "  Vine ");
  ASSERT_TRUE(read.own);
  EXPECT_EQ(read.own->name, "Vine");
  EXPECT_DOUBLE_EQ(read.own->art.w, 30);
  EXPECT_DOUBLE_EQ(read.own->art.h, 20);
  EXPECT_EQ(read.own->art.paths.front().d.substr(0, 8), "M0 0L10 ");
  EXPECT_EQ(own_art_from_path("M0 0 L1e999 0", "").error, "The path data is not valid.");
  EXPECT_EQ(own_art_from_path("M0 0 L1 1", "").own->name, "My ornament");
}

}  // namespace
}  // namespace corvane::hinges
