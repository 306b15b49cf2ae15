/*
 * Renders a drawing into a PNG or a JPEG in memory. rasterize picks a pixel size from the design's
 * size in mm and the asked dpi, lowering the dpi when the picture would be too large, then scales
 * the drawing onto a Canvas and encodes it with libpng or libjpeg. Canvas fills polygons by
 * scanlines at pixel centres and draws strokes as filled quads, so each shape overwrites pixels
 * without blending. Both encoders report failure through setjmp/longjmp, and rasterize then
 * discards any partial output.
 */
#include "studio/document/writers/raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/stroke_font.h"
#include "studio/document/writers/svg_scene.h"

namespace corvane::writers {
namespace {

using geometry::Point;
using geometry::Polygon;

// Limits used by raster_size: no side above 12000 pixels and no more than 100 million pixels in
// all.
constexpr int kMaxSide = 12000;
constexpr double kMaxPixels = 100'000'000;
constexpr double kDefaultStroke = 0.1;  // mm

// A pixel row or column from a whole-number coordinate, kept inside [lo, hi] (NaN counts as lo).
int pixel_within(double value, int lo, int hi) {
  // Example: 5.0 with lo 0 and hi 10 gives 5, 12 gives 10 and -3 gives 0.
  return value >= hi ? hi : value > lo ? static_cast<int>(value) : lo;
}

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
 public:
  // Pixels are stored row by row, w × h, all set to the background.
  Canvas(int w, int h, Rgba background) : w_(w), h_(h), pixels_(static_cast<std::size_t>(w) * h, background) {}

  // Fills polygons (pixel coordinates) by sampling pixel centres.
  void fill(const std::vector<Polygon>& polygons, bool even_odd, Rgba colour) {
    struct Edge {
      double x0, y0, x1, y1;
      int winding;
    };
    std::vector<Edge> edges;
    // Vertical extent of all edges, used to limit the rows that are scanned.
    double top = h_, bottom = 0;
    for (const Polygon& polygon : polygons) {
      for (std::size_t i = 0; i < polygon.size(); ++i) {
        Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        // Horizontal edges never cross a pixel-centre line and are dropped.
        if (a.y == b.y) continue;
        // Winding is +1 for edges that run down (increasing y) and -1 for edges that run up; each
        // edge is then stored top to bottom.
        int winding = a.y < b.y ? 1 : -1;
        if (a.y > b.y) std::swap(a, b);
        edges.push_back({a.x, a.y, b.x, b.y, winding});
        top = std::min(top, a.y);
        bottom = std::max(bottom, b.y);
      }
    }
    if (edges.empty()) return;
    // Sorted by top so edges can join the active list as the scan moves down.
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.y0 < q.y0; });
    // Rows run from floor(top) to ceil(bottom), clamped to the canvas; a shape wholly above or
    // below the canvas gives first > last and no rows.
    const int first = pixel_within(std::floor(top), 0, h_);
    const int last = pixel_within(std::ceil(bottom), -1, h_ - 1);
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::size_t next = 0;
    for (int row = first; row <= last; ++row) {
      // Each row is sampled along its centre line.
      const double y = row + 0.5;
      while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
      // Edges whose bottom is at or above the centre line are finished for good.
      std::erase_if(active, [&](const Edge* e) { return e->y1 <= y; });
      crossings.clear();
      for (const Edge* e : active)
        if (e->y0 <= y && y < e->y1)
          crossings.push_back({e->x0 + (y - e->y0) / (e->y1 - e->y0) * (e->x1 - e->x0), e->winding});
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        // Even-odd counts crossings; non-zero sums their winding directions.
        winding += even_odd ? 1 : crossings[k].second;
        const bool inside = even_odd ? (winding % 2) != 0 : winding != 0;
        if (!inside) continue;
        // Fills the pixels whose centres lie between two crossings: crossings at 2.3 and 5.7 give
        // x0 = ceil(1.8) = 2 and x1 = ceil(5.2) - 1 = 5, so pixels 2 to 5.
        const int x0 = pixel_within(std::ceil(crossings[k].first - 0.5), 0, w_);
        const int x1 = pixel_within(std::ceil(crossings[k + 1].first - 0.5), 0, w_) - 1;
        for (int x = x0; x <= x1; ++x) pixels_[static_cast<std::size_t>(row) * w_ + x] = colour;
      }
    }
  }

  // A polyline `width` pixels wide (at least one), each segment a filled quad.
  void stroke(const Polygon& line, bool closed, double width, Rgba colour) {
    if (line.empty()) return;
    // Widths below one pixel are drawn one pixel wide.
    const double half = std::max(width, 1.0) / 2;
    // Closed lines of more than two points get the segment back to the start; a single point draws
    // nothing.
    const std::size_t count = closed && line.size() > 2 ? line.size() : line.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
      const Point a = line[i], b = line[(i + 1) % line.size()];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // A zero-length segment uses the x direction, so it draws a square as wide as the stroke.
      const double ux = length > 0 ? (b.x - a.x) / length * half : half;
      const double uy = length > 0 ? (b.y - a.y) / length * half : 0;
      // Extended by half the width at both ends so joints have no gaps.
      fill({{{a.x - ux - uy, a.y - uy + ux},
             {b.x + ux - uy, b.y + uy + ux},
             {b.x + ux + uy, b.y + uy - ux},
             {a.x - ux + uy, a.y - uy - ux}}},
           false, colour);
    }
  }

  const std::vector<Rgba>& pixels() const { return pixels_; }

 private:
  int w_, h_;
  std::vector<Rgba> pixels_;
};

