#pragma once
// The job estimate: measuring a cut file (cut and score length, engraved area, moves, parts area),
// the job time from the user's own speeds, the material cost, the estimate settings and the texts the
// panel shows.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/writers/drawing.h"
#include "studio/fabrication/materials/materials.h"

namespace corvane::fabrication {

struct SheetSize {
  double w = 0, h = 0;
};

struct CutMeasure {
  double cut = 0;          // mm
  double score = 0;        // mm
  double engraveArea = 0;  // mm²
  double travel = 0;       // mm of moves between paths
  int paths = 0;
  double partsArea = 0;  // mm², holes subtracted
  std::vector<SheetSize> sheets;
};

// Cut and score lengths by each layer's operation (stroked engrave layers count as score), engraved
// areas of filled layers and pictures. Without sheets, the drawing's page is the one sheet.
CutMeasure measure_drawing(const writers::Drawing& drawing, const std::vector<SheetSize>& sheets);
// The same for an SVG from outside; nothing when it cannot be read.
std::optional<CutMeasure> measure_cut_file(std::string_view svg, const std::vector<SheetSize>& sheets);

struct OperationSpeed {
  double speed = 0;
  int passes = 1;
};

struct MachineSpeeds {
  std::optional<OperationSpeed> cut, score, engrave;
};

inline constexpr std::string_view kEstimateKey = "corvane-estimate";

struct EstimateSettings {
  std::string machine;
  std::optional<double> price;
  std::string currency;
  double interval = 0.1;
  std::map<std::string, MachineSpeeds> speeds;
};

EstimateSettings estimate_settings_from_json(const Json& stored, std::string_view preferred_machine);
Json to_json(const EstimateSettings& settings);

enum class Operation { cut, score, engrave, moves };

struct JobTime {
  std::vector<std::pair<Operation, double>> parts;  // seconds, in the order cut, score, engrave, moves
  std::vector<Operation> missing;                   // operations with a length but no speed
  std::vector<Operation> from_material;
  std::optional<double> total;                      // none when a speed is missing
};

JobTime job_time(const CutMeasure& measure, const catalogue::MachineProfile& machine, const MachineSpeeds& speeds,
                 const LaserSettings* material_laser, double interval);

struct MaterialCost {
  double full = 0;
  double parts = 0;
  int sheets = 0;
};
std::optional<MaterialCost> material_cost(const CutMeasure& measure, std::optional<double> price);

// Display texts.
std::string format_length(double mm, bool inches);
std::string format_area(double mm2, bool inches);
std::string format_duration(double seconds);
std::string format_money(std::string_view currency, double amount);
std::string format_sheet_size(double w, double h, bool inches);

// "Job time on {machine}: about {time} (...)", or the sentence asking for the missing speeds
// (naming the user material when one is in use).
std::string job_time_line(const JobTime& time, std::string_view machine_name,
                          std::optional<std::string_view> user_material);
// "Material cost: {full} for {n} sheet(s) · {used} for the parts alone"
std::string cost_line(const MaterialCost& cost, std::string_view currency);
// "Cut", "Score", "Engrave" and "Material" lines of the panel as label and value.
std::vector<std::pair<std::string, std::string>> measure_lines(const CutMeasure& measure, bool inches);

}  // namespace corvane::fabrication
