/*
 * Holds a fixed list of ready-made designs, each stored as a short JSON record that names only the
 * fields differing from the defaults. preset_params lays that JSON over defaults(), so every key
 * left out keeps its default and every key given is read, clamped and type-checked as a stored
 * record would be. hinge_presets hands out the whole list in table order, find_preset picks one
 * entry by its id, and preset_group files any record under a heading chosen by its shape alone.
 * The table is constant, and nothing here keeps state between calls.
 */
#include "studio/generators/hinge-box/presets.h"

#include <array>


namespace corvane::hingebox {
namespace {

// Each entry carries four values: the id that find_preset compares against, two display texts, and
// the raw JSON of its overrides. The declared length must equal the number of entries, 58 here:
// with fewer entries the rest would be value-initialised, and with more the table does not
// compile. Hinge keys such as slit, bridge, pitch, pattern, slotW, T and K sit flat beside the box
// keys, while fit takes a nested object. The field table decides where each key lands, and it
// reads known keys only.
constexpr std::array<HingePreset, 58> kPresets{{
    {"studio-stationery-case", "Stationery hinge case", "A long case for pens, rulers and erasers, lift-off lid",
     R"({"W":230,"D":80,"H":50,"R":16,"lidHole":"finger","divX":1})"},
    {"studio-object-display", "Object display case", "Clear window in a framed top to show off a keepsake",
     R"({"W":160,"D":160,"H":110,"R":26,"lid":"fixed","lidHole":"rim","lidHoleW":18,"lidWindow":true})"},
    {"studio-drawing-case", "Drawing tools case", "Pencils, brushes and a compartment for erasers",
     R"({"W":250,"D":110,"H":60,"R":18,"lidHole":"finger","divX":2,"slit":32.5,"bridge":2.625,"pitch":3.05,"split":2})"},
    {"capsule-valet", "Capsule valet", "Open pill tray for keys, coins and a watch",
     R"({"shape":"pill","W":220,"D":110,"H":45,"lid":"open","divX":1})"},
    {"ribbon-desk", "Ribbon desk organiser", "Open desk tidy with three compartments and wave walls",
     R"({"W":260,"D":120,"H":80,"R":20,"lid":"open","pattern":"wave","divX":2,"split":2})"},
    {"zen-capsule", "Zen capsule", "Smooth pill box with a lift-off lid and a finger hole",
     R"({"shape":"pill","W":180,"D":90,"H":70,"lidHole":"finger"})"},
    {"folio-case", "Folio presentation case", "Flat case for A5 notes and cards, flip-top lid",
     R"({"W":240,"D":180,"H":45,"R":18,"lid":"flip","lidHole":"finger","split":2})"},
    {"gallery-hex", "Gallery hex", "Hexagon display box with a rim and a clear window",
     R"({"shape":"poly","sides":6,"W":150,"R":16,"H":90,"lid":"fixed","lidHole":"rim","lidHoleW":12,"lidWindow":true,"slit":30.5,"bridge":2.625,"pitch":2.6})"},
    {"wave-tissue", "Wave tissue cover", "Tissue box cover with wave hinges",
     R"({"W":250,"D":135,"H":100,"R":20,"pattern":"wave","lidHole":"tissue","split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"contour-canister", "Contour canister", "Tall round canister with a lift-off lid",
     R"({"shape":"cyl","dia":110,"H":150,"lidHole":"knob"})"},
    {"woven-cache", "Woven cache", "Broad capsule curves, honeycomb walls and a fine hinge band in the cover",
     R"({"shape":"pill","W":270,"D":180,"H":70,"pattern":"honeycomb","slotW":9.3,"pitch":5.4,"lid":"flip","lidHole":"finger","split":2,"bedW":900,"bedH":600})"},
    {"ritual-tray", "Ritual tea chest", "Tea chest with six compartments and a knob",
     R"({"W":230,"D":160,"H":90,"R":22,"lidHole":"knob","divX":2,"divY":1,"split":2,"slit":31.0,"bridge":2.25,"pitch":3.05,"fit":{"mode":"auto","sheets":1}})"},
    {"gift-box", "Gift box", "140 × 90 × 70 mm, lift-off lid", R"({})"},
    {"card-box", "Card deck box", "Holds one poker deck, finger hole to lift the lid",
     R"({"W":98,"D":73,"H":40,"R":14,"lidHole":"finger","slit":18.5,"bridge":2.625,"pitch":2.15})"},
    {"tea-box", "Tea box", "Four compartments for tea bags",
     R"({"W":161,"D":156,"H":89,"R":20,"lidHole":"finger","divX":1,"divY":1,"slit":31.0,"bridge":2.25,"pitch":2.9,"split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"pencil-cup", "Pencil cup", "Round open cup for the desk", R"({"shape":"cyl","dia":86,"H":103,"lid":"open"})"},
    {"keepsake", "Round keepsake", "Round box with a lift-off lid and a knob",
     R"({"shape":"cyl","dia":120,"H":70,"lidHole":"knob"})"},
    {"pill-tin", "Pill tin", "Small pocket pill box", R"({"shape":"pill","W":90,"D":50,"H":30,"tabW":8,"slit":12.5,"bridge":2.625,"pitch":2.3})"},
    {"hex-jewel", "Hexagon jewellery box", "Six sides, lift-off lid with a knob",
     R"({"shape":"poly","sides":6,"W":116,"R":12,"H":59,"lidHole":"knob","slit":30.0,"bridge":3.75,"pitch":2.45})"},
    {"oct-planter", "Octagon planter", "Open octagon planter with a drain hole",
     R"({"shape":"poly","sides":8,"W":160,"R":14,"H":130,"lid":"open","baseHole":"hole","baseHoleD":12,"slit":46.0,"bridge":3.75,"pitch":2.9})"},
    {"wave-box", "Wave hinge box", "Gift box with wave hinges", R"({"W":150,"D":100,"H":80,"R":24,"pattern":"wave"})"},
    {"serpentine-cup", "Serpentine cup", "Open cup with tight serpentine corners",
     R"({"W":90,"D":90,"H":100,"R":12,"lid":"open","pattern":"serpentine"})"},
    {"relief-box", "Relief-cut box", "Round relief holes at every cut end",
     R"({"W":140,"D":100,"H":70,"R":24,"pattern":"relief","lidHole":"finger"})"},
    {"card-prototype", "Cardboard prototype", "2 mm chipboard, try a size first",
     R"({"material":"card2","T":2,"K":0.2})"},
    {"tissue-box", "Tissue box", "Regular tissues, lift-off lid with a slot",
     R"({"W":236,"D":121,"H":79,"R":19,"lidHole":"tissue","split":2})"},
    {"tissue-cube", "Cube tissue box", "Cube tissues, slot in the lid",
     R"({"W":118,"D":118,"H":134,"R":19,"lidHole":"tissue","slit":32.0,"bridge":3.75,"pitch":2.75})"},
    {"money-box", "Money box", "Round, closed, with a coin slot",
     R"({"shape":"cyl","dia":100,"H":120,"lid":"fixed","lidHole":"coin"})"},
    {"cookie-jar", "Cookie jar", "Round jar with a lift-off lid and a knob",
     R"({"shape":"cyl","dia":150,"H":160,"lidHole":"knob","split":2})"},
    {"ring-box", "Ring box", "Small round box for one ring", R"({"shape":"cyl","dia":61,"H":44,"cylFlats":5,"tabW":8})"},
    {"moroccan-lantern", "Moroccan lantern", "Hexagon lantern open at the top, cord hole in the base",
     R"({"shape":"poly","sides":6,"W":140,"R":14,"H":200,"lid":"fixed","lidHole":"rim","lidHoleW":10,"baseHole":"hole","baseHoleD":10,"split":2,"slit":39.5,"bridge":3.375,"pitch":2.6})"},
    {"floral-jewel", "Floral jewellery box", "Jewellery box with relief hinges and four compartments",
     R"({"W":160,"D":120,"H":60,"R":22,"pattern":"relief","lidHole":"knob","divX":1,"divY":1,"slit":18.0,"pitch":2.45})"},
    {"pen-holder-rim", "Rounded pen holder", "Pen holder with a framed top",
     R"({"W":90,"D":70,"H":110,"R":20,"lid":"fixed","lidHole":"rim"})"},
    {"honey-lantern", "Honeycomb lantern", "Round lantern with honeycomb walls, open top",
     R"({"shape":"cyl","dia":140,"H":180,"pattern":"honeycomb","slotW":9.75,"pitch":5.4,"lid":"fixed","lidHole":"rim","lidHoleW":14,"split":2})"},
    {"watch-box", "Watch box", "Pill case for one watch", R"({"shape":"pill","W":116,"D":76,"H":69,"lidHole":"finger"})"},
    {"pent-planter", "Pentagon planter", "Open pentagon planter with a drain hole",
     R"({"shape":"poly","sides":5,"W":150,"R":14,"H":120,"lid":"open","baseHole":"hole","baseHoleD":12,"slit":44.0,"bridge":2.25,"pitch":2.9})"},
    {"desk-tray", "Desk tray", "Open tray with three compartments",
     R"({"W":226,"D":116,"H":63,"R":18,"lid":"open","divX":2,"split":2,"slit":20.5,"bridge":2.625,"pitch":2.3})"},
    {"tea-chest", "Tea chest", "Six compartments for tea bags",
     R"({"W":226,"D":156,"H":89,"R":20,"lidHole":"finger","divX":2,"divY":1,"split":2,"slit":31.0,"bridge":2.25,"pitch":2.9,"fit":{"mode":"auto","sheets":1}})"},
    {"jewel-organiser", "Jewellery organiser", "Twelve compartments and a knob",
     R"({"W":196,"D":126,"H":54,"R":20,"lidHole":"knob","divX":3,"divY":2,"split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"sweet-bowl", "Sweet bowl", "Low open round bowl", R"({"shape":"cyl","dia":160,"H":60,"lid":"open","split":2})"},
    {"oct-jewel", "Octagon jewellery box", "Eight sides, lift-off lid with a knob",
     R"({"shape":"poly","sides":8,"W":130,"R":12,"H":60,"lidHole":"knob","slit":30.0,"bridge":3.75,"pitch":2.45})"},
    {"flip-top-box", "Flip-top box", "One-piece lid that swings up on a living hinge",
     R"({"W":150,"D":110,"H":70,"R":24,"lid":"flip","lidHole":"finger"})"},
    {"pencil-case", "Pencil case", "Long flip-top pencil case",
     R"({"W":210,"D":80,"H":45,"R":16,"lid":"flip","flipSide":"back","lidHole":"finger","slit":22.5,"bridge":2.625,"pitch":2.45})"},
    {"glasses-case", "Glasses case", "Pill case with a flip-top lid",
     R"({"shape":"pill","W":170,"D":80,"H":50,"lid":"flip","lidHole":"finger"})"},
    {"book-box", "Book box", "Opens like a book: the lid hinges on the left",
     R"({"W":200,"D":140,"H":60,"R":16,"lid":"flip","flipSide":"left","lidHole":"finger","slit":32.5,"bridge":2.625,"pitch":2.9,"split":2})"},
    {"cigar-box", "Cigar box", "Flat box with a flip-top lid and a knob",
     R"({"W":230,"D":150,"H":60,"R":18,"lid":"flip","lidHole":"knob","split":2,"slit":32.5,"bridge":2.625,"pitch":3.05})"},
    {"mini-cabinet", "Mini cabinet", "Stands on its side: a door and two shelves",
     R"({"W":160,"D":200,"H":100,"R":16,"lid":"flip","flipSide":"left","lidHole":"knob","divY":2,"upright":true,"split":2,"slit":34.5,"bridge":2.625,"pitch":2.75,"fit":{"mode":"auto","sheets":1}})"},
    {"wall-cabinet", "Wall cabinet", "Hangs on two screws: door, three shelves",
     R"({"W":200,"D":280,"H":110,"R":16,"lid":"flip","flipSide":"left","lidHole":"knob","divY":3,"hangHoles":true,"upright":true,"split":2,"fit":{"mode":"auto","sheets":1},"slit":40,"bridge":2})"},
    {"display-cabinet", "Display cabinet", "A framed clear door and two shelves",
     R"({"W":180,"D":240,"H":110,"R":18,"lid":"fixed","lidHole":"rim","lidHoleW":14,"lidWindow":true,"divY":2,"upright":true,"split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"flap-cabinet", "Flap-door wall cabinet", "Hangs on two screws, the door flips down",
     R"({"W":220,"D":160,"H":110,"R":16,"lid":"flip","flipSide":"back","lidHole":"knob","divX":1,"hangHoles":true,"upright":true,"split":2,"fit":{"mode":"auto","sheets":1},"slit":40,"bridge":2})"},
    {"shoebox", "Shoebox gift box", "Cap lid that slips over the top like a shoebox",
     R"({"W":200,"D":130,"H":90,"R":20,"lid":"cap","split":2,"slit":31.0,"bridge":2.25,"pitch":2.9,"fit":{"mode":"auto","sheets":1}})"},
    {"hat-box", "Round hat box", "Round box with a cap lid",
     R"({"shape":"cyl","dia":170,"H":110,"lid":"cap","split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"tea-tin", "Tea tin", "Round tin with a cap lid", R"({"shape":"cyl","dia":90,"H":130,"lid":"cap"})"},
    {"stepped-keepsake", "Stepped keepsake", "Round box with a two-step cap",
     R"({"shape":"cyl","dia":130,"H":75,"lid":"cap","capH":30,"lidSteps":2,"lidHole":"knob"})"},
    {"stepped-jewel", "Stepped jewellery box", "Lift-off lid with two steps and a knob",
     R"({"W":160,"D":110,"H":70,"R":24,"lidSteps":2,"lidStepIn":8,"lidHole":"knob"})"},
    {"display-box", "Display box", "Framed clear window in a lift-off lid",
     R"({"W":150,"D":150,"H":80,"R":24,"lidHole":"rim","lidHoleW":16,"lidWindow":true})"},
    {"pendant-shade", "Pendant lamp shade", "Open bottom, E27 holder hole in the top",
     R"({"shape":"cyl","dia":180,"H":170,"lid":"fixed","lidHole":"lamp","baseHole":"rim","baseHoleW":14,"pattern":"honeycomb","slotW":9.3,"pitch":5.4,"split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"table-lamp", "Table lamp", "Quatrefoil walls, cord hole in the base, open top",
     R"({"W":130,"D":130,"H":200,"R":32,"lid":"fixed","lidHole":"rim","lidHoleW":14,"baseHole":"hole","baseHoleD":10,"fret":"quatrefoil","fretOn":"walls","fretCell":16,"fretBar":3,"split":2,"fit":{"mode":"auto","sheets":1}})"},
    {"drain-planter", "Planter with drain hole", "Open round planter with a drain hole",
     R"({"shape":"cyl","dia":140,"H":120,"lid":"open","baseHole":"hole","baseHoleD":12})"},
}};

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and lists the
// entries in the order written above.
std::span<const HingePreset> hinge_presets() { return kPresets; }

// Linear search comparing the id exactly; the ids in the table are all distinct, so the first
// match is the only one. An unknown id, or one differing only in case, gives nullptr rather than a
// fallback entry, and the caller must check for that before reading the entry.
const HingePreset* find_preset(std::string_view id) {
  for (const HingePreset& p : kPresets)
    if (p.id == id) return &p;
  return nullptr;
}

// The gift-box entry's empty record shows the base: it comes out as defaults() unchanged, a 140 ×
// 90 × 70 mm rectangle with a removable lid, which is what its description states. An entry such
// as tea-tin changes only shape, dia, H and lid, and every other field, including the hinge
// settings, stays at its default.
BoxParams preset_params(const HingePreset& preset) {
  // The parse is called with no callback and with exceptions off, so a malformed params string
  // does not throw here. Whatever value comes back goes to overlay, which by its stated contract
  // reads any JSON value, keeps only known keys and never throws. Such an entry would therefore
  // yield the base record instead of stopping the caller.
  return overlay(defaults(), Json::parse(preset.params, nullptr, false));
}

// The heading depends on the shape alone, so two records with the same shape share a group
// whatever their lid or size. It takes a record, not an entry, so it also works on a record the
// user has edited after starting from a preset.
std::string_view preset_group(const BoxParams& params) {
  // Each of the four Shape enumerators has its own case that returns at once. A new enumerator
  // added to Shape without a case here falls through to the line after the switch.
  switch (params.shape) {
    case Shape::Rect: return "Rounded boxes";
    case Shape::Cyl: return "Cylinders";
    case Shape::Pill: return "Pill cases";
    case Shape::Poly: return "Polygon boxes";
  }
  // Reached only when params.shape holds a value outside the four enumerators, for instance one
  // cast from an integer. It also gives the function a return on every path.
  return "Other shapes";
}

}  // namespace corvane::hingebox