// Hex colours are used as given, the word white gives white, and anything else gives opaque black.
Rgba colour_of(std::string_view text) {
  if (auto rgb = model::parse_hex_color(text))
    return {static_cast<std::uint8_t>(rgb->r), static_cast<std::uint8_t>(rgb->g), static_cast<std::uint8_t>(rgb->b), 255};
  if (text == "white") return {255, 255, 255, 255};
  return {0, 0, 0, 255};
}

void draw_drawing(Canvas& canvas, const Drawing& drawing, double sx, double sy) {
  auto to_pixels = [&](Polygon polygon) {
    for (Point& p : polygon) p = {p.x * sx, p.y * sy};
    return polygon;
  };
  for (const DrawingLayer& layer : drawing.layers) {
    const Rgba colour = colour_of(layer.colour);
    // Stroke widths in mm become pixels through the geometric mean of the two scales; layers
    // without a width use 0.1 mm. At 10 px/mm, a 0.1 mm line is 1 px.
    const double width = (layer.stroke_width > 0 ? layer.stroke_width : kDefaultStroke) * std::sqrt(sx * sy);
    for (const DrawingItem& item : layer.items) {
      if (layer.filled()) {
        std::vector<Polygon> area;
        // Filled layers fill all of an item's lines of more than two points together, even-odd, so
        // inner rings cut holes.
        for (const auto& line : item.lines)
          if (line.points.size() > 2) area.push_back(to_pixels(line.points));
        canvas.fill(area, true, colour);
      } else {
        for (const auto& line : item.lines) canvas.stroke(to_pixels(line.points), line.closed, width, colour);
      }
      for (const DrawnText& text : item.texts) {
        const double size = text_size(text);
        const double text_w = stroke_text_width(text.text, size);
        Point start = text_position(text);
        // Anchors shift the start left by all or half of the stroke-text width.
        if (text.anchor == "middle") start.x -= text_w / 2;
        else if (text.anchor == "end") start.x -= text_w;
        // Middle-aligned text moves down by half its size.
        if (text.middle) start.y += size / 2;
        // Texts are always drawn in black with the stroke font, whatever the layer colour, using a
        // stroke of a tenth of the size and at least one pixel.
        for (const Polygon& glyph : stroke_text(text.text, size, start, text_rotation(text)))
          canvas.stroke(to_pixels(glyph), false, std::max(1.0, size * 0.1 * sx), Rgba{0, 0, 0, 255});
      }
    }
  }
}

// Carries the output string to png_append through libpng's io pointer.
struct PngSink {
  std::string* out;
};

void png_append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush, because the output goes to a string.
void png_flush(png_structp) {}

