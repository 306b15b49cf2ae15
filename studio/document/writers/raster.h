#pragma once
// Raster export: the drawing drawn by our own rasteriser into a PNG (transparent, with a pHYs chunk) or a
// JPEG (white background, JFIF density), at a resolution lowered for very large designs.
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct RasterSize {
  int w = 0, h = 0;
  int dpi = 0;
};

// Pixels per side max(1, round(mm / 25.4 * dpi)); while a side exceeds 12,000 px or the picture
// 100,000,000 px and the resolution is above 10, the resolution becomes floor(dpi * 0.8). A design
// still too large at 10 dpi or below has no size (0 x 0): its picture is not made.
RasterSize raster_size(double w_mm, double h_mm, int dpi);

struct RasterResult {
  int w = 0, h = 0, dpi = 0;
  std::string data;
  std::optional<std::string> error;  // "The design has no size." or "The picture could not be made."
};

// `format` is "png" or "jpg". Pictures are not drawn.
RasterResult rasterize(const Drawing& drawing, std::string_view format, int dpi);
// The same for an SVG from outside, read first.
RasterResult rasterize_svg(std::string_view svg, std::string_view format, int dpi);

// "The design is large, so the picture is <r> dpi instead of <asked>."
std::string raster_lowered_note(int dpi, int asked);
// "Downloading <file> (<w> × <h> px, <r> dpi)"
std::string raster_download_message(std::string_view file, const RasterResult& result);

}  // namespace corvane::writers
