#include "studio/document/writers/generator_svg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/svg_text.h"

namespace corvane::writers {
namespace {

using geometry::Point;

constexpr double kOnSheet = 1e-6;

std::optional<int> sheet_of(const model::Layout& layout, const model::LayoutItem& item) {
  const double x = item.pt.bbox.x0 + item.ox, y = item.pt.bbox.y0 + item.oy;
  for (std::size_t s = 0; s < layout.sheets.size(); ++s) {
    const model::SheetRect& sheet = layout.sheets[s];
    if (x >= sheet.x - kOnSheet && x <= sheet.x + sheet.w + kOnSheet && y >= sheet.y - kOnSheet &&
        y <= sheet.y + sheet.h + kOnSheet)
      return static_cast<int>(s) + 1;
  }
  return std::nullopt;
}

std::string path_attributes(const GenPath& path, bool with_sheets) {
  if (!with_sheets) return {};
  std::string out = "data-part=\"" + escape_xml(path.part) + '"';
  if (path.sheet) out += " data-sheet=\"" + std::to_string(*path.sheet) + '"';
  return out;
}

}  // namespace

bool picture_is_writable(const model::PartPicture& picture) {
  return model::is_safe_picture_href(picture.href) && std::isfinite(picture.x) && std::isfinite(picture.y) &&
         std::isfinite(picture.w) && std::isfinite(picture.h) && picture.w > 0 && picture.h > 0;
}

GenContent gen_content(const model::Layout& layout) {
  GenContent content;
  for (const model::LayoutItem& item : layout.items) {
    const Point offset{item.ox, item.oy};
    const std::optional<int> sheet = sheet_of(layout, item);
    const std::string part = item.i == -1 && item.pt.id == "calibration"
                                 ? "calibration-" + std::to_string(sheet.value_or(1))
                                 : item.pt.id;
    auto add = [&](std::vector<GenPath>& layer, const geometry::Polygon& shape, bool closed) {
      if (shape.size() < 2) return;
      GenPath path{{}, part, sheet};
      path.d.reserve(shape.size() * 18);
      append_path_data(path.d, shape, closed, offset);
      layer.push_back(std::move(path));
    };
    for (const auto& shape : item.pt.outline) add(content.outline, shape, true);
    for (const auto& shape : item.pt.inner) add(content.slots, shape, true);
    for (const auto& shape : item.pt.cuts) add(content.slots, shape, false);
    for (const auto& shape : item.pt.score) add(content.hinge, shape, false);
    GenPath engraved{{}, part, sheet};
    for (const auto& shape : item.pt.engrave) {
      if (shape.size() < 3) continue;
      if (!engraved.d.empty()) engraved.d += ' ';
      append_path_data(engraved.d, shape, true, offset);
    }
    if (!engraved.d.empty()) content.labels.push_back(std::move(engraved));
    for (const model::PartPicture& picture : item.pt.images) {
      if (picture.only3d || !picture_is_writable(picture)) continue;
      GenPicture placed{picture, part, sheet};
      placed.picture.x += item.ox;
      placed.picture.y += item.oy;
      if (placed.picture.clip)
        for (Point& p : *placed.picture.clip) p = {p.x + item.ox, p.y + item.oy};
      content.pictures.push_back(std::move(placed));
    }
  }
  return content;
}

std::string kerf_text(double K, std::optional<double> Ky) {
  std::string text = "kerf " + format_number(K) + " mm";
  if (Ky && std::abs(*Ky - K) > 1e-9)
    text += " across vertical edges and " + format_number(*Ky) + " mm across horizontal ones";
  return text;
}

std::string part_list_text(const model::Layout& layout) {
  std::vector<std::string> untagged;
  std::vector<std::pair<std::string, std::vector<std::string>>> tagged;
  std::set<std::pair<std::string, std::string>> seen;
  for (const model::LayoutItem& item : layout.items) {
    if (item.i == -1) continue;
    const std::string tag = item.pt.tag.value_or("");
    if (!seen.insert({tag, item.pt.name}).second) continue;
    if (tag.empty()) {
      untagged.push_back(item.pt.name);
      continue;
    }
    auto group = std::find_if(tagged.begin(), tagged.end(), [&](const auto& g) { return g.first == tag; });
    if (group == tagged.end()) group = tagged.insert(tagged.end(), {tag, {}});
    group->second.push_back(item.pt.name);
  }
  auto joined = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
  };
  if (tagged.size() < 2) {
    std::vector<std::string> all;
    std::set<std::string> once;
    for (const model::LayoutItem& item : layout.items)
      if (item.i != -1 && once.insert(item.pt.name).second) all.push_back(item.pt.name);
    return joined(all);
  }
  std::string out;
  for (const auto& [tag, names] : tagged) out += (out.empty() ? "" : "; ") + tag + ": " + joined(names);
  out += " (each material or stock on its own sheets)";
  if (!untagged.empty()) out += "; " + joined(untagged);
  return out;
}

