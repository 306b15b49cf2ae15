/*
 * Turns catalogue entries into JSON records and the catalogue file, and draws an ornament as a
 * standalone SVG. Every record carries the same source block.
 */
#include "studio/hinges/ornaments/catalogue_files.h"

#include <algorithm>

#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"

namespace corvane::hinges {

Json ornament_record_json(const OrnamentInfo& info) {
  return Json{{"id", info.id},
              {"name", info.name},
              {"category", info.category},
              {"style", info.style},
              {"role", info.role},
              {"tags", info.tags},
              {"aspect", written_number(info.aspect)},
              {"minSize", info.min_size},
              {"op", info.op},
              {"stroke", info.stroke},
              {"complexity", info.complexity},
              {"source", {{"author", "Corvane"}, {"license", "Original artwork, Corvane licence"}}},
              {"validation", {{"status", info.validation.status}, {"issues", info.validation.issues}, {"nodes", info.validation.nodes}}}};
}

Json ornament_catalogue_json() {
  Json ornaments = Json::array();
  for (const OrnamentInfo& info : ornament_catalogue()) ornaments.push_back(ornament_record_json(info));
  // The count is taken from the array just built, so it always matches the records listed.
  return Json{{"version", 1}, {"count", ornaments.size()}, {"ornaments", std::move(ornaments)}};
}

std::string ornament_preview_svg(const OrnamentArt& art) {
  // Lines about a hundred and fiftieth of the larger side wide read well at thumbnail size.
  const std::string width = format_number(std::max(art.w, art.h) / 150);
  const SvgAttribute paint[] = {{"fill", "none"}, {"stroke", "#2b2118"}, {"stroke-width", width},
                                {"stroke-linecap", "round"}, {"stroke-linejoin", "round"}};
  // The paint sits on the root, so every path inherits the stroke and no fill; filled paths
  // override both.
  std::string out = svg_root({.view_w = art.w, .view_h = art.h, .after = paint});
  out += '\n';
  // Paths of every detail level are drawn, so the preview shows full detail.
  for (const OrnamentPath& path : art.paths) {
    out += path.fill ? "<path fill=\"#2b2118\" stroke=\"none\" d=\"" : "<path d=\"";
    out += path.d;
    out += "\"/>\n";
  }
  return out + "</svg>\n";
}

std::string ornament_preview_file(std::string_view id) { return "decor/" + std::string(id) + ".svg"; }

}  // namespace corvane::hinges
