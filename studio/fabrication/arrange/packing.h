#pragma once
// Packing cut parts onto sheets: a maximal-rectangles box packer tried in twelve ways (`pack_hulls`,
// `pack_boxes`), nesting by outline with the box packer as fallback, and packing by material.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/model/parts.h"
#include "studio/fabrication/nesting/nest_cache.h"
#include "studio/fabrication/nesting/nesting.h"

namespace corvane::arrange {

using nesting::NestItem;
using nesting::NestResult;
using nesting::NestSheet;

struct HullPart {
  std::string id;
  std::vector<geometry::Polygon> outline;
  double area = 0;
  std::optional<std::vector<double>> angles;
};

enum class Grain { none, along_x, along_y };

struct HullOptions {
  double sheetW = 0, sheetH = 0;
  double sheetMargin = 0;
  double partGap = 0;
  Grain grain = Grain::none;
};

struct HullSheet {
  NestSheet sheet;
  double usage = 0;  // packed part area / sheet area
};

struct HullPacking {
  std::vector<HullSheet> sheets;  // bins first, then one oversize sheet per too-big part
  std::vector<std::string> tooBig;
};

// Items are placed so that (x, y) moves the turned part's origin, as for nesting.
HullPacking pack_hulls(const std::vector<HullPart>& parts, const HullOptions& options);

// Convex hull, collinear points dropped, in counter-clockwise order of a y-up plane.
geometry::Polygon convex_hull(const std::vector<geometry::Polygon>& rings);

struct Box {
  std::string id;
  double w = 0, h = 0;
  bool turn = false;  // may be turned by 90 degrees
};

struct PackSheet {
  double w = 0, h = 0;
  double margin = 0;
  double gap = 0;
};

// Every item, turned or not, is reported at the corner of its box on the sheet.
NestResult pack_boxes(const std::vector<Box>& boxes, const PackSheet& sheet);

// What a packer of cut parts gives: the nesting result (item ids are the parts' indexes with four
// digits, positions at each turned part's box corner) and each sheet's tag.
struct Packing {
  NestResult result;
  std::vector<std::optional<std::string>> tags;  // one per sheet
};

using Packer = std::function<Packing(const std::vector<model::CutPart>&, const PackSheet&)>;

// The index as the four-digit id packers use ("0000", "0001", ...).
std::string index_id(std::size_t index);

// Boxes of the parts' bounding boxes; a part may turn by 90 degrees when 90 is among the turns and it
// carries no pictures and is not upright.
Packer box_packer(std::vector<double> turns);

// Nesting by outline through the cache, the parts' holes passed on so small parts may land in them;
// while a request is still queued (or failed), the fallback's packing of the same parts, without one
// an empty result. Parts with pictures or marked upright keep 0 degrees. A layout the maker had packed
// tighter for the same request, when `tighter` holds one, comes first.
Packer outline_packer(nesting::NestCache& cache, std::vector<double> turns, Packer fallback,
                      nesting::NestCache* tighter = nullptr);

// Packs each stock group by itself ("second" material, else the stock name, else the main group),
// the main group first; every sheet carries its group's first part's tag.
Packer by_material(Packer packer);

}  // namespace corvane::arrange
