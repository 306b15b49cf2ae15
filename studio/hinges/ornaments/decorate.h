#pragma once
// Decorating a build: each decoration of the record looked up, placed on its face and appended to
// that part's score lines or engraved areas, with a report per decoration and the checks (with their
// fixes) those reports raise.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/design_params.h"
#include "studio/document/model/issues.h"
#include "studio/document/model/parts.h"
#include "studio/hinges/ornaments/art.h"
#include "studio/hinges/ornaments/decoration.h"
#include "studio/hinges/ornaments/placement.h"

namespace corvane::hinges {

inline constexpr char kNotInLibrary[] = "That ornament is not in the library.";
inline constexpr char kSurfaceGone[] = "Its surface is no longer part of the design.";
inline constexpr std::size_t kMostReportedPoints = 40000;

// The ornament a decoration names: the library's drawing, or the maker's own (smallest size 10 mm).
struct OrnamentLookup {
  OrnamentArt art;
  std::string name;
  double min_size = 10;
};
std::optional<OrnamentLookup> lookup_ornament(const Decoration& decoration);

// What became of one decoration.
struct DecorReport {
  std::string id, name, surface;
  double kept = 0;
  bool rejected = false;
  std::string reason;
  double size = 0, min_size = 0;
  int copies = 0;
  double stroke = 0;
  std::string op;
  PlacementBox box;
  std::optional<std::string> marks;  // the placed marks as path data, when they total 40,000 points or fewer
};
Json to_json(const DecorReport& report);
Json to_json(const std::vector<DecorReport>& reports);

// Places each of the first 24 decorations on the face its `surface` names and hands what it placed
// to `append` with the face's index.
using AppendMarks = std::function<void(std::size_t face, const Placed& placed, const Decoration& decoration)>;
std::vector<DecorReport> decorate_faces(std::span<const Decoration> decorations, std::span<const Face> faces,
                                        double thickness, ArtCache& cache, const AppendMarks& append);

// A part as the face a decoration may sit on: its outline, holes, cuts, marks and pictures.
Face part_face(const model::Part& part);

// The result with the record's ornaments placed on its parts (the face is the part, by id), `decor`
// holding the reports and `plain` the parts as built. Unchanged when the record has no ornaments or
// the result failed or has no parts.
model::BuildResult decorate(model::BuildResult result, const model::DesignParams& params, ArtCache& cache);

// One group of checks per report: left out, trimmed, too fine for its detail, engraved too thin.
std::vector<model::Issue> decor_issues(const Json& reports);

}  // namespace corvane::hinges
