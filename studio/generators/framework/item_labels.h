#pragma once
// Labels on marks: which item of a generator (its text, a motif, the numerals …) each engraved area
// and score line draws, so that a picked engraving leads back to the fields that size it.
#include <span>
#include <string>
#include <vector>

#include "studio/document/model/parts.h"

namespace corvane::generators {

// One thing a generator draws, by name, with the contours it is made of.
struct MarkItem {
  std::string name;
  std::vector<geometry::Polygon> contours;
};

// The item's box grown on every side by 1.5 mm and 6 % of its longer side, so that a mark a little
// past its item's contours (an outline stroke, a rounded join) still falls inside.
model::BoundingBox grown_item_box(const MarkItem& item);

// The name of the item whose grown box is the smallest that holds the mark's whole box; "" when none
// does. Of equal boxes the first item wins.
std::string item_label(const geometry::Polygon& mark, std::span<const MarkItem> items);

// The label of each mark, in order: what a generator puts in a part's `score_labels` or
// `engrave_labels`.
std::vector<std::string> mark_labels(std::span<const geometry::Polygon> marks, std::span<const MarkItem> items);

}  // namespace corvane::generators
