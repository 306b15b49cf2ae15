/*
 * Writes drawings as SVG text by appending to a string the caller owns. drawing_svg reserves an
 * estimated size, writes the head (prologue, root element, comments, clip-path definitions, then
 * imported comments and definitions as they were read), opens each layer with append_layer_open,
 * writes each item with append_item on its own line and closes with "</svg>". The smaller helpers
 * (comment_safe, append_comment, append_path_data, append_path_line) are shared conventions for
 * other SVG writers. The head must come first and the closing tag last; nothing else is stored
 * between calls.
 */
#include "studio/document/writers/svg_text.h"

#include "studio/document/numbers.h"
#include "studio/document/xml_text.h"

namespace corvane::writers {

// "a--b" gives "a- -b" and "---" gives "- - -". A trailing "-" gets no space here, but
// append_comment follows it with " -->".
std::string comment_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The same test appears in the look-ahead below; both must agree on which characters vanish.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    out += static_cast<char>(c);
    if (c == '-') {
      // The next character that survives decides; removed control characters do not separate.
      std::size_t next = i + 1;
      while (next < text.size() && static_cast<unsigned char>(text[next]) < 0x20 && text[next] != '\t' &&
             text[next] != '\n' && text[next] != '\r')
        ++next;
      // "-\x01-" also gives "- -", because the removed control character does not separate the two
      // dashes.
      if (next < text.size() && text[next] == '-') out += ' ';
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> writer_namespaces(bool with_xlink) {
  std::vector<std::pair<std::string, std::string>> out{{"xmlns", std::string(kSvgNamespace)},
                                                       {"xmlns:inkscape", std::string(kInkscapeNamespace)}};
  // Only pictures need it, for their xlink:href.
  if (with_xlink) out.emplace_back("xmlns:xlink", std::string(kXlinkNamespace));
  return out;
}

void append_drawing_head(std::string& out, const Drawing& drawing, double w, double h) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::vector<SvgAttribute> attributes;
  attributes.reserve(drawing.svg_attributes.size());
  for (const auto& [name, value] : drawing.svg_attributes) attributes.push_back({name, value});
  append_svg_root(out, {.svg_namespace = false, .before = attributes, .size_in_mm = true, .view_w = w, .view_h = h});
  out += '\n';
  // Comment text is escaped for XML first and then made safe inside append_comment.
  for (const std::string& comment : drawing.comments) append_comment(out, escape_xml(comment));
  if (drawing.definitions) {
    out += "<defs>\n";
    for (const ClipOutline& clip : drawing.clips) {
      out += "  <clipPath id=\"";
      append_escaped(out, clip.id);
      out += "\"><path d=\"";
      // Clip outlines are always written closed.
      append_path_data(out, clip.outline, true);
      out += "\"/></clipPath>\n";
    }
    out += "</defs>\n";
  }
  if (drawing.foreign) {
    // Imported comments and definitions are written unchanged, one per line, after the writer's
    // own definitions.
    for (const std::string& comment : drawing.foreign->comments) out += comment + "\n";
    for (const std::string& defs : drawing.foreign->defs) out += defs + "\n";
  }
}

void append_comment(std::string& out, std::string_view text) {
  out += "<!-- ";
  out += comment_safe(text);
  out += " -->\n";
}

void append_layer_open(std::string& out, std::string_view id, std::string_view label, LayerPaint paint,
                       std::string_view colour, double stroke_width) {
  out += "<g id=\"";
  append_escaped(out, id);
  // Each case below writes the closing quote of the label before its own attributes.
  out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
  append_escaped(out, label);
  switch (paint) {
    case LayerPaint::stroked:
      out += "\" fill=\"none\" stroke=\"";
      append_escaped(out, colour);
      out += "\" stroke-width=\"";
      append_number(out, stroke_width);
      out += "\">\n";
      break;
    case LayerPaint::filled:
      out += "\" fill=\"";
      append_escaped(out, colour);
      out += "\" fill-rule=\"evenodd\" stroke=\"none\">\n";
      break;
    // No fill-rule here, so each path's own rule applies (append_item adds evenodd when a
    // PathShape asks for it).
    case LayerPaint::filled_per_path:
      out += "\" fill=\"";
      append_escaped(out, colour);
      out += "\" stroke=\"none\">\n";
      break;
  }
}

// With points (0,0), (10,0), (10,5), closed, and offset (1,2), the output is "M 1,2 L 11,2 L 11,7
// Z". With no points nothing is written, not even "Z".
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
  // `data` goes in unescaped.
  out += data;
  out += "\"/>\n";
}

