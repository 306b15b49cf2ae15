/*
 * Writes a Drawing as release-12 ASCII DXF text. write_dxf first writes every entity into one
 * DxfOut while it collects the layer table, then writes the header and tables into a second DxfOut
 * and joins the two. Building the table from the entities lets the LAYER table list only layers
 * that actually got entities. DxfOut holds the page height and unit factor and turns page y up
 * when it writes a point. dxf_layer_name and dxf_colour_index turn layer labels and colours into
 * table entries, and dxf_text makes text strings fit for TEXT.
 */
#include "studio/document/writers/dxf_writer.h"

#include <array>
#include <cstdio>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"

namespace corvane::writers {
namespace {

using geometry::Point;

// Multiplies millimetres into inches.
constexpr double kInch = 1 / 25.4;
constexpr int kDecimals = 4;

struct AciColour {
  int index;
  int r, g, b;
};
// Searched by squared RGB distance in dxf_colour_index; on a tie the earlier entry wins.
constexpr std::array<AciColour, 14> kAciColours{{{1, 255, 0, 0},
                                                 {2, 255, 255, 0},
                                                 {3, 0, 255, 0},
                                                 {4, 0, 255, 255},
                                                 {5, 0, 0, 255},
                                                 {6, 255, 0, 255},
                                                 {7, 0, 0, 0},
                                                 {8, 128, 128, 128},
                                                 {9, 192, 192, 192},
                                                 {30, 255, 127, 0},
                                                 {40, 255, 191, 0},
                                                 {140, 0, 127, 255},
                                                 {200, 191, 0, 255},
                                                 {210, 255, 0, 191}}};

// Writes group codes and values, one per line, and maps page millimetres to the output unit.
class DxfOut {
 public:
  // `height` is the page height in millimetres, used to turn y up. `factor` turns millimetres into
  // the output unit.
  DxfOut(double height, double factor) : height_(height), factor_(factor) {}

  void group(int code, std::string_view value) {
    text_ += std::to_string(code);
    text_ += '\n';
    text_ += value;
    text_ += '\n';
  }
  void number(int code, double value) {
    text_ += std::to_string(code);
    text_ += '\n';
    append_rounded(text_, value, kDecimals);
    text_ += '\n';
  }
  void integer(int code, int value) { group(code, std::to_string(value)); }
  // x, y and z = 0 under codes base, base + 10 and base + 20, already in the output unit.
  void point(int base, double x, double y) {
    number(base, x);
    number(base + 10, y);
    number(base + 20, 0);
  }
  // A page point, y turned up.
  void page_point(int base, Point p) { point(base, p.x * factor_, (height_ - p.y) * factor_); }

  double factor() const { return factor_; }
  // Each DxfOut is taken once, in write_dxf.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  double height_, factor_;
};

// TEXT accepts no line breaks; characters outside ASCII go as \U+XXXX, which every reader decodes.
std::string dxf_text(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    // The lead byte keeps 5, 4 or 3 payload bits for lengths 2, 3 and 4. A stray continuation byte
    // gets length 1 and becomes '?'.
    unsigned code = length == 1 ? '?' : c & (0x3f >> (length - 1));
    bool valid = length > 1 && i + length <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xc0) == 0x80;
      code = (code << 6) | (next & 0x3f);
    }
    // Four-byte characters, above 0xFFFF, become '?' because the escape carries only four hex
    // digits.
    if (!valid || code > 0xffff) {
      out += '?';
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\U+%04X", code);
      out += buffer;
    }
    // An invalid sequence consumes one byte, so the bytes after it are tried again.
    i += valid ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

void write_header(DxfOut& out, const Drawing& drawing, bool inches) {
  out.group(0, "SECTION");
  out.group(2, "HEADER");
  out.group(9, "$ACADVER");
  out.group(1, "AC1009");
  out.group(9, "$INSUNITS");
  // 1 and 4 are the inch and millimetre codes of $INSUNITS, the same ones dxf_reader's unit table
  // reads.
  out.integer(70, inches ? 1 : 4);
  out.group(9, "$EXTMIN");
  out.point(10, 0, 0);
  out.group(9, "$EXTMAX");
  // Page points run from 0 to width and height once y is turned up, so these two corners bound
  // every entity.
  out.point(10, drawing.width * out.factor(), drawing.height * out.factor());
  out.group(0, "ENDSEC");
}

void write_tables(DxfOut& out, const std::vector<std::pair<std::string, int>>& layers) {
  out.group(0, "SECTION");
  out.group(2, "TABLES");
  out.group(0, "TABLE");
  out.group(2, "LTYPE");
  // A single CONTINUOUS line type, which every layer entry below refers to.
  out.integer(70, 1);
  out.group(0, "LTYPE");
  out.group(2, "CONTINUOUS");
  out.integer(70, 0);
  out.group(3, "Solid line");
  out.integer(72, 65);
  out.integer(73, 0);
  out.number(40, 0);
  out.group(0, "ENDTAB");
  out.group(0, "TABLE");
  out.group(2, "LAYER");
  // The entry count must match the LAYER records that follow.
  out.integer(70, static_cast<int>(layers.size()));
  for (const auto& [name, colour] : layers) {
    out.group(0, "LAYER");
    out.group(2, name);
    out.integer(70, 0);
    out.integer(62, colour);
    out.group(6, "CONTINUOUS");
  }
  out.group(0, "ENDTAB");
  out.group(0, "ENDSEC");
}

void write_polyline(DxfOut& out, const std::string& layer, const geometry::Contour& line) {
  out.group(0, "POLYLINE");
  out.group(8, layer);
  // 66 = 1 announces VERTEX entities up to SEQEND, the order dxf_reader's parse relies on to
  // collect them.
  out.integer(66, 1);
  out.integer(70, line.closed ? 1 : 0);
  out.point(10, 0, 0);
  for (const Point& p : line.points) {
    out.group(0, "VERTEX");
    out.group(8, layer);
    out.page_point(10, p);
  }
  out.group(0, "SEQEND");
  out.group(8, layer);
}

void write_text(DxfOut& out, const std::string& layer, const DrawnText& text) {
  // Group 72: 1 centres, 2 right-aligns; group 73 = 2 centres vertically.
  const int horizontal = text.anchor == "middle" ? 1 : text.anchor == "end" ? 2 : 0;
  const int vertical = text.middle ? 2 : 0;
  const Point at = text_position(text);
  // The page's y runs down, so a turn that looks clockwise there is a negative angle here.
  const double rotation = -text_rotation(text);
  out.group(0, "TEXT");
  out.group(8, layer);
  out.page_point(10, at);
  out.number(40, text_size(text) * 0.7 * out.factor());
  out.group(1, dxf_text(text.text));
  // Angles that round to 0 at four decimals are left out.
  if (std::abs(rotation) >= 0.00005) out.number(50, rotation);
  if (horizontal != 0) out.integer(72, horizontal);
  // Aligned text stands on its alignment point; readers ignore the insertion point then.
  if (horizontal != 0 || vertical != 0) out.page_point(11, at);
  if (vertical != 0) out.integer(73, vertical);
}

}  // namespace

