/*
 * Reads nesting parts, requests and results from JSON and writes them back. Each reader stops at
 * the first problem and returns one sentence in place of the value through its std::variant. The
 * request reader builds on the parts reader, then adds the sheet members and the tighter flag,
 * using small helpers for points, rings and optional finite members. Results are written as sheets
 * of placed items. They are read back through the JSON library's typed access, whose exceptions
 * become a single sentence.
 */
#include "studio/fabrication/nesting/nest_json.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "studio/fabrication/nesting/tighter.h"

namespace corvane::nesting {

namespace {

bool read_point(const Json& value, Point& point) {
  // A point must be exactly two numbers, both finite; [1, 2, 3] and [1, "2"] both fail.
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
  point = {value[0].get<double>(), value[1].get<double>()};
  return std::isfinite(point.x) && std::isfinite(point.y);
}

// Appends to rings. One bad ring or point fails the whole list, while an empty list passes and
// gives no rings.
bool read_rings(const Json& value, std::vector<Polygon>& rings) {
  if (!value.is_array()) return false;
  for (const Json& ring : value) {
    if (!ring.is_array()) return false;
    Polygon polygon;
    polygon.reserve(ring.size());
    for (const Json& point : ring) {
      Point p;
      if (!read_point(point, p)) return false;
      polygon.push_back(p);
    }
    rings.push_back(std::move(polygon));
  }
  return true;
}

Json rings_json(const std::vector<Polygon>& rings) {
  Json out = Json::array();
  for (const Polygon& ring : rings) {
    Json points = Json::array();
    for (const Point& p : ring) points.push_back(Json::array({p.x, p.y}));
    out.push_back(std::move(points));
  }
  return out;
}

// An absent member leaves target unchanged and passes unless required, so preset values survive. A
// present member must be a finite number even when optional.
bool finite_member(const Json& object, const char* key, double& target, bool required) {
  auto it = object.find(key);
  if (it == object.end()) return !required;
  if (!it->is_number()) return false;
  target = it->get<double>();
  return std::isfinite(target);
}

}  // namespace

std::variant<std::vector<NestPart>, std::string> nest_parts_from_json(const Json& list) {
  if (!list.is_array()) return std::string("The parts of a nesting must be a list.");
  std::vector<NestPart> parts;
  std::set<std::string> seen;
  for (const Json& stored : list) {
    if (!stored.is_object()) return std::string("Every part of a nesting must be a record.");
    NestPart part;
    auto id = stored.find("id");
    if (id == stored.end() || !id->is_string()) return std::string("Every part of a nesting needs an id.");
    part.id = id->get<std::string>();
    // insert reports false for an id already seen, so a repeated id ends the read with a sentence
    // naming it.
    if (!seen.insert(part.id).second) return "The part id " + part.id + " is used twice.";
    auto outline = stored.find("outline");
    if (outline == stored.end() || !read_rings(*outline, part.outline)) return std::string(kInvalidGeometry);
    if (auto holes = stored.find("holes"); holes != stored.end() && !read_rings(*holes, part.holes))
      return std::string(kInvalidGeometry);
    if (auto angles = stored.find("angles"); angles != stored.end()) {
      if (!angles->is_array()) return "The turns of part " + part.id + " must be a list of degrees.";
      for (const Json& angle : *angles) {
        // Every angle must be a finite number. An empty list leaves the part with no turns.
        if (!angle.is_number() || !std::isfinite(angle.get<double>()))
          return "The turns of part " + part.id + " must be a list of degrees.";
        part.angles.push_back(angle.get<double>());
      }
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::variant<NestRequest, std::string> nest_request_from_json(const Json& request) {
  if (!request.is_object()) return std::string("A nesting request must be a record.");
  NestRequest out;
  auto parts = request.find("parts");
  // A missing parts member gives the same sentence as parts that are not a list.
  if (parts == request.end()) return std::string("The parts of a nesting must be a list.");
  auto read = nest_parts_from_json(*parts);
  if (auto* error = std::get_if<std::string>(&read)) return *error;
  out.parts = std::move(std::get<std::vector<NestPart>>(read));
  auto settings = request.find("sheet");
  constexpr const char* kBadSheet =
      "Use finite numbers for the sheet size, margin, gap and cell of a nesting.";
  if (settings == request.end() || !settings->is_object()) return std::string(kBadSheet);
  double cell = 0;
  // A cell of null counts as no cell; any other value must then be a finite number.
  bool has_cell = settings->contains("cell") && !(*settings)["cell"].is_null();
  // w and h are required. margin and gap may be absent and keep their values in out.settings.
  if (!finite_member(*settings, "w", out.settings.w, true) || !finite_member(*settings, "h", out.settings.h, true) ||
      !finite_member(*settings, "margin", out.settings.margin, false) || !finite_member(*settings, "gap", out.settings.gap, false) ||
      (has_cell && !finite_member(*settings, "cell", cell, true)))
    return std::string(kBadSheet);
  if (has_cell) out.settings.cell = cell;
  // A null tighter counts as absent. budgetMs is checked whenever tighter is present, even when
  // false, but only true sets a budget.
  if (auto tighter = request.find("tighter"); tighter != request.end() && !tighter->is_null()) {
    if (!tighter->is_boolean()) return std::string("Nest tighter must be true or false.");
    double budget = kTighterBudgetMs;
    if (!finite_member(request, "budgetMs", budget, false))
      return std::string("The budget of Nest tighter must be a number of milliseconds.");
    // Example: 5 becomes 10 and 90000 becomes 60000. With no budgetMs the budget is
    // kTighterBudgetMs.
    if (tighter->get<bool>()) out.tighter_ms = std::clamp(budget, kMinTighterMs, kMaxTighterMs);
  }
  return out;
}

Json to_json(const NestPart& part) {
  Json out{{"id", part.id}, {"outline", rings_json(part.outline)}};
  if (!part.holes.empty()) out["holes"] = rings_json(part.holes);
  // Angles are always written, as an empty list when there are none; holes only when there are
  // some.
  out["angles"] = part.angles;
  return out;
}

Json to_json(const NestSpec& settings) {
  Json out{{"w", settings.w}, {"h", settings.h}, {"margin", settings.margin}, {"gap", settings.gap}};
  if (settings.cell) out["cell"] = *settings.cell;
  return out;
}

Json to_json(const NestResult& result) {
  Json sheets = Json::array();
  for (const NestSheet& sheet : result.sheets) {
    Json items = Json::array();
    for (const NestItem& item : sheet.items)
      items.push_back({{"id", item.id}, {"angle", item.angle}, {"x", item.x}, {"y", item.y}});
    sheets.push_back({{"w", sheet.w}, {"h", sheet.h}, {"oversize", sheet.oversize}, {"items", std::move(items)}});
  }
  return Json{{"sheets", std::move(sheets)}, {"tooBig", result.tooBig}, {"empty", result.empty}};
}

std::variant<NestResult, std::string> nest_result_from_json(const Json& stored) {
  constexpr const char* kBad = "This nesting result cannot be read.";
  if (!stored.is_object() || !stored.contains("sheets") || !stored["sheets"].is_array()) return std::string(kBad);
  NestResult result;
  // A missing member or a wrong type makes at or get throw. The catch turns any of them into the
  // one sentence.
  try {
    for (const Json& sheet : stored["sheets"]) {
      // oversize defaults to false when absent; w, h and items are required.
      NestSheet out{sheet.at("w").get<double>(), sheet.at("h").get<double>(), sheet.value("oversize", false), {}};
      for (const Json& item : sheet.at("items"))
        out.items.push_back({item.at("id").get<std::string>(), item.at("angle").get<double>(),
                             item.at("x").get<double>(), item.at("y").get<double>()});
      result.sheets.push_back(std::move(out));
    }
    // tooBig and empty are optional and stay empty when absent.
    if (stored.contains("tooBig")) result.tooBig = stored["tooBig"].get<std::vector<std::string>>();
    if (stored.contains("empty")) result.empty = stored["empty"].get<std::vector<std::string>>();
  } catch (const Json::exception&) {
    return std::string(kBad);
  }
  return result;
}

}  // namespace corvane::nesting
