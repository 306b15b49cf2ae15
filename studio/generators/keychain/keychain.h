#pragma once
// Name keychains, pet tags and charms: a shape with a ring hole (on a reinforced tab or inside the
// shape), an optional scored border, and a name engraved, scored, cut through or raised as a part of
// its own to glue on.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "studio/generators/fields/field_table.h"
#include "studio/generators/framework/definition.h"
#include "studio/generators/framework/second_material.h"
#include "studio/generators/framework/typed.h"

namespace corvane::keychain {

// Lengths in millimetres; every field's range is in the field table (fields.cpp).
struct KeychainParams : generators::CommonParams {
  std::string shape = "round";  // round, rect, tag, heart; star for charms
  double W = 40, H = 30, R = 5;
  bool border = false;
  std::string text = "Emma", font = "fredoka";
  double textSize = 10;
  std::string mark = "engrave";  // engrave, score, cut, raised
  std::string raisedFrom = "same";  // raised letters cut from the same sheet or the second material
  generators::SecondMaterialChoice mat;
  double ringD = 5, ringWall = 3;
  bool tab = true;
};

std::span<const fields::Field<KeychainParams>> keychain_fields();

// Where raised letters are cut from: the keychain's own sheet or the second material.
inline constexpr std::array<fields::Choice, 2> kRaisedFrom{
    {{"same", "Same material", "Cut from this sheet"},
     {"second", "Second material", "Cut from a contrasting sheet, such as mirror acrylic"}}};

// The note under a lettering choice: letters cut out of the piece lose their closed middles unless the
// font is a stencil.
std::string cut_letters_note(std::string_view mark, std::string_view font);

// The build: the body, and for raised lettering the welded letters as a second part. Marks are labelled
// with the item they draw ("Name", "Border").
model::BuildResult build_keychain(const KeychainParams& p, const generators::BuildContext& context);

// A picker tile of the keychain's shape: its outline with the ring hole, filled, in a 100 × 100 box.
std::vector<generators::ArtPath> shape_art(const KeychainParams& p);

// How the parts go together: raised letters are glued on inside their scored guide; a keychain of one
// part has no steps.
Json assembly_plan(const model::BuildResult& result);

// The generator as the registry lists it.
const generators::Definition& keychain_definition();

}  // namespace corvane::keychain