namespace {

void append_layer(std::string& out, const model::OutputLayer& layer, const std::vector<GenPath>& paths,
                  LayerPaint paint, bool with_sheets) {
  std::string label{layer.code};
  label += ' ';
  label += layer.generator_name;
  append_layer_open(out, layer.key, label, paint, layer.color);
  for (const GenPath& path : paths) append_path_line(out, path.d, path_attributes(path, with_sheets));
  out += "</g>\n";
}

const model::OutputLayer& export_layer(std::string_view key) {
  for (const model::OutputLayer& layer : model::EXPORT_LAYERS)
    if (layer.key == key) return layer;
  return model::EXPORT_LAYERS[0];
}

void append_pictures(std::string& out, const std::vector<GenPicture>& pictures, bool with_sheets) {
  out += "<defs>\n";
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto& clip = pictures[i].picture.clip;
    if (!clip || clip->size() < 3) continue;
    out += "  <clipPath id=\"engrave-clip-" + std::to_string(i) + "\"><path d=\"";
    append_path_data(out, *clip, true);
    out += "\"/></clipPath>\n";
  }
  out += "</defs>\n";
  append_layer_open(out, "labels-images", "00 Engrave (picture)", LayerPaint::filled_per_path, "#000000");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const model::PartPicture& p = pictures[i].picture;
    const bool clipped = p.clip && p.clip->size() >= 3;
    const std::string clip_attribute =
        clipped ? " clip-path=\"url(#engrave-clip-" + std::to_string(i) + ")\"" : std::string{};
    std::string data;
    if (with_sheets) {
      GenPath tag{{}, pictures[i].part, pictures[i].sheet};
      data = " " + path_attributes(tag, true);
    }
    std::string image = "<image" + data + " x=\"" + format_number(p.x) + "\" y=\"" + format_number(p.y) +
                        "\" width=\"" + format_number(p.w) + "\" height=\"" + format_number(p.h) +
                        "\" preserveAspectRatio=\"none\"";
    const std::string href = escape_xml(p.href);
    if (p.flip) {
      out += "  <g" + clip_attribute + ">" + image + " transform=\"translate(" + format_number(2 * p.x + p.w) +
             " 0) scale(-1 1)\" href=\"" + href + "\" xlink:href=\"" + href + "\"/></g>\n";
    } else {
      out += "  " + image + clip_attribute + " href=\"" + href + "\" xlink:href=\"" + href + "\"/>\n";
    }
  }
  out += "</g>\n";
}

}  // namespace

std::string gen_svg(const model::Layout& layout, const GeneratorSvgInfo& info) {
  const GenContent content = gen_content(layout);
  const bool with_sheets = !layout.sheets.empty();
  const bool pictures = info.layers.labels.exp && !content.pictures.empty();
  std::string out;
  std::size_t points = 0;
  for (const auto& item : layout.items)
    for (const auto* list : {&item.pt.outline, &item.pt.inner, &item.pt.cuts, &item.pt.score, &item.pt.engrave})
      for (const auto& shape : *list) points += shape.size();
  out.reserve(1024 + points * 20);
  append_prologue(out, round_to_micron(layout.width), round_to_micron(layout.height), pictures);
  std::string comment = "Corvane " + info.generator_name + ": " + info.design_name + ". " + info.summary +
                        ". Material " + format_number(info.T) + " mm, " + kerf_text(info.K, info.Ky) +
                        " (compensated). Parts: " + part_list_text(layout) + ".";
  if (info.repaired) comment += " Cut paths cleaned up (repeated points, empty shapes and lines cut twice removed).";
  comment += info.extra_note;
  append_comment(out, escape_xml(comment));
  if (pictures) append_pictures(out, content.pictures, with_sheets);
  const auto write = [&](std::string_view key, const model::LayerSwitch& on, const std::vector<GenPath>& paths,
                         LayerPaint paint) {
    if (on.exp && !paths.empty()) append_layer(out, export_layer(key), paths, paint, with_sheets);
  };
  write("labels", info.layers.labels, content.labels, LayerPaint::filled);
  write("hinge", info.layers.hinge, content.hinge, LayerPaint::stroked);
  write("slots", info.layers.slots, content.slots, LayerPaint::stroked);
  write("outline", info.layers.outline, content.outline, LayerPaint::stroked);
  out += "</svg>\n";
  return out;
}

}  // namespace corvane::writers
