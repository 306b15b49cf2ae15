/*
 * Holds the fixed catalogue of generators and decides which have a built definition, what the
 * product picker lists and what text an unavailable generator gets. kGenerators is the one table
 * that find_info and built_definitions walk. built_definition is the only place that maps an id to
 * a Definition, so an id counts as built only when it has a branch there. picker_products joins
 * kFirstProducts with kGallery, skipping ids already placed, and falls back to own_editor for
 * products that are not generators. Every pointer handed out points at static storage and stays
 * valid for the program's life.
 */
#include "studio/generators/registry/registry.h"

#include <algorithm>

#include "studio/generators/charm/charm.h"
#include "studio/generators/framework/decorable.h"
#include "studio/generators/keychain/keychain.h"

namespace corvane::generators {
namespace {

// Twenty entries, and built_definitions reports in this order. Ids are matched exactly and the
// first match wins. boxes and paperbox share the display name "Boxes & Packaging" but stay
// distinct ids.
constexpr std::array<GeneratorInfo, 20> kGenerators{{
    {"clock", "Clock", "clock", "corvane-gen-clock-v1",
     "Wall and desk clocks with numerals, hands and a hole for a standard quartz movement."},
    {"puzzle", "Puzzle", "puzzle", "corvane-gen-puzzle-v1",
     "Jigsaw puzzles in any shape with classic or kids tabs, a frame or tray, and a picture engraved on top."},
    {"qr", "QR Code", "qr", "corvane-gen-qr-v1",
     "Scannable plates, keychains, coasters, Wi-Fi cards and paint stencils for links, Wi-Fi, contacts and more."},
    {"boxes", "Boxes & Packaging", "box", "corvane-gen-boxes-v1",
     "Finger-jointed boxes and wooden packaging: gift boxes, sliding and hinged lids, drawers, divided trays, inserts "
     "and engraved branding."},
    {"topper", "Cake Topper", "cake", "corvane-gen-topper-v1",
     "Cake toppers and cupcake picks for birthdays, weddings, Eid and more: welded script, mirror layers and a library "
     "of motifs."},
    {"keyrack", "Key Holder", "key", "corvane-gen-keyrack-v1",
     "Wall key holders in 18 shapes with slot-in hooks, dowel pegs or cup hooks, names above each hook and an optional "
     "shelf."},
    {"sign", "Sign", "sign", "corvane-gen-sign-v1",
     "Wall, door, shop and desk signs in wood, acrylic or both: engraved, layered lettering, cut-out words, flush "
     "inlays, neon-look acrylic or paint stencils, with frames and stands."},
    {"tablenum", "Table Numbers", "hash", "corvane-gen-tablenum-v1",
     "A whole set of table numbers in one file: stands in slotted bases, living-hinge tent cards or plaques, with "
     "labels and names."},
    {"trophy", "Trophy", "trophy", "corvane-gen-trophy-v1",
     "Awards that stand up: a star, cup, shield, medal, flame, laurel or motif with a name plate, slotted into a "
     "stepped base in wood, acrylic or both."},
    {"paperbox", "Boxes & Packaging", "box", "corvane-gen-paperbox-v1",
     "Gift, product and shipping boxes in plywood with finger joints: lift-off, sliding and hinged lids, drawer boxes, "
     "hexagon boxes, trays and inserts, with your brand engraved on the lid."},
    {"shadowbox", "Shadow Box", "layers", "corvane-gen-shadowbox-v1",
     "Layered 3D paper-cut art from geometric patterns or your own picture, for a Cricut or a laser, with over a "
     "hundred ready-made designs."},
    {"family", "Family Names", "tag", "corvane-gen-family-v1",
     "A list of names made into one piece: a name crossword, a tree of names, a name snowflake, a ring round a word, "
     "a split monogram or letter bunting."},
    {"charm", "Name Charms", "tag", "corvane-gen-charm-v1",
     "Personalised ornaments, keychains, earrings, bag tags, drink markers, place cards and gift tags, one per name on "
     "your list, with holes that keep their wall."},
    {"popup", "Pop-up", "layers", "corvane-gen-popup-v1",
     "One flat piece that lifts into a bowl, basket, tree, lampshade or ornament."},
    {"miniature", "World Miniature Studio", "house", "corvane-gen-miniature-v1",
     "Dollhouses and buildings from 29 world architectural traditions, book nooks with a light box, and dollhouse "
     "furniture at any scale, all slotting together with tabs."},
    {"leather", "Leather Studio", "bag", "corvane-gen-leather-v1",
     "Parametric leather patterns for bags, wallets, cases and straps, with seams matched hole for hole, hardware "
     "holes, lining, decoration and a laser safety check."},
    {"creative", "Creative Art Studio", "palette", "corvane-gen-creative-v1",
     "Over 500 ready designs or your own photo, drawing or SVG, made into engravings, silhouettes, stencils, line art, "
     "stickers, layered art and products: keychains, coasters, ornaments, toppers, signs and more."},
    {"spinner", "Wind Spinner", "layers", "corvane-gen-spinner-v1",
     "3D wind spinners and suncatchers: a star, sun, flower, heart or your own outline cut into rings that turn into "
     "a spiral, linked with jump rings or twisted from one piece."},
    {"floorplan", "Floor Plan", "layers", "corvane-gen-floorplan-v1",
     "3D floor plans for a shadow box: dozens of ready-made homes or your own rooms, standing walls, doors, furniture "
     "and floors engraved, and a title with your names and address."},
    {"keychain", "Keychain", "key", "corvane-gen-keychain-v1",
     "Personalized name keychains, pet tags and charms with shapes, motifs, raised lettering and reinforced ring "
     "tabs."},
}};

// Ids from kGenerators in display order, with paperbox and leather left out. picker_products
// dereferences find_info for each id here without a null check, so every id added here must also
// exist in kGenerators.
constexpr std::array<std::string_view, 18> kGallery{"boxes",  "shadowbox", "popup", "miniature", "creative", "clock",
                                                    "puzzle", "qr",        "topper", "keyrack",  "sign",     "tablenum",
                                                    "trophy", "keychain",  "charm", "family",    "spinner",  "floorplan"};

// The products picked before the gallery's own order.
constexpr std::array<std::string_view, 7> kFirstProducts{"hinge", "boxes", "parametric", "shadowbox", "popup",
                                                         "miniature", "letters"};

// Each built generator's definition with its ornaments, made on first use.
const Definition* built_definition(std::string_view id) {
  // Each function-local static wraps its definition with decorable once, on the first call for
  // that id, and later calls return the same address. Only keychain and charm have branches, so
  // every other id, known or not, yields nullptr.
  if (id == "keychain") {
    static const Definition wrapped = decorable(keychain::keychain_definition());
    return &wrapped;
  }
  if (id == "charm") {
    static const Definition wrapped = decorable(charm::charm_definition());
    return &wrapped;
  }
  return nullptr;
}

// Builds the picker entry for a product that is not a generator; its generator id is empty. Any
// name other than hinge or parametric falls through to the letters entry, so a new own-editor
// product needs its own branch. Only hinge sets the last field to true.
Product own_editor(std::string_view product) {
  if (product == "hinge")
    return {"hinge", "", "Hinge Box", "box",
            "Bent-wood boxes with living-hinge corners: round, pill, polygon and rectangular, with lids, dividers and "
            "cut-out patterns.",
            true};
  if (product == "parametric")
    return {"parametric", "", "Parametric", "layers", "Parametric shapes and plates drawn from a few measurements.", false};
  return {"letters", "", "Letters", "sign", "Freestanding and layered letters and words.", false};
}

// Copies the catalogue entry into a Product keyed by the picker name. The last field is true
// exactly when built_definition has a branch for the id, for example true for keychain and false
// for clock.
Product generator_product(std::string_view product, const GeneratorInfo& info) {
  return {std::string(product), std::string(info.id), std::string(info.name), std::string(info.icon),
          std::string(info.blurb), built_definition(info.id) != nullptr};
}

}  // namespace

std::span<const GeneratorInfo> generator_infos() { return kGenerators; }

// Linear search over the twenty entries. The result points into the static table, so callers may
// keep it.
const GeneratorInfo* find_info(std::string_view id) {
  const auto found = std::find_if(kGenerators.begin(), kGenerators.end(), [&](const GeneratorInfo& g) { return g.id == id; });
  return found == kGenerators.end() ? nullptr : &*found;
}

std::span<const std::string_view> gallery_order() { return kGallery; }

// Trace: the seven first products come out in their own order, and hinge, parametric and letters
// go through own_editor because find_info misses them. Then the eighteen gallery ids, minus boxes,
// shadowbox, popup and miniature, add fourteen more, for twenty-one in all.
std::vector<Product> picker_products() {
  std::vector<Product> out;
  for (const std::string_view product : kFirstProducts) {
    const GeneratorInfo* info = find_info(product);
    out.push_back(info ? generator_product(product, *info) : own_editor(product));
  }
  for (const std::string_view id : kGallery)
    if (std::find(kFirstProducts.begin(), kFirstProducts.end(), id) == kFirstProducts.end())
      out.push_back(generator_product(id, *find_info(id)));
  return out;
}

// Exposes built_definition outside this file; unknown and unbuilt ids both give nullptr.
const Definition* find_definition(std::string_view id) { return built_definition(id); }

// Follows catalogue order, not gallery order, so the result is charm and then keychain.
std::vector<const Definition*> built_definitions() {
  std::vector<const Definition*> out;
  for (const GeneratorInfo& info : kGenerators)
    if (const Definition* d = built_definition(info.id)) out.push_back(d);
  return out;
}

// Three outcomes: an unknown id gets the unknown-generator message, and a known but unbuilt id
// such as clock gets "Clock is not made yet.". A built id such as keychain gets an empty string.
std::string unavailable_text(std::string_view id) {
  const GeneratorInfo* info = find_info(id);
  if (info == nullptr) return "Unknown generator “" + std::string(id) + "”.";
  if (built_definition(id) == nullptr) return std::string(info->name) + " is not made yet.";
  return {};
}

}  // namespace corvane::generators
