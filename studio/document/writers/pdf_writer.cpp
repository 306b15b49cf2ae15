/*
 * Writes one or more page drawings as a PDF 1.4 file in two phases. First, each page is turned
 * into a content stream while a shared ImageTable collects the pictures, so every image's number
 * is known. Then PdfFile writes the catalog, the page tree, a page and a content object for each
 * page, one Helvetica font and the image objects, and keeps their offsets for the cross-reference
 * table. Object numbers follow from that order: pages at 3, 5, 7…, their contents at 4, 6, 8…, the
 * font after the last content, and image n right after the font.
 */
#include "studio/document/writers/pdf_writer.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "studio/document/model/base64.h"
#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/picture_header.h"

namespace corvane::writers {
namespace {

using geometry::Affine;
using geometry::Point;

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double kPoint = 72 / 25.4;  // points per millimetre

// A picture as a PDF image: its dictionary entries (without /Length) and its data.
struct PdfImage {
  std::string dictionary;
  std::string data;
};

// Big-endian reads; the caller must already have checked that the bytes exist.
unsigned be16(std::string_view d, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(d[at])) << 8 | static_cast<unsigned char>(d[at + 1]);
}
std::uint32_t be32(std::string_view d, std::size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

std::string size_entries(std::uint32_t width, std::uint32_t height) {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height);
}

// Size and colour space from the first start-of-frame marker.
std::optional<PdfImage> jpeg_image(std::string data) {
  const std::optional<PictureHeader> frame = jpeg_header(data);
  if (!frame) return std::nullopt;
  std::string dictionary = size_entries(frame->width, frame->height);
  // One component is grey and four is CMYK with every channel's decode range inverted; any other
  // count is taken as RGB.
  dictionary += frame->components == 1   ? " /ColorSpace /DeviceGray"
                : frame->components == 4 ? " /ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0]"
                                         : " /ColorSpace /DeviceRGB";
  dictionary += " /BitsPerComponent 8 /Filter /DCTDecode";
  // The JPEG bytes are embedded unchanged as a DCTDecode stream.
  return PdfImage{std::move(dictionary), std::move(data)};
}

// Grey (1, 2, 4 or 8 bits) or 8-bit RGB, not interlaced: the IDAT data is already a PDF Flate stream
// with PNG predictors.
std::optional<PdfImage> png_image(std::string_view d) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  // 33 bytes hold the signature plus a whole IHDR chunk (length, type, 13 data bytes and CRC), so
  // every field read below exists.
  if (!d.starts_with(kSignature) || d.size() < 33 || d.substr(12, 4) != "IHDR") return std::nullopt;
  // Width, height, bit depth, colour type and interlace method are read from their fixed places in
  // IHDR.
  const std::uint32_t width = be32(d, 16), height = be32(d, 20);
  const auto bits = static_cast<unsigned char>(d[24]), colour = static_cast<unsigned char>(d[25]);
  const auto interlace = static_cast<unsigned char>(d[28]);
  const bool grey = colour == 0 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
  // Any other colour type or depth, interlaced rows, and zero or oversized sides are refused, and
  // such pictures count as skipped.
  if (!(grey || (colour == 2 && bits == 8)) || interlace != 0 || width == 0 || height == 0 ||
      width > 0x7fffffff || height > 0x7fffffff)
    return std::nullopt;
  std::string idat;
  // Walks the chunks. Each chunk takes 12 bytes besides its data (length, type and CRC), so the
  // next one starts at at + 12 + length.
  for (std::size_t at = 8; at + 12 <= d.size();) {
    const std::uint32_t length = be32(d, at);
    // A length that runs past the end makes the whole picture unusable, so nothing is read beyond
    // the data.
    if (length > d.size() - at - 12) return std::nullopt;
    const std::string_view type = d.substr(at + 4, 4);
    // Several IDAT chunks are joined in order into one compressed stream.
    if (type == "IDAT") idat.append(d.substr(at + 8, length));
    if (type == "IEND") break;
    at += 12 + length;
  }
  if (idat.empty()) return std::nullopt;
  const int colours = grey ? 1 : 3;
  std::string dictionary = size_entries(width, height);
  dictionary += grey ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
  // Predictor 15 tells the reader that each row starts with a PNG filter byte; Colors and Columns
  // give the row layout.
  dictionary += " /BitsPerComponent " + std::to_string(bits) + " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors " +
                std::to_string(colours) + " /BitsPerComponent " + std::to_string(bits) + " /Columns " +
                std::to_string(width) + " >>";
  return PdfImage{std::move(dictionary), std::move(idat)};
}

