#pragma once
// An ornament's drawing as geometry: the paths of a detail level flattened into lines and filled
// areas, optionally stretched along one axis, with a small cache so that copies and rebuilds of the
// same drawing are flattened once.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges {

inline constexpr char kNothingToDraw[] = "The ornament has nothing to draw at this detail.";

// Lines and filled areas in the art's frame (x right, y down).
struct ArtGeometry {
  double w = 0, h = 0;
  std::vector<geometry::Contour> lines;  // closed when their subpath closes
  std::vector<geometry::Region> fills;   // the fill paths united
  bool empty() const { return lines.empty() && fills.empty(); }
};

// The FNV-1a fingerprint of a drawing: its frame, path count and every path's data, fill and level.
std::uint32_t art_fingerprint(const OrnamentArt& art);

// The paths up to `density` flattened with 0.05 % of the frame's larger side; each fill path is read
// even-odd and all fills are united. Empty when the level draws nothing.
ArtGeometry art_geometry(const OrnamentArt& art, int density);

// The drawing lengthened along x by `factor` (along y by 1 / factor when it is below 1): the outer
// 30 % at each end keep their shape and the middle 40 % takes the extra length. Frames and bands are
// stretched point by point; small elements, grouped with those they touch or sit close to, move whole.
ArtGeometry stretch_art(const ArtGeometry& art, double factor);

// The drawings at a detail level (32, least recently used dropped) and their stretched copies (one
// per factor for each). A hit compares the whole drawing, not only its fingerprint. Safe to share
// between threads.
class ArtCache {
 public:
  static constexpr std::size_t kCapacity = 32;

  std::shared_ptr<const ArtGeometry> at_level(const OrnamentArt& art, int density);
  std::shared_ptr<const ArtGeometry> stretched(const OrnamentArt& art, int density, double factor);
  std::size_t size() const;

 private:
  struct Entry {
    std::uint32_t fingerprint = 0;
    int density = 0;
    double factor = 1;
    std::shared_ptr<const OrnamentArt> art;
    std::shared_ptr<const ArtGeometry> geometry;
  };
  std::shared_ptr<const ArtGeometry> find(const OrnamentArt& art, std::uint32_t fingerprint, int density,
                                          double factor);
  void keep(Entry entry);

  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace corvane::hinges
