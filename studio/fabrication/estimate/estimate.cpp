/*
 * Measures a laser drawing and turns the measure into time, cost and display text. measure_drawing
 * walks every layer, item, picture and line to build a CutMeasure: cut and score lengths, engraved
 * area, path count, travel between paths, the area of closed cut shapes, and the sheets;
 * measure_cut_file does the same from SVG text. estimate_settings_from_json reads the user's
 * machine, price, currency, line interval and per-machine speeds, dropping or capping values out
 * of range, and to_json writes them back. job_time and material_cost turn a CutMeasure into
 * seconds and money, and the format_ functions and the _line functions turn those into the text
 * shown to the user.
 */
#include "studio/fabrication/estimate/estimate.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "studio/document/geometry/clipping.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/svg_scene.h"

namespace corvane::fabrication {
namespace {

using geometry::Point;
using model::member;

// Unites the rings with the even-odd rule, so overlaps count once and a ring lying inside another
// becomes a hole.
double union_area(const std::vector<geometry::Polygon>& polygons) {
  double area = 0;
  for (const auto& region : geometry::unite(polygons, {geometry::FillRule::even_odd})) area += region.area;
  return area;
}

// Rounds half up at the given number of decimals before formatting; a value that rounds to zero
// prints without a minus sign.
std::string fixed(double value, int decimals) {
  const double scale = std::pow(10, decimals);
  std::ostringstream out;
  const double rounded = round_half_up(value * scale) / scale;
  out << std::fixed << std::setprecision(decimals) << (rounded == 0 ? 0.0 : rounded);
  return out.str();
}

// A speed must be from 0.1 to 5000 or the row is dropped; passes are read through clamped_integer
// with 1, 1 and 50.
std::optional<OperationSpeed> speed_row(const Json* stored) {
  if (stored == nullptr || !stored->is_object()) return std::nullopt;
  auto speed = model::finite_number(member(*stored, "speed"));
  if (!speed || *speed < 0.1 || *speed > 5000) return std::nullopt;
  return OperationSpeed{*speed, model::clamped_integer(member(*stored, "passes"), 1, 1, 50)};
}

Json speed_json(const OperationSpeed& row) { return {{"speed", row.speed}, {"passes", row.passes}}; }

// The return after the switch covers values outside the listed operations.
std::string_view operation_word(Operation op) {
  switch (op) {
    case Operation::cut: return "cut";
    case Operation::score: return "score";
    case Operation::engrave: return "engrave";
    case Operation::moves: return "moves";
  }
  return "cut";
}

}  // namespace

// The pen starts at the origin, and travel adds the straight jump from where it stands to the
// start of each path in drawing order.
CutMeasure measure_drawing(const writers::Drawing& drawing, const std::vector<SheetSize>& sheets) {
  CutMeasure measure;
  Point pen{0, 0};
  std::vector<geometry::Polygon> cut_closed;
  for (const writers::DrawingLayer& layer : drawing.layers) {
    const bool cut = layer.operation == writers::Operation::cut;
    for (const writers::DrawingItem& item : layer.items) {
      for (const writers::DrawnPicture& picture : item.pictures) {
        // A picture's area is the union of its clip; with no clip, or a clip of zero area, it is
        // the picture's box scaled by the matrix determinant, e.g. a 10 x 20 picture scaled 2 in
        // both axes gives 800.
        double area = picture.clip.empty() ? 0 : union_area(picture.clip);
        if (area == 0) {
          const auto& m = picture.matrix;
          area = std::abs(picture.w * picture.h * (m.a * m.d - m.b * m.c));
        }
        measure.engraveArea += area;
      }
      // On a filled layer, closed lines count only as engraved area, never as cut or score length,
      // and do not move the pen.
      if (layer.filled()) {
        std::vector<geometry::Polygon> closed;
        for (const auto& line : item.lines)
          if (line.closed && line.points.size() > 2) closed.push_back(line.points);
        if (!closed.empty()) measure.engraveArea += union_area(closed);
        continue;
      }
      // Every line on any layer that is not cut counts toward score, and lines of fewer than two
      // points are skipped.
      for (const auto& line : item.lines) {
        const auto& p = line.points;
        if (p.size() < 2) continue;
        double length = 0;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) length += geometry::distance(p[k], p[k + 1]);
        // A closed line with three or more points also adds its closing segment.
        if (line.closed && p.size() > 2) length += geometry::distance(p.back(), p.front());
        (cut ? measure.cut : measure.score) += length;
        ++measure.paths;
        measure.travel += geometry::distance(pen, p.front());
        // A closed path ends where it began, so the pen stays at its first point; an open path
        // leaves it at its last point.
        pen = line.closed ? p.front() : p.back();
        // Only closed cut outlines count toward the parts area; with even-odd, a cut-out inside a
        // part is subtracted.
        if (cut && line.closed && p.size() > 2) cut_closed.push_back(p);
      }
    }
  }
  measure.partsArea = cut_closed.empty() ? 0 : union_area(cut_closed);
  measure.sheets = sheets;
  // With no sheets given, the drawing's own size counts as one sheet, if both sides are positive.
  if (measure.sheets.empty() && drawing.width > 0 && drawing.height > 0)
    measure.sheets.push_back({drawing.width, drawing.height});
  return measure;
}

