#pragma once
// What every generator gives the studio: its record's defaults and repair, the schema the editor draws
// its panels from, presets, the build, checks and the names of its files. Records are JSON
// (`model::DesignParams`) here, so one set of commands serves every generator; a generator written over
// a typed record and its field table gets these functions from `typed.h`. Parts marked optional may be
// left empty.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/document/json.h"
#include "studio/document/model/design_params.h"
#include "studio/document/model/issues.h"
#include "studio/document/model/parts.h"

namespace corvane::text {
class FontLibrary;
}
namespace corvane::nesting {
class NestCache;
}

namespace corvane::generators {

// Where a build gets its fonts; null: no fonts, so text is left out with a notice. Not const: the
// library loads fonts on first use and keeps them.
struct BuildContext {
  text::FontLibrary* fonts = nullptr;
  nesting::NestCache* tighter = nullptr;  // layouts the maker had packed tighter, null: none
};

struct SchemaOption {
  std::string value, text, title;
};

// One field of a panel as the page draws it. `advanced` is decided here (the field says so, or its last
// key segment names a fine adjustment).
struct SchemaField {
  std::string kind;  // "number", "choice", "toggle", "text", "font", "image"
  std::string key;   // dotted path into the record
  std::string label, help, unit;
  double min = 0, max = 0, step = 0;
  bool integer = false;
  bool advanced = false;
  bool shuffle = false;  // Randomise always draws it, also in the last draw
  bool randomised = true;  // false: Randomise never touches it
  std::vector<SchemaOption> options;
  bool rail = false;
  std::string placeholder;
  int max_length = 0;
  bool multiline = false;
  std::string sample;  // font fields: the text the font picker previews
  bool random = false;  // a seed: the editor offers a "New <label>" button that draws a fresh value
};

struct SchemaSection {
  std::string id, title, help;
  std::string step = "design";  // "dimensions", "construction", "design", "material", "sheet"
  bool open = true;
  std::vector<SchemaField> fields;
};

// What the editor shows for one record: the visible field keys, labels the record changes, the enabled
// options of choices that limit them, and notes under fields.
struct ViewState {
  std::vector<std::string> visible;
  Json labels = Json::object();
  Json options = Json::object();
  Json notes = Json::object();
};

struct Preset {
  std::string id, name, note, category;
  std::vector<std::string> tags;
  Json params = Json::object();  // a partial record that merge completes
};

struct Help {
  std::vector<std::string> intro, tips, keywords;
};

// A choice that changes several fields at once, with the toast it shows.
struct ChoiceApplied {
  Json params;
  std::string note;
};

// A small drawing for a picker tile: path data and its fill.
struct ArtPath {
  std::string d, fill;
};

struct Definition {
  std::string id, name;
  int version = 1;
  std::function<Json()> defaults;
  std::function<Json(const Json& stored, int version)> migrate;  // optional
  // After the deep merge: unknown choices take the default; guarded numbers and texts are rounded,
  // clamped or cut. Total.
  std::function<Json(const Json& merged)> repair;
  std::vector<SchemaSection> sections;
  std::vector<Preset> presets;
  std::function<model::BuildResult(const model::DesignParams&, const BuildContext&)> build;
  std::function<std::vector<model::Issue>(const model::DesignParams&, const model::BuildResult&)> check;
  std::function<std::vector<model::Issue>(const model::DesignParams&)> validate;  // optional
  std::function<std::vector<std::string>(const model::DesignParams&)> fonts;      // optional
  std::string batch;                                                               // optional: the key a batch name goes to
  std::function<std::vector<ArtPath>(std::string_view key, std::string_view value)> art;  // optional
  std::function<ViewState(const model::DesignParams&)> view;
  std::function<std::optional<ChoiceApplied>(const model::DesignParams&, std::string_view key, std::string_view value)>
      apply;  // optional
  std::function<std::string(const model::DesignParams&)> file_name;
  std::function<std::string(const model::DesignParams&)> summary;
  Help help;
  std::function<Json(const Json& record, double factor)> scale;  // optional: without it never resized
  std::function<Json(const model::DesignParams&, const model::BuildResult&)> assembly_plan;  // optional
  // Switches a reload turns off (besides "sheet.labels", which every generator's reload turns off).
  std::vector<std::string> off_on_load;
};

// A record for the definition from anything stored: migrated when it carries an older version, deep
// merged onto the defaults, then repaired. Always total.
model::DesignParams merge(const Definition& definition, const Json& stored, std::optional<int> version = std::nullopt);

// The field of a schema by key, or null.
const SchemaField* find_field(const Definition& definition, std::string_view key);

}  // namespace corvane::generators
