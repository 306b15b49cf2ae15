#pragma once
// Cut-path checks: faults in the placed cut paths that spoil a job (open or crossing outlines,
// lines cut twice, narrow features, parts off the sheet or overlapping, ...), grouped per kind.
#include <optional>
#include <string>
#include <vector>

#include "studio/document/geometry/polygon.h"
#include "studio/document/model/parts.h"

namespace corvane::writers {

enum class Severity { blocking, warning, note };
std::string_view severity_name(Severity severity);

struct CheckPart {
  std::string id;
  std::string name;
  std::vector<geometry::Polygon> outline;  // placed on the layout
  std::vector<geometry::Polygon> inner;
  std::vector<geometry::Polygon> cuts;     // open
  int sheet = -1;                          // index into the sheets, -1 when on none
};

struct CheckSheet {
  double x = 0, y = 0, w = 0, h = 0;
  bool oversize = false;  // holds a part larger than the sheet
};

struct KeepOut {
  double x = 0, y = 0, w = 0, h = 0;
};

struct CheckOptions {
  double minFeature = 0;  // 0: no NARROW check
  std::vector<KeepOut> keepOut;
  std::size_t maxVertices = 50000;
};

struct Finding {
  std::string code;
  Severity severity = Severity::warning;
  std::string message;
  std::vector<std::string> partIds;
  std::optional<geometry::Box> at;
  int count = 0;
};

// The placed parts of a layout (added items such as calibration bars left out) and its sheets.
std::vector<CheckPart> check_parts_of(const model::Layout& layout);
std::vector<CheckSheet> check_sheets_of(const model::Layout& layout);

// Findings, one per code, sorted blocking, warning, note.
std::vector<Finding> check_cut_paths(const std::vector<CheckPart>& parts, const std::vector<CheckSheet>& sheets,
                                     const CheckOptions& options = {});

}  // namespace corvane::writers