// Returns an empty optional when the SVG cannot be read.
std::optional<CutMeasure> measure_cut_file(std::string_view svg, const std::vector<SheetSize>& sheets) {
  writers::SvgReadResult read = writers::read_svg(svg);
  if (!read.ok()) return std::nullopt;
  return measure_drawing(read.drawing, sheets);
}

EstimateSettings estimate_settings_from_json(const Json& stored, std::string_view preferred_machine) {
  EstimateSettings settings;
  // A machine id is 1 to 40 ASCII letters, digits, underscores or hyphens.
  auto valid_machine = [](std::string_view id) {
    return !id.empty() && id.size() <= 40 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
  };
  const std::string machine = model::text_or(member(stored, "machine"), "");
  // An invalid or missing stored machine falls back to preferred_machine.
  settings.machine = valid_machine(machine) ? machine : std::string(preferred_machine);
  // Prices outside 0 to 10,000,000 leave the price unset.
  if (auto price = model::finite_number(member(stored, "price")); price && *price >= 0 && *price <= 10'000'000)
    settings.price = price;
  // Digits, spaces and other ASCII punctuation are dropped, e.g. "US $" becomes "US$".
  for (char c : model::text_or(member(stored, "currency"), "")) {
    // Letters and the ASCII currency sign; other currency symbols arrive as UTF-8 and are kept whole.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '$' || static_cast<unsigned char>(c) >= 0x80)
      settings.currency += c;
  }
  settings.currency = std::string(settings.currency.substr(0, 16));
  {
    // At most 4 characters (code points).
    std::size_t characters = 0, cut = settings.currency.size();
    // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx); the fifth lead byte
    // marks the cut, so "ABCDE" keeps "ABCD" while "€" counts as one.
    for (std::size_t i = 0; i < settings.currency.size(); ++i)
      if ((static_cast<unsigned char>(settings.currency[i]) & 0xC0) != 0x80 && ++characters == 5) {
        cut = i;
        break;
      }
    settings.currency.resize(cut);
  }
  // An interval outside 0.01 to 2 mm keeps the default.
  if (auto interval = model::finite_number(member(stored, "interval")); interval && *interval >= 0.01 && *interval <= 2)
    settings.interval = *interval;
  if (const Json* speeds = member(stored, "speeds"); speeds && speeds->is_object()) {
    for (const auto& [id, rows] : speeds->items()) {
      // At most 50 machines are kept, and keys with an invalid id are skipped without counting
      // toward that limit.
      if (settings.speeds.size() == 50) break;
      if (!valid_machine(id)) continue;
      MachineSpeeds machine_speeds{speed_row(member(rows, "cut")), speed_row(member(rows, "score")),
                                   speed_row(member(rows, "engrave"))};
      // A machine with no valid row for any operation is left out.
      if (machine_speeds.cut || machine_speeds.score || machine_speeds.engrave) settings.speeds[id] = machine_speeds;
    }
  }
  return settings;
}

Json to_json(const EstimateSettings& settings) {
  Json out = {{"machine", settings.machine}};
  // An unset price is written as null, so reading it back leaves it unset again.
  out["price"] = settings.price ? Json(*settings.price) : Json(nullptr);
  out["currency"] = settings.currency;
  out["interval"] = settings.interval;
  Json speeds = Json::object();
  // Only the operations that have a row are written for each machine.
  for (const auto& [id, rows] : settings.speeds) {
    Json row = Json::object();
    if (rows.cut) row["cut"] = speed_json(*rows.cut);
    if (rows.score) row["score"] = speed_json(*rows.score);
    if (rows.engrave) row["engrave"] = speed_json(*rows.engrave);
    speeds[id] = row;
  }
  out["speeds"] = speeds;
  return out;
}

