#pragma once
// The records of a material as the editors and the estimate use it: the user's own materials and a
// picked material resolved, built-in or the user's.
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/catalogue/catalogue.h"

namespace corvane::fabrication {

// One laser operation's settings of a user material (speed mm/s, power %, whole passes).
struct LaserSetting {
  double speed = 0;
  double power = 0;
  int passes = 1;
};

struct LaserSettings {
  std::optional<LaserSetting> cut;
  std::optional<LaserSetting> score;
  std::optional<LaserSetting> engrave;
};

enum class Grain { None, X, Y };
enum class NestingTurns { Any, Half, None };

// A user's test of a material on their own machine; kept and shown, never computed.
struct MaterialCalibration {
  std::string date;
  std::optional<double> kx;
  std::optional<double> ky;
  std::optional<double> clearance;
  std::optional<double> hingeRadius;
  std::string notes;
};

// One of the user's own materials ("My materials"), as stored; absent optional values are unset.
// Bounds and normalisation belong with the list's reader.
struct UserMaterial {
  std::string id;  // "my-" and 1 to 40 of a-z, 0-9 and "-"
  std::string name;
  double T = 3;
  double kx = 0.15;                // kerf across cuts that run up and down the sheet
  std::optional<double> ky;        // kerf across cuts that run left to right; unset means kx
  double minFeature = 0;           // 0 = unchecked
  std::string like = "custom";     // the built-in key whose gamma it bends with
  LaserSettings laser;
  std::optional<double> clearance;
  std::optional<double> bridge;
  std::optional<double> spacing;  // part spacing on the sheet
  std::optional<double> margin;
  std::optional<Grain> grain;
  std::optional<NestingTurns> rotate;
  std::optional<MaterialCalibration> calibration;
};

// What an editor receives when a material is picked, built-in or the user's own.
struct ResolvedMaterial {
  std::string name;
  std::optional<double> T;  // absent for the custom row: the design keeps its own
  std::optional<double> kx;
  std::optional<double> ky;
  double minFeature = 0;
  double gamma = catalogue::kCustomGamma;
  LaserSettings laser;
  bool user = false;
  std::optional<double> clearance;
  std::optional<Grain> grain;
  std::optional<NestingTurns> rotate;
  std::optional<double> bridge;
  std::optional<double> spacing;
  bool tested = false;
  std::optional<MaterialCalibration> calibration;
};

// A built-in sheet material as an editor receives it (kx = ky = K, no laser settings); nothing for
// an id that is not built in.
std::optional<ResolvedMaterial> resolve_built_in_material(std::string_view key);

}  // namespace corvane::fabrication