// A JPEG or PNG data URL as an image; nothing for anything else.
std::optional<PdfImage> pdf_image(std::string_view href) {
  // Needs a data:image/ prefix and ";base64" right before the comma; links to files and data that
  // is not base64 give nothing.
  const std::size_t comma = href.find(',');
  if (!href.starts_with("data:image/") || comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = href.substr(0, comma);
  if (!head.ends_with(";base64")) return std::nullopt;
  std::string text;
  // Spaces, tabs and line breaks are removed before decoding.
  for (char c : href.substr(comma + 1))
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
  std::optional<std::string> bytes = model::base64_decode(text);
  if (!bytes) return std::nullopt;
  // The jpeg and jpg types are both read as JPEG; any other image type gives nothing.
  if (head.starts_with("data:image/jpeg") || head.starts_with("data:image/jpg")) return jpeg_image(std::move(*bytes));
  if (head.starts_with("data:image/png")) return png_image(*bytes);
  return std::nullopt;
}

// The pictures of every page, numbered in order of first use; hrefs that are no usable picture map to 0.
struct ImageTable {
  // The result for each href, with 0 for hrefs that gave no image, so each href is decoded only
  // once.
  std::map<std::string, int, std::less<>> number;
  std::vector<PdfImage> images;
  // Counts every use of an unusable href, so one bad picture placed twice counts 2.
  int skipped = 0;

  int add(const std::string& href) {
    auto found = number.find(href);
    if (found == number.end()) {
      std::optional<PdfImage> image = pdf_image(href);
      // Usable images are numbered 1, 2, 3… in order of first use across all pages; each number is
      // its index in `images` plus one.
      const int n = image ? static_cast<int>(images.size()) + 1 : 0;
      if (image) images.push_back(std::move(*image));
      found = number.emplace(href, n).first;
    }
    if (found->second == 0) ++skipped;
    return found->second;
  }
};

// A page's content stream, in points with y turned up.
class PageContent {
 public:
  // `height` is the page height in mm, used to flip y.
  explicit PageContent(double height) : height_(height) {}

  void number(double value) {
    append_number(out_, value);
    out_ += ' ';
  }
  // Converts mm to points with y flipped: on a 297 mm page, (10, 10) becomes about (28.35,
  // 813.54).
  void point(Point p) {
    number(p.x * kPoint);
    number((height_ - p.y) * kPoint);
  }
  void op(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }
  // Moves to the first point and draws lines to the rest; `close` adds h to close the subpath. An
  // empty span writes nothing.
  void path(std::span<const Point> points, bool close) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      point(points[i]);
      op(i == 0 ? "m" : "l");
    }
    if (close) op("h");
  }
  // The matrix that maps (u, v) to the page point m(at + u·x_axis + v·y_axis), in points, y up.
  void matrix(const Affine& m, Point at, Point x_axis, Point y_axis) {
    // The origin goes through point(), which flips y. The axis rows are negated in y for the same
    // flip and scaled to points, which gives the six operands of cm or Tm.
    const Point origin = geometry::apply(m, at);
    number((m.a * x_axis.x + m.c * x_axis.y) * kPoint);
    number(-(m.b * x_axis.x + m.d * x_axis.y) * kPoint);
    number((m.a * y_axis.x + m.c * y_axis.y) * kPoint);
    number(-(m.b * y_axis.x + m.d * y_axis.y) * kPoint);
    point(origin);
  }
  std::string& text() { return out_; }

 private:
  std::string out_;
  double height_;
};

