#pragma once
// The families every library ornament is drawn from. Each builder takes a few numbers and draws the
// main lines at detail level 1, adds secondary lines at level 2 and fine detail at level 3.
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges::art {

// A radial flower or mandala in a square frame.
struct Rosette {
  int petals = 8;
  double length = 0.9;  // petal length over the radius
  double width = 0.45;  // petal width over its length
  bool drops = false;   // round outer ends instead of points
  int rings = 2;        // petal rings (the inner ones at level 2)
  int dots = 0;         // dots around the rim at level 3 (0: none)
  bool rim = false;     // a circle round it
  double core = 0.14;   // centre circle over the radius
  bool filled = false;  // a stencil: petals and centre as filled areas kept apart
};
OrnamentArt rosette(const Rosette& r);

// A {n/k} star, drawn as an interlaced double band, inside rings of points.
struct Star {
  int points = 8;
  int step = 3;
  double band = 0.05;    // half width of the interlace band over the radius (0: single lines)
  bool rim = true;       // circle around it
  int petals = 0;        // small petals between the star's points at level 2
  bool rosette = false;  // a small flower in the centre at level 3
};
OrnamentArt star(const Star& s);

// A lobed medallion: a lozenge or circle with scalloped edge, nested outlines and a flower inside.
struct Medallion {
  double aspect = 1.6;  // height over width
  int lobes = 12;
  double lobe = 0.12;   // lobe depth over the radius
  int nested = 2;       // inner outlines (level 2)
  int petals = 8;       // centre flower
  bool pendants = false;  // finials above and below
};
OrnamentArt medallion(const Medallion& m);

// A square tile: a frame, a centre figure and corner fillers.
enum class TileKind { quatrefoil_rosette, ring_flower, tulip_cross, diamond_star, scallop_medallion };
struct Tile {
  TileKind kind = TileKind::quatrefoil_rosette;
  int petals = 8;
};
OrnamentArt tile(const Tile& t);

// Rings or loops woven round a centre (knots, interlaced circles).
struct Knot {
  int loops = 3;
  double offset = 0.32;  // loop centres from the middle over the radius
  double radius = 0.5;   // loop radius over the radius
  bool ring = true;      // a ring woven through the loops
  bool doubled = true;   // every strand as two lines (level 2)
};
OrnamentArt knot(const Knot& k);

// Border strips: a unit repeated along x.
enum class BandKind {
  meander, rope, scroll_wave, guilloche, knot, zigzag, scallop, beads, egg_dart, dentil, vine, step_fret,
  lotus_row, diamonds, arcade, triangles, chain, flame
};
struct Band {
  BandKind kind = BandKind::meander;
  int repeats = 4;
  double ratio = 0.25;  // height over length
  bool rails = true;    // lines along both edges (level 2)
};
OrnamentArt band(const Band& b);

// All-over patterns in a square tile.
enum class LatticeKind {
  scales, hexagons, hemp_star, fret, circles, quatrefoils, diamonds, marks, triangles, stars, waves, squares
};
struct Lattice {
  LatticeKind kind = LatticeKind::scales;
  int cells = 4;  // cells along a side
  int variant = 0;
};
OrnamentArt lattice(const Lattice& l);

// Plants.
struct Sprig {
  int leaves = 7;          // pairs along the stem
  double curve = 0.25;     // stem bend
  double leaf = 0.22;      // leaf length over the stem length
  bool paired = true;      // opposite pairs, else alternating
  bool veins = true;       // midribs at level 3
  int berries = 0;         // berries at level 2
  bool flower = false;     // a flower at the tip
  bool round = false;      // round leaves instead of pointed
};
OrnamentArt sprig(const Sprig& s);

struct Wreath {
  int leaves = 14;         // per side
  double open = 40;        // opening at the top, degrees
  bool ribbon = true;      // a bow at the bottom (level 2)
  int berries = 0;         // berries at level 3
  bool full = false;       // leaves all round
};
OrnamentArt wreath(const Wreath& w);

struct Paisley {
  double curl = 1.0;    // how far the tip curls over
  int echoes = 2;       // outlines inside (level 2)
  int petals = 6;       // flower inside (0: none)
  bool halo = false;    // scalloped halo outside
  bool cutout = false;  // a filled body with the inside cut out
  int dots = 0;         // dots along the outline (level 3)
};
OrnamentArt paisley(const Paisley& p);

enum class FlowerKind { lotus_bud, lotus_bloom, tulip, flame, bouquet, heart_petals, lily, thistle, wheat, bird };
struct Flower {
  FlowerKind kind = FlowerKind::lotus_bloom;
  int petals = 5;
  bool stem = true;
  bool leaves = true;
};
OrnamentArt flower(const Flower& f);

// Corners: flourishes that sit in the top left corner of their frame.
enum class CornerKind { floral_scroll, spiral, bracket, shell, whiplash, knot, fret, leafy };
struct Corner {
  CornerKind kind = CornerKind::floral_scroll;
  int turns = 2;       // spiral turns or repeats
  bool flower = true;  // a flower or rosette at the corner (level 2)
};
OrnamentArt corner(const Corner& c);

// Fans and shells: rays and arcs from a point on the lower edge.
struct Fan {
  int rays = 9;
  int arcs = 3;
  double spread = 180;  // degrees
  bool scalloped = false;
  bool stepped = false;  // art deco steps
  bool sunburst = false;
};
OrnamentArt fan(const Fan& f);

// Symmetric scroll figures: C and S scrolls around an axis (cartouches, damask, acanthus).
enum class ScrollKind { cartouche, damask, acanthus, lyre, cloud, heart_scroll, whirl };
struct Scroll {
  ScrollKind kind = ScrollKind::cartouche;
  int turns = 2;
  bool leaves = true;
};
OrnamentArt scroll(const Scroll& s);

}  // namespace corvane::hinges::art
