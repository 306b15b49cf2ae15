/*
 * Builds the items and layers of the layered drawing. Each item keeps its shape in the form the
 * SVG writer writes it, plus the page geometry a reader of that file would recover: lines, texts,
 * pictures and a bounding box. Polygon and text coordinates pass through written_number, so the
 * stored geometry matches the written numbers. as_read drops the repeated closing point a reader
 * would not see. transform_item rebuilds the box from scratch after moving everything.
 */
#include "studio/document/writers/drawing.h"

#include <cmath>
#include <numbers>

#include "studio/document/geometry/path_data.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/svg_text.h"

namespace corvane::writers {
namespace {

using geometry::Affine;
using geometry::Point;

// All four corners go through the picture's matrix, so a rotated or mirrored picture stays
// enclosed; two opposite corners alone would miss the others once the matrix rotates.
void add_picture_box(DrawingItem& item, const DrawnPicture& p) {
  for (Point corner : {Point{p.x, p.y}, Point{p.x + p.w, p.y + p.h}, Point{p.x + p.w, p.y}, Point{p.x, p.y + p.h}})
    item.box.add(geometry::apply(p.matrix, corner));
}

}  // namespace

// First exact match wins; a label differing only in case or spacing falls to the paint rule, so
// "02 outline cut" is cut when stroked and engraved when filled.
Operation layer_operation(std::string_view label, bool filled) {
  for (const LayerKind& kind : kLayerKinds)
    if (kind.label == label) return kind.operation;
  return filled ? Operation::engrave : Operation::cut;
}

Point text_position(const DrawnText& text) { return geometry::apply(text.matrix, text.origin); }

double text_size(const DrawnText& text) {
  const Affine& m = text.matrix;
  // Scales by the square root of the absolute determinant, the mean scale of the two axes; a font
  // size of zero or less counts as 4. Scaling x by 2 and y by 0.5 gives determinant 1, leaving
  // size 4 as 4.
  return (text.font_size > 0 ? text.font_size : 4) * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

double text_rotation(const DrawnText& text) {
  // atan2(b, a) is the angle of the transformed x axis, in degrees within -180 to 180.
  return std::atan2(text.matrix.b, text.matrix.a) * 180 / std::numbers::pi;
}

DrawingLayer writer_layer(std::string_view id, std::string label, LayerPaint paint, std::string_view colour) {
  DrawingLayer layer;
  layer.id = std::string(id);
  // The operation is taken from the label before the next line moves the label away.
  layer.operation = layer_operation(label, paint != LayerPaint::stroked);
  layer.label = std::move(label);
  layer.paint = paint;
  layer.colour = std::string(colour);
  return layer;
}

std::optional<geometry::Contour> as_read(geometry::Contour contour) {
  auto& p = contour.points;
  // Only a closed contour loses a last point within 1e-9 of its first; open contours keep it.
  if (contour.closed && p.size() > 1 && geometry::distance(p.back(), p.front()) <= 1e-9) p.pop_back();
  if (p.size() < 2) return std::nullopt;
  return contour;
}

std::optional<geometry::Contour> closed_polyline(const geometry::Contour& line) {
  geometry::Contour out = line;
  auto& p = out.points;
  // Any contour whose ends meet within 1e-6 becomes closed, even one given as open; one already
  // closed with no repeat stays closed.
  if (p.size() > 1 && geometry::distance(p.back(), p.front()) <= 1e-6) {
    p.pop_back();
    out.closed = true;
  }
  if (p.size() < 2) return std::nullopt;
  return out;
}

void add_contours(DrawingItem& item, std::vector<geometry::Contour> contours, const Affine& m) {
  for (auto& contour : contours) {
    for (Point& p : contour.points) {
      p = geometry::apply(m, p);
      item.box.add(p);
    }
    // Points of a contour with fewer than two points still widen the box, though the contour is
    // not kept.
    if (contour.points.size() >= 2) item.lines.push_back(std::move(contour));
  }
}

DrawingItem polygon_item(std::span<const geometry::Polygon* const> polygons, bool closed, Point offset,
                         ItemForm form) {
  DrawingItem item;
  // Nothing is flattened here: lines stay empty, the box stays unset, and the pointers must
  // outlive the item.
  if (form == ItemForm::svg_only) {
    item.shape = PolygonShape{{polygons.begin(), polygons.end()}, closed, offset};
    return item;
  }
  PathShape shape;
  std::size_t points = 0;
  for (const geometry::Polygon* polygon : polygons) points += polygon->size();
  // About 18 characters of path data per point, so the string rarely grows while being written.
  shape.data.reserve(points * 18);
  for (const geometry::Polygon* polygon : polygons) {
    if (!shape.data.empty()) shape.data += ' ';
    append_path_data(shape.data, *polygon, closed, offset);
    geometry::Contour contour{{}, closed};
    contour.points.reserve(polygon->size());
    // Offset first, then rounded as written, so lines and box equal what parsing the path data
    // would give.
    for (const Point& p : *polygon) contour.points.push_back({written_number(p.x + offset.x), written_number(p.y + offset.y)});
    // A polygon left with under two points still goes into the path data, but adds no line and no
    // box.
    if (auto read = as_read(std::move(contour))) {
      for (const Point& p : read->points) item.box.add(p);
      item.lines.push_back(std::move(*read));
    }
  }
  item.shape = std::move(shape);
  return item;
}

DrawingItem path_data_item(std::string data, bool even_odd) {
  DrawingItem item;
  add_contours(item, geometry::parse_path_data(data).contours, Affine{});
  item.shape = PathShape{std::move(data), even_odd};
  return item;
}

DrawingItem text_item(std::string text, Point at, double size, bool vertical) {
  DrawingItem item;
  DrawnText drawn;
  drawn.text = text;
  // The drawn text holds rounded numbers; the TextShape keeps the unrounded position and size.
  drawn.origin = {written_number(at.x), written_number(at.y)};
  drawn.font_size = written_number(size);
  // Turning about the origin itself leaves text_position at the origin, so the box point does not
  // move.
  if (vertical) drawn.matrix = geometry::rotation(-90, drawn.origin);
  drawn.anchor = "middle";
  drawn.middle = true;
  // The box gains only the anchor point, not the extent of the text.
  item.box.add(text_position(drawn));
  item.texts.push_back(std::move(drawn));
  item.shape = TextShape{std::move(text), at, size, vertical};
  return item;
}

DrawingItem picture_item(const model::PartPicture& picture, const ClipOutline* clip) {
  DrawingItem item;
  DrawnPicture drawn;
  drawn.href = picture.href;
  drawn.x = written_number(picture.x);
  drawn.y = written_number(picture.y);
  drawn.w = written_number(picture.w);
  drawn.h = written_number(picture.h);
  // Mirrored pictures are written as translate(2x + w, 0) after scale(-1, 1).
  if (picture.flip)
    drawn.matrix = geometry::then(Affine{-1, 0, 0, 1, 0, 0}, geometry::translation(written_number(2 * picture.x + picture.w), 0));
  if (clip != nullptr) {
    geometry::Contour outline{{}, true};
    for (const Point& p : clip->outline) outline.points.push_back({written_number(p.x), written_number(p.y)});
    if (auto read = as_read(std::move(outline))) drawn.clip.push_back(std::move(read->points));
  }
  // The box follows the picture rectangle through its flip matrix; the clip does not bound it.
  add_picture_box(item, drawn);
  item.pictures.push_back(std::move(drawn));
  item.shape = PictureShape{picture, clip != nullptr ? clip->id : std::string{}};
  return item;
}

void transform_item(DrawingItem& item, const Affine& m) {
  // The box is reset and rebuilt from the moved geometry; texts and pictures keep their own
  // transform first, then m.
  item.box = {};
  for (geometry::Contour& line : item.lines)
    for (Point& p : line.points) {
      p = geometry::apply(m, p);
      item.box.add(p);
    }
  for (DrawnText& text : item.texts) {
    text.matrix = geometry::then(text.matrix, m);
    item.box.add(text_position(text));
  }
  for (DrawnPicture& picture : item.pictures) {
    picture.matrix = geometry::then(picture.matrix, m);
    // Clip polygons are already on the page, so m alone moves them, while the rectangle goes
    // through the picture's matrix.
    for (geometry::Polygon& polygon : picture.clip)
      for (Point& p : polygon) p = geometry::apply(m, p);
    add_picture_box(item, picture);
  }
}

bool is_empty(const DrawingItem& item) {
  // Text, picture and foreign shapes never count as empty.
  if (const auto* polygons = std::get_if<PolygonShape>(&item.shape)) return polygons->polygons.empty();
  const auto* path = std::get_if<PathShape>(&item.shape);
  return path != nullptr && path->data.empty();
}

bool has_unsafe_picture(const DrawingItem& item) {
  // True once any picture's href fails model::is_safe_picture_href; an item with no pictures gives
  // false.
  for (const DrawnPicture& picture : item.pictures)
    if (!model::is_safe_picture_href(picture.href)) return true;
  return false;
}

}  // namespace corvane::writers
