/*
 * Builds a generator's design and prepares it for sheets. run_build turns throws and empty results
 * into one-sentence failures, clips score and engrave marks to each part's outline, then places
 * decorations. build_batch repeats that for each name of the sheet job and lays the copies side by
 * side. arrange_generator passes build_batch to the arrangement through a DesignSource and gathers
 * the generator's checks, the sheet checks and the cut-path checks into issues sorted by level.
 * nest_requests reruns the arrangement with a recording nest cache to capture each nesting job.
 * The DesignSource's build lambda holds references to definition and context, so both must outlive
 * any arrangement that uses it.
 */
#include "studio/generators/framework/pipeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "studio/document/geometry/clipping.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/cut_checks.h"
#include "studio/document/writers/repair.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/framework/second_material.h"
#include "studio/hinges/ornaments/decorate.h"

namespace corvane::generators {
namespace {

using geometry::Point;
using geometry::Polygon;

// Tests the vertices only, not the segments between them.
bool inside_all(const Polygon& points, const Polygon& outline) {
  return std::all_of(points.begin(), points.end(), [&](const Point& p) { return geometry::point_in_polygon(p, outline); });
}

// Where the segment a-b crosses the edge c-d, as a fraction along a-b.
std::optional<double> crossing(Point a, Point b, Point c, Point d) {
  // The denominator is the cross product of the two directions; near zero the lines are parallel
  // or collinear, and no crossing is reported.
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = rx * sy - ry * sx;
  if (std::abs(denominator) < 1e-12) return std::nullopt;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
  // t excludes 0 and 1 because clip_line already adds both ends, while u is inclusive so that
  // crossing at an outline vertex counts. For a = (0,0), b = (10,0), c = (4,-1) and d = (4,1): the
  // denominator is 20, t is 0.4 and u is 0.5.
  if (t <= 0 || t >= 1 || u < 0 || u > 1) return std::nullopt;
  return t;
}

Point along(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The runs of a polyline inside the outline, in order; a closed line stays closed when wholly inside.
std::vector<Polygon> clip_line(const Polygon& line, const Polygon& outline) {
  if (inside_all(line, outline)) return {line};
  std::vector<Polygon> runs;
  Polygon run;
  // A run of a single point is dropped; clear() makes the moved-from run usable again.
  const auto finish = [&] {
    if (run.size() >= 2) runs.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point a = line[i], b = line[i + 1];
    std::vector<double> cuts{0, 1};
    for (std::size_t j = 0; j < outline.size(); ++j)
      if (auto t = crossing(a, b, outline[j], outline[(j + 1) % outline.size()])) cuts.push_back(*t);
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      // Skips pieces of near-zero length, such as two outline edges giving the same t where they
      // meet at a vertex.
      if (cuts[k + 1] - cuts[k] < 1e-9) continue;
      const Point from = along(a, b, cuts[k]), to = along(a, b, cuts[k + 1]);
      if (!geometry::point_in_polygon(along(a, b, (cuts[k] + cuts[k + 1]) / 2), outline)) {
        finish();
        continue;
      }
      // A run starts at its first piece's start; each later piece begins where the one before
      // ended, so only its end is added.
      if (run.empty()) run.push_back(from);
      run.push_back(to);
    }
  }
  finish();
  return runs;
}

// Each piece of the intersection is flattened into its outer ring followed by its holes, so
// clip_each gives the holes the same label as their outer ring.
std::vector<Polygon> clip_area(const Polygon& area, const Polygon& outline) {
  // A mark wholly inside skips the clipper and keeps its exact points.
  if (inside_all(area, outline)) return {area};
  const geometry::Region subject = geometry::make_region(area);
  const geometry::Region clip = geometry::make_region(outline);
  std::vector<Polygon> out;
  for (const geometry::Region& piece : geometry::intersect(std::span(&subject, 1), std::span(&clip, 1))) {
    out.push_back(piece.outer);
    out.insert(out.end(), piece.holes.begin(), piece.holes.end());
  }
  return out;
}

// Each mark replaced by its pieces, every piece keeping its mark's label. Labels that are not one per
// mark name nothing reliably and are dropped.
template <typename Clip>
void clip_each(std::vector<Polygon>& marks, std::vector<std::string>& labels, const Clip& clip) {
  // Labels count only when there is one per mark; three marks with two labels leave labels empty
  // afterwards.
  const bool labelled = !labels.empty() && labels.size() == marks.size();
  std::vector<Polygon> pieces;
  std::vector<std::string> piece_labels;
  for (std::size_t i = 0; i < marks.size(); ++i)
    for (Polygon& piece : clip(marks[i])) {
      pieces.push_back(std::move(piece));
      if (labelled) piece_labels.push_back(labels[i]);
    }
  marks = std::move(pieces);
  labels = std::move(piece_labels);
}

Json with_batch_name(const model::DesignParams& params, std::string_view key, const std::string& name) {
  return with_value_at(params.json(), key, Json(name));
}

// The copy k of a batch: ids and names that say which name it is, placed after the copies before it.
void mark_copy(model::BuildResult& copy, std::size_t k, const std::string& name, double offset) {
  for (model::Part& part : copy.parts) {
    part.id += "~n" + std::to_string(k + 1);
    part.name += " (" + name + ")";
    // The offset is only recorded in the preview; the part's geometry is not moved here.
    part.preview["batch"] = Json{{"index", k}, {"x", round_to_micron(offset)}};
  }
}

// The width across all outer outlines, from the smallest x0 to the largest x1; 0 when there are no
// parts.
double extent_x(const model::BuildResult& result) {
  double x0 = 0, x1 = 0;
  bool any = false;
  for (const model::Part& part : result.parts) {
    const model::BoundingBox box = model::bounding_box({part.outer});
    x0 = any ? std::min(x0, box.x0) : box.x0;
    x1 = any ? std::max(x1, box.x1) : box.x1;
    any = true;
  }
  return x1 - x0;
}

}  // namespace

// 30 names with 80 parts each give "A batch of 30 would cut 2400 parts".
std::string batch_limit_text(std::size_t names, std::size_t parts) {
  return "A batch of " + std::to_string(names) + " would cut " + std::to_string(parts * names) +
         " parts; the limit is 2000. Use fewer names or a simpler design.";
}

// An outline of fewer than 3 points encloses no area, so such a part keeps its marks unclipped.
// Score lines are clipped as lines and engraved areas as areas.
void clip_marks(model::Part& part) {
  if (part.outer.size() < 3) return;
  clip_each(part.score, part.score_labels, [&](const Polygon& line) { return clip_line(line, part.outer); });
  clip_each(part.engrave, part.engrave_labels, [&](const Polygon& area) { return clip_area(area, part.outer); });
}

// Each call uses a fresh ArtCache. Any std::exception keeps the undecorated result, and a notice
// already set is not replaced.
model::BuildResult place_ornaments(const model::DesignParams& params, model::BuildResult result) {
  try {
    hinges::ArtCache cache;
    return hinges::decorate(result, params, cache);
  } catch (const std::exception&) {
    if (!result.notice) result.notice = kDecorationsLeftOut;
    return result;
  }
}

model::BuildResult run_build(const Definition& definition, const model::DesignParams& params, const BuildContext& context) {
  model::BuildResult result;
  try {
    // Any std::exception from the generator becomes the general kBuildFailed sentence.
    result = definition.build(params, context);
  } catch (const std::exception&) {
    return model::failed_build(kBuildFailed);
  }
  // A generator's own error is kept as its sentence.
  if (result.error) return model::failed_build(*result.error);
  if (result.parts.empty()) return model::failed_build(kBuildFailed);
  // Clipping runs before place_ornaments, so whatever decorate adds is not passed through
  // clip_marks here.
  for (model::Part& part : result.parts) clip_marks(part);
  return place_ornaments(params, std::move(result));
}

model::BuildResult build_batch(const Definition& definition, const model::DesignParams& params,
                               const BuildContext& context) {
  // Without a job or without names, the design builds once with no batch marking.
  const std::vector<std::string> names = params.job().value_or(model::JobOptions{}).name_list();
  if (definition.batch.empty() || names.empty()) return run_build(definition, params, context);
  // The first name is built alone to learn its part count, so an oversized batch fails before the
  // other names are built: 25 names with 90 parts each make 2250, which is over the limit.
  model::BuildResult first = run_build(definition, model::DesignParams(with_batch_name(params, definition.batch, names[0])), context);
  if (first.error) return first;
  if (first.parts.size() * names.size() > kBatchPartLimit)
    return model::failed_build(batch_limit_text(names.size(), first.parts.size()));
  // The combined result keeps every other field of the first build; only parts, hardware and
  // missing characters are rebuilt from the copies.
  model::BuildResult all = first;
  all.parts.clear();
  all.hardware = Json::array();
  all.missing.clear();
  double offset = 0;
  for (std::size_t k = 0; k < names.size(); ++k) {
    model::BuildResult copy =
        k == 0 ? first : run_build(definition, model::DesignParams(with_batch_name(params, definition.batch, names[k])), context);
    // One name that fails to build fails the whole batch with that name's error.
    if (copy.error) return copy;
    mark_copy(copy, k, names[k], offset);
    // Copies are 40 units apart: three copies each 120 wide sit at offsets 0, 160 and 320.
    offset += extent_x(copy) + 40;
    all.parts.insert(all.parts.end(), std::make_move_iterator(copy.parts.begin()), std::make_move_iterator(copy.parts.end()));
    // Each hardware item is wrapped with the index of the copy it came from.
    for (Json& item : copy.hardware) all.hardware.push_back(Json{{"copy", k}, {"item", std::move(item)}});
    // Missing characters are gathered once each, in the order they were first found.
    for (std::string& c : copy.missing)
      if (std::find(all.missing.begin(), all.missing.end(), c) == all.missing.end()) all.missing.push_back(std::move(c));
  }
  // Adds a stats line such as "3 names, one set each", in the singular for one name.
  all.stats.push_back({"Batch", std::to_string(names.size()) + (names.size() == 1 ? " name" : " names") + ", one set each"});
  return all;
}

bool parts_fit_bed(const model::BuildResult& result, const model::DesignParams& params) {
  // The bed defaults to 600 by 400, which leaves 590 by 390. A part 380 wide and 580 tall fails as
  // drawn but passes turned, since 580 ≤ 590 and 380 ≤ 390.
  const double w = params.number("bedW").value_or(600) - 10, h = params.number("bedH").value_or(400) - 10;
  return std::all_of(result.parts.begin(), result.parts.end(), [&](const model::Part& part) {
    const model::BoundingBox box = model::bounding_box({part.outer});
    const double pw = box.x1 - box.x0, ph = box.y1 - box.y0;
    return (pw <= w && ph <= h) || (ph <= w && pw <= h);
  });
}

std::vector<model::Issue> cut_path_issues(const model::Layout& layout, double min_feature,
                                          const writers::RepairCounts* removed, const model::IssueFix& clean_up,
                                          const model::IssueFix& keep) {
  std::vector<model::Issue> issues;
  // Any severity that is neither blocking nor warning becomes info.
  auto level_of = [](writers::Severity severity) {
    return severity == writers::Severity::blocking ? model::IssueLevel::error
           : severity == writers::Severity::warning ? model::IssueLevel::warn
                                                    : model::IssueLevel::info;
  };
  const writers::CheckOptions options{min_feature, {}, 50000};
  for (const writers::Finding& f :
       writers::check_cut_paths(writers::check_parts_of(layout), writers::check_sheets_of(layout), options)) {
    model::Issue issue{"FAB_" + f.code, level_of(f.severity), f.message, {}, f.partIds, {}};
    // The finding's area becomes [min_x, min_y, max_x, max_y].
    if (f.at) issue.at = Json{f.at->min_x, f.at->min_y, f.at->max_x, f.at->max_y};
    // The clean-up fix is offered only while repair is off, and only for findings that repair can
    // remove.
    if (!removed && (f.code == "SHORT_SEGMENTS" || f.code == "ZERO_AREA" || f.code == "DUPLICATE_CUT"))
      issue.fixes.push_back(clean_up);
    issues.push_back(std::move(issue));
  }
  // FAB_REPAIRED is added only when the repair's summary says something was removed.
  if (removed) {
    const std::string summary = writers::repair_summary(*removed);
    if (!summary.empty())
      issues.push_back({"FAB_REPAIRED", model::IssueLevel::info, summary + " The design itself is unchanged.", {keep}, {}, {}});
  }
  return issues;
}

namespace {

// The sheet option `repair` set or cleared: the clean-up of the exported paths.
model::IssueFix repair_fix(std::string id, std::string label, bool on) {
  // The fix writes a sheet object, replacing a missing or non-object "sheet" with an empty one,
  // and either sets "repair" to true or erases it.
  return {std::move(id), std::move(label), on, [on](const model::DesignParams& p) {
            Json sheet = p.json().contains("sheet") && p.json()["sheet"].is_object() ? p.json()["sheet"] : Json::object();
            if (on) sheet["repair"] = true;
            else sheet.erase("repair");
            return p.with("sheet", sheet);
          }};
}

// The design as the arrangement sees it; definition and context must outlive it.
arrange::DesignSource design_source(const Definition& definition, const model::DesignParams& params,
                                    const BuildContext& context) {
  arrange::DesignSource source;
  source.params = params;
  source.can_scale = static_cast<bool>(definition.scale);
  source.build = [&definition, &context](const model::DesignParams& p, double scale) {
    // At scale 1, or without a scale function, the parameters build as they are; otherwise
    // definition.scale rewrites the JSON before build_batch runs.
    if (scale == 1 || !definition.scale) return build_batch(definition, p, context);
    return build_batch(definition, model::DesignParams(definition.scale(p.json(), scale)), context);
  };
  // Only a design with a second material gives the arrangement its label and kerf.
  if (const std::optional<SecondMaterial> second = second_material_of(params)) {
    source.second_label = std::string(second->name);
    source.second_kerf = second->K;
  }
  source.tighter = context.tighter;
  return source;
}

}  // namespace

Arranged arrange_generator(const Definition& definition, const model::DesignParams& params,
                           const BuildContext& context) {
  const arrange::DesignSource source = design_source(definition, params, context);
  nesting::NestCache cache;  // one per build: commands run on several threads
  Arranged a;
  a.params = params;
  a.arrangement = arrange::arrange_design(source, cache);
  // On failure, the issues are validate's issues plus the BUILD error, and result stays
  // default-constructed.
  if (!a.ok()) {
    if (definition.validate) a.issues = definition.validate(params);
    a.issues.push_back({"BUILD", model::IssueLevel::error, *a.arrangement.error, {}, {}, {}});
    a.issues = model::sorted_by_level(std::move(a.issues));
    return a;
  }
  a.result = a.arrangement.out;
  a.issues = definition.check ? definition.check(params, a.result) : std::vector<model::Issue>{};
  for (model::Issue& issue : arrange::sheet_issues(source, a.arrangement)) a.issues.push_back(std::move(issue));
  const std::optional<model::SheetOptions> sheet = params.sheet();
  std::optional<writers::RepairCounts> removed;
  // repair_layout changes the arranged layout in place; its counts are kept for the FAB_REPAIRED
  // note.
  if (sheet && sheet->repair) removed = writers::repair_layout(a.arrangement.lay).counts;
  // The minimum feature is 0 when unset. A null `removed` (repair off) makes cut_path_issues offer
  // the clean-up fix instead of keep-paths.
  for (model::Issue& issue : cut_path_issues(a.arrangement.lay, sheet ? sheet->minFeature.value_or(0) : 0,
                                             removed ? &*removed : nullptr, repair_fix("repair", "Clean up the cut paths", true),
                                             repair_fix("keep-paths", "Keep the paths as built", false)))
    a.issues.push_back(std::move(issue));
  a.issues = model::sorted_by_level(std::move(a.issues));
  return a;
}

std::vector<nesting::NestJob> nest_requests(const Definition& definition, const model::DesignParams& params,
                                            const BuildContext& context) {
  std::vector<nesting::NestJob> jobs;
  std::map<std::string, std::size_t> by_parts;  // the ids of a group's parts -> its job
  // Each nesting call is recorded under its parts' ids joined with "|", then still nested so that
  // the arrangement goes on. A repeated group overwrites its job in the same slot, so groups keep
  // the order they were first asked in while each job holds the last settings.
  nesting::NestCache recorder([&](const std::vector<nesting::NestPart>& parts, const nesting::NestSpec& settings) {
    std::string ids;
    for (const nesting::NestPart& part : parts) ids += part.id + "|";
    nesting::NestJob job{nesting::nest_key(parts, settings), parts, settings};
    if (auto found = by_parts.find(ids); found != by_parts.end())
      jobs[found->second] = std::move(job);
    else {
      by_parts.emplace(ids, jobs.size());
      jobs.push_back(std::move(job));
    }
    return nesting::nest_parts(parts, settings);
  });
  const Json* stored = model::member(params.json(), "sheet");
  Json sheet = stored && stored->is_object() ? *stored : Json::object();
  // Nesting is forced to "outline" so that the arrangement makes the requests this function
  // collects.
  sheet["nest"] = "outline";
  arrange::DesignSource source = design_source(definition, params.with("sheet", sheet), context);
  source.tighter = nullptr;  // every request reaches the recorder
  // The arrangement itself is thrown away; only the jobs the recorder caught are returned.
  arrange::arrange_design(source, recorder);
  return jobs;
}

model::Checker checker_of(const Definition& definition, const BuildContext& context) {
  // definition is captured by reference and must outlive the checker; context is copied.
  return [&definition, context](const model::DesignParams& params) {
    return arrange_generator(definition, params, context).issues;
  };
}

}  // namespace corvane::generators