// Example: " Cut & Score! " trims to "Cut & Score!". The run " & " becomes one "_" and "!" becomes
// another, giving "Cut_Score_", and the trailing "_" goes: "Cut_Score". Each byte of a non-ASCII
// character counts as non-plain.
std::string dxf_layer_name(std::string_view label) {
  const auto plain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  std::string name;
  bool in_run = false;
  std::size_t begin = 0, end = label.size();
  while (begin < end && (label[begin] == ' ' || label[begin] == '\t' || label[begin] == '\n' || label[begin] == '\r'))
    ++begin;
  while (end > begin && (label[end - 1] == ' ' || label[end - 1] == '\t' || label[end - 1] == '\n' || label[end - 1] == '\r'))
    --end;
  for (std::size_t i = begin; i < end; ++i) {
    if (plain(label[i])) {
      name += label[i];
      in_run = false;
    } else if (!in_run) {
      name += '_';
      in_run = true;
    }
  }
  const std::size_t first = name.find_first_not_of('_');
  // A label made only of other characters, or empty, falls back to "0", the default layer.
  if (first == std::string::npos) return "0";
  name = name.substr(first, name.find_last_not_of('_') - first + 1);
  if (name.size() > 60) name.resize(60);
  return name;
}

int dxf_colour_index(std::string_view colour) {
  const std::optional<model::Rgb> rgb = model::parse_hex_color(colour);
  // An unparsable colour gives 7.
  if (!rgb) return 7;
  int best = 7;
  long best_distance = -1;
  for (const AciColour& c : kAciColours) {
    const long dr = rgb->r - c.r, dg = rgb->g - c.g, db = rgb->b - c.b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) {
      best = c.index;
      best_distance = d;
    }
  }
  return best;
}

DxfResult write_dxf(const Drawing& drawing, bool inches) {
  DxfResult result;
  DxfOut entities(drawing.height, inches ? kInch : 1);
  // Layer "0" is always listed first, with colour 7.
  std::vector<std::pair<std::string, int>> table{{"0", 7}};
  for (const DrawingLayer& layer : drawing.layers) {
    const std::string name = dxf_layer_name(layer.label);
    bool used = false;
    for (const DrawingItem& item : layer.items) {
      for (const geometry::Contour& line : item.lines) {
        // A line for which closed_polyline gives nothing is neither written nor counted.
        if (auto polyline = closed_polyline(line)) {
          write_polyline(entities, name, *polyline);
          ++result.polylines;
          used = true;
        }
      }
      for (const DrawnText& text : item.texts) {
        write_text(entities, name, text);
        ++result.texts;
        used = true;
      }
      // Pictures are counted as skipped, because a DXF cannot carry them.
      result.skipped += static_cast<int>(item.pictures.size());
    }
    bool listed = false;
    for (const auto& entry : table) listed = listed || entry.first == name;
    // Two labels that map to the same name share one entry, which keeps the first layer's colour;
    // a layer with no written entities gets no entry.
    if (used && !listed) table.emplace_back(name, dxf_colour_index(layer.colour));
  }
  // Uses the same height and factor as `entities`, so the header extents match the entities.
  DxfOut out(drawing.height, inches ? kInch : 1);
  write_header(out, drawing, inches);
  write_tables(out, table);
  out.group(0, "SECTION");
  out.group(2, "ENTITIES");
  result.dxf = out.take() + entities.take();
  // Closes the ENTITIES section opened above and ends the file.
  result.dxf += "0\nENDSEC\n0\nEOF\n";
  for (auto& entry : table) result.layers.push_back(std::move(entry.first));
  return result;
}

}  // namespace corvane::writers
