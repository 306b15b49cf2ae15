#pragma once
// The engine's commands join the host's in the one command table: every area registers its own.
#include <memory>

#include "host/assets/asset_table.h"
#include "host/commands/command_table.h"
#include "studio/document/store/studio_store.h"
#include "studio/document/text/font_file.h"

namespace corvane::host {

// Reads the built-in fonts from the program's own files, where the page build puts them ("fonts/").
text::FontFileReader embedded_font_reader(const AssetSource& files);

// Commands that keep nothing between calls.
void register_engine_commands(commands::CommandTable& table);
// Commands that read or write the studio store. They share one font library: uploaded fonts from the
// store, the built-in ones through `builtin_fonts`. Answers that library, for the areas that set text.
std::shared_ptr<text::FontLibrary> register_engine_store_commands(commands::CommandTable& table,
                                                                  store::StudioStore& store,
                                                                  text::FontFileReader builtin_fonts);

}  // namespace corvane::host
