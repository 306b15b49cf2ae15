#pragma once
// Lays a design's cut parts out on sheets: fitting to a number of sheets by scale, the sheet column
// with its labels, the generator arrangement with its checks, and the sheet issues with fixes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/model/design_params.h"
#include "studio/document/model/issues.h"
#include "studio/document/model/parts.h"
#include "studio/fabrication/arrange/cut_part.h"
#include "studio/fabrication/arrange/packing.h"

namespace corvane::arrange {

inline constexpr const char* kInvalidSettings =
    "Use finite settings, positive thickness and sheet dimensions, and non-negative kerf and part spacing.";
inline constexpr const char* kInvalidGeometry =
    "A part contains invalid geometry. Correct the design before cutting or nesting.";
inline constexpr const char* kBuildFailed =
    "These settings can't make this design. Undo the last change or change a setting back.";
inline constexpr double kSheetMargin = 5;
inline constexpr double kSheetSpacing = 30;   // between sheets of the column
inline constexpr double kCalibrationReserve = 15;

// One evaluated scale: whether it fits and the total box area of its parts.
struct FitTry {
  bool fits = false;
  std::optional<double> box_area;
};

struct FitSearch {
  double scale = 1;
  bool fits = false;
};

// The largest scale in [min, max] at which the design fits `sheets` sheets, narrowed to within tol.
// `evaluate` is called at most once per scale.
FitSearch fit_to_sheets(const std::function<FitTry(double scale)>& evaluate, const PackSheet& sheet, int sheets,
                        double min = 0.05, double max = 1, double tol = 0.004);

struct ArrangedSheet {
  double x = 0, y = 0, w = 0, h = 0;
  std::string label;
  bool warn = false;  // an oversize sheet
};

struct FitRecord {
  model::FitMode mode = model::FitMode::off;
  double scale = 1;
  int sheets = 0;  // count used
  int target = 0;  // requested in "sheets" mode, else the count used
  bool fits = true;
};

struct Arrangement {
  model::DesignParams params;
  std::optional<std::string> error;
  std::vector<model::CutPart> parts;
  model::BuildResult out;
  model::Layout lay;
  std::vector<ArrangedSheet> sheets;
  std::optional<FitRecord> fit;
  std::vector<std::string> tooBig;  // ids of the cut parts on oversize sheets
  std::vector<std::string> empty;   // ids of the cut parts left out for having no area
};

struct Built {
  std::vector<model::CutPart> parts;
  model::BuildResult out;
};

// The design's cut parts at one scale; nothing when it cannot be built.
using BuildAt = std::function<std::optional<Built>(double scale)>;

struct ArrangeOptions {
  double bedW = 600, bedH = 400;
  double gap = 2;
  model::FitSettings fit;
  Packer pack;           // box packing of the parts' boxes when empty
  double reserve = 0;    // taken off each sheet's height while packing, given back afterwards
};

// Packs the parts built at scale 1 (or fits them to sheets in "sheets" mode) and lays the sheets out
// in one column, 30 mm apart, labelled "Sheet {i} of {n}".
Arrangement arrange(const BuildAt& build, const ArrangeOptions& options);

// A design as the generator arrangement sees it.
struct DesignSource {
  model::DesignParams params;
  // The generator's build at a scale (1 unless it can scale); may throw.
  std::function<model::BuildResult(const model::DesignParams& params, double scale)> build;
  bool can_scale = false;
  std::optional<std::string> main_label;
  std::optional<std::string> second_label;
  std::optional<double> second_kerf;
  nesting::NestCache* tighter = nullptr;  // layouts packed tighter on request, used for the same request
};

// Never throws: invalid settings, invalid geometry and failed builds come back as `error`.
Arrangement arrange_design(const DesignSource& design, nesting::NestCache& cache);

// TOO_BIG with its fixes, THIN for features below the material's minimum, EMPTY_PART for parts the
// nesting left out for having no area.
std::vector<model::Issue> sheet_issues(const DesignSource& design, const Arrangement& arrangement);

Json to_json(const Arrangement& arrangement);

}  // namespace corvane::arrange
