#include "studio/hinges/ornaments/catalogue.h"

#include <algorithm>
#include <array>

namespace corvane::hinges {

namespace {

constexpr std::array<std::string_view, 17> kCategories = {
    "persian-boteh", "persian-gol-o-morgh", "islamic", "japanese", "chinese", "indian",
    "victorian-baroque", "rococo", "art-nouveau", "african", "americas", "celtic-nordic",
    "botanical-engraving", "medallions", "architectural", "tiles", "thai"};

}  // namespace

std::span<const std::string_view> ornament_categories() { return kCategories; }

std::span<const OrnamentInfo> ornament_catalogue() { return {}; }

const OrnamentInfo* find_ornament(std::string_view id) {
  const auto all = ornament_catalogue();
  const auto found = std::ranges::find(all, id, &OrnamentInfo::id);
  return found == all.end() ? nullptr : &*found;
}

std::optional<OrnamentArt> ornament_art(std::string_view) { return std::nullopt; }

}  // namespace corvane::hinges
