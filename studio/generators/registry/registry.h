#pragma once
// The studio's generators: the twenty ids with their names, icons, autosave keys and blurbs, the
// gallery order, the product picker's order, and the definition of each generator that is built. A
// generator joins the studio by its row here; commands, the page and the command line read this.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "studio/generators/framework/definition.h"

namespace corvane::generators {

struct GeneratorInfo {
  std::string_view id, name, icon, storage_key, blurb;
};

// In registry order.
std::span<const GeneratorInfo> generator_infos();
const GeneratorInfo* find_info(std::string_view id);

// The gallery generators in gallery order (paperbox and leather are listed apart).
std::span<const std::string_view> gallery_order();

// A product of the picker: a generator, or an editor of its own (hinge, parametric, letters).
struct Product {
  std::string product;
  std::string generator;  // empty for products that are not generators
  std::string name, icon, blurb;
  bool built = false;
};

// hinge, boxes, parametric, shadowbox, popup, miniature, letters, then the other gallery generators.
std::vector<Product> picker_products();

// The definition of a built generator; null for an unknown id or one not built yet.
const Definition* find_definition(std::string_view id);

// Every built generator's definition, in registry order.
std::vector<const Definition*> built_definitions();

// "Unknown generator “<id>”." or "<Name> is not made yet."; empty when the generator is built.
std::string unavailable_text(std::string_view id);

}  // namespace corvane::generators
