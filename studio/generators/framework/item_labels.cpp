/*
 * Names the generator item that each mark belongs to by box containment. Each item's contour box
 * is grown, and each mark goes to the smallest grown box that holds it. mark_labels applies this
 * per mark, keeping the order of the marks.
 */
#include "studio/generators/framework/item_labels.h"

#include <algorithm>

namespace corvane::generators {

model::BoundingBox grown_item_box(const MarkItem& item) {
  const model::BoundingBox box = model::bounding_box(item.contours);
  // For example, a 40 × 10 box grows by 1.5 + 0.06 × 40 = 3.9 on each side.
  const double grow = 1.5 + 0.06 * std::max(box.x1 - box.x0, box.y1 - box.y0);
  return {box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow};
}

std::string item_label(const geometry::Polygon& mark, std::span<const MarkItem> items) {
  if (mark.empty()) return {};
  const model::BoundingBox m = model::bounding_box({mark});
  const MarkItem* best = nullptr;
  double best_area = 0;
  for (const MarkItem& item : items) {
    // Items with no non-empty contour are skipped.
    if (std::none_of(item.contours.begin(), item.contours.end(), [](const geometry::Polygon& c) { return !c.empty(); }))
      continue;
    const model::BoundingBox b = grown_item_box(item);
    // The mark's whole box must lie inside; a partial overlap does not count.
    if (m.x0 < b.x0 || m.y0 < b.y0 || m.x1 > b.x1 || m.y1 > b.y1) continue;
    const double area = (b.x1 - b.x0) * (b.y1 - b.y0);
    // A strict less-than keeps the earlier item when areas are equal.
    if (best == nullptr || area < best_area) {
      best = &item;
      best_area = area;
    }
  }
  return best == nullptr ? std::string() : best->name;
}

std::vector<std::string> mark_labels(std::span<const geometry::Polygon> marks, std::span<const MarkItem> items) {
  std::vector<std::string> labels;
  labels.reserve(marks.size());
  for (const geometry::Polygon& mark : marks) labels.push_back(item_label(mark, items));
  return labels;
}

}  // namespace corvane::generators
