#pragma once
// The built-in font catalogue, the categories of the font picker and the ids of retired fonts.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::text {

struct FontCategory {
  std::string_view id;
  std::string_view label;
};

// In picker order.
inline constexpr std::array<FontCategory, 7> kFontCategories{{
    {"sans", "Sans"},
    {"rounded", "Rounded"},
    {"serif", "Serif"},
    {"script", "Script"},
    {"display", "Display"},
    {"stencil", "Stencil"},
    {"calligraphy", "Calligraphy"},
}};

struct FontEntry {
  std::string_view id;
  std::string_view name;
  std::string_view file;  // served from "/fonts/<file>"
  std::string_view category;
  std::string_view note;
  bool thin = false;  // fine strokes: best engraved or thickened
};

inline constexpr std::array<std::string_view, 1> kCatalogueScripts{"latin"};

// In catalogue order.
inline constexpr std::array<FontEntry, 32> kFontCatalogue{{
    {"fredoka", "Fredoka Bold", "Fredoka-Bold.ttf", "rounded", "Rounded, best for hinge boxes"},
    {"baloo2", "Baloo 2 ExtraBold", "Baloo2-ExtraBold.ttf", "rounded", "Rounded, heavy"},
    {"archivo-black", "Archivo Black", "ArchivoBlack-Regular.ttf", "sans", "Heavy grotesque"},
    {"anton", "Anton", "Anton-Regular.ttf", "sans", "Tall condensed"},
    {"bebas-neue", "Bebas Neue", "BebasNeue-Regular.ttf", "display", "Condensed capitals"},
    {"pacifico", "Pacifico", "Pacifico-Regular.ttf", "script", "Script, for solid letters"},
    {"montserrat", "Montserrat ExtraBold", "Montserrat-ExtraBold.ttf", "sans", "Geometric, clean signs"},
    {"poppins", "Poppins Bold", "Poppins-Bold.ttf", "sans", "Round geometric"},
    {"josefin-sans", "Corvane Geo Bold", "CorvaneGeo-Bold.ttf", "sans", "Elegant vintage"},
    {"oswald", "Oswald Bold", "Oswald-Bold.ttf", "sans", "Condensed, fits long words"},
    {"nunito", "Nunito Black", "Nunito-Black.ttf", "rounded", "Soft and friendly"},
    {"comfortaa", "Corvane Rounded Bold", "CorvaneRounded-Bold.ttf", "rounded", "Rounded, airy"},
    {"lilita-one", "Lilita One", "LilitaOne-Regular.ttf", "rounded", "Chunky, great cut out"},
    {"alfa-slab-one", "Alfa Slab One", "AlfaSlabOne-Regular.ttf", "serif", "Heavy slab serif"},
    {"abril-fatface", "Abril Fatface", "AbrilFatface-Regular.ttf", "serif", "Bold fashion serif"},
    {"playfair-display", "Corvane Display Black", "CorvaneDisplay-Black.ttf", "serif", "Classic high contrast"},
    {"merriweather", "Corvane Serif Black", "CorvaneSerif-Black.ttf", "serif", "Sturdy book serif"},
    {"cinzel", "Cinzel Bold", "Cinzel-Bold.ttf", "serif", "Roman capitals, formal"},
    {"lobster", "Lobster", "Lobster-Regular.ttf", "script", "Bold joined script"},
    {"dancing-script", "Corvane Script Bold", "CorvaneScript-Bold.ttf", "script", "Lively joined script"},
    {"kaushan-script", "Kaushan Script", "KaushanScript-Regular.ttf", "script", "Brush script"},
    {"courgette", "Courgette", "Courgette-Regular.ttf", "script", "Friendly script"},
    {"caveat-brush", "Caveat Brush", "CaveatBrush-Regular.ttf", "script", "Handwritten marker"},
    {"great-vibes", "Great Vibes", "GreatVibes-Regular.ttf", "script", "Wedding script", true},
    {"alex-brush", "Alex Brush", "AlexBrush-Regular.ttf", "script", "Calligraphy pen", true},
    {"sacramento", "Sacramento", "Sacramento-Regular.ttf", "script", "Monoline script", true},
    {"righteous", "Righteous", "Righteous-Regular.ttf", "display", "Retro display"},
    {"bangers", "Bangers", "Bangers-Regular.ttf", "display", "Comic book capitals"},
    {"amatic-sc", "Amatic SC Bold", "AmaticSC-Bold.ttf", "display", "Hand-drawn capitals", true},
    {"black-ops-one", "Black Ops One", "BlackOpsOne-Regular.ttf", "stencil", "Military stencil look"},
    {"stardos-stencil", "Stardos Stencil Bold", "StardosStencil-Bold.ttf", "stencil", "Stencil serif, middles stay in"},
    {"allerta-stencil", "Allerta Stencil", "AllertaStencil-Regular.ttf", "stencil", "Stencil sans, middles stay in"},
}};

struct RetiredFont {
  std::string_view id;
  std::string_view replacement;
};

// Fonts that left the catalogue and the font that replaces each in stored designs.
inline constexpr std::array<RetiredFont, 19> kRetiredFonts{{
    {"vazirmatn", "montserrat"},       {"vazirmatn-bold", "montserrat"},   {"noto-sans-arabic", "montserrat"},
    {"vazirmatn-regular", "poppins"},  {"lalezar", "lilita-one"},          {"noto-naskh-arabic", "merriweather"},
    {"markazi-text", "merriweather"},  {"noto-kufi-arabic", "archivo-black"}, {"baloo-bhaijaan", "baloo2"},
    {"lemonada", "comfortaa"},         {"jomhuria", "anton"},              {"katibeh", "bebas-neue"},
    {"rakkas", "righteous"},           {"reem-kufi", "righteous"},         {"el-messiri", "josefin-sans"},
    {"noto-nastaliq", "dancing-script"}, {"mirza", "kaushan-script"},      {"amiri", "playfair-display"},
    {"aref-ruqaa", "lobster"},
}};

inline constexpr std::string_view kUploadPrefix = "upload:";
inline constexpr std::string_view kDefaultFont = "fredoka";

// A retired id becomes its replacement; any other id stands.
std::string_view resolve_font_id(std::string_view id);
// The catalogue entry of a (resolved) id; nullptr for uploads and unknown ids.
const FontEntry* find_font(std::string_view id);
bool is_upload_id(std::string_view id);

// Catalogue entries whose name, note or category contains every word of the query (case-insensitive),
// optionally only of one category; an empty query matches all.
std::vector<const FontEntry*> search_fonts(std::string_view query, std::string_view category = {});

inline constexpr std::string_view kUploadForScript = "Upload a font for this script";
inline constexpr std::string_view kNoLatin = "No Latin";

// The tag of a font whose scripts do not cover the text: Arabic letters in the text and no "arabic"
// among the scripts give kUploadForScript, Latin letters and no "latin" kNoLatin; otherwise empty.
std::string_view script_tag(std::u32string_view text, std::span<const std::string_view> scripts);

// The family name a font is registered under for on-screen previews: "crv-" and the id with every
// character outside a-z, A-Z, 0-9 and "-" replaced by "-".
std::string preview_family_name(std::string_view id);

}  // namespace corvane::text
