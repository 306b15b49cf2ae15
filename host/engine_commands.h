#pragma once
// The engine's commands join the host's in the one command table: every area registers its own.
#include <memory>

#include "host/assets/asset_table.h"
#include "studio/document/commands/command_table.h"
#include "studio/document/model/node_geometry.h"
#include "studio/document/store/studio_store.h"
#include "studio/document/text/font_file.h"

namespace corvane::host {

// Reads the built-in fonts from the program's own files, where the page build puts them ("fonts/").
text::FontFileReader embedded_font_reader(const AssetSource& files);

// The Studio's library shapes, drawn by the hinge engine's motif library.
model::LibraryShapes motif_shapes();

// Commands that keep nothing between calls but the fonts they set text in.
void register_engine_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts);
// Commands that read or write the studio store; they set text in the same font library.
void register_engine_store_commands(commands::CommandTable& table, store::StudioStore& store,
                                    std::shared_ptr<text::FontLibrary> fonts);

}  // namespace corvane::host
