/*
 * Checks how studio documents are created and how stored JSON is opened. It covers which faults
 * refuse a document and in what order, how a version-0 record is upgraded before checking, and how
 * nodes, assets and values are repaired or dropped instead of refused. Opening answers a variant
 * holding either a StudioDocument or an OpenFailure with a message; open_message and open_ok read
 * that variant for the tests. Large and deeply nested inputs show that limits on depth and node
 * count come back as messages. A seeded pass replaces values one at a time and requires that
 * opening never throws.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "studio/document/geometry/mulberry32.h"
#include "studio/document/model/studio_document.h"

namespace corvane::model {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// Serialises a freshly created version-1 document with fixed id, name and time. Tests patch or
// erase fields of this base.
Json new_document_json() {
  CreateDocumentOptions options;
  options.id = "doc-1";
  options.name = "Coasters";
  options.now = "2026-01-01T00:00:00.000Z";
  return to_json(create_studio_document(options));
}

// Built by moving, never copying: copying a deep value would itself recurse.
Json group(Json child) {
  Json node{{"id", ""}, {"type", "group"}, {"transform", kIdentityTransform}, {"layer", 0}};
  node["children"] = Json::array();
  node["children"].push_back(std::move(child));
  return node;
}

// Nested groups `levels` deep under the root, with `leaf` at the bottom.
Json nested_root(std::size_t levels, Json leaf) {
  Json node = std::move(leaf);
  for (std::size_t i = 0; i < levels; ++i) node = group(std::move(node));
  // The root is one more group on top, renamed root, so the tree holds levels plus one groups in
  // all.
  Json root = group(std::move(node));
  root["id"] = "root";
  return root;
}

// Reduces an open result to its failure message, or the word opened on success, so cases compare
// as plain strings.
std::string open_message(const Json& stored) {
  const auto opened = open_studio_document(stored);
  if (const auto* failure = std::get_if<OpenFailure>(&opened)) return failure->message;
  return "opened";
}

// Records a failure when opening refuses. std::get then throws bad_variant_access, which ends the
// test.
StudioDocument open_ok(const Json& stored) {
  auto opened = open_studio_document(stored);
  if (const auto* failure = std::get_if<OpenFailure>(&opened)) ADD_FAILURE() << failure->message;
  return std::get<StudioDocument>(std::move(opened));
}

// One refusal case: a label printed on failure, a patch over the base document and the expected
// message.
struct OpenCase {
  const char* label;
  const char* patch;  // JSON merge patch over a fresh version 1 document
  const char* message;
};

class OpenStudioDocument : public testing::TestWithParam<OpenCase> {};

// Merge patch rules apply. A null in the patch removes the key, so root null leaves no root at
// all, and an array replaces the stored array whole.
TEST_P(OpenStudioDocument, RefusesWithTheFirstProblemInOrder) {
  Json stored = new_document_json();
  stored.merge_patch(parse(GetParam().patch));
  EXPECT_EQ(open_message(stored), GetParam().message) << GetParam().label;
}

// Twenty-nine empty layers, one short of the 30 a new document holds.
constexpr const char* kCutLayers29 = R"({"cutLayers":[{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},
    {},{},{},{},{},{},{},{},{}]})";
// A clone with a numeric source two groups down is refused, so clone checks reach into nested
// groups.
constexpr const char* kNumericCloneTwoDeep = R"({"root":{"children":[{"id":"g1","type":"group","children":[
    {"id":"g2","type":"group","children":[{"id":"c","type":"clone","source":7}]}]}]}})";
// A clone whose text source names no node, inside a hidden group, still opens.
constexpr const char* kStringCloneInHiddenGroup = R"({"root":{"children":[{"id":"g1","type":"group","hidden":true,
    "children":[{"id":"c","type":"clone","source":"gone"}]}]}})";

// Where a patch breaks two fields, as id with units, the message shows which check runs first. A
// newer version is reported before any other fault.
INSTANTIATE_TEST_SUITE_P(
    Documents, OpenStudioDocument,
    testing::Values(
        OpenCase{"valid", "{}", "opened"},
        OpenCase{"newer version wins over every other fault",
                 R"({"schemaVersion":2,"id":null,"sheets":[],"cutLayers":[]})",
                 "This document was made by a newer version of Corvane. Reload the app to update it."},
        OpenCase{"negative version", R"({"schemaVersion":-1})", "No migration from document version -1."},
        OpenCase{"fractional version", R"({"schemaVersion":0.5})", "No migration from document version 0.5."},
        OpenCase{"text version", R"({"schemaVersion":"1"})", "No migration from document version \"1\"."},
        OpenCase{"empty id", R"({"id":""})", "This is not a Corvane document (no id)."},
        OpenCase{"id before units", R"({"id":3,"units":"furlong"})", "This is not a Corvane document (no id)."},
        OpenCase{"numeric name", R"({"name":5})", "This is not a Corvane document (no name)."},
        OpenCase{"unknown units", R"({"units":"furlong"})", "This is not a Corvane document (unknown units)."},
        OpenCase{"no sheets", R"({"sheets":[]})", "This is not a Corvane document (no sheets)."},
        OpenCase{"sheet of zero width", R"({"sheets":[{"x":0,"y":0,"w":0,"h":10}]})",
                 "This is not a Corvane document (bad sheet size)."},
        OpenCase{"sheet position as text", R"({"sheets":[{"x":"0","y":0,"w":10,"h":10}]})",
                 "This is not a Corvane document (bad sheet size)."},
        OpenCase{"29 cut layers", kCutLayers29, "This is not a Corvane document (cut layers)."},
        OpenCase{"no root", R"({"root":null})", "This is not a Corvane document (no scene)."},
        OpenCase{"root without children", R"({"root":{"children":null}})", "This is not a Corvane document (no scene)."},
        OpenCase{"numeric clone source two groups deep", kNumericCloneTwoDeep,
                 "This is not a Corvane document (clone without an original)."},
        OpenCase{"clone of a missing node is still a clone", kStringCloneInHiddenGroup, "opened"}));

// Any top-level value that is not an object is reported as empty.
TEST(OpenStudioDocument, NotAnObjectIsEmpty) {
  EXPECT_EQ(open_message(Json::array()), "This is not a Corvane document (empty).");
  EXPECT_EQ(open_message(Json("doc")), "This is not a Corvane document (empty).");
}

// Without schemaVersion the record is treated as version 0 and upgraded before any check. The 29
// layers become 30, and layer 4 equals the default for index 4. Unknown units become mm, the old
// layers list becomes the root's children and is removed, and a missing grid gets size 10.
TEST(OpenStudioDocument, VersionZeroIsUpgradedBeforeValidation) {
  Json stored = new_document_json();
  stored.merge_patch(parse(kCutLayers29));
  stored.erase("schemaVersion");
  stored.erase("root");
  stored.erase("grid");
  stored.erase("view");
  stored["units"] = "furlong";
  stored["layers"] = parse(R"([{"id":"a","type":"shape","shape":{"kind":"ellipse","rx":5,"ry":5}}])");
  const StudioDocument document = open_ok(stored);
  EXPECT_EQ(document.schemaVersion, 1);
  EXPECT_EQ(document.units, Unit::mm);
  ASSERT_EQ(document.cutLayers.size(), 30u);
  EXPECT_EQ(to_json(document.cutLayers[4]), to_json(default_cut_layer(4)));
  ASSERT_EQ(document.root.children.size(), 1u);
  EXPECT_EQ(document.root.children[0].id, "a");
  EXPECT_EQ(document.grid.size, 10);
  EXPECT_FALSE(to_json(document).contains("layers"));
}

// The upgrade does not invent a scene: with neither root nor an old layers list the record is
// still refused.
TEST(OpenStudioDocument, VersionZeroStillNeedsAScene) {
  Json stored = new_document_json();
  stored.erase("schemaVersion");
  stored.erase("root");
  EXPECT_EQ(open_message(stored), "This is not a Corvane document (no scene).");
}

// Opening a new document and serialising it again gives back identical JSON.
TEST(OpenStudioDocument, ARoundTripKeepsTheDocument) {
  const Json created = new_document_json();
  EXPECT_EQ(to_json(open_ok(created)), created);
}

// kMaxGroupDepth minus one groups under the root open, and kMaxGroupDepth are refused. The
// 50,000-deep tree checks that even extreme depth is answered with the message.
TEST(OpenStudioDocument, GroupNestingIsCappedWithoutExhaustingTheStack) {
  const Json leaf = parse(R"({"id":"leaf","type":"path","subpaths":[]})");
  Json stored = new_document_json();
  stored["root"] = nested_root(kMaxGroupDepth - 1, leaf);
  EXPECT_EQ(open_message(stored), "opened");
  stored["root"] = nested_root(kMaxGroupDepth, leaf);
  EXPECT_EQ(open_message(stored), "This is not a Corvane document (too deeply nested).");
  stored["root"] = nested_root(50'000, leaf);
  EXPECT_EQ(open_message(stored), "This is not a Corvane document (too deeply nested).");
}

// Each step moves the chain into a new outer array, so no deep value is copied. A 300,000-deep
// array inside a guide's value is refused for depth, so the limit is not only about groups.
TEST(OpenStudioDocument, DeeplyNestedValuesAnywhereAreRefused) {
  Json deep = Json::array();
  for (int i = 0; i < 300'000; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  Json stored = new_document_json();
  Json guide = Json::object();
  guide["value"] = std::move(deep);
  stored["guides"] = Json::array();
  stored["guides"].push_back(std::move(guide));
  EXPECT_EQ(open_message(stored), "This is not a Corvane document (too deeply nested).");
}

// kMaxNodes empty groups under the root are already too many.
TEST(OpenStudioDocument, NodeCountIsCapped) {
  Json stored = new_document_json();
  Json& children = stored["root"]["children"];
  for (std::size_t i = 0; i < kMaxNodes; ++i) children.push_back(Json{{"type", "group"}, {"children", Json::array()}});
  EXPECT_EQ(open_message(stored), "This is not a Corvane document (too many objects).");
}

// Nodes are repaired one by one. The entries typed spaceship and star and the bare number 17 are
// dropped, leaving 5 of 9. Bad fields fall back to defaults or are clamped, as the expectations
// show.
TEST(OpenStudioDocument, NodesAreNormalised) {
  Json stored = new_document_json();
  stored["root"]["children"] = parse(R"([
    {"id":"node-1","type":"shape","transform":[1,0,0,1,"x",0],"layer":45.4,
     "shape":{"kind":"polygon","sides":1e9,"r":5,"round":"no","extra":{"a":1}}},
    {"type":"spaceship"},
    17,
    {"type":"group","children":"none","effects":[{"kind":"offset","params":{"distance":2}},{"kind":"teleport"}]},
    {"id":"node-1","type":"star","shape":{"kind":"star","points":2,"inner":5}},
    {"type":"text","text":"<b>hi</b>","align":"justify","size":-3},
    {"type":"image","assetId":"a1","w":"wide","h":40},
    {"type":"path","subpaths":[{"closed":1,"nodes":[{"x":0,"y":0,"o":{"x":"1","y":2}},{"x":5},{"x":3,"y":4,"k":"smooth"}]},
                               {"closed":true,"nodes":[]}]}])");
  const StudioDocument document = open_ok(stored);
  const auto& nodes = document.root.children;
  ASSERT_EQ(nodes.size(), 5u);

  EXPECT_EQ(nodes[0].id, "node-1");
  EXPECT_EQ(nodes[0].transform, kIdentityTransform);
  // A text value in the transform resets it to identity. Layer 45.4 is clamped to 29, the last of
  // the 30 cut layers. Sides of 1e9 becomes 1000, and the unknown extra key is removed.
  EXPECT_EQ(nodes[0].layer, 29);
  EXPECT_EQ(nodes[0].fields["shape"], parse(R"({"kind":"polygon","sides":1000,"r":5,"round":"no"})"));

  EXPECT_EQ(nodes[1].type, NodeType::group);
  EXPECT_TRUE(nodes[1].children.empty());
  // Children given as text become an empty list. The unknown teleport effect is dropped, and the
  // kept offset effect is enabled by default.
  ASSERT_EQ(nodes[1].effects.size(), 1u);
  EXPECT_EQ(nodes[1].effects[0].kind, "offset");
  EXPECT_TRUE(nodes[1].effects[0].enabled);
  // Ids are unique: a missing id never takes one already in the file.
  EXPECT_NE(nodes[1].id, "node-1");

  EXPECT_EQ(nodes[2].fields["text"], "<b>hi</b>");  // kept as plain text
  // An unknown align becomes center, a negative size is removed and a missing font is filled in.
  EXPECT_EQ(nodes[2].fields["align"], "center");
  EXPECT_FALSE(nodes[2].fields.contains("size"));
  EXPECT_EQ(nodes[2].fields["font"], "fredoka");

  // A text width becomes 0 while the height keeps 40.
  EXPECT_EQ(nodes[3].fields, parse(R"({"assetId":"a1","w":0,"h":40})"));

  // closed given as 1 reads as false. The node without y is dropped, the handle with a text
  // coordinate is removed, and the subpath with no nodes is dropped.
  EXPECT_EQ(nodes[4].fields["subpaths"],
            parse(R"([{"closed":false,"nodes":[{"x":0,"y":0},{"x":3,"y":4,"k":"smooth"}]}])"));
}

TEST(OpenStudioDocument, AssetsCannotReachOtherKeysOrClaimMarkupTypes) {
  Json stored = new_document_json();
  stored["assets"] = parse(R"([{"id":"../other/x","mime":"image/png"},{"id":"p1","name":"<svg onload=x>",
      "mime":"text/html","bytes":-5},{"id":"p2","mime":"image/webp","bytes":120}])");
  stored["root"]["children"] = parse(R"([{"id":"i","type":"image","assetId":"../other/x","w":10,"h":10}])");
  const StudioDocument document = open_ok(stored);
  // The id with "/" is renamed, and the picture that uses it follows: nothing is lost on open.
  ASSERT_EQ(document.assets.size(), 3u);
  EXPECT_EQ(document.assets[0].id, ".._other_x");
  EXPECT_EQ(document.root.children.at(0).fields.at("assetId"), ".._other_x");
  // An unknown mime such as text/html becomes application/octet-stream, and negative bytes become
  // 0. The name is kept as plain text.
  EXPECT_EQ(document.assets[1].mime, "application/octet-stream");
  EXPECT_EQ(document.assets[1].bytes, 0);
  EXPECT_EQ(document.assets[1].name, "<svg onload=x>");
  EXPECT_EQ(document.assets[2].mime, "image/webp");
}

// Every value of a rich document replaced, one at a time, by values of other types: opening answers a
// document or a message, and never throws.
TEST(OpenStudioDocument, AnswersEveryDamagedDocument) {
  // The base holds one node of each kind with nested records, plus assets and an origin, so
  // replacements reach many different fields.
  Json base = new_document_json();
  base["root"]["children"] = parse(R"([{"id":"g","type":"group","children":[
      {"id":"s","type":"shape","shape":{"kind":"star","points":5,"r":4,"inner":0.5},"effects":[{"kind":"offset","params":{}}]},
      {"id":"p","type":"path","subpaths":[{"closed":true,"nodes":[{"x":0,"y":0,"o":{"x":1,"y":1}},{"x":4,"y":0}]}]},
      {"id":"c","type":"clone","source":"s","cache":[]},{"id":"t","type":"text","text":"Hi","outline":[]},
      {"id":"d","type":"dimension","points":[{"x":0,"y":0},{"x":1,"y":0}]}]}])");
  base["assets"] = parse(R"([{"id":"a","kind":"image","name":"x.png","mime":"image/png","bytes":3}])");
  base["origin"] = parse(R"({"kind":"template","id":"t1"})");
  // Replacements cover null, a bool, a negative, a huge double, text, empty containers, a nested
  // array and an object that looks like a group.
  const std::vector<Json> replacements{Json(), Json(true), Json(-1), Json(1e308), Json("x"), Json::array(),
                                       Json::object(), parse(R"([[1,2]])"), parse(R"({"type":"group"})")};
  // Every value once (leaves and the records above them); of the 30 alike cut layers only the first.
  std::set<std::string> pointers;
  // flatten gives one pointer per leaf. Walking each pointer up to the root adds every containing
  // object and array too, and the set removes duplicates.
  const Json leaves = base.flatten();
  for (const auto& [path, value] : leaves.items()) {
    if (path.starts_with("/cutLayers/") && !path.starts_with("/cutLayers/0/")) continue;
    for (Json::json_pointer pointer(path); !pointer.empty(); pointer = pointer.parent_pointer())
      pointers.insert(pointer.to_string());
  }
  // A fixed seed makes the two draws per pointer the same on every run, so a failure can be
  // repeated.
  geometry::Mulberry32 random(7);
  for (const std::string& path : pointers)
    for (int draw = 0; draw < 2; ++draw) {
      const Json::json_pointer pointer(path);
      Json damaged = base;
      // The index is next() scaled by the number of replacements and truncated.
      damaged[pointer] = replacements[static_cast<std::size_t>(random.next() * static_cast<double>(replacements.size()))];
      // Serialising an opened document is inside the check too, so a repaired document must also
      // be writable without throwing.
      EXPECT_NO_THROW({
        const auto opened = open_studio_document(damaged);
        if (const auto* document = std::get_if<StudioDocument>(&opened)) (void)to_json(*document);
      }) << pointer.to_string();
    }
}

// One sheet case: the orientation (empty for none), the given width and height, and the expected
// result.
struct SheetCase {
  const char* orientation;
  double w, h;
  double expected_w, expected_h;
};

class CreateStudioDocument : public testing::TestWithParam<SheetCase> {};

// Portrait puts the longer side as height and landscape as width. No orientation, or an unknown
// one, keeps the sheet as given.
TEST_P(CreateStudioDocument, OrientationTurnsTheSheet) {
  CreateDocumentOptions options;
  options.id = "d";
  options.sheet = SheetSize{GetParam().w, GetParam().h, {}};
  // An empty label leaves orientation unset, while sideways is passed and ignored.
  if (*GetParam().orientation) options.orientation = GetParam().orientation;
  const StudioDocument document = create_studio_document(options);
  ASSERT_EQ(document.sheets.size(), 1u);
  EXPECT_EQ(document.sheets[0].w, GetParam().expected_w);
  EXPECT_EQ(document.sheets[0].h, GetParam().expected_h);
}

INSTANTIATE_TEST_SUITE_P(Sheets, CreateStudioDocument,
                         testing::Values(SheetCase{"portrait", 300, 200, 200, 300},
                                         SheetCase{"portrait", 200, 300, 200, 300},
                                         SheetCase{"landscape", 200, 300, 300, 200},
                                         SheetCase{"", 200, 300, 200, 300}, SheetCase{"sideways", 200, 300, 200, 300}));

// A new document has one default sheet, an empty root group with the identity transform, 30 cut
// layers, a blank origin and mm units.
TEST(CreateStudioDocument, Defaults) {
  const Json created = new_document_json();
  EXPECT_EQ(created["sheets"], parse(R"([{"id":"sheet-1","name":"Sheet 1","x":0,"y":0,"w":300,"h":200,
      "materialId":"birch3","machineId":"co2-50"}])"));
  EXPECT_EQ(created["root"], parse(R"({"id":"root","type":"group","transform":[1,0,0,1,0,0],"layer":0,"children":[]})"));
  EXPECT_EQ(created["cutLayers"].size(), 30u);
  EXPECT_EQ(created["origin"], parse(R"({"kind":"blank"})"));
  EXPECT_EQ(created["units"], "mm");
}

// generator_ids lists each generator id once, in order of first appearance walking into groups.
// The generator node keeps its own fields such as seconds.
TEST(GeneratorIds, DistinctInTreeOrder) {
  Json stored = new_document_json();
  stored["root"]["children"] = parse(R"([{"type":"generator","generatorId":"clock","seconds":true},
      {"type":"group","children":[{"type":"generator","generatorId":"puzzle"},{"type":"generator","generatorId":"clock"}]}])");
  const StudioDocument document = open_ok(stored);
  EXPECT_EQ(generator_ids(document.root), (std::vector<std::string>{"clock", "puzzle"}));
  EXPECT_EQ(document.root.children[0].fields, parse(R"({"generatorId":"clock","seconds":true})"));
}

}  // namespace
}  // namespace corvane::model
