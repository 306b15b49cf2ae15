// Library rows: botanical engraving, medallions, architectural ornament, tiles and stencils, Thai
// ornament.
#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/catalogue_table.h"

namespace corvane::hinges {

using namespace art;

// Appends the botanical, medallion, architectural, tile and stencil, and Thai rows in that order
// after whatever rows are already there. Their position in the vector becomes their catalogue
// position.
void add_classic_ornaments(std::vector<LibraryOrnament>& rows) {
  // Each row gives id, name, category id, style, role, tags and a lambda. The lambda is only run
  // when the drawing is asked for, so building the list draws nothing. Ids must be unique, since
  // lookups return the first match and the id also names the preview file. The category must be
  // one of ornament_categories() or `--category` cannot select it. Every border row here is drawn
  // by band, the two corners by corner and the two patterns by lattice. The braces fill each
  // builder's option struct by position, so a field added or reordered in such a struct shifts
  // every later value here.
  const std::vector<LibraryOrnament> more = {
      {"botanical-laurel-wreath", "Laurel wreath", "botanical-engraving", "Botanical engraving", "motif",
       {"laurel", "wreath", "leaves"}, [] { return wreath({14, 40, true}); }},
      {"botanical-olive-wreath", "Olive wreath with berries", "botanical-engraving", "Botanical engraving", "motif",
       {"olive", "wreath", "berries"}, [] { return wreath({10, 60, true, 6}); }},
      {"botanical-leaf-ring", "Ring of leaves", "botanical-engraving", "Botanical engraving", "motif", {"wreath", "ring"},
       [] { return wreath({18, 0, false, 0, true}); }},
      {"botanical-fern", "Fern frond", "botanical-engraving", "Botanical engraving", "motif", {"fern", "leaves"},
       [] { return sprig({12, 0.2, 0.26, true}); }},
      {"botanical-berry-sprig", "Berry sprig", "botanical-engraving", "Botanical engraving", "motif", {"berries", "sprig"},
       [] { return sprig({6, 0.3, 0.22, false, true, 4}); }},
      {"botanical-round-leaves", "Round-leaf sprig", "botanical-engraving", "Botanical engraving", "motif",
       {"sprig", "round leaves"}, [] { return sprig({6, 0.2, 0.2, true, true, 0, false, true}); }},
      {"botanical-wheat-ear", "Ear of wheat", "botanical-engraving", "Botanical engraving", "motif", {"wheat", "grain"},
       [] { return flower({FlowerKind::wheat}); }},
      {"botanical-leafy-corner", "Leafy corner", "botanical-engraving", "Botanical engraving", "corner", {"leaves", "corner"},
       [] { return corner({CornerKind::leafy, 1}); }},
      {"botanical-flowering-sprig", "Flowering sprig", "botanical-engraving", "Botanical engraving", "motif",
       {"sprig", "flower"}, [] { return sprig({5, 0.25, 0.24, false, true, 0, true}); }},

      {"medallion-lotus-mandala", "Lotus mandala medallion", "medallions", "Mandala", "motif", {"mandala", "lotus", "medallion"},
       [] { return rosette({12, 0.92, 0.42, false, 3, 24, true}); }},
      {"toranj-medallion", "Toranj medallion", "medallions", "Safavid carpet", "motif", {"medallion", "carpet", "toranj"},
       [] { return medallion({1.6, 12, 0.12, 2, 8, true}); }},
      {"medallion-round-lobed", "Round lobed medallion", "medallions", "Safavid carpet", "motif", {"medallion", "lobes"},
       [] { return medallion({1.0, 16, 0.08, 2, 12}); }},
      {"medallion-seven-star", "Seven-point star medallion", "medallions", "Girih", "motif", {"medallion", "star"},
       [] { return star({7, 3, 0.04, true, 7, true}); }},
      {"medallion-scalloped-sun", "Scalloped sun medallion", "medallions", "Folk", "motif", {"medallion", "sun"},
       [] { return fan({12, 1, 360, true}); }},
      {"medallion-oval", "Oval medallion", "medallions", "Neoclassical", "motif", {"medallion", "oval"},
       [] { return medallion({1.35, 20, 0.05, 1, 6}); }},
      {"medallion-wide", "Wide medallion", "medallions", "Safavid carpet", "motif", {"medallion", "wide"},
       [] { return medallion({0.6, 14, 0.1, 2, 6}); }},
      {"medallion-dotted-ring", "Dotted ring medallion", "medallions", "Folk", "motif", {"medallion", "dots"},
       [] { return rosette({8, 0.7, 0.5, true, 2, 40, true, 0.2}); }},

      {"arch-greek-key", "Greek key", "architectural", "Greek meander", "border", {"meander", "key", "classical"},
       [] { return band({BandKind::meander, 5, 0.2}); }},
      {"arch-rope-twist", "Rope twist", "architectural", "Classical moulding", "border", {"rope", "twist", "cable"},
       [] { return band({BandKind::rope, 8, 0.15}); }},
      {"arch-deco-fan", "Art deco fan", "architectural", "Art deco", "motif", {"fan", "deco", "rays"},
       [] { return fan({9, 3, 180, false, true}); }},
      {"arch-egg-and-dart", "Egg and dart", "architectural", "Classical moulding", "border", {"egg", "dart", "moulding"},
       [] { return band({BandKind::egg_dart, 5, 0.2}); }},
      {"arch-dentil", "Dentil row", "architectural", "Classical moulding", "border", {"dentil", "moulding"},
       [] { return band({BandKind::dentil, 10, 0.12}); }},
      {"arch-bead-reel", "Bead and reel", "architectural", "Classical moulding", "border", {"beads", "moulding"},
       [] { return band({BandKind::beads, 6, 0.18}); }},
      {"arch-arcade", "Arcade", "architectural", "Romanesque", "border", {"arches", "arcade"},
       [] { return band({BandKind::arcade, 5, 0.22}); }},
      {"arch-fret-corner", "Fret corner", "architectural", "Greek meander", "corner", {"meander", "corner"},
       [] { return corner({CornerKind::fret, 2}); }},
      {"arch-guilloche", "Guilloche", "architectural", "Classical moulding", "border", {"guilloche", "interlace"},
       [] { return band({BandKind::guilloche, 5, 0.2}); }},

      {"tile-quatrefoil-rosette", "Quatrefoil rosette tile", "tiles", "Encaustic tile", "motif", {"tile", "quatrefoil", "rosette"},
       [] { return tile({TileKind::quatrefoil_rosette, 8}); }},
      {"tile-ring-flower", "Ring flower tile", "tiles", "Encaustic tile", "motif", {"tile", "ring", "flower"},
       [] { return tile({TileKind::ring_flower, 8}); }},
      {"tile-tulip-cross", "Tulip cross tile", "tiles", "Iznik tile", "motif", {"tile", "tulip", "cross"},
       [] { return tile({TileKind::tulip_cross}); }},
      {"tile-diamond-star", "Diamond star tile", "tiles", "Encaustic tile", "motif", {"tile", "diamond", "star"},
       [] { return tile({TileKind::diamond_star, 8}); }},
      {"tile-scallop-medallion", "Scalloped medallion tile", "tiles", "Azulejo", "motif", {"tile", "scallop", "medallion"},
       [] { return tile({TileKind::scallop_medallion, 10}); }},
      {"stencil-sunflower", "Sunflower stencil", "tiles", "Stencil", "motif", {"stencil", "sunflower"},
       [] { return rosette({16, 0.95, 0.32, false, 1, 16, false, 0.3, true}); }},
      {"stencil-tulip-bouquet", "Tulip bouquet stencil", "tiles", "Stencil", "motif", {"stencil", "tulip", "bouquet"},
       [] { return flower({FlowerKind::bouquet}); }},
      {"stencil-heart-petals", "Heart petals stencil", "tiles", "Stencil", "motif", {"stencil", "heart", "petals"},
       [] { return flower({FlowerKind::heart_petals, 6}); }},
      {"tile-quatrefoil-grid", "Quatrefoil grid", "tiles", "Encaustic tile", "pattern", {"tile", "quatrefoil", "grid"},
       [] { return lattice({LatticeKind::quatrefoils, 3}); }},
      {"tile-circle-grid", "Circle grid", "tiles", "Azulejo", "pattern", {"tile", "circles", "grid"},
       [] { return lattice({LatticeKind::circles, 3}); }},

      {"thai-lotus-bud", "Lotus bud", "thai", "Thai line ornament", "motif", {"lotus", "bud"},
       [] { return flower({FlowerKind::lotus_bud}); }},
      {"thai-lotus-bloom", "Lotus in bloom", "thai", "Thai line ornament", "motif", {"lotus", "flower"},
       [] { return flower({FlowerKind::lotus_bloom, 5}); }},
      {"thai-kanok-flower", "Kanok flame flower", "thai", "Thai line ornament", "motif", {"kanok", "flame", "flower"},
       [] { return flower({FlowerKind::flame}); }},
      {"thai-round-flower", "Round flower", "thai", "Thai line ornament", "motif", {"flower", "round"},
       [] { return rosette({8, 0.9, 0.5, true, 3, 16, true}); }},
      {"thai-kanok-band", "Kanok flame border", "thai", "Thai line ornament", "border", {"kanok", "flame", "border"},
       [] { return band({BandKind::flame, 5, 0.22}); }},
      {"thai-lotus-band", "Lotus petal border", "thai", "Thai line ornament", "border", {"lotus", "petals", "border"},
       [] { return band({BandKind::lotus_row, 6, 0.22}); }},
  };
  // The source vector is const, so its 42 rows are copied in rather than moved.
  rows.insert(rows.end(), more.begin(), more.end());
}

}  // namespace corvane::hinges
