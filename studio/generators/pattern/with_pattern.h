#pragma once
// The cut-out pattern section a generator takes on: the "pattern" record with its panel, the fill of
// the parts it names after the generator's own build (clear of their edges, holes, marks, pictures and
// what lies on them), the "Pattern" stats line and the check that the pattern shows.
#include <functional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/json.h"
#include "studio/document/model/design_params.h"
#include "studio/document/model/parts.h"
#include "studio/generators/framework/definition.h"
#include "studio/hinges/motif_units.h"

namespace corvane::generators {

// The record under the key "pattern", as its reader leaves it: unknown values the defaults, numbers
// clamped.
struct PatternRecord {
  std::string pattern = "none";  // a cut-out kind, or "tile"
  std::string on = "all";        // "all" or a target's value
  double cell = 16;              // 4..120
  double bar = 3;                // 0.5..20
  std::string shape = "full";    // a window shape
  double size = 70;              // %, 20..100
  std::string mark = "cut";      // "cut", "engrave" or "score"
  std::string motif = "heart";   // "none", "picture", "text" or a library motif
  hinges::MotifArt art;
  std::string grid = "auto";
  double turn = 0;  // whole degrees, -180..180
};

PatternRecord pattern_record(const Json& stored);
Json to_json(const PatternRecord& record);

// A part the pattern may go on: the choice's value and text, and which parts it means.
struct PatternTarget {
  std::string v, text;
  std::function<bool(const model::Part&)> match;
};

struct PatternOptions {
  std::function<double(const model::DesignParams&)> edge;  // the edge margin; default max(4, T + bar + 1)
  // Shapes of the part to keep the pattern from (grown by 1 mm), besides its own holes and marks.
  std::function<std::vector<geometry::Polygon>(const model::DesignParams&, const model::Part&)> keep;
  bool whole = false;  // in a window, keep only shapes that fit whole
  std::string help, bar_help, on_help;
};

// The definition with the pattern section added: its panel, defaults, repair, fonts, picker drawings,
// the fill after the build and the check.
Definition with_pattern(Definition definition, std::vector<PatternTarget> targets, PatternOptions options = {});

// The picker drawing of a kind: its fill of a 40 × 40 square with cell 12 and bar 2.
std::vector<ArtPath> pattern_kind_art(std::string_view kind);

// The check of a build: PATTERN_SPARSE when the parts hold fewer than 6 shapes each.
std::vector<model::Issue> pattern_issues(const model::DesignParams& params, const model::BuildResult& result);

}  // namespace corvane::generators
