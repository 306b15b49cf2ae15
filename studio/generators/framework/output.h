#pragma once
// What leaves a generator: its cut file in a chosen format, a batch of one file per name zipped with
// summary.csv, and the small drawings of presets and picker tiles.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "studio/document/commands/command_table.h"
#include "studio/document/writers/batch.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/generators/framework/pipeline.h"

namespace corvane::generators {

struct ExportRequest {
  std::string format = "svg";  // "svg", "dxf", "pdf", "lbrn2", "png" or "jpg"
  bool split = false;          // one file per sheet, zipped
  std::optional<int> dpi;      // raster resolution; 300 when unset
  bool mirror = false;         // left to right, to engrave the back of clear acrylic
  bool hairline = false;       // 0.001 in strokes on cut layers
  bool merge = true;           // a cut line that touching parts share is cut once
  bool inches = false;         // DXF numbers in inches
  writers::LaserSettings laser;  // the material's, for LightBurn's cut settings
};

// A command's export options; an unknown format or resolution is refused, not replaced.
std::optional<ExportRequest> export_request_arg(const commands::Args& args);

// The writer's settings for the request.
writers::ExportSettings export_settings(const ExportRequest& request);

// The arranged design's layered drawing as the requested file named after `file_name`, or the build's
// sentence in `error`.
writers::ExportBundle export_generator(const Definition& definition, const Arranged& arranged, const ExportRequest& request);

// The parts list of the arranged design as the export dialog saves it: "<file name>-parts.csv" (text/csv)
// titled with the design's name, or the build's sentence in `error`.
writers::ExportBundle parts_list_file(const Definition& definition, const Arranged& arranged);

inline constexpr std::size_t kBatchRowsMax = 200;

struct BatchExport {
  writers::ExportBundle bundle;  // the zip: "<NN>-<slug>/<slug>.<ext>" per row made, and summary.csv
  std::string status;            // "Saved <file>: <made> of <rows> rows..."
  bool cancelled = false;        // stopped before its last row; nothing else is set
};

// How a batch under way is followed: `progress` hears the rows done after each row, and a stop requested
// on `stop` ends the batch before its next row.
struct BatchWatch {
  std::stop_token stop;
  std::function<void(std::size_t done, std::size_t rows)> progress;
};

// The pictures a maker chose for a batch, by file name in lower case, each a picture data URL.
using BatchPhotos = std::map<std::string, std::string, std::less<>>;

// The key a row's file name is looked up by: its last path segment, trimmed, in lower case.
std::string batch_photo_key(std::string_view file);

// One design per row (the batch key set to the row's name and date, the sheet job's own names list
// cleared; a row's photo put in the design's first picture field), each exported alone; a row that
// cannot be made is listed in summary.csv with its reason. At most 200 rows.
BatchExport export_batch(const Definition& definition, const model::DesignParams& params,
                         const std::vector<writers::BatchRow>& rows, const BatchPhotos& photos,
                         const ExportRequest& request, const BuildContext& context, const BatchWatch& watch = {});

// The design's parts side by side as a small drawing: wood-coloured shapes, cut and score lines, engraved
// areas filled. An empty drawing when it does not build.
std::string design_thumbnail(const Definition& definition, const model::DesignParams& params, const BuildContext& context);

}  // namespace corvane::generators
