/*
 * Loads HarfBuzz and FreeType at run time with dlopen and fills a TextLibraries table by looking
 * up each function under its exported name. The table is built once, on the first call to
 * text_libraries, and kept in a function-local static. If either library fails to open or any one
 * name is not found, no table is kept, so callers get either a table with every pointer set or
 * nullptr.
 */
#include "studio/document/text/src/text_libraries.h"

#include <dlfcn.h>

#include <optional>

namespace corvane::text {
namespace {

// The libraries' ABI names, as the packages that the build found install them.
constexpr const char* kHarfBuzz = "libharfbuzz.so.0";
constexpr const char* kFreeType = "libfreetype.so.6";

// Looks up one exported symbol and stores it, cast to the member's own pointer type, into
// `function`; the template deduces that type from the member passed, so no lookup needs a
// spelled-out cast.
template <class Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<TextLibraries> open_text_libraries() {
  // RTLD_NOW resolves every symbol of the library when it is opened, so an incompatible library
  // fails here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global
  // namespace that later loads search.
  void* hb = dlopen(kHarfBuzz, RTLD_NOW | RTLD_LOCAL);
  void* ft = dlopen(kFreeType, RTLD_NOW | RTLD_LOCAL);
  if (hb == nullptr || ft == nullptr) return std::nullopt;
  TextLibraries l;
  // The && chain stops at the first name not found, so a table that is returned has every one of
  // its pointers non-null.
  const bool found =
      find(hb, "hb_blob_create", l.hb_blob_create) && find(hb, "hb_blob_destroy", l.hb_blob_destroy) &&
      find(hb, "hb_buffer_add_utf32", l.hb_buffer_add_utf32) &&
      find(hb, "hb_buffer_clear_contents", l.hb_buffer_clear_contents) &&
      find(hb, "hb_buffer_create", l.hb_buffer_create) && find(hb, "hb_buffer_destroy", l.hb_buffer_destroy) &&
      find(hb, "hb_buffer_get_glyph_infos", l.hb_buffer_get_glyph_infos) &&
      find(hb, "hb_buffer_get_glyph_positions", l.hb_buffer_get_glyph_positions) &&
      find(hb, "hb_buffer_guess_segment_properties", l.hb_buffer_guess_segment_properties) &&
      find(hb, "hb_buffer_set_direction", l.hb_buffer_set_direction) &&
      find(hb, "hb_draw_funcs_create", l.hb_draw_funcs_create) &&
      find(hb, "hb_draw_funcs_make_immutable", l.hb_draw_funcs_make_immutable) &&
      find(hb, "hb_draw_funcs_set_close_path_func", l.hb_draw_funcs_set_close_path_func) &&
      find(hb, "hb_draw_funcs_set_cubic_to_func", l.hb_draw_funcs_set_cubic_to_func) &&
      find(hb, "hb_draw_funcs_set_line_to_func", l.hb_draw_funcs_set_line_to_func) &&
      find(hb, "hb_draw_funcs_set_move_to_func", l.hb_draw_funcs_set_move_to_func) &&
      find(hb, "hb_draw_funcs_set_quadratic_to_func", l.hb_draw_funcs_set_quadratic_to_func) &&
      find(hb, "hb_face_create", l.hb_face_create) && find(hb, "hb_face_destroy", l.hb_face_destroy) &&
      find(hb, "hb_face_get_glyph_count", l.hb_face_get_glyph_count) &&
      find(hb, "hb_face_get_upem", l.hb_face_get_upem) && find(hb, "hb_font_create", l.hb_font_create) &&
      find(hb, "hb_font_destroy", l.hb_font_destroy) &&
      find(hb, "hb_font_get_glyph_extents", l.hb_font_get_glyph_extents) &&
      find(hb, "hb_font_get_glyph_shape", l.hb_font_get_glyph_shape) &&
      find(hb, "hb_font_get_nominal_glyph", l.hb_font_get_nominal_glyph) &&
      find(hb, "hb_font_make_immutable", l.hb_font_make_immutable) &&
      find(hb, "hb_font_set_scale", l.hb_font_set_scale) &&
      find(hb, "hb_language_from_string", l.hb_language_from_string) &&
      find(hb, "hb_ot_metrics_get_position", l.hb_ot_metrics_get_position) &&
      find(hb, "hb_ot_name_get_utf8", l.hb_ot_name_get_utf8) && find(hb, "hb_shape", l.hb_shape) &&
      find(hb, "hb_unicode_funcs_get_default", l.hb_unicode_funcs_get_default) &&
      find(hb, "hb_unicode_general_category", l.hb_unicode_general_category) &&
      find(ft, "FT_Done_Face", l.ft_done_face) && find(ft, "FT_Done_FreeType", l.ft_done_freetype) &&
      find(ft, "FT_Init_FreeType", l.ft_init_freetype) && find(ft, "FT_New_Memory_Face", l.ft_new_memory_face);
  if (!found) return std::nullopt;
  return l;
}

}  // namespace

const TextLibraries* text_libraries() {
  // A function-local static is initialised once, and since C++11 that initialisation is
  // thread-safe, so concurrent first calls open the libraries only once; a failure is kept as well
  // and never retried.
  static const std::optional<TextLibraries> libraries = open_text_libraries();
  return libraries ? &*libraries : nullptr;
}

}  // namespace corvane::text
