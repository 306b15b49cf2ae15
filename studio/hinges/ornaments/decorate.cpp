/*
 * Places a record's decorations on a build's parts, then turns what happened into reports and
 * issues. decorate cleans the stored list and makes a Face per part, in part order. decorate_faces
 * looks up each decoration's art, finds its face by surface id, places it, and passes any
 * placement that is not rejected to a callback. The callback appends the marks to the part's score
 * or engrave lines. Every decoration yields one DecorReport, refused ones too, and the reports are
 * stored as JSON in result.decor. decor_issues reads that JSON back and raises checks whose fixes
 * edit the matching record, by id, in the params.
 */
#include "studio/hinges/ornaments/decorate.h"

#include <algorithm>
#include <cmath>

#include "studio/document/geometry/path_data.h"
#include "studio/document/numbers.h"

namespace corvane::hinges {

namespace {

using geometry::Polygon;

// For example, 12.34 becomes 123.4, which rounds to 123 and reads 12.3.
std::string one_decimal(double v) { return format_number(round_half_up(v * 10) / 10); }

// Counts the vertices of both lists, to decide whether the marks are small enough to put in the
// report.
std::size_t point_count(const Placed& placed) {
  std::size_t n = 0;
  for (const Polygon& p : placed.score) n += p.size();
  for (const Polygon& p : placed.engrave) n += p.size();
  return n;
}

// Score lines become open polylines, "M x,y L x,y …", with no closing. Engraved areas use
// append_polygon_path_data, and the pieces are joined by single spaces.
std::string marks_path_data(const Placed& placed) {
  std::string out;
  for (const Polygon& line : placed.score) {
    bool first = true;
    for (const geometry::Point& p : line) {
      if (!out.empty()) out += ' ';
      out += first ? "M " : "L ";
      first = false;
      append_number(out, p.x);
      out += ',';
      append_number(out, p.y);
    }
  }
  for (const Polygon& area : placed.engrave) {
    if (!out.empty()) out += ' ';
    geometry::append_polygon_path_data(out, area);
  }
  return out;
}

DecorReport report_of(const Decoration& d, const std::string& name, double min_size, const Placed& placed) {
  DecorReport r;
  r.id = d.id;
  r.name = name;
  r.surface = d.surface;
  r.kept = placed.kept;
  r.rejected = placed.rejected();
  r.reason = placed.reason;
  r.size = placed.size;
  r.min_size = min_size;
  r.copies = placed.copies;
  r.stroke = d.stroke;
  r.op = d.op;
  r.box = placed.box;
  // Marks are attached only for kept placements of at most kMostReportedPoints points, which keeps
  // the report JSON bounded.
  if (!r.rejected && point_count(placed) <= kMostReportedPoints) r.marks = marks_path_data(placed);
  return r;
}

// A refused decoration has no placement, so kept, size, min_size, copies and box stay at their
// defaults.
DecorReport refused(const Decoration& d, std::string name, std::string reason) {
  DecorReport r;
  r.id = d.id;
  r.name = std::move(name);
  r.surface = d.surface;
  r.rejected = true;
  r.reason = std::move(reason);
  r.stroke = d.stroke;
  r.op = d.op;
  return r;
}

// The record with the ornament `id` changed by `edit`, or removed when `edit` is empty.
model::DesignParams with_ornament(const model::DesignParams& params, const std::string& id,
                                  const std::function<void(Json&)>& edit) {
  // A missing list is treated as empty. A value that is not an array leaves the params unchanged.
  const Json& all = params.json().contains("ornaments") ? params.json()["ornaments"] : Json::array();
  if (!all.is_array()) return params;
  Json list = Json::array();
  for (const Json& o : all) {
    // Every record with the id is edited or dropped, not only the first one. Records that are not
    // objects are kept as they are.
    const bool match = o.is_object() && o.value("id", "") == id;
    if (!match) {
      list.push_back(o);
    } else if (edit) {
      Json changed = o;
      edit(changed);
      list.push_back(std::move(changed));
    }
  }
  return params.with("ornaments", std::move(list));
}

// Fix edits start from the same defaults clean_one uses when the stored setting is missing or not
// a number.
double number_in(const Json& o, const char* key, double fallback) {
  const auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

model::IssueFix fix(std::string id, std::string label, bool safe, const std::string& ornament,
                    std::function<void(Json&)> edit) {
  // The id and the edit are captured by value, so the fix can be applied to later params. An empty
  // edit makes with_ornament remove the record.
  return {std::move(id), std::move(label), safe, [ornament, edit = std::move(edit)](const model::DesignParams& p) {
            return with_ornament(p, ornament, edit);
          }};
}

}  // namespace

std::optional<OrnamentLookup> lookup_ornament(const Decoration& d) {
  if (d.src == "user") {
    if (!d.own) return std::nullopt;
    // Own art always gets a smallest size of 10 mm.
    return OrnamentLookup{d.own->art, d.own->name, 10};
  }
  const OrnamentInfo* info = find_ornament(d.src);
  if (info == nullptr) return std::nullopt;
  // Both the catalogue entry and its drawing must be found, or the decoration is treated as not in
  // the library.
  std::optional<OrnamentArt> art = ornament_art(d.src);
  if (!art) return std::nullopt;
  return OrnamentLookup{std::move(*art), info->name, info->min_size};
}

Json to_json(const DecorReport& r) {
  const PlacementBox& b = r.box;
  // kept is rounded to thousandths and lengths by round_to_micron. minSize, stroke and rotate are
  // written as they are.
  Json j{{"id", r.id},
         {"name", r.name},
         {"surface", r.surface},
         {"kept", round_half_up(r.kept * 1000) / 1000},
         {"rejected", r.rejected},
         {"reason", r.reason},
         {"size", round_to_micron(r.size)},
         {"minSize", r.min_size},
         {"copies", r.copies},
         {"stroke", r.stroke},
         {"op", r.op},
         {"box", Json{{"cx", round_to_micron(b.centre.x)},
                      {"cy", round_to_micron(b.centre.y)},
                      {"w", round_to_micron(b.w)},
                      {"h", round_to_micron(b.h)},
                      {"rotate", b.rotate},
                      {"nudgeX", round_to_micron(b.nudge_x)},
                      {"nudgeY", round_to_micron(b.nudge_y)},
                      {"whole", b.whole}}}};
  if (r.marks) j["marks"] = *r.marks;
  return j;
}

Json to_json(const std::vector<DecorReport>& reports) {
  Json out = Json::array();
  for (const DecorReport& r : reports) out.push_back(to_json(r));
  return out;
}

std::vector<DecorReport> decorate_faces(std::span<const Decoration> decorations, std::span<const Face> faces,
                                        double thickness, ArtCache& cache, const AppendMarks& append) {
  std::vector<DecorReport> reports;
  // Callers may pass any span, so the cap of 24 is applied here as well as in clean_decor.
  const std::size_t count = std::min(decorations.size(), kMaxDecorations);
  for (std::size_t i = 0; i < count; ++i) {
    const Decoration& d = decorations[i];
    const std::optional<OrnamentLookup> ornament = lookup_ornament(d);
    if (!ornament) {
      // With no ornament found, the report uses the source id as its name.
      reports.push_back(refused(d, d.src, kNotInLibrary));
      continue;
    }
    // The first face whose id equals the decoration's surface is used.
    const auto face = std::ranges::find(faces, d.surface, &Face::id);
    if (face == faces.end()) {
      reports.push_back(refused(d, ornament->name, kSurfaceGone));
      continue;
    }
    const Placed placed = place_decoration(*face, d, ornament->art, thickness, cache);
    // The face index equals the part index, because decorate builds faces in the same order as
    // result.parts.
    if (!placed.rejected()) append(static_cast<std::size_t>(face - faces.begin()), placed, d);
    reports.push_back(report_of(d, ornament->name, ornament->min_size, placed));
  }
  return reports;
}

Face part_face(const model::Part& part) {
  Face face{part.id, part.name, part.outer, part.holes, part.cuts, part.score, part.engrave, {}};
  for (const model::PartPicture& picture : part.images)
    if (!picture.only3d) face.pictures.push_back({picture.x, picture.y, picture.x + picture.w, picture.y + picture.h});
  return face;
}

model::BuildResult decorate(model::BuildResult result, const model::DesignParams& params, ArtCache& cache) {
  // A missing list becomes a null Json. clean_decor returns nothing for it, so the result comes
  // back unchanged.
  const Json& stored = params.json().contains("ornaments") ? params.json()["ornaments"] : Json();
  const std::vector<Decoration> decorations = clean_decor(stored);
  if (decorations.empty() || result.error || result.parts.empty()) return result;
  std::vector<Face> faces;
  faces.reserve(result.parts.size());
  for (const model::Part& part : result.parts) faces.push_back(part_face(part));
  // plain is copied before any marks are appended, so it holds the parts as built.
  result.plain = result.parts;
  const std::vector<DecorReport> reports = decorate_faces(
      decorations, faces, params.number("T").value_or(3), cache,
      [&](std::size_t index, const Placed& placed, const Decoration& d) {
        model::Part& part = result.parts[index];
        auto& marks = d.op == "engrave" ? part.engrave : part.score;
        auto& labels = d.op == "engrave" ? part.engrave_labels : part.score_labels;
        const auto& added = d.op == "engrave" ? placed.engrave : placed.score;
        marks.insert(marks.end(), added.begin(), added.end());
        // Labels stay parallel to the marks only when the part already had labels. The added marks
        // get default labels.
        if (!labels.empty()) labels.resize(marks.size());
      });
  result.decor = to_json(reports);
  return result;
}

// Reads the report JSON that decorate stores. A missing field takes a default, and entries that
// are not objects are skipped.
std::vector<model::Issue> decor_issues(const Json& reports) {
  std::vector<model::Issue> issues;
  if (!reports.is_array()) return issues;
  for (const Json& r : reports) {
    if (!r.is_object()) continue;
    const std::string id = r.value("id", ""), surface = r.value("surface", "");
    const std::string label = "“" + r.value("name", "") + "” on " + surface;
    const std::vector<std::string> parts{surface};
    if (r.value("rejected", false)) {
      model::Issue issue{"DECOR_REJECTED", model::IssueLevel::warn, label + " is left out: " + r.value("reason", ""),
                         {}, parts, {}};
      // Copies were laid out, so the reason is how little of them fits.
      if (r.value("copies", 0) > 0)
        issue.fixes.push_back(fix("smaller", "Make it smaller", true, id, [](Json& o) {
          // For example, size 80 becomes 48, never below 5, and the nudge is reset to the centre.
          o["size"] = std::max(5.0, number_in(o, "size", 80) * 0.6);
          o["x"] = 0;
          o["y"] = 0;
        }));
      issue.fixes.push_back(fix("remove", "Remove the decoration", false, id, {}));
      issues.push_back(std::move(issue));
      continue;
    }
    // A report without kept counts as fully kept, so it raises no trim check.
    const double kept = r.value("kept", 1.0), size = r.value("size", 0.0), min_size = r.value("minSize", 0.0);
    if (kept < 0.97)
      issues.push_back({"DECOR_CLIPPED", model::IssueLevel::info,
                        label + " is trimmed to keep clear of edges, joints, holes and hinge cuts (" +
                            std::to_string(static_cast<int>(std::floor(kept * 100 + 0.5))) + " % kept).",
                        {fix("fit-inside", "Fit it inside", true, id, [kept](Json& o) {
                          // For example, kept 0.64 and size 80 give 80 × 0.8 × 0.9 = 57.6. A kept
                          // below 0.3 is treated as 0.3.
                          o["size"] = std::max(5.0, number_in(o, "size", 80) * std::sqrt(std::max(0.3, kept)) * 0.9);
                        })},
                        parts, {}});
    // min_size comes from the lookup: the library's measured size, or 10 for own art.
    if (size < min_size)
      issues.push_back({"DECOR_FINE", model::IssueLevel::warn,
                        label + " is " + one_decimal(size) + " mm; below " + one_decimal(min_size) +
                            " mm its finest lines run together on the laser. Make it larger or lower its detail.",
                        {fix("less-detail", "Less detail", true, id, [](Json& o) {
                          // Density drops by one level, never below 1, so 3 becomes 2.
                          o["density"] = std::max(1.0, number_in(o, "density", 3) - 1);
                        })},
                        parts, {}});
    const double stroke = r.value("stroke", 0.6);
    // Only engraved decorations are checked. Scored ones have no burned width.
    if (r.value("op", "") == "engrave" && stroke < 0.3)
      issues.push_back({"DECOR_THIN_STROKE", model::IssueLevel::info,
                        label + " is engraved with " + format_number(stroke) + " mm lines; 0.3 mm or more burns evenly.",
                        {fix("stroke", "0.4 mm lines", true, id, [](Json& o) { o["stroke"] = 0.4; })}, parts, {}});
  }
  return issues;
}

}  // namespace corvane::hinges
