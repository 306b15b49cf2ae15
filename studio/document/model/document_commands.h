#pragma once
// The document model's engine commands: autosave and restore, units, last section, studio
// preferences, the local Studio store and the Studio document's create and open. Every command takes
// one argument object and answers a result or a CommandError with one user sentence; a failed storage
// write is never answered as success.
#include <cstdint>
#include <functional>

#include "studio/document/commands/command_table.h"
#include "studio/document/geometry/effects.h"
#include "studio/document/model/ids.h"
#include "studio/document/model/node_geometry.h"
#include "studio/document/model/sections.h"
#include "studio/document/store/studio_store.h"

namespace corvane::model {

struct DocumentCommandOptions {
  std::function<std::int64_t()> now_ms;  // milliseconds since 1970 UTC; the system clock when empty
  RandomSource random;                   // the system's random source when empty
  GeneratorCheck is_generator;           // the generator registry; the id form when empty
  LibraryShapes library_shapes;          // the motif library; library shapes draw nothing when empty
  geometry::EffectEngines effects;       // effects made above this layer (the living hinge)
};

// Adds the commands to the table. The store must outlive the table.
void register_document_commands(commands::CommandTable& table, store::StudioStore& store,
                                DocumentCommandOptions options = {});

}  // namespace corvane::model