JobTime job_time(const CutMeasure& measure, const catalogue::MachineProfile& machine, const MachineSpeeds& speeds,
                 const LaserSettings* material_laser, double interval) {
  JobTime time;
  // Engraving is timed as lines one interval apart, e.g. 1000 mm² at a 0.1 mm interval is 10000 mm
  // of travel; without a positive interval it counts as nothing.
  const double engrave_length = interval > 0 ? measure.engraveArea / interval : 0;
  // own refers into speeds, which outlives rows because both live only for this call.
  struct Row {
    Operation op;
    double length;
    const std::optional<LaserSetting>* material;
    const std::optional<OperationSpeed>& own;
  };
  const Row rows[] = {
      {Operation::cut, measure.cut, material_laser ? &material_laser->cut : nullptr, speeds.cut},
      {Operation::score, measure.score, material_laser ? &material_laser->score : nullptr, speeds.score},
      {Operation::engrave, engrave_length, material_laser ? &material_laser->engrave : nullptr, speeds.engrave},
  };
  for (const Row& row : rows) {
    // The negated test also skips NaN lengths.
    if (!(row.length > 0)) continue;
    double speed = 0;
    int passes = 1;
    // A material's own laser setting wins over the machine's row and is recorded in from_material.
    if (row.material && row.material->has_value()) {
      speed = (*row.material)->speed;
      passes = (*row.material)->passes;
      time.from_material.push_back(row.op);
    } else if (row.own) {
      speed = row.own->speed;
      passes = row.own->passes;
    }
    // An operation with work but no positive speed is listed as missing instead of being timed.
    if (!(speed > 0)) {
      time.missing.push_back(row.op);
      continue;
    }
    // Seconds are length times passes over speed, e.g. 600 mm cut twice at 20 takes 60; passes
    // below 1 count as 1.
    time.parts.push_back({row.op, row.length * std::max(1, passes) / speed});
  }
  // Travel moves are timed at the machine's top speed and are never listed as missing.
  if (measure.travel > 0 && machine.maxSpeed > 0) time.parts.push_back({Operation::moves, measure.travel / machine.maxSpeed});
  // A total is given only when every operation has a speed; otherwise it stays unset and
  // job_time_line asks for the speeds.
  if (time.missing.empty()) {
    double total = 0;
    for (const auto& [op, seconds] : time.parts) total += seconds;
    time.total = total;
  }
  return time;
}

// Returns nothing without a price or without sheets.
std::optional<MaterialCost> material_cost(const CutMeasure& measure, std::optional<double> price) {
  if (!price || measure.sheets.empty()) return std::nullopt;
  double sheet_area = 0;
  for (const SheetSize& sheet : measure.sheets) sheet_area += sheet.w * sheet.h;
  // The share of sheet area taken by parts is capped at 1 and is 0 when the sheets have no area.
  const double share = sheet_area > 0 ? std::min(1.0, measure.partsArea / sheet_area) : 0;
  MaterialCost cost;
  cost.sheets = static_cast<int>(measure.sheets.size());
  cost.full = cost.sheets * *price;
  // E.g. 2 sheets at 10 each with parts covering 30 % give a full cost of 20 and 6 for the parts.
  cost.parts = cost.full * share;
  return cost;
}

// Imperial lengths switch from inches to feet at 304.8 mm; metric ones switch from mm to m at 1000
// mm, e.g. 1500 gives "1.50 m".
std::string format_length(double mm, bool inches) {
  if (inches) {
    if (mm >= 304.8) return fixed(mm / 304.8, 1) + " ft";
    return fixed(mm / 25.4, 1) + " in";
  }
  if (mm >= 1000) return fixed(mm / 1000, 2) + " m";
  return fixed(mm, 0) + " mm";
}

std::string format_area(double mm2, bool inches) {
  if (inches) {
    // 645.16 mm² make a square inch, and 144 square inches a square foot.
    const double in2 = mm2 / 645.16;
    if (in2 >= 144) return fixed(in2 / 144, 2) + " ft\u00b2";
    return fixed(in2, 1) + " in\u00b2";
  }
  // Metric areas switch to m² at 0.1 m², e.g. 50000 mm² gives "500.0 cm²".
  if (mm2 >= 100000) return fixed(mm2 / 1e6, 3) + " m\u00b2";
  return fixed(mm2 / 100, 1) + " cm\u00b2";
}