bool encode_png(const Canvas& canvas, int w, int h, int dpi, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  PngSink sink{&out};
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  const auto* base = reinterpret_cast<const std::uint8_t*>(canvas.pixels().data());
  // Rows point straight into the canvas, and each Rgba is read as the four bytes r, g, b, a.
  for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(base + static_cast<std::size_t>(y) * w * 4);
  // libpng errors jump back here; the structs are destroyed and false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, png_append, png_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // pHYs takes pixels per metre: 300 dpi gives round(11811.02) = 11811.
  const auto per_metre = static_cast<png_uint_32>(round_half_up(dpi / 0.0254));
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process, with a jump back into
// encode_jpeg.
void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

bool encode_jpeg(const Canvas& canvas, int w, int h, int dpi, std::string& out) {
  jpeg_compress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_fail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // One RGB row buffer is reused for every scanline, and alpha is dropped.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  // On any libjpeg error, the compressor and any memory buffer are released and false is returned.
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates `buffer` and sets `size`; the buffer is released with free on both the
  // success and the failure path.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 92, with baseline-compatible tables forced.
  jpeg_set_quality(&info, 92, TRUE);
  info.write_JFIF_header = TRUE;
  info.density_unit = 1;  // dots per inch
  info.X_density = static_cast<UINT16>(dpi);
  info.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&info, TRUE);
  const Rgba* pixels = canvas.pixels().data();
  while (info.next_scanline < info.image_height) {
    const Rgba* source = pixels + static_cast<std::size_t>(info.next_scanline) * w;
    for (int x = 0; x < w; ++x) {
      row[x * 3] = source[x].r;
      row[x * 3 + 1] = source[x].g;
      row[x * 3 + 2] = source[x].b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The compressed bytes are copied into `out` before the buffer is freed.
  out.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return true;
}

}  // namespace

// Converts mm to pixels at r dpi, with at least 1 px per side, and lowers r to 80% (rounded down)
// until the size fits. Example: 1000 × 1000 mm at 300 dpi is 11811 px a side, which is over 100
// million pixels; at 240 dpi it is 9449 px a side, about 89.3 million, which fits. If the size
// still does not fit at 10 dpi or below, a width of 0 marks failure.
RasterSize raster_size(double w_mm, double h_mm, int dpi) {
  auto pixels = [](double mm, int r) { return std::max(1.0, round_half_up(mm / 25.4 * r)); };
  int r = dpi;
  for (;;) {
    const double w = pixels(w_mm, r), h = pixels(h_mm, r);
    const bool too_large = w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
    // The dpi at which it gave up is still returned.
    if (too_large && r <= 10) return {0, 0, r};
    if (!too_large) return {static_cast<int>(w), static_cast<int>(h), r};
    r = static_cast<int>(std::floor(r * 0.8));
  }
}

RasterResult rasterize_svg(std::string_view svg, std::string_view format, int dpi) {
  SvgReadResult read = read_svg(svg);
  // Any SVG read failure gives the same generic error.
  if (!read.ok()) {
    RasterResult result;
    result.error = "The picture could not be made.";
    return result;
  }
  return rasterize(read.drawing, format, dpi);
}

RasterResult rasterize(const Drawing& drawing, std::string_view format, int dpi) {
  RasterResult result;
  // Foreign drawings may carry their own size in mm; otherwise drawing units are taken as mm.
  const auto size_mm = drawing.foreign && drawing.foreign->size_mm ? *drawing.foreign->size_mm
                                                                    : std::pair{drawing.width, drawing.height};
  const double w_mm = size_mm.first, h_mm = size_mm.second;
  // Written as a negated test so that NaN sizes also fail.
  if (!(w_mm > 0 && h_mm > 0 && drawing.width > 0 && drawing.height > 0 && std::isfinite(w_mm * h_mm))) {
    result.error = "The design has no size.";
    return result;
  }
  // A dpi below 1 is treated as 1; the dpi returned can be lower than the one asked for when the
  // design is large.
  const RasterSize size = raster_size(w_mm, h_mm, std::max(1, dpi));
  if (size.w == 0) {
    result.error = "The picture could not be made.";
    return result;
  }
  result.w = size.w;
  result.h = size.h;
  result.dpi = size.dpi;
  const bool jpeg = format == "jpg";
  // JPEG has no alpha, so it starts on opaque white; PNG starts fully transparent.
  Canvas canvas(size.w, size.h, jpeg ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0});
  // Scale in pixels per drawing unit: a drawing 100 units wide with a 50 mm size at 254 dpi
  // becomes 500 px, so sx is 5.
  draw_drawing(canvas, drawing, size.w / drawing.width, size.h / drawing.height);
  const bool made = jpeg ? encode_jpeg(canvas, size.w, size.h, size.dpi, result.data)
                         : encode_png(canvas, size.w, size.h, size.dpi, result.data);
  // Partial encoder output is discarded on failure.
  if (!made) {
    result.data.clear();
    result.error = "The picture could not be made.";
  }
  return result;
}

// For when raster_size lowered the dpi: `dpi` is the one used and `asked` is the one requested.
std::string raster_lowered_note(int dpi, int asked) {
  return "The design is large, so the picture is " + std::to_string(dpi) + " dpi instead of " + std::to_string(asked) + ".";
}

std::string raster_download_message(std::string_view file, const RasterResult& result) {
  // Shown as "Downloading plan.png (800 × 600 px, 300 dpi)".
  return "Downloading " + std::string(file) + " (" + std::to_string(result.w) + " \u00d7 " + std::to_string(result.h) +
         " px, " + std::to_string(result.dpi) + " dpi)";
}

}  // namespace corvane::writers
