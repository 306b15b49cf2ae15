/*
 * Builds a design's record and finds schema fields. merge migrates, deep-merges onto fresh
 * defaults and repairs. find_field searches the sections in order.
 */
#include "studio/generators/framework/definition.h"

#include "studio/generators/framework/record.h"

namespace corvane::generators {

model::DesignParams merge(const Definition& definition, const Json& stored, std::optional<int> version) {
  const Json defaults = definition.defaults();
  Json record = stored.is_object() ? stored : Json::object();
  // Migration runs only when a version is given and is older. Without a version, the stored record
  // is taken as current.
  if (definition.migrate && version && *version < definition.version) {
    try {
      record = definition.migrate(record, *version);
    } catch (const std::exception&) {
      // The exception is swallowed so that merge stays total.
      record = Json::object();  // a record that cannot be upgraded starts from the defaults
    }
  }
  // Stored values override the defaults, and keys missing from the stored record come from the
  // defaults.
  Json merged = deep_merge(defaults, record);
  return model::DesignParams(definition.repair ? definition.repair(merged) : std::move(merged));
}

// On duplicate keys, the first field in section order is returned.
const SchemaField* find_field(const Definition& definition, std::string_view key) {
  for (const SchemaSection& section : definition.sections)
    for (const SchemaField& field : section.fields)
      if (field.key == key) return &field;
  return nullptr;
}

}  // namespace corvane::generators
