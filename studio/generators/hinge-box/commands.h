#pragma once
// The hinge box's engine commands for the page.
#include <memory>

#include "studio/document/commands/command_table.h"
#include "studio/document/text/font_file.h"

namespace corvane::hingebox {

// hingebox_merge, hingebox_build, hingebox_check, hingebox_fix, hingebox_autofix, hingebox_randomise,
// hingebox_presets, hingebox_sizes, hingebox_apply_size, hingebox_arrange, hingebox_export, hingebox_parts_list, hingebox_edit,
// hingebox_preset_thumbnail, hingebox_thumbnail (a stored record's drawing), and the editor's own:
// hingebox_update (a change and the arrangement in one answer that carries only what the canvas and
// panels draw), hingebox_choices (the engine's lists, the fields a maker can lock against Randomise
// and the machine profiles), hingebox_rail (the pickers' drawings), hingebox_fit_hinge,
// hingebox_shuffle_hinge and hingebox_pattern_diagram.
void register_hingebox_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts = nullptr);

// The arranged box as the page reads it: params, result, model figures, issues, layout, file name.
Json arranged_json(const struct Arranged& arranged);

}  // namespace corvane::hingebox