// Printable ASCII only, with the string delimiters escaped; every other character is one "?".
std::string pdf_string(std::string_view utf8) {
  std::string out = "(";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80 && c < 0xc0) continue;  // continuation bytes of a character already written
    // The lead byte of a multi-byte character and each control character become one "?", so "é"
    // (two bytes) writes a single "?".
    if (c < 0x20 || c >= 0x7f) {
      out += '?';
      continue;
    }
    // Backslash and both parentheses are escaped with a backslash so the string literal stays
    // balanced.
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += static_cast<char>(c);
  }
  return out + ")";
}

void draw_text(PageContent& page, const DrawnText& text) {
  // A missing or non-positive size falls back to 4.
  const double size = text.font_size > 0 ? text.font_size : 4;
  std::size_t characters = 0;
  // Counts characters rather than bytes by leaving out UTF-8 continuation bytes.
  for (char c : text.text) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  // Width is estimated at 0.52 × size per character: "ABC" at size 4 is 6.24 wide, so a middle
  // anchor shifts it left by 3.12 and an end anchor by 6.24.
  const double width = 0.52 * size * static_cast<double>(characters);
  const double shift = text.anchor == "middle" ? -width / 2 : text.anchor == "end" ? -width : 0;
  // Glyph space runs up; the written text's y runs down, so its y axis is turned over.
  const Point at{text.origin.x + shift, text.origin.y + (text.middle ? 0.35 * size : 0)};
  page.op("BT");
  page.text() += "/F1 ";
  page.number(size);
  page.op("Tf");
  // Tm carries the text's own matrix and the page scale, while the font size stays in Tf.
  page.matrix(text.matrix, at, {1, 0}, {0, -1});
  page.op("Tm");
  page.text() += pdf_string(text.text);
  page.op(" Tj");
  page.op("ET");
}

// Draws the picture between q and Q so its clip and matrix do not reach later drawing. Clip
// polygons are combined with the even-odd rule (W*) and are not painted (n).
void draw_picture(PageContent& page, const DrawnPicture& picture, int number) {
  page.op("q");
  if (!picture.clip.empty()) {
    for (const geometry::Polygon& polygon : picture.clip) page.path(polygon, true);
    page.op("W* n");
  }
  // The image's unit square, its first row at the top.
  page.matrix(picture.matrix, {picture.x, picture.y + picture.h}, {picture.w, 0}, {0, -picture.h});
  page.op("cm");
  page.op("/Im" + std::to_string(number) + " Do");
  page.op("Q");
}

struct PageResult {
  std::string content;
  bool text = false;
  std::vector<int> images;  // in order of first use on the page
};

// Sets the line width in points and round caps and joins once per page, then draws layer by layer.
PageResult page_content(const Drawing& drawing, double line_width, ImageTable& images) {
  PageResult result;
  PageContent page(drawing.height);
  page.number(line_width * kPoint);
  page.op("w 1 J 1 j");
  for (const DrawingLayer& layer : drawing.layers) {
    // Layers without items write no colour either.
    if (layer.items.empty()) continue;
    // A colour that cannot be parsed uses a default Rgb.
    const model::Rgb rgb = model::parse_hex_color(layer.colour).value_or(model::Rgb{});
    // Writes the colour twice, first as the stroke colour (RG) and then as the fill colour (rg).
    for (int twice = 0; twice < 2; ++twice) {
      page.number(rgb.r / 255.0);
      page.number(rgb.g / 255.0);
      page.number(rgb.b / 255.0);
      page.text() += twice == 0 ? "RG " : "rg\n";
    }
    for (const DrawingItem& item : layer.items) {
      // Pictures come before the item's lines and texts, so those draw on top.
      for (const DrawnPicture& picture : item.pictures) {
        const int number = images.add(picture.href);
        // Pictures that are not a usable JPEG or PNG are left out and only counted.
        if (number == 0) continue;
        draw_picture(page, picture, number);
        if (std::find(result.images.begin(), result.images.end(), number) == result.images.end())
          result.images.push_back(number);
      }
      bool drawn = false;
      for (const geometry::Contour& line : item.lines) {
        // Every line of the item is one subpath of a single path; filled layers close each subpath
        // so it can be filled.
        page.path(line.points, line.closed || layer.filled());
        drawn = true;
      }
      // One paint operation per item: an even-odd fill for filled layers and a stroke otherwise.
      // Items with no lines paint nothing.
      if (drawn) page.op(layer.filled() ? "f*" : "S");
      for (const DrawnText& text : item.texts) {
        draw_text(page, text);
        result.text = true;
      }
    }
  }
  result.content = std::move(page.text());
  return result;
}

