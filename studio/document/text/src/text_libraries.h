#pragma once
// HarfBuzz and FreeType, opened on first use rather than linked: a program that sets no text (the
// command line's exports) never loads them, nor GLib, Graphite, libpng and the rest they bring, and
// starts that much sooner.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

namespace corvane::text {

// The functions this library calls, under their own names.
struct TextLibraries {
  decltype(&::hb_blob_create) hb_blob_create = nullptr;
  decltype(&::hb_blob_destroy) hb_blob_destroy = nullptr;
  decltype(&::hb_buffer_add_utf32) hb_buffer_add_utf32 = nullptr;
  decltype(&::hb_buffer_clear_contents) hb_buffer_clear_contents = nullptr;
  decltype(&::hb_buffer_create) hb_buffer_create = nullptr;
  decltype(&::hb_buffer_destroy) hb_buffer_destroy = nullptr;
  decltype(&::hb_buffer_get_glyph_infos) hb_buffer_get_glyph_infos = nullptr;
  decltype(&::hb_buffer_get_glyph_positions) hb_buffer_get_glyph_positions = nullptr;
  decltype(&::hb_buffer_guess_segment_properties) hb_buffer_guess_segment_properties = nullptr;
  decltype(&::hb_buffer_set_direction) hb_buffer_set_direction = nullptr;
  decltype(&::hb_draw_funcs_create) hb_draw_funcs_create = nullptr;
  decltype(&::hb_draw_funcs_make_immutable) hb_draw_funcs_make_immutable = nullptr;
  decltype(&::hb_draw_funcs_set_close_path_func) hb_draw_funcs_set_close_path_func = nullptr;
  decltype(&::hb_draw_funcs_set_cubic_to_func) hb_draw_funcs_set_cubic_to_func = nullptr;
  decltype(&::hb_draw_funcs_set_line_to_func) hb_draw_funcs_set_line_to_func = nullptr;
  decltype(&::hb_draw_funcs_set_move_to_func) hb_draw_funcs_set_move_to_func = nullptr;
  decltype(&::hb_draw_funcs_set_quadratic_to_func) hb_draw_funcs_set_quadratic_to_func = nullptr;
  decltype(&::hb_face_create) hb_face_create = nullptr;
  decltype(&::hb_face_destroy) hb_face_destroy = nullptr;
  decltype(&::hb_face_get_glyph_count) hb_face_get_glyph_count = nullptr;
  decltype(&::hb_face_get_upem) hb_face_get_upem = nullptr;
  decltype(&::hb_font_create) hb_font_create = nullptr;
  decltype(&::hb_font_destroy) hb_font_destroy = nullptr;
  decltype(&::hb_font_get_glyph_extents) hb_font_get_glyph_extents = nullptr;
  decltype(&::hb_font_get_glyph_shape) hb_font_get_glyph_shape = nullptr;
  decltype(&::hb_font_get_nominal_glyph) hb_font_get_nominal_glyph = nullptr;
  decltype(&::hb_font_make_immutable) hb_font_make_immutable = nullptr;
  decltype(&::hb_font_set_scale) hb_font_set_scale = nullptr;
  decltype(&::hb_language_from_string) hb_language_from_string = nullptr;
  decltype(&::hb_ot_metrics_get_position) hb_ot_metrics_get_position = nullptr;
  decltype(&::hb_ot_name_get_utf8) hb_ot_name_get_utf8 = nullptr;
  decltype(&::hb_shape) hb_shape = nullptr;
  decltype(&::hb_unicode_funcs_get_default) hb_unicode_funcs_get_default = nullptr;
  decltype(&::hb_unicode_general_category) hb_unicode_general_category = nullptr;
  decltype(&::FT_Done_Face) ft_done_face = nullptr;
  decltype(&::FT_Done_FreeType) ft_done_freetype = nullptr;
  decltype(&::FT_Init_FreeType) ft_init_freetype = nullptr;
  decltype(&::FT_New_Memory_Face) ft_new_memory_face = nullptr;
};

// The libraries, opened once for the life of the process; nullptr when either cannot be opened
// (then no font opens).
const TextLibraries* text_libraries();

}  // namespace corvane::text
