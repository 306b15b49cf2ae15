#pragma once
// The strip-packing instances of the comparison, scaled as its README says: strip height -> 600 mm
// sheet width, sheet length twice what the items' total area needs at full density.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"

namespace corvane::bench {

struct InstanceItem {
  geometry::Polygon shape;  // scaled, last point not repeated
  int demand = 1;
};

struct Instance {
  std::string name;
  std::vector<InstanceItem> items;
  std::vector<double> orientations;  // the same for every item of these instances
  double width = 600;
  double length = 0;
  double area = 0;  // of all items, each counted `demand` times
  std::size_t count = 0;
};

// Nothing when the file cannot be read as an instance.
std::optional<Instance> load_instance(const std::string& path);

}  // namespace corvane::bench
