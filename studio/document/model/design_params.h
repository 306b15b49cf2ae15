#pragma once
// The parameter record an editor holds (`DesignParams`) and the shared setup records inside it.
// A section's own fields are defined by that section; this record keeps every key it is given, in
// order, so values this code does not know survive a round trip. Records are never edited in place:
// `with` returns a new record.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"

namespace corvane::model {

// One output layer's switches: shown on the canvas, written into exports.
struct LayerSwitch {
  bool vis = true;
  bool exp = true;
};

struct LayerSwitches {
  LayerSwitch outline;
  LayerSwitch slots;
  LayerSwitch hinge;
  LayerSwitch labels;
};

// Defaults merged key by key with whatever a stored record names (a record naming one layer, or one
// flag of a layer, keeps the defaults of the others). Non-booleans keep the default.
LayerSwitches merge_layer_switches(const Json& stored, const LayerSwitches& defaults = {});
Json to_json(const LayerSwitches& layers);

enum class NestMode { box, outline };
// Absent rotate allows all four quarter turns; "half" 0 and 180 degrees; "none" only 0.
enum class RotateRule { half, none };

// `params.sheet` of generator sections. Optional fields stay absent unless they were stored.
struct SheetOptions {
  NestMode nest = NestMode::box;
  bool calibration = false;
  bool labels = false;
  int copies = 1;  // 1..50
  std::optional<bool> kerfXY;
  std::optional<double> kerfY;       // 0..2 mm
  std::optional<double> minFeature;  // 0..50 mm
  std::optional<RotateRule> rotate;
  bool repair = false;  // written only when true
};

// Normalises a stored `sheet` record (cleanExtras): only the known fields survive, clamped.
SheetOptions clean_extras(const Json& stored);
Json to_json(const SheetOptions& sheet);

inline constexpr std::size_t kJobNamesMaxCharacters = 3000;
inline constexpr std::size_t kJobNamesMax = 60;

// `params.job` of generator sections.
struct JobOptions {
  bool mirror = false;
  std::string names;  // the batch names, one a line, already cleaned
  // The names as a list (empty when there is no batch).
  std::vector<std::string> name_list() const;
};

// Normalises a stored `job` record (cleanJob): the names text is cut to its first 3000 characters,
// split into lines, each trimmed, empty ones dropped, at most 60 kept.
JobOptions clean_job(const Json& stored);
Json to_json(const JobOptions& job);

enum class FitMode { off, sheets, automatic };
struct FitSettings {
  FitMode mode = FitMode::off;
  int sheets = 1;
};

class DesignParams {
 public:
  DesignParams();
  // Anything but an object gives an empty record.
  explicit DesignParams(Json record);

  const Json& json() const { return record_; }
  bool has(std::string_view key) const;

  // Typed read-only views of the shared setup fields; nothing when absent or of the wrong type.
  std::optional<std::string> text(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<bool> flag(std::string_view key) const;
  LayerSwitches layers() const;
  std::optional<SheetOptions> sheet() const;
  std::optional<JobOptions> job() const;
  std::optional<FitSettings> fit() const;

  // A new record with one field set (added at the end when new, kept in place otherwise).
  DesignParams with(std::string_view key, Json value) const;

  bool operator==(const DesignParams& other) const { return record_ == other.record_; }

 private:
  Json record_;
};

Json to_json(const DesignParams& params);
DesignParams design_params_from_json(const Json& stored);

// A stored section record laid over the section's defaults (the shared part of every mergeParams): a
// fresh record with the defaults' fields in order, each stored field laid over them and `layers` merged
// key by key. A stored value that is not an object gives the defaults.
DesignParams merge_params(const DesignParams& defaults, const Json& stored);

// Carries the material and sheet setup of the previous design into a newly chosen one (keep-setup):
// each field the new record has takes the previous value when that is defined; from `sheet` the
// kerf, feature and rotation settings when both records have a `sheet`. Adds no field to next.
DesignParams keep_setup(const DesignParams& previous, const DesignParams& next);

inline constexpr std::array<std::string_view, 13> kKeepSetupFields{
    "material", "T", "K", "Ky", "gamma", "minFeature", "stock", "paper", "bedW", "bedH", "gap", "sheetW", "sheetH"};
inline constexpr std::array<std::string_view, 4> kKeepSetupSheetFields{"kerfXY", "kerfY", "minFeature", "rotate"};

}  // namespace corvane::model
