// The box's figures for known settings: part names, strip length, radii, tabs, slots, messages.
#include <gtest/gtest.h>

#include <cmath>

#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/model.h"

namespace corvane::hingebox {
namespace {

// Applies the given JSON record over the default settings, so each case names only what it changes
// from the defaults.
BoxParams with(const char* json) { return overlay(defaults(), Json::parse(json)); }

// Lists the part names in build order from the build result of the computed model, so a test can
// check which parts a setting produces and in what order.
std::vector<std::string> part_names(const BoxParams& p) {
  std::vector<std::string> names;
  for (const model::Part& part : to_build_result(p, compute_model(p)).parts) names.push_back(part.name);
  return names;
}

// Pins the figures of the default box: strip length, corner radius, body height, tab counts,
// columns, base slots and part names.
TEST(HingeBoxModel, DefaultsGiveTheKnownBox) {
  const Model m = compute_model(defaults());
  ASSERT_TRUE(m.ok()) << m.error.message;
  EXPECT_NEAR(m.L, 409.372, 0.001);
  EXPECT_DOUBLE_EQ(m.r_n, 22.5);
  EXPECT_DOUBLE_EQ(m.h_body, 64);
  std::vector<std::size_t> tabs;
  for (const CoreEdge& e : m.core.edges) tabs.push_back(e.tabs.size());
  // Tab counts per core edge, in edge order; a change in how tabs are spread along an edge shows
  // up here.
  EXPECT_EQ(tabs, (std::vector<std::size_t>{2, 1, 3, 1}));
  EXPECT_EQ(m.cols.size(), 60u);
  ASSERT_FALSE(m.plates.empty());
  const Plate& base = m.plates.front();
  EXPECT_EQ(base.name, "BASE");
  ASSERT_EQ(base.slots.size(), 7u);
  // Slots are measured by their bounding box, so "along" and "across" are the larger and smaller
  // side whatever way a slot lies; all seven share one size.
  for (const Polygon& slot : base.slots) {
    const geometry::Box box = geometry::box_of(slot);
    const double along = std::max(box.width(), box.height()), across = std::min(box.width(), box.height());
    EXPECT_NEAR(along, 9.95, 1e-9);
    EXPECT_NEAR(across, 2.95, 1e-9);
  }
  EXPECT_EQ(part_names(defaults()), (std::vector<std::string>{"WALL", "BASE", "LID", "LID LIP"}));
}

// With split 2 the wall is cut as two pieces, named A and B and listed first.
TEST(HingeBoxModel, SplitGivesTwoHalves) {
  const auto names = part_names(with(R"({"split":2})"));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "WALL A");
  EXPECT_EQ(names[1], "WALL B");
}

// One validation case: a settings record, the code it should give and the exact message.
struct ErrorCase {
  const char* params;
  BuildError code;
  const char* error;  // empty: builds
};

TEST(HingeBoxModel, ValidationCodesAndMessages) {
  const ErrorCase cases[] = {
      {R"({"R":3})", BuildError::radius_too_small, "Corner radius must be at least 4 mm for 3 mm material."},
      {R"({"R":4})", BuildError::none, ""},
      {R"({"W":40})", BuildError::radius_too_large,
       "Corner radius is larger than half the width or depth. Lower the radius or enlarge the box."},
      {R"({"K":2.5,"slotClr":-0.5})", BuildError::slots_collapse,
       "Joint clearance collapses the tab slots after kerf compensation. Increase clearance or reduce kerf."},
      {R"({"pitch":1.0})", BuildError::hinge,
       "Slit spacing is too tight for this slot width. Increase the spacing or narrow the slots."},
      {R"({"shape":"cyl","dia":30,"cylFlats":16})", BuildError::cylinder_too_small,
       "Diameter is too small for this many tab flats. Increase the diameter or reduce the flats."},
      {R"({"lid":"cap","capH":80})", BuildError::cap_too_tall, "The cap lid is taller than the box. Make the cap lower."},
      {R"({"H":14})", BuildError::too_short, "The box is too short for this bridge size. Increase height or reduce the bridge."},
  };
  // Both code and message are compared, so rewording a message fails here just as changing a code
  // does.
  for (const ErrorCase& c : cases) {
    const Model m = compute_model(with(c.params));
    EXPECT_EQ(m.error.code, c.code) << c.params;
    EXPECT_EQ(m.error.message, c.error) << c.params;
  }
  // The too-tight pitch is reported as a hinge error, with the hinge's own reason kept in
  // hinge_error.
  EXPECT_EQ(compute_model(with(R"({"pitch":1.0})")).hinge_error, hinges::HingeError::spacing_too_tight);
}

// A NaN height is refused with a message that names the field H.
TEST(HingeBoxModel, NotFiniteNumberNamesTheField) {
  BoxParams p = defaults();
  p.H = std::nan("");
  EXPECT_EQ(compute_model(p).error.message, "H needs a finite number.");
}

// Eight dividers across a 100 mm width are cut down to 5, and a note says why.
TEST(HingeBoxModel, DividersShrinkToTwelveMillimetreCompartments) {
  const Model m = compute_model(with(R"({"W":100,"divX":8})"));
  ASSERT_TRUE(m.ok()) << m.error.message;
  bool found = false;
  for (const ModelNote& n : m.issues)
    if (n.text == "Only 5 dividers fit with compartments at least 12 mm wide, so the rest were left out.") found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(m.dividers.size(), 5u);
}

// A 100 mm cylinder with a fixed lid has 6 core edges: edge 0 is 14 mm long with no tab, and each
// of the other 5 carries one.
TEST(HingeBoxModel, CylinderFlatsCarryOneTabEachButTheSeam) {
  const Model m = compute_model(with(R"({"shape":"cyl","dia":100,"H":120,"lid":"fixed"})"));
  ASSERT_TRUE(m.ok()) << m.error.message;
  ASSERT_EQ(m.core.edges.size(), 6u);
  EXPECT_NEAR(m.core.edges[0].len, 14, 1e-9);
  EXPECT_TRUE(m.core.edges[0].tabs.empty());
  for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(m.core.edges[k].tabs.size(), 1u);
}

// Each lid kind and option adds its parts in a fixed order, and the lists are compared whole.
TEST(HingeBoxModel, LidKindsAndOpeningsGiveTheirParts) {
  struct Case {
    const char* params;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {R"({"lid":"open"})", {"WALL", "BASE"}},
      {R"({"lid":"fixed","lidHole":"rim","lidWindow":true})", {"WALL", "BASE", "LID", "WINDOW"}},
      {R"({"lid":"removable","lidSteps":2})", {"WALL", "BASE", "LID", "LID LIP", "LID STEP 1", "LID STEP 2"}},
      {R"({"lid":"cap"})", {"WALL", "BASE", "CAP WALL", "CAP TOP"}},
      {R"({"lid":"cap","lidHole":"rim","lidWindow":true})", {"WALL", "BASE", "WINDOW", "CAP WALL", "CAP TOP"}},
      {R"({"baseRing":true})", {"WALL", "BASE", "BASE RING", "LID", "LID LIP"}},
      {R"({"testStrip":true})", {"WALL", "BASE", "LID", "LID LIP", "BEND TEST"}},
  };
  for (const Case& c : cases) EXPECT_EQ(part_names(with(c.params)), c.names) << c.params;
}

// A flip lid carries flip data with a positive angle, and its LID plate has band slots and one
// opening for the finger hole.
TEST(HingeBoxModel, FlipLidHasABandAndAnAngle) {
  const Model m = compute_model(with(R"({"lid":"flip","W":150,"D":110,"lidHole":"finger"})"));
  ASSERT_TRUE(m.ok()) << m.error.message;
  ASSERT_TRUE(m.flip);
  EXPECT_GT(m.flip->angle, 0);
  const auto lid = std::find_if(m.plates.begin(), m.plates.end(), [](const Plate& p) { return p.name == "LID"; });
  ASSERT_NE(lid, m.plates.end());
  EXPECT_FALSE(lid->band_slots.empty());
  EXPECT_EQ(lid->openings.size(), 1u);
}

TEST(HingeBoxModel, TissueSlotOfTheRegularTissueBox) {
  const Model m = compute_model(with(R"({"W":236,"D":121,"H":79,"R":19,"lidHole":"tissue"})"));
  ASSERT_TRUE(m.ok()) << m.error.message;
  // LID is the second plate here, and its one opening is measured by its bounding box.
  const Plate& lid = m.plates[1];
  ASSERT_EQ(lid.name, "LID");
  ASSERT_EQ(lid.openings.size(), 1u);
  const geometry::Box box = geometry::box_of(lid.openings[0]);
  // Drawn shrunk by half the kerf all round.
  EXPECT_NEAR(box.width(), 130 - 0.15, 1e-6);
  EXPECT_NEAR(box.height(), 31 - 0.15, 1e-6);
}

TEST(HingeBoxModel, RunawaySettingsAreRefusedWithTheSettingNamed) {
  // Oversized settings with a very fine pitch are refused, and the message mentions Spacing.
  const Model m = compute_model(with(R"({"W":3000,"D":3000,"H":3000,"R":1400,"pitch":0.4,"slotW":0.05,"K":0,"slit":1,"bridge":0.2})"));
  ASSERT_FALSE(m.ok());
  EXPECT_NE(m.error.message.find("Spacing"), std::string::npos) << m.error.message;
}

}  // namespace
}  // namespace corvane::hingebox
