#pragma once
// The font picker's engine commands (font_catalogue, font_categories, font_search, font_upload,
// font_list, font_delete, font_coverage: what each font lacks of a text, fonts that set it all first)
// and text_layout, which sets a text as outlines for the page. A failure
// answers a CommandError with one sentence; nothing is stored half-way.
#include <cstdint>
#include <functional>
#include <memory>

#include "studio/document/commands/command_table.h"
#include "studio/document/model/ids.h"
#include "studio/document/store/studio_store.h"
#include "studio/document/text/font_file.h"

namespace corvane::text {

struct TextCommandOptions {
  std::function<std::int64_t()> now_ms;  // the system clock when empty
  model::RandomSource random;            // the system's random source when empty
  // Loaded fonts shared with the builders (the caller reads the built-in files from where the program
  // keeps them). When empty: a library over the store alone, so only uploaded fonts load.
  std::shared_ptr<FontLibrary> fonts;
};

// The store must outlive the table.
void register_text_commands(commands::CommandTable& table, store::StudioStore& store,
                            TextCommandOptions options = {});

}  // namespace corvane::text