namespace {

void append_tags(std::string& out, const DrawingItem& item) {
  if (item.part) {
    out += " data-part=\"";
    append_escaped(out, *item.part);
    out += '"';
  }
  if (item.sheet) {
    out += " data-sheet=\"";
    append_escaped(out, *item.sheet);
    out += '"';
  }
}

void append_text(std::string& out, const TextShape& text) {
  // The same formatted x and y go into the position and the rotation centre, so a vertical text
  // turns about exactly its anchor.
  const std::string x = format_number(text.at.x), y = format_number(text.at.y);
  out += "<text x=\"" + x + "\" y=\"" + y + "\" font-family=\"Arial, Helvetica, sans-serif\" font-size=\"" +
         format_number(text.size) +
         "\" fill=\"#000000\" stroke=\"none\" text-anchor=\"middle\" dominant-baseline=\"middle\"";
  if (text.vertical) out += " transform=\"rotate(-90 " + x + " " + y + ")\"";
  out += ">" + escape_xml(text.text) + "</text>";
}

void append_picture(std::string& out, const DrawingItem& item, const PictureShape& shape) {
  const model::PartPicture& p = shape.picture;
  const std::string clip_attribute =
      shape.clip_id.empty() ? std::string{} : " clip-path=\"url(#" + escape_xml(shape.clip_id) + ")\"";
  std::string image = "<image";
  append_tags(image, item);
  image += " x=\"" + format_number(p.x) + "\" y=\"" + format_number(p.y) + "\" width=\"" + format_number(p.w) +
           "\" height=\"" + format_number(p.h) + "\" preserveAspectRatio=\"none\"";
  const std::string href = escape_xml(p.href);
  if (p.flip) {
    // Mirrors within the picture's own box: with x = 10 and w = 30 the translation is 50, so x 10
    // maps to 40 and 40 maps to 10. The clip sits on the wrapping group so it applies to the
    // unmirrored page.
    out += "<g" + clip_attribute + ">" + image + " transform=\"translate(" + format_number(2 * p.x + p.w) +
           " 0) scale(-1 1)\" href=\"" + href + "\" xlink:href=\"" + href + "\"/></g>";
  } else {
    out += image + clip_attribute + " href=\"" + href + "\" xlink:href=\"" + href + "\"/>";
  }
}

}  // namespace

void append_item(std::string& out, const DrawingItem& item) {
  if (const auto* path = std::get_if<PathShape>(&item.shape)) {
    out += "<path";
    append_tags(out, item);
    if (path->even_odd) out += " fill-rule=\"evenodd\"";
    out += " d=\"";
    out += path->data;
    out += "\"/>";
  } else if (const auto* polygons = std::get_if<PolygonShape>(&item.shape)) {
    out += "<path";
    append_tags(out, item);
    out += " d=\"";
    const std::size_t start = out.size();
    // Subpaths are separated by single spaces. An empty polygon writes nothing, so it adds no
    // extra separator.
    for (const geometry::Polygon* polygon : polygons->polygons) {
      if (out.size() > start) out += ' ';
      append_path_data(out, *polygon, polygons->closed, polygons->offset);
    }
    out += "\"/>";
  } else if (const auto* text = std::get_if<TextShape>(&item.shape)) {
    append_text(out, *text);
  } else if (const auto* picture = std::get_if<PictureShape>(&item.shape)) {
    append_picture(out, item, *picture);
  } else if (const auto* foreign = std::get_if<ForeignShape>(&item.shape)) {
    // Imported elements are written back exactly as kept.
    out += foreign->element;
  }
}

std::string drawing_svg(const Drawing& drawing) {
  // Only a reserve: it counts 64 per path plus its data, and 18 characters per polygon point plus
  // 64 per item. Two polygons of 10 and 4 points add 316. Texts and pictures are not counted; the
  // string still grows as needed.
  std::size_t size = 1024;
  for (const DrawingLayer& layer : drawing.layers)
    for (const DrawingItem& item : layer.items)
      if (const auto* path = std::get_if<PathShape>(&item.shape)) {
        size += path->data.size() + 64;
      } else if (const auto* polygons = std::get_if<PolygonShape>(&item.shape)) {
        for (const geometry::Polygon* polygon : polygons->polygons) size += polygon->size() * 18;
        size += 64;
      }
  std::string out;
  out.reserve(size);
  append_drawing_head(out, drawing, drawing.width, drawing.height);
  for (const DrawingLayer& layer : drawing.layers) {
    append_layer_open(out, layer.id, layer.label, layer.paint, layer.colour, layer.stroke_width);
    for (const DrawingItem& item : layer.items) {
      out += "  ";
      append_item(out, item);
      out += '\n';
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace corvane::writers
