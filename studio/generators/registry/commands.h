#pragma once
// One set of engine commands for every generator of the registry: generator_list, generator_schema,
// generator_update (a change, the build, the checks and the lean arrangement in one answer),
// generator_presets, generator_preset_thumbnail, generator_rail, generator_randomise, generator_fix,
// generator_autofix, generator_export, generator_parts_list, generator_batch and generator_user_preset. A
// generator needs no commands of its own.
#include <memory>

#include "studio/document/commands/command_table.h"
#include "studio/document/text/font_file.h"

namespace corvane::generators {

void register_generator_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts = nullptr);

}  // namespace corvane::generators
