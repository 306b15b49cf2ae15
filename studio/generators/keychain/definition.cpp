/*
 * Registers the keychain generator as one Definition, built once on first use. It wires in the
 * field table with its five sections, presets, the build, post-build checks, the font list, file
 * naming, summary, help, scaling, shape icons and an assembly plan. Each hook first turns the
 * design's parameters into a KeychainParams record through the field table. The checks read the
 * letterHeight and counters values the build writes into the first part's preview, so they see the
 * letters as actually set.
 */
#include <algorithm>
#include <array>

#include "studio/document/numbers.h"
#include "studio/document/text/marks.h"
#include "studio/generators/framework/names.h"
#include "studio/generators/keychain/keychain.h"

namespace corvane::keychain {
namespace {

using model::DesignParams;
using model::Issue;
using model::IssueLevel;

constexpr std::array<generators::SectionLayout, 5> kSections{{
    {"shape", "Shape and size", "dimensions"},
    {"name", "Name", "design"},
    {"ring", "Ring hole", "construction"},
    {"material", "Material", "material", false},
    {"sheet", "Sheet", "sheet", false},
}};

// Ring wall, ring hole and letter height in mm; any value under these raises a warning.
constexpr double kMinRingWall = 2;
constexpr double kMinRingHole = 4;
constexpr double kMinLetters = 3;

KeychainParams record_of(const DesignParams& params) { return generators::typed_record(keychain_fields(), params); }

// Makes a fix that sets one key to one value; key and value are moved into the lambda, which owns
// them from then on.
model::IssueFix set_fix(std::string id, std::string label, bool safe, std::string key, Json value) {
  return {std::move(id), std::move(label), safe,
          [key = std::move(key), value = std::move(value)](const DesignParams& p) { return p.with(key, value); }};
}

std::vector<Issue> keychain_checks(const DesignParams& params, const model::BuildResult& result) {
  const KeychainParams p = record_of(params);
  std::vector<Issue> issues;
  if (p.ringWall < kMinRingWall)
    issues.push_back({"RING_WALL", IssueLevel::warn, "The ring hole needs more surrounding material.",
                      {set_fix("wall-2-5", "Wall of 2.5 mm round the hole", true, "ringWall", 2.5)}, {"keychain"}, {}});
  if (p.ringD < kMinRingHole)
    issues.push_back({"RING_SMALL", IssueLevel::warn, "A ring hole under 4 mm is too small for most split rings.",
                      {set_fix("hole-5", "Make the hole 5 mm", true, "ringD", 5)}, {"keychain"}, {}});
  // The body is the first part; with no parts, the letter checks are skipped.
  const model::Part* body = result.parts.empty() ? nullptr : &result.parts.front();
  // A missing letterHeight reads 0, as does a name that was left out, and either skips the
  // warning.
  const double height = body ? body->preview.value("letterHeight", 0.0) : 0;
  if (height > 0 && height < kMinLetters)
    issues.push_back({"TEXT_SMALL", IssueLevel::warn,
                      "The name is set " + format_number(round_to_micron(height)) +
                          " mm high and may not read well. Shorten it or make the keychain wider.",
                      {set_fix("wider", "Make it 20 mm wider", false, "W", std::min(p.W + 20, 150.0))}, {"keychain"}, {}});
  // counters is true when any letter region has a hole.
  if (p.mark == "cut" && body && body->preview.value("counters", false))
    issues.push_back({"CUT_COUNTERS", IssueLevel::info,
                      "The middles of letters such as o and a fall out when the name is cut through.",
                      {set_fix("engrave", "Engrave the name instead", false, "mark", "engrave"),
                       set_fix("stencil", "Use a stencil font", false, "font", "allerta-stencil")},
                      {"keychain"}, {}});
  // Added only when the helper returns an issue for the missing glyphs, with fredoka and the font
  // field passed along.
  if (!result.missing.empty())
    if (std::optional<Issue> missing = text::missing_glyphs_issue(result.missing, p.font, "fredoka", "font"))
      issues.push_back(std::move(*missing));
  return issues;
}

std::vector<generators::Preset> keychain_presets() {
  return {
      {"round-name", "Round name tag", "A round keychain with the name engraved.", "Keychains", {"name", "round"},
       Json{{"shape", "round"}, {"W", 40}, {"text", "Emma"}, {"mark", "engrave"}}},
      {"pet-tag", "Pet tag", "A small round tag on a reinforced ring tab, the name cut through in a stencil font.",
       "Pet tags", {"pet", "dog", "cat"},
       Json{{"shape", "round"}, {"W", 32}, {"text", "REX"}, {"font", "allerta-stencil"}, {"mark", "cut"}, {"ringD", 4.5}}},
      {"heart-charm", "Heart charm", "A heart with raised letters to glue on.", "Charms", {"heart", "gift"},
       Json{{"shape", "heart"}, {"W", 45}, {"H", 40}, {"text", "Love"}, {"font", "pacifico"}, {"mark", "raised"}}},
      {"bag-tag", "Bag tag", "A luggage tag with a scored border.", "Tags", {"bag", "luggage"},
       Json{{"shape", "tag"}, {"W", 70}, {"H", 34}, {"text", "Hello"}, {"border", true}, {"tab", false}}},
      {"slim-bar", "Slim bar", "A slim bar with the name scored.", "Keychains", {"bar", "minimal"},
       Json{{"shape", "rect"}, {"W", 64}, {"H", 18}, {"R", 4}, {"text", "Noah"}, {"font", "montserrat"}, {"mark", "score"}}},
  };
}

// Anything other than rect, tag or heart reads as Round.
std::string_view shape_word(std::string_view shape) {
  if (shape == "rect") return "Rectangle";
  if (shape == "tag") return "Tag";
  if (shape == "heart") return "Heart";
  return "Round";
}

// Scales W, H, R and textSize where present and numeric, rounded to the micron; factor 1.5 turns W
// 40 into 60. Other fields, such as ringD, are left unchanged.
Json scaled(const Json& record, double factor) {
  Json out = record;
  for (const char* key : {"W", "H", "R", "textSize"})
    if (out.contains(key) && out[key].is_number()) out[key] = round_to_micron(out[key].get<double>() * factor);
  return out;
}

}  // namespace

// A plan exists only when a part id starts with raised-name; otherwise the result is an empty
// array.
Json assembly_plan(const model::BuildResult& result) {
  const bool raised = std::any_of(result.parts.begin(), result.parts.end(),
                                  [](const model::Part& part) { return part.id.starts_with("raised-name"); });
  if (!raised) return Json::array();
  return Json::array({Json{{"title", "Keychain"}, {"text", "Lay it flat, the scored guide up."}, {"ids", {"keychain"}}},
                      Json{{"title", "Raised name"},
                           {"text", "Glue it on inside the scored guide, the letters the right way round."},
                           {"ids", {"raised-name"}}}});
}

namespace {

generators::Definition make_definition() {
  generators::Definition d;
  d.id = "keychain";
  d.name = "Keychain";
  d.version = 1;
  generators::use_field_table(d, keychain_fields(), std::span(kSections));
  d.presets = keychain_presets();
  d.build = [](const DesignParams& params, const generators::BuildContext& context) {
    return build_keychain(record_of(params), context);
  };
  d.check = keychain_checks;
  // Only the chosen font is requested for a build.
  d.fonts = [](const DesignParams& params) { return std::vector<std::string>{record_of(params).font}; };
  d.batch = "text";
  d.file_name = [](const DesignParams& params) {
    const KeychainParams p = record_of(params);
    // The design's own name is used in the file name, falling back to the typed text when it is
    // empty.
    return generators::design_file_name("keychain", p.name.empty() ? p.text : p.name, p.shape);
  };
  d.summary = [](const DesignParams& params) {
    const KeychainParams p = record_of(params);
    // A round keychain shows W for both sides.
    return std::string(shape_word(p.shape)) + " · " + format_number(p.W) + " × " +
           format_number(p.shape == "round" ? p.W : p.H) + " mm · " + p.mark;
  };
  d.help = {{"A keychain, pet tag or charm with a name: pick a shape, type the name and choose how the letters are "
             "made. A names list makes one per name."},
            {"Engraved names read best at 5 mm and taller.", "Raised letters are cut as their own part; glue them "
                                                             "on along the scored guide.",
             "Use a stencil font when the name is cut through, so letter middles stay in."},
            {"keychain", "pet tag", "charm", "name", "gift"}};
  d.scale = scaled;
  // Only the shape key has art, drawn from default settings with that shape set.
  d.art = [](std::string_view key, std::string_view value) {
    KeychainParams p;
    p.shape = std::string(value);
    return key == "shape" ? shape_art(p) : std::vector<generators::ArtPath>{};
  };
  d.assembly_plan = [](const DesignParams&, const model::BuildResult& result) { return assembly_plan(result); };
  return d;
}

}  // namespace

const generators::Definition& keychain_definition() {
  // A function-local static, so the definition is built once, on first call; C++ makes that first
  // initialisation thread-safe.
  static const generators::Definition definition = make_definition();
  return definition;
}

}  // namespace corvane::keychain