// Objects written one after another, their offsets kept for the cross-reference table.
class PdfFile {
 public:
  // A header line followed by a comment line of non-ASCII bytes.
  PdfFile() { out_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"; }

  // Objects are numbered by order, so the nth call writes object n. `has_stream` decides whether a
  // stream is written, so an empty stream is still possible.
  void object(std::string_view dictionary, std::string_view stream = {}, bool has_stream = false) {
    offsets_.push_back(out_.size());
    out_ += std::to_string(offsets_.size()) + " 0 obj\n";
    out_ += dictionary;
    if (has_stream) {
      out_ += "\nstream\n";
      out_ += stream;
      out_ += "\nendstream";
    }
    out_ += "\nendobj\n";
  }

  std::string finish() {
    const std::size_t table = out_.size();
    // Entry 0 is the free head of the list, and each written object gets a 20-byte line with its
    // 10-digit offset.
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets_) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      out_ += entry;
    }
    // The trailer names object 1 as the root, so the catalog must be the first object written.
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(table) + "\n%%EOF\n";
    // out_ is moved out, so a file can be finished only once.
    return std::move(out_);
  }

 private:
  std::string out_;
  std::vector<std::size_t> offsets_;
};

}  // namespace

PdfResult write_pdf(std::span<const Drawing> pages, double line_width) {
  PdfResult result;
  ImageTable images;
  std::vector<PageResult> contents;
  // Every page is turned into content first, so the image table is complete before any object is
  // numbered.
  for (const Drawing& page : pages) contents.push_back(page_content(page, line_width, images));
  const int count = static_cast<int>(pages.size());
  // Example with two pages: the pages are 3 and 5, their contents 4 and 6, the font 7, and image n
  // is 7 + n.
  const int font = 3 + 2 * count;
  PdfFile file;
  file.object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += (i ? " " : "") + std::to_string(3 + 2 * i) + " 0 R";
  file.object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i) {
    const PageResult& content = contents[static_cast<std::size_t>(i)];
    std::string resources = "<<";
    // Only pages with text refer to the font, although the font object is always written.
    if (content.text) resources += " /Font << /F1 " + std::to_string(font) + " 0 R >>";
    if (!content.images.empty()) {
      resources += " /XObject <<";
      // Each image is named /Im<n> after its table number, matching the Do in the content stream.
      for (int n : content.images) resources += " /Im" + std::to_string(n) + " " + std::to_string(font + n) + " 0 R";
      resources += " >>";
    }
    resources += " >>";
    const Drawing& page = pages[static_cast<std::size_t>(i)];
    // MediaBox is the page size in points: 210 × 297 mm gives about 595.28 × 841.89.
    file.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + format_number(page.width * kPoint) + " " +
                format_number(page.height * kPoint) + "] /Resources " + resources + " /Contents " +
                std::to_string(4 + 2 * i) + " 0 R >>");
    // Uncompressed content with its exact byte length.
    file.object("<< /Length " + std::to_string(content.content.size()) + " >>", content.content, true);
  }
  file.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // Images follow the font in table order, which gives image n the number font + n.
  for (const PdfImage& image : images.images)
    file.object("<< " + image.dictionary + " /Length " + std::to_string(image.data.size()) + " >>", image.data, true);
  result.pdf = file.finish();
  result.pages = count;
  result.skipped = images.skipped;
  return result;
}

// 1 gives "1 picture is … and is left out", and 3 gives "3 pictures are … and are left out".
std::string pdf_skipped_note(int skipped) {
  return std::to_string(skipped) + (skipped == 1 ? " picture is" : " pictures are") +
         " not a JPEG or a plain PNG and " + (skipped == 1 ? "is" : "are") + " left out of the PDF.";
}

}  // namespace corvane::writers
