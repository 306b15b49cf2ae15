/*
 * Converts parts, cut parts, layouts and build results to and from JSON, checking everything it
 * reads. Points need two finite numbers, polygons a minimum number of points, and pictures a
 * base64 PNG, JPEG or WebP data URL. Numbers are clamped to fixed ranges, and invalid items are
 * dropped instead of failing the whole read. A Part keeps the keys it does not know in preview and
 * writes them back, so round trips keep them. mirror_cut_part reflects a cut part across the y
 * axis.
 */
#include "studio/document/model/parts.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "studio/document/model/json_read.h"

namespace corvane::model {
namespace {

// Only these three data URL prefixes are accepted as picture hrefs; any other scheme or image type
// is refused.
constexpr std::array<std::string_view, 3> kPicturePrefixes{"data:image/png;base64,", "data:image/jpeg;base64,",
                                                           "data:image/webp;base64,"};

// The standard base64 alphabet only; '-' and '_' are refused.
bool is_base64_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::optional<Point> point_from_json(const Json& stored) {
  // Elements past the second are ignored, so [1, 2, 3] reads as (1, 2). If finite_number rejects
  // either of the first two, there is no point.
  if (!stored.is_array() || stored.size() < 2) return std::nullopt;
  const auto x = finite_number(&stored[0]);
  const auto y = finite_number(&stored[1]);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

std::vector<Point> points_from_json(const Json* stored) {
  std::vector<Point> points;
  if (stored == nullptr || !stored->is_array()) return points;
  // Bad points are dropped one by one, so a polygon can come back with fewer vertices than were
  // stored.
  for (const Json& item : *stored)
    if (auto point = point_from_json(item)) points.push_back(*point);
  return points;
}

std::optional<Polygon> polygon_from_json(const Json* stored) {
  Polygon polygon = points_from_json(stored);
  if (polygon.size() < 3) return std::nullopt;
  return polygon;
}

// min_points is 3 for closed outlines, holes and engravings, and 2 for open cut and score lines.
std::vector<Polygon> polygons_from_json(const Json* stored, std::size_t min_points) {
  std::vector<Polygon> polygons;
  if (stored == nullptr || !stored->is_array()) return polygons;
  for (const Json& item : *stored) {
    Polygon points = points_from_json(&item);
    if (points.size() >= min_points) polygons.push_back(std::move(points));
  }
  return polygons;
}

std::vector<PartPicture> pictures_from_json(const Json* stored) {
  std::vector<PartPicture> pictures;
  if (stored == nullptr || !stored->is_array()) return pictures;
  for (const Json& item : *stored)
    if (auto picture = picture_from_json(item)) pictures.push_back(std::move(*picture));
  return pictures;
}

std::vector<std::string> texts_from_json(const Json* stored) {
  std::vector<std::string> texts;
  if (stored == nullptr || !stored->is_array()) return texts;
  for (const Json& item : *stored)
    if (item.is_string()) texts.push_back(item.get<std::string>());
  return texts;
}

std::optional<std::string> optional_text(const Json* stored) {
  if (stored == nullptr || !stored->is_string()) return std::nullopt;
  return stored->get<std::string>();
}

Json points_json(const std::vector<Point>& points) {
  Json json = Json::array();
  for (const Point& point : points) json.push_back(Json::array({point.x, point.y}));
  return json;
}

Json polygons_json(const std::vector<Polygon>& polygons) {
  Json json = Json::array();
  for (const Polygon& polygon : polygons) json.push_back(points_json(polygon));
  return json;
}

Json pictures_json(const std::vector<PartPicture>& pictures) {
  Json json = Json::array();
  for (const PartPicture& picture : pictures) json.push_back(to_json(picture));
  return json;
}

Polygon mirrored(const Polygon& polygon) {
  Polygon result;
  result.reserve(polygon.size());
  // Negates x and walks the points backwards. A mirror reverses winding and the reversed order
  // restores it: (0,0),(1,0),(1,1) becomes (-1,1),(-1,0),(0,0), still counter-clockwise.
  for (auto point = polygon.rbegin(); point != polygon.rend(); ++point) result.push_back({-point->x, point->y});
  return result;
}

std::vector<Polygon> mirrored(const std::vector<Polygon>& polygons) {
  std::vector<Polygon> result;
  result.reserve(polygons.size());
  for (const Polygon& polygon : polygons) result.push_back(mirrored(polygon));
  return result;
}

// These are the keys to_json(Part) writes itself. Every other key read goes into preview, and
// preview keys on this list are never written back, so the typed fields win.
constexpr std::array<std::string_view, 15> kPartFields{"id",     "name",  "outer",   "holes",  "cuts",
                                                       "score",  "engrave", "images", "material", "stock",
                                                       "upright", "labelAvoidScore", "t", "scoreLabels",
                                                       "engraveLabels"};

// Mark labels read back only when there is one per mark, so none lands on another mark; an entry that
// is not text is a mark of no item.
std::vector<std::string> labels_from_json(const Json* stored, std::size_t marks) {
  std::vector<std::string> labels;
  // With three score lines but two labels, none are kept. The count given is taken after invalid
  // marks were dropped.
  if (stored == nullptr || !stored->is_array() || stored->size() != marks) return labels;
  for (const Json& item : *stored) labels.push_back(item.is_string() ? item.get<std::string>() : std::string());
  return labels;
}

bool is_part_field(std::string_view key) {
  return std::find(kPartFields.begin(), kPartFields.end(), key) != kPartFields.end();
}

}  // namespace

bool is_safe_picture_href(std::string_view href) {
  const auto prefix = std::find_if(kPicturePrefixes.begin(), kPicturePrefixes.end(),
                                   [&](std::string_view candidate) { return href.starts_with(candidate); });
  if (prefix == kPicturePrefixes.end()) return false;
  std::string_view data = href.substr(prefix->size());
  std::size_t padding = 0;
  // Up to two trailing '=' are stripped as padding. "data:image/png;base64,abc=" passes, while
  // three '=' leave one behind, which then fails the alphabet check.
  while (!data.empty() && data.back() == '=' && padding < 2) {
    data.remove_suffix(1);
    ++padding;
  }
  return std::all_of(data.begin(), data.end(), is_base64_character);
}

BuildResult failed_build(std::string message) {
  BuildResult result;
  result.error = std::move(message);
  return result;
}

BoundingBox bounding_box(const std::vector<Polygon>& polygons) {
  // Starting from infinities lets the first point set all four sides. With no points x0 stays
  // above x1, and a default box is returned.
  constexpr double inf = std::numeric_limits<double>::infinity();
  BoundingBox box{inf, inf, -inf, -inf};
  for (const Polygon& polygon : polygons)
    for (const Point& point : polygon) {
      box.x0 = std::min(box.x0, point.x);
      box.y0 = std::min(box.y0, point.y);
      box.x1 = std::max(box.x1, point.x);
      box.y1 = std::max(box.y1, point.y);
    }
  return box.x0 <= box.x1 ? box : BoundingBox{};
}

CutPart mirror_cut_part(const CutPart& part) {
  // Copies the whole part, then mirrors each polygon list; src is kept as copied.
  CutPart result = part;
  result.outline = mirrored(part.outline);
  result.inner = mirrored(part.inner);
  result.cuts = mirrored(part.cuts);
  result.score = mirrored(part.score);
  result.engrave = mirrored(part.engrave);
  for (PartPicture& picture : result.images) {
    // A picture at x=10 with w=20 spans 10 to 30 and after mirroring spans -30 to -10, so its new
    // left edge is -(10+20). flip is toggled to match the reflection.
    picture.x = -(picture.x + picture.w);
    if (picture.clip) picture.clip = mirrored(*picture.clip);
    picture.flip = !picture.flip;
  }
  // The x sides swap and negate: x0=2, x1=5 becomes x0=-5, x1=-2.
  result.bbox = {-part.bbox.x1, part.bbox.y0, -part.bbox.x0, part.bbox.y1};
  return result;
}

Json to_json(const PartPicture& picture) {
  // clip, flip and only3d are written only when set, matching picture_from_json's defaults of no
  // clip and false.
  Json json{{"href", picture.href}, {"x", picture.x}, {"y", picture.y}, {"w", picture.w}, {"h", picture.h}};
  if (picture.clip) json["clip"] = points_json(*picture.clip);
  if (picture.flip) json["flip"] = true;
  if (picture.only3d) json["only3d"] = true;
  return json;
}

std::optional<PartPicture> picture_from_json(const Json& stored) {
  const Json* href = member(stored, "href");
  // A picture whose href fails is_safe_picture_href is dropped whole, not kept without its image.
  if (href == nullptr || !href->is_string() || !is_safe_picture_href(href->get_ref<const std::string&>()))
    return std::nullopt;
  PartPicture picture;
  picture.href = href->get<std::string>();
  picture.x = clamped_number(member(stored, "x"), 0, -1e9, 1e9);
  picture.y = clamped_number(member(stored, "y"), 0, -1e9, 1e9);
  // Width and height are clamped to 0..1e9 and position to ±1e9. A clip with fewer than three
  // valid points is left unset.
  picture.w = clamped_number(member(stored, "w"), 0, 0, 1e9);
  picture.h = clamped_number(member(stored, "h"), 0, 0, 1e9);
  picture.clip = polygon_from_json(member(stored, "clip"));
  picture.flip = true_only(member(stored, "flip"));
  picture.only3d = true_only(member(stored, "only3d"));
  return picture;
}

Json to_json(const Part& part) {
  Json json{{"id", part.id},
            {"name", part.name},
            {"outer", points_json(part.outer)},
            {"holes", polygons_json(part.holes)},
            {"cuts", polygons_json(part.cuts)},
            {"score", polygons_json(part.score)},
            {"engrave", polygons_json(part.engrave)},
            {"images", pictures_json(part.images)}};
  // second_material is written as material "second". Flags appear only when true, stock and t only
  // when present, and label lists only when non-empty.
  if (part.second_material) json["material"] = "second";
  if (part.stock) json["stock"] = *part.stock;
  if (part.upright) json["upright"] = true;
  if (part.labelAvoidScore) json["labelAvoidScore"] = true;
  if (part.t) json["t"] = *part.t;
  if (!part.score_labels.empty()) json["scoreLabels"] = part.score_labels;
  if (!part.engrave_labels.empty()) json["engraveLabels"] = part.engrave_labels;
  // Preview keys come after the typed fields, and the is_part_field check keeps them from
  // overwriting those fields.
  for (const auto& [key, value] : part.preview.items())
    if (!is_part_field(key)) json[key] = value;
  return json;
}

Part part_from_json(const Json& stored) {
  Part part;
  part.id = text_or(member(stored, "id"), "");
  part.name = text_or(member(stored, "name"), "");
  // An outer outline with fewer than three valid points becomes empty instead of failing the part.
  part.outer = polygon_from_json(member(stored, "outer")).value_or(Polygon{});
  part.holes = polygons_from_json(member(stored, "holes"), 3);
  part.cuts = polygons_from_json(member(stored, "cuts"), 2);
  part.score = polygons_from_json(member(stored, "score"), 2);
  part.engrave = polygons_from_json(member(stored, "engrave"), 3);
  // Labels are read after the mark lists because their count must match the marks that survived
  // filtering.
  part.score_labels = labels_from_json(member(stored, "scoreLabels"), part.score.size());
  part.engrave_labels = labels_from_json(member(stored, "engraveLabels"), part.engrave.size());
  part.images = pictures_from_json(member(stored, "images"));
  // Any material value other than "second" means the main material.
  part.second_material = text_or(member(stored, "material"), "") == "second";
  part.stock = optional_text(member(stored, "stock"));
  part.upright = true_only(member(stored, "upright"));
  part.labelAvoidScore = true_only(member(stored, "labelAvoidScore"));
  // t is kept only as a finite positive number; zero or a negative value leaves it unset.
  if (const auto t = finite_number(member(stored, "t")); t && *t > 0) part.t = *t;
  // Every key not in kPartFields goes into preview so to_json(Part) can write it back. A stored
  // value that is not an object contributes none.
  if (stored.is_object())
    for (const auto& [key, value] : stored.items())
      if (!is_part_field(key)) part.preview[key] = value;
  return part;
}

Json to_json(const BuildResult& result) {
  Json parts = Json::array();
  for (const Part& part : result.parts) parts.push_back(to_json(part));
  Json stats = Json::array();
  for (const StatLine& stat : result.stats) stats.push_back(Json{{"label", stat.label}, {"value", stat.value}});
  Json json{{"parts", std::move(parts)}, {"stats", std::move(stats)}};
  if (result.notice) json["notice"] = *result.notice;
  if (!result.missing.empty()) json["missing"] = result.missing;
  if (!result.hardware.empty()) json["hardware"] = result.hardware;
  if (result.materials) {
    Json materials{{"main", result.materials->main}, {"second", result.materials->second}};
    if (result.materials->secondK) materials["secondK"] = *result.materials->secondK;
    json["materials"] = std::move(materials);
  }
  if (!result.decor.empty()) json["decor"] = result.decor;
  if (result.error) json["error"] = *result.error;
  return json;
}

BuildResult build_result_from_json(const Json& stored) {
  BuildResult result;
  // A stored error makes the result a failed build carrying only that message; parts and all other
  // fields are ignored.
  if (const auto error = optional_text(member(stored, "error"))) return failed_build(*error);
  if (const Json* parts = member(stored, "parts"); parts != nullptr && parts->is_array())
    for (const Json& part : *parts) result.parts.push_back(part_from_json(part));
  if (const Json* stats = member(stored, "stats"); stats != nullptr && stats->is_array())
    for (const Json& stat : *stats)
      result.stats.push_back({text_or(member(stat, "label"), ""), text_or(member(stat, "value"), "")});
  result.notice = optional_text(member(stored, "notice"));
  result.missing = texts_from_json(member(stored, "missing"));
  if (const Json* hardware = member(stored, "hardware"); hardware != nullptr && hardware->is_array())
    result.hardware = *hardware;
  if (const Json* decor = member(stored, "decor"); decor != nullptr && decor->is_array()) result.decor = *decor;
  if (const Json* materials = member(stored, "materials"); materials != nullptr && materials->is_object()) {
    MaterialNames names{text_or(member(*materials, "main"), ""), text_or(member(*materials, "second"), ""), {}};
    // secondK is clamped to 0..5, and a non-number leaves it unset.
    if (const auto kerf = finite_number(member(*materials, "secondK"))) names.secondK = std::clamp(*kerf, 0.0, 5.0);
    result.materials = std::move(names);
  }
  if (const Json* pattern = member(stored, "pattern"); pattern != nullptr && pattern->is_object())
    result.pattern = PatternTally{static_cast<int>(clamped_number(member(*pattern, "shapes"), 0, 0, 1e9)),
                                  static_cast<int>(clamped_number(member(*pattern, "parts"), 0, 0, 1e9)),
                                  member(*pattern, "windowed") != nullptr && *member(*pattern, "windowed") == true};
  return result;
}

Json to_json(const CutPart& part) {
  Json json{{"src", to_json(part.src)},
            {"id", part.id},
            {"name", part.name},
            {"outline", polygons_json(part.outline)},
            {"inner", polygons_json(part.inner)},
            {"cuts", polygons_json(part.cuts)},
            {"score", polygons_json(part.score)},
            {"engrave", polygons_json(part.engrave)},
            {"images", pictures_json(part.images)},
            {"bbox", Json{{"x0", part.bbox.x0}, {"y0", part.bbox.y0}, {"x1", part.bbox.x1}, {"y1", part.bbox.y1}}}};
  // kerf is written as a two-element array that point_from_json reads back. turned is written only
  // when non-zero, since reading treats 0 as absent.
  if (part.kerf) json["kerf"] = Json::array({(*part.kerf)[0], (*part.kerf)[1]});
  if (part.turned && *part.turned != 0) json["turned"] = *part.turned;
  if (part.tag) json["tag"] = *part.tag;
  return json;
}

CutPart cut_part_from_json(const Json& stored) {
  CutPart part;
  if (const Json* src = member(stored, "src")) part.src = part_from_json(*src);
  part.id = text_or(member(stored, "id"), "");
  part.name = text_or(member(stored, "name"), "");
  part.outline = polygons_from_json(member(stored, "outline"), 3);
  part.inner = polygons_from_json(member(stored, "inner"), 3);
  part.cuts = polygons_from_json(member(stored, "cuts"), 2);
  part.score = polygons_from_json(member(stored, "score"), 2);
  part.engrave = polygons_from_json(member(stored, "engrave"), 3);
  part.images = pictures_from_json(member(stored, "images"));
  // The box is not read from JSON but recomputed from the outline, so it matches the polygons
  // actually kept. An empty outline gives a default box.
  part.bbox = bounding_box(part.outline);
  if (const Json* kerf = member(stored, "kerf"))
    if (const auto pair = point_from_json(*kerf)) part.kerf = std::array<double, 2>{pair->x, pair->y};
  if (const auto turned = finite_number(member(stored, "turned")); turned && *turned != 0) part.turned = *turned;
  part.tag = optional_text(member(stored, "tag"));
  return part;
}

Json to_json(const LayoutItem& item) {
  return Json{{"pt", to_json(item.pt)}, {"i", item.i},   {"w", item.w},
              {"h", item.h},            {"ox", item.ox}, {"oy", item.oy}};
}

Json to_json(const SheetRect& sheet) {
  return Json{{"x", sheet.x}, {"y", sheet.y}, {"w", sheet.w}, {"h", sheet.h}, {"label", sheet.label}};
}

Json to_json(const Layout& layout) {
  Json items = Json::array();
  for (const LayoutItem& item : layout.items) items.push_back(to_json(item));
  Json json{{"width", layout.width}, {"height", layout.height}, {"items", std::move(items)}};
  // Sheets are written only when there are any; layout_from_json reads a missing list as none.
  if (!layout.sheets.empty()) {
    Json sheets = Json::array();
    for (const SheetRect& sheet : layout.sheets) sheets.push_back(to_json(sheet));
    json["sheets"] = std::move(sheets);
  }
  return json;
}

Layout layout_from_json(const Json& stored) {
  Layout layout;
  layout.width = clamped_number(member(stored, "width"), 0, 0, 1e9);
  layout.height = clamped_number(member(stored, "height"), 0, 0, 1e9);
  if (const Json* items = member(stored, "items"); items != nullptr && items->is_array())
    for (const Json& item : *items) {
      LayoutItem entry;
      if (const Json* pt = member(item, "pt")) entry.pt = cut_part_from_json(*pt);
      // i defaults to -1 and is clamped to -1..INT_MAX. An item without pt keeps a default CutPart
      // and is still listed.
      entry.i = clamped_integer(member(item, "i"), -1, -1, std::numeric_limits<int>::max());
      entry.w = clamped_number(member(item, "w"), 0, 0, 1e9);
      entry.h = clamped_number(member(item, "h"), 0, 0, 1e9);
      entry.ox = clamped_number(member(item, "ox"), 0, -1e9, 1e9);
      entry.oy = clamped_number(member(item, "oy"), 0, -1e9, 1e9);
      layout.items.push_back(std::move(entry));
    }
  if (const Json* sheets = member(stored, "sheets"); sheets != nullptr && sheets->is_array())
    for (const Json& sheet : *sheets)
      layout.sheets.push_back({clamped_number(member(sheet, "x"), 0, -1e9, 1e9),
                               clamped_number(member(sheet, "y"), 0, -1e9, 1e9),
                               clamped_number(member(sheet, "w"), 0, 0, 1e9),
                               clamped_number(member(sheet, "h"), 0, 0, 1e9), text_or(member(sheet, "label"), "")});
  return layout;
}

}  // namespace corvane::model
