/*
 * Reads a strip-packing instance from a JSON file into mm on a 600 mm wide sheet. Every coordinate
 * is multiplied by width over the file's strip height, each item's area counts `demand` times, and
 * the sheet length is twice the total area over the width.
 */
#include "bench/nesting/instances.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "studio/document/json.h"

namespace corvane::bench {

std::optional<Instance> load_instance(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  Json data = Json::parse(text.str(), nullptr, false);
  if (data.is_discarded() || !data.contains("items") || !data.contains("strip_height")) return std::nullopt;
  Instance instance;
  instance.name = data.value("name", path);
  // With a strip height of 40 the scale is 600 / 40 = 15, so a point (2, 3) becomes (30, 45).
  double scale = instance.width / data["strip_height"].get<double>();
  for (const Json& item : data["items"]) {
    InstanceItem entry;
    entry.demand = item.value("demand", 1);
    for (const Json& point : item["shape"]["data"]) entry.shape.push_back({point[0].get<double>() * scale, point[1].get<double>() * scale});
    if (entry.shape.size() > 1 && entry.shape.front() == entry.shape.back()) entry.shape.pop_back();
    if (instance.orientations.empty()) instance.orientations = item["allowed_orientations"].get<std::vector<double>>();
    instance.area += std::abs(geometry::signed_area(entry.shape)) * entry.demand;
    instance.count += std::size_t(entry.demand);
    instance.items.push_back(std::move(entry));
  }
  instance.length = 2 * instance.area / instance.width;
  return instance;
}

}  // namespace corvane::bench
