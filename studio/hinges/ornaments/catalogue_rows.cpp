/*
 * Gathers the library rows from the three group builders and sorts them into catalogue order. Each
 * featured id ranks by its position in kFeatured. Every other row ranks after all featured ones,
 * by the index of its category in kCategories. The sort is stable, so rows with the same rank keep
 * the order the builders added them in. The two lists are also exposed as spans that stay valid
 * for the whole program.
 */
#include <algorithm>
#include <array>

#include "studio/hinges/ornaments/catalogue_table.h"

namespace corvane::hinges {
namespace {

// This order sets the order of the non-featured groups. A category not in this list gets index 17
// from find, so its rows sort after every listed category.
constexpr std::array<std::string_view, 17> kCategories = {
    "persian-boteh", "persian-gol-o-morgh", "islamic", "japanese", "chinese", "indian",
    "victorian-baroque", "rococo", "art-nouveau", "african", "americas", "celtic-nordic",
    "botanical-engraving", "medallions", "architectural", "tiles", "thai"};

// Shown first, in this order; then every other ornament by category.
constexpr std::array<std::string_view, 26> kFeatured = {
    "arch-greek-key", "arch-rope-twist", "celtic-knot-border-band", "arch-deco-fan", "vb-floral-scroll-corner",
    "medallion-lotus-mandala", "toranj-medallion", "botanical-laurel-wreath", "jp-seigaiha-waves",
    "girih-eight-star-interlace",
    // tiles and stencils
    "tile-quatrefoil-rosette", "tile-ring-flower", "tile-tulip-cross", "tile-diamond-star", "tile-scallop-medallion",
    "stencil-sunflower", "stencil-tulip-bouquet", "stencil-heart-petals",
    // paisley
    "paisley-flower", "paisley-halo", "paisley-cutout", "paisley-dot-medallion",
    // Thai flowers
    "thai-lotus-bud", "thai-lotus-bloom", "thai-kanok-flower", "thai-round-flower"};

// For example, "arch-deco-fan" ranks 3. A non-featured "celtic-nordic" row ranks 26 + 11 = 37.
std::size_t rank_of(const LibraryOrnament& row) {
  const auto featured = std::ranges::find(kFeatured, row.id);
  if (featured != kFeatured.end()) return static_cast<std::size_t>(featured - kFeatured.begin());
  return kFeatured.size() + static_cast<std::size_t>(std::ranges::find(kCategories, row.category) - kCategories.begin());
}

}  // namespace

std::vector<LibraryOrnament> library_rows() {
  std::vector<LibraryOrnament> rows;
  add_eastern_ornaments(rows);
  add_western_ornaments(rows);
  add_classic_ornaments(rows);
  // Ranks are computed through the projection on each comparison.
  std::ranges::stable_sort(rows, {}, rank_of);
  return rows;
}

std::span<const std::string_view> ornament_categories() { return kCategories; }

std::span<const std::string_view> featured_ornaments() { return kFeatured; }

}  // namespace corvane::hinges
