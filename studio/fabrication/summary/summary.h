#pragma once
// What is on a design's sheets before it is cut: every placed part with its sheet, stock and lengths
// to cut, score and engrave, every sheet with the extent actually used, totals with the material
// usage, the used-size text and the parts list (CSV).
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/parts.h"

namespace corvane::summary {

struct SummaryMaterial {
  std::string name;
  double T = 3;
  double kx = 0, ky = 0;
};

struct UsedExtent {
  double w = 0, h = 0;
};

struct SummaryPart {
  std::string id;
  std::string name;
  double w = 0, h = 0;
  int sheet = -1;  // index, -1 when on none
  std::string stock;
  double cut = 0, score = 0, engrave = 0;  // lengths in mm
  double area = 0;                          // mm²
  double ox = 0, oy = 0;
  model::BoundingBox box;
  std::map<std::string, std::string> ops;  // path data of each layer the part has, when its paths are known
};

struct SummarySheet {
  int index = 0;
  double x = 0, y = 0, w = 0, h = 0;
  bool oversize = false;
  std::string stock;
  int parts = 0;
  UsedExtent used;
};

struct SummaryTotals {
  double cut = 0, score = 0, engrave = 0;
  double partArea = 0, sheetArea = 0;
  double usage = 0;  // partArea / sheetArea, 0 without sheets
  std::vector<std::string> stocks;
};

struct FabricationSummary {
  std::string product;
  std::string units = "mm";
  std::optional<std::array<double, 3>> assembled;  // rounded to 0.1
  SummaryMaterial material;
  double scale = 1;
  UsedExtent layout;
  std::vector<SummaryPart> parts;
  std::vector<SummarySheet> sheets;
  SummaryTotals totals;
};

struct SummaryRequest {
  std::string product;
  const model::Layout* layout = nullptr;
  double bedW = 600, bedH = 400;
  SummaryMaterial material;
  double scale = 1;
  std::optional<std::array<double, 3>> assembled;
  // Items left out (calibration bars by default: index -1).
  std::function<bool(const model::LayoutItem&)> skip = [](const model::LayoutItem& item) { return item.i < 0; };
  // False for items whose cut paths are unknown: their area is their box and their lengths 0.
  std::function<bool(const model::LayoutItem&)> has_paths = [](const model::LayoutItem&) { return true; };
};

FabricationSummary summarize(const SummaryRequest& request);

// The stock a sheet label names: the text after the first " · " without the oversize note; nothing
// when the label names none.
std::optional<std::string> stock_in_label(const std::string& label);

// "{w} × {h}" for one sheet, "{n} sheets, up to {w} × {h} each" for several (the largest extents).
struct UsedSize {
  int parts = 0;
  std::string text;
};
UsedSize used_size(const FabricationSummary& summary);

Json to_json(const FabricationSummary& summary);

// The parts list of built parts (before kerf), grouped by name, size, thickness, area and lengths,
// every line ending in CR LF. Text cells that a spreadsheet would read as a formula get a leading
// apostrophe.
std::string parts_list_csv(const std::vector<model::Part>& parts, const std::string& title,
                           const SummaryMaterial& material);

// What a saved parts list starts with: the byte-order mark, so spreadsheets read the file as UTF-8
// ("cm²").
inline constexpr std::string_view kPartsListMark = "\xEF\xBB\xBF";

// The name a parts list shows: a trailing blank-and-number removed at the end or before "(", trimmed.
std::string list_name(const std::string& name);

}  // namespace corvane::summary
