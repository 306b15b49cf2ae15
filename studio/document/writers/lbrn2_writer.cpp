/*
 * Turns a drawing into LightBurn project XML in one pass over the layers. Each usable line becomes
 * a Path shape tagged with its layer's colour index, and the first layer that uses an index
 * supplies that index's cut setting. Shapes go into a separate string so the cut settings, which
 * are known only after the pass, can be written before them. Laser values are looked up for each
 * setting from the operation its layer implies.
 */
#include "studio/document/writers/lbrn2_writer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "studio/document/model/layers.h"
#include "studio/document/numbers.h"
#include "studio/document/xml_text.h"

namespace corvane::writers {
namespace {

// Case-insensitive substring test, so "Engraving" matches "engrav" and "Fold lines" matches
// "fold"; an empty word list gives false.
bool mentions(std::string_view label, std::initializer_list<std::string_view> words) {
  std::string lower(label);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view word : words)
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Picks the engrave, score or cut slot; any operation other than engrave and score falls back to
// cut.
const std::optional<LaserSetting>& setting_for(const LaserSettings& laser, Operation operation) {
  return operation == Operation::engrave ? laser.engrave : operation == Operation::score ? laser.score : laser.cut;
}

void append_value(std::string& out, std::string_view key, std::string_view value) {
  out += "        <";
  out += key;
  out += " Value=\"";
  append_escaped(out, value);
  out += "\"/>\n";
}

// A colour index with the first layer that used it; the pointer refers into the drawing's layers,
// so it must stay valid until the XML is written.
struct CutSetting {
  int index;
  const DrawingLayer* layer;
};

// Writes one CutSetting: filled layers become Scan settings and the rest become Cut. `set` is
// raised only when the chosen operation has laser values.
void append_cut_setting(std::string& out, const CutSetting& setting, int priority, const LaserSettings& laser,
                        int& set) {
  const DrawingLayer& layer = *setting.layer;
  out += layer.filled() ? "    <CutSetting type=\"Scan\">\n" : "    <CutSetting type=\"Cut\">\n";
  append_value(out, "index", std::to_string(setting.index));
  std::string name = layer.label;
  // Unnamed layers get a name from their index, padded to two digits: 5 gives "C05" and 12 gives
  // "C12".
  if (name.empty()) name = std::string(setting.index < 10 ? "C0" : "C") + std::to_string(setting.index);
  append_value(out, "name", name);
  append_value(out, "priority", std::to_string(priority));
  if (const auto& values = setting_for(laser, lbrn2_operation(layer))) {
    append_value(out, "speed", format_number(values->speed));
    append_value(out, "maxPower", format_number(values->power));
    // Min and max power are both the single configured power.
    append_value(out, "minPower", format_number(values->power));
    // Passes are rounded half up and are never below one, so 0.4 gives 1 and 2.5 gives 3.
    append_value(out, "numPasses", format_number(std::max(1.0, round_half_up(values->passes))));
    ++set;
  }
  out += "    </CutSetting>\n";
}

// Points go into VertList with y flipped against the drawing height, so a point at y 10 in a
// drawing 200 high is written at 190.
void append_shape(std::string& out, int index, const geometry::Contour& line, double height) {
  out += "    <Shape Type=\"Path\" CutIndex=\"";
  out += std::to_string(index);
  out += "\">\n        <XForm>1 0 0 1 0 0</XForm>\n        <VertList>";
  for (const geometry::Point& p : line.points) {
    out += 'V';
    append_number(out, p.x);
    out += ' ';
    append_number(out, height - p.y);
  }
  out += "</VertList>\n        <PrimList>";
  const std::size_t n = line.points.size();
  // One line primitive for each consecutive pair of points. A closed line of more than two points
  // gets one more primitive back to vertex 0, so four closed points give L0 1, L1 2, L2 3 and L3
  // 0.
  for (std::size_t i = 0; i + 1 < n; ++i) out += 'L' + std::to_string(i) + ' ' + std::to_string(i + 1);
  if (line.closed && n > 2) out += 'L' + std::to_string(n - 1) + " 0";
  out += "</PrimList>\n    </Shape>\n";
}

}  // namespace

int lbrn2_colour_index(const DrawingLayer& layer) {
  const std::string_view label = layer.label;
  // Only a label that starts with exactly two digits counts: "07 cut" gives 7. "123" falls back to
  // the palette because of its third digit, and "35 x" falls back because 35 is not below 30.
  if (label.size() >= 2 && std::isdigit(static_cast<unsigned char>(label[0])) &&
      std::isdigit(static_cast<unsigned char>(label[1])) &&
      (label.size() == 2 || !std::isdigit(static_cast<unsigned char>(label[2])))) {
    const int code = (label[0] - '0') * 10 + (label[1] - '0');
    if (code < 30) return code;
  }
  return model::nearest_palette_index(layer.colour);
}

Operation lbrn2_operation(const DrawingLayer& layer) {
  // Filled layers are engrave whatever their label. The engrave words are checked before the score
  // words, so "Engrave label" is engrave.
  if (layer.filled() || mentions(layer.label, {"engrav", "raster", "image", "photo"})) return Operation::engrave;
  if (mentions(layer.label, {"score", "mark", "fold", "label"})) return Operation::score;
  return Operation::cut;
}

Lbrn2Result write_lbrn2(const Drawing& drawing, const LaserSettings& laser) {
  Lbrn2Result result;
  std::vector<CutSetting> settings;
  std::string shapes;
  for (const DrawingLayer& layer : drawing.layers) {
    const int index = lbrn2_colour_index(layer);
    bool used = false;
    for (const DrawingItem& item : layer.items) {
      for (const geometry::Contour& line : item.lines)
        if (auto polyline = closed_polyline(line)) {
          append_shape(shapes, index, *polyline, drawing.height);
          ++result.shapes;
          used = true;
        }
      // Texts and pictures are counted as skipped for every item, whether or not the item had
      // lines.
      result.skipped += static_cast<int>(item.texts.size() + item.pictures.size());
    }
    // An index already listed keeps its first layer, so later layers with the same index share
    // that layer's name, type and laser values.
    const bool listed = std::any_of(settings.begin(), settings.end(), [&](const CutSetting& s) { return s.index == index; });
    // Layers that produced no shape add no setting, so every setting has at least one shape.
    if (used && !listed) settings.push_back({index, &layer});
  }
  result.xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LightBurnProject AppVersion=\"1.0.00\" FormatVersion=\"1\" "
      "MaterialHeight=\"0\" MirrorX=\"False\" MirrorY=\"False\">\n";
  // Priority is the setting's position, which follows the order in which layers first used each
  // index.
  for (std::size_t i = 0; i < settings.size(); ++i)
    append_cut_setting(result.xml, settings[i], static_cast<int>(i), laser, result.set);
  result.xml += shapes;
  result.xml += "</LightBurnProject>\n";
  return result;
}

}  // namespace corvane::writers
