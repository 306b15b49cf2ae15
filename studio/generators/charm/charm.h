#pragma once
// Name charms: ornaments, stars, hearts and gift tags, one per name of a list, with a hanging hole that
// keeps its wall. Built as a keychain body of the charm's shape.
#include <span>
#include <string>

#include "studio/generators/fields/field_table.h"
#include "studio/generators/framework/definition.h"
#include "studio/generators/framework/typed.h"

namespace corvane::charm {

struct CharmParams : generators::CommonParams {
  std::string kind = "ornament";  // ornament, star, heart, tag
  double size = 60;
  std::string text = "Ava", font = "lobster";
  std::string mark = "engrave";  // engrave, cut, raised
  std::string raisedFrom = "same";  // raised names cut from the same sheet or the second material
  generators::SecondMaterialChoice mat;
  std::string hanger = "hole";   // hole, tab
  double holeD = 4, wall = 2.5;
};

std::span<const fields::Field<CharmParams>> charm_fields();

const generators::Definition& charm_definition();

}  // namespace corvane::charm