std::string format_duration(double seconds) {
  // A non-finite time prints as a dash.
  if (!std::isfinite(seconds)) return "\u2014";
  // Under a minute, seconds are rounded and shown as at least 1 s.
  if (seconds < 60) return std::to_string(static_cast<long long>(std::max(1.0, round_half_up(seconds)))) + " s";
  const auto minutes = static_cast<long long>(round_half_up(seconds / 60));
  if (minutes < 60) return std::to_string(minutes) + " min";
  // From an hour up, the rounded minutes split into hours and the rest, e.g. 3720 s is 62 min and
  // gives "1 h 2 min".
  std::string text = std::to_string(minutes / 60) + " h";
  if (minutes % 60 != 0) text += " " + std::to_string(minutes % 60) + " min";
  return text;
}

// The currency text goes right before the amount, which has two decimals.
std::string format_money(std::string_view currency, double amount) { return std::string(currency) + fixed(amount, 2); }

std::string format_sheet_size(double w, double h, bool inches) {
  if (inches) return fixed(w / 25.4, 1) + " \u00d7 " + fixed(h / 25.4, 1) + " in";
  return fixed(w, 0) + " \u00d7 " + fixed(h, 0) + " mm";
}

std::string job_time_line(const JobTime& time, std::string_view machine_name,
                          std::optional<std::string_view> user_material) {
  // With no total, the line names every operation missing a speed, joined with "and", e.g. "cut
  // and engrave speeds".
  if (!time.total) {
    std::string ops;
    for (std::size_t k = 0; k < time.missing.size(); ++k)
      ops += (k ? " and " : "") + std::string(operation_word(time.missing[k]));
    std::string line = "Job time: enter your " + ops + (time.missing.size() > 1 ? " speeds" : " speed") + " for " +
                       std::string(machine_name);
    if (user_material) line += " or save them with \u201c" + std::string(*user_material) + "\u201d";
    return line + ". Corvane does not guess laser speeds.";
  }
  std::string line = "Job time on " + std::string(machine_name) + ": about " + format_duration(*time.total);
  // The breakdown is added only when there is more than one timed part.
  if (time.parts.size() > 1) {
    line += " (";
    for (std::size_t k = 0; k < time.parts.size(); ++k)
      line += (k ? ", " : "") + std::string(operation_word(time.parts[k].first)) + " " +
              format_duration(time.parts[k].second);
    line += ")";
  }
  return line;
}

// Shows the cost of all sheets first and then the share taken by the parts alone.
std::string cost_line(const MaterialCost& cost, std::string_view currency) {
  return "Material cost: " + format_money(currency, cost.full) + " for " + std::to_string(cost.sheets) +
         (cost.sheets > 1 ? " sheets" : " sheet") + " \u00b7 " + format_money(currency, cost.parts) +
         " for the parts alone";
}

std::vector<std::pair<std::string, std::string>> measure_lines(const CutMeasure& measure, bool inches) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::string cut = format_length(measure.cut, inches);
  // The path count is added to the cut line only when there is at least one path.
  if (measure.paths > 0) cut += " \u00b7 " + std::to_string(measure.paths) + (measure.paths == 1 ? " path" : " paths");
  lines.push_back({"Cut", cut});
  // Score and engrave lines appear only when they have a positive amount.
  if (measure.score > 0) lines.push_back({"Score", format_length(measure.score, inches)});
  if (measure.engraveArea > 0) lines.push_back({"Engrave", format_area(measure.engraveArea, inches)});
  std::string material = format_area(measure.partsArea, inches) + " in the parts";
  if (!measure.sheets.empty()) {
    const std::size_t n = measure.sheets.size();
    material += " \u00b7 " + std::to_string(n) + (n == 1 ? " sheet" : " sheets");
    const std::string size = format_sheet_size(measure.sheets[0].w, measure.sheets[0].h, inches);
    // A sheet size is shown only when all sheets format to the same text, so sizes equal after
    // rounding count as one size.
    if (std::all_of(measure.sheets.begin(), measure.sheets.end(),
                    [&](const SheetSize& s) { return format_sheet_size(s.w, s.h, inches) == size; }))
      material += " of " + size;
    double area = 0;
    for (const SheetSize& s : measure.sheets) area += s.w * s.h;
    const double share = area > 0 ? std::min(1.0, measure.partsArea / area) : 0;
    // The used share is the parts area over all sheet area, capped at 100 %.
    material += " (" + fixed(share * 100, 0) + " % used)";
  }
  lines.push_back({"Material", material});
  return lines;
}

}  // namespace corvane::fabrication
