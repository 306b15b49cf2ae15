#pragma once
// The HarfBuzz side of a loaded font, for the shaper in this library only.
#include <map>
#include <mutex>

#include "studio/document/text/font_file.h"
#include "studio/document/text/src/text_libraries.h"

namespace corvane::text {

struct LoadedFont::Impl {
  const TextLibraries* libraries = nullptr;  // opened before any font
  std::string id;
  std::string name;
  std::string bytes;  // the blob below points into these
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;  // scaled to units per em
  double units_per_em = 1000;
  double cap_height = 700;
  mutable std::mutex outlines_mutex;
  mutable std::map<std::uint32_t, std::shared_ptr<const std::vector<geometry::OutlineCommand>>> outlines;

  ~Impl() {
    if (libraries == nullptr) return;
    libraries->hb_font_destroy(font);
    libraries->hb_face_destroy(face);
    libraries->hb_blob_destroy(blob);
  }
};

}  // namespace corvane::text
