#pragma once
// The layered drawing every cut-file writer reads. A producer (the generator and hinge box writers)
// builds it once; the SVG writer turns it into text, and the raster pictures, the export bundle and the
// estimate read it directly. Layers carry exactly the label, colour and order the SVG file shows, so
// every format derived from a layered SVG comes out as if read from that file. Items keep their shape as
// written (path data with arcs, texts, pictures) and their geometry in page millimetres, flattened and
// on the written 0.001 mm grid, as a reader of the written file finds it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/polygon.h"
#include "studio/document/model/parts.h"

namespace corvane::writers {

// What the laser does with a layer's lines.
enum class Operation { cut, score, engrave };

// Stroked with the layer's colour, filled even-odd, or filled by each path's own rule.
enum class LayerPaint { stroked, filled, filled_per_path };

struct LayerKind {
  std::string_view label;
  Operation operation;
};

// Every layer label the writers write, with what it asks of the laser. Files from outside are read
// with the same table; a label not in it is engraved when filled and cut otherwise.
inline constexpr std::array<LayerKind, 10> kLayerKinds{{
    {"00 Engraved text", Operation::engrave},
    {"00 Engrave (picture)", Operation::engrave},
    {"00 Engrave", Operation::engrave},
    {"00 Part labels (engrave)", Operation::engrave},
    {"01 Score lines", Operation::score},
    {"01 Hinge slits", Operation::cut},
    {"05 Score lines", Operation::score},
    {"03 Inner cuts", Operation::cut},
    {"03 Inner cuts (slots)", Operation::cut},
    {"02 Outline cut", Operation::cut},
}};

// The operation of a layer label from kLayerKinds (exact match); otherwise by its paint.
Operation layer_operation(std::string_view label, bool filled);

// A text: its written position and size, and the transform from there to the page.
struct DrawnText {
  std::string text;
  geometry::Point origin;  // x, y as written
  double font_size = 4;    // as written
  geometry::Affine matrix;
  std::string anchor;   // text-anchor as written
  bool middle = false;  // dominant-baseline middle
};
// Where the text stands on the page, its size there and its rotation in degrees.
geometry::Point text_position(const DrawnText& text);
double text_size(const DrawnText& text);
double text_rotation(const DrawnText& text);

// A picture: its written rectangle, the transform from there to the page and its clip on the page.
struct DrawnPicture {
  std::string href;
  double x = 0, y = 0, w = 0, h = 0;
  geometry::Affine matrix;
  std::vector<geometry::Polygon> clip;  // empty when unclipped
};

// An item's shape in the form the SVG writes it.
struct PathShape {
  std::string data;       // path data: lines and arcs
  bool even_odd = false;  // carries its own fill rule
};
// Polygons moved by `offset`, one subpath each ("M ... Z" when closed), formatted straight into the
// file as it is written. Only a drawing made for the SVG writer alone holds them: they point into the
// layout it was made from.
struct PolygonShape {
  std::vector<const geometry::Polygon*> polygons;
  bool closed = true;
  geometry::Point offset;
};
struct TextShape {
  std::string text;
  geometry::Point at;  // the middle of the text
  double size = 3;
  bool vertical = false;  // read bottom to top
};
struct PictureShape {
  model::PartPicture picture;  // on the page, clip included
  std::string clip_id;         // its ClipOutline; empty when unclipped
};
struct ForeignShape {
  std::string element;  // an element of a file from outside, as written
};

struct DrawingItem {
  std::variant<PathShape, PolygonShape, TextShape, PictureShape, ForeignShape> shape;
  std::optional<std::string> part;   // the part it belongs to (calibration bars: "calibration-<sheet>")
  std::optional<std::string> sheet;  // 1-based, when the part lies on a sheet
  // On the page, as a reader of the written file finds them.
  std::vector<geometry::Contour> lines;
  std::vector<DrawnText> texts;
  std::vector<DrawnPicture> pictures;
  geometry::Box box;
};

struct DrawingLayer {
  std::string id;     // the export layer key
  std::string label;  // the layer name every format shows
  std::string colour;
  LayerPaint paint = LayerPaint::stroked;
  Operation operation = Operation::cut;
  double stroke_width = 0.1;  // mm
  geometry::Affine transform;  // files from outside: the layer group's own transform
  std::string written_tag;     // files from outside: the group's opening tag as written
  std::vector<DrawingItem> items;
  bool filled() const { return paint != LayerPaint::stroked; }
};

struct ClipOutline {
  std::string id;
  geometry::Polygon outline;  // on the page
};

// What a file from outside holds that the writers pass on as written.
struct ForeignParts {
  std::string text;  // the whole file, written back when nothing changes
  std::vector<std::string> comments;
  std::vector<std::string> defs;
  std::optional<std::pair<double, double>> size_mm;  // the page's printed size, when the root states one
};

struct Drawing {
  double width = 0, height = 0;                                       // the page, in mm (the view box)
  std::vector<model::SheetRect> sheets;                               // on the page; none: one sheet
  std::vector<std::pair<std::string, std::string>> svg_attributes;  // namespaces, in order
  std::vector<std::string> comments;                                  // plain text
  bool definitions = false;  // a definitions block (with the clips) comes before the layers
  std::vector<ClipOutline> clips;
  std::vector<DrawingLayer> layers;  // in file order
  std::optional<ForeignParts> foreign;
};

// A layer of the writers' own: operation from kLayerKinds, 0.1 mm strokes.
DrawingLayer writer_layer(std::string_view id, std::string label, LayerPaint paint, std::string_view colour);

// How a producer makes its polygon items: path data with the geometry on the page for every reader, or,
// for a drawing only the SVG writer reads, polygons written straight into the file (no geometry, no
// second copy of the coordinates).
enum class ItemForm { complete, svg_only };

// A path item from polygons moved by `offset`: complete, path data with the geometry on the written
// grid, each polygon one subpath ("M ... Z" when closed); svg_only, a PolygonShape pointing at them.
DrawingItem polygon_item(std::span<const geometry::Polygon* const> polygons, bool closed, geometry::Point offset = {},
                         ItemForm form = ItemForm::complete);
// A path item from written path data (lines and arcs), its geometry read from the data.
DrawingItem path_data_item(std::string data, bool even_odd = false);
// A label centred on `at`, turned a quarter left when vertical.
DrawingItem text_item(std::string text, geometry::Point at, double size, bool vertical);
// A picture placed on the page, cut to `clip` when given.
DrawingItem picture_item(const model::PartPicture& picture, const ClipOutline* clip);

// The contours a path's data reads as, moved to the page by `m` (flattened as a reader does).
void add_contours(DrawingItem& item, std::vector<geometry::Contour> contours, const geometry::Affine& m);
// A contour as it reads back from written path data: closed ones lose a last point on their first,
// and fewer than two points are nothing.
std::optional<geometry::Contour> as_read(geometry::Contour contour);

// A line as the CAD and laser formats write it: a last point within 1e-6 mm of its first closes it
// and goes; fewer than two points are nothing.
std::optional<geometry::Contour> closed_polyline(const geometry::Contour& line);

// Every line, text and picture of the item moved by `m` (after its own transforms).
void transform_item(DrawingItem& item, const geometry::Affine& m);

// Whether the item draws nothing (a path merged away).
bool is_empty(const DrawingItem& item);
bool has_unsafe_picture(const DrawingItem& item);

}  // namespace corvane::writers
