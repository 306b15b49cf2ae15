#include "studio/document/writers/svg_text.h"

#include "studio/document/numbers.h"

namespace corvane::writers {

std::string comment_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    out += static_cast<char>(c);
    if (c == '-') {
      // The next character that survives decides; removed control characters do not separate.
      std::size_t next = i + 1;
      while (next < text.size() && static_cast<unsigned char>(text[next]) < 0x20 && text[next] != '\t' &&
             text[next] != '\n' && text[next] != '\r')
        ++next;
      if (next < text.size() && text[next] == '-') out += ' ';
    }
  }
  return out;
}

void append_prologue(std::string& out, double w, double h, bool with_xlink) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"";
  out += SVG_NAMESPACE;
  out += "\" xmlns:inkscape=\"";
  out += INKSCAPE_NAMESPACE;
  out += '"';
  if (with_xlink) {
    out += " xmlns:xlink=\"";
    out += XLINK_NAMESPACE;
    out += '"';
  }
  out += " width=\"";
  append_number(out, w);
  out += "mm\" height=\"";
  append_number(out, h);
  out += "mm\" viewBox=\"0 0 ";
  append_number(out, w);
  out += ' ';
  append_number(out, h);
  out += "\">\n";
}

void append_comment(std::string& out, std::string_view text) {
  out += "<!-- ";
  out += comment_safe(text);
  out += " -->\n";
}

void append_layer_open(std::string& out, std::string_view id, std::string_view label, LayerPaint paint,
                       std::string_view colour) {
  out += "<g id=\"";
  append_escaped(out, id);
  out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
  append_escaped(out, label);
  switch (paint) {
    case LayerPaint::stroked:
      out += "\" fill=\"none\" stroke=\"";
      append_escaped(out, colour);
      out += "\" stroke-width=\"0.1\">\n";
      break;
    case LayerPaint::filled:
      out += "\" fill=\"";
      append_escaped(out, colour);
      out += "\" fill-rule=\"evenodd\" stroke=\"none\">\n";
      break;
    case LayerPaint::filled_per_path:
      out += "\" fill=\"";
      append_escaped(out, colour);
      out += "\" stroke=\"none\">\n";
      break;
  }
}

void append_path_data(std::string& out, std::span<const geometry::Point> points, bool closed,
                      geometry::Point offset) {
  bool first = true;
  for (const geometry::Point& p : points) {
    out += first ? "M " : " L ";
    first = false;
    append_number(out, p.x + offset.x);
    out += ',';
    append_number(out, p.y + offset.y);
  }
  if (closed && !points.empty()) out += " Z";
}

void append_path_line(std::string& out, std::string_view data, std::string_view attributes) {
  out += "  <path ";
  if (!attributes.empty()) {
    out += attributes;
    out += ' ';
  }
  out += "d=\"";
  out += data;
  out += "\"/>\n";
}

}  // namespace corvane::writers
