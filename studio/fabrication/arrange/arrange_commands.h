#pragma once
// The engine's arrangement commands:
//   `arrange_parts` {parts: [Part], params: {T, K, bedW, bedH, gap, sheet, fit}} -> arrangement with issues
//   `fabrication_summary` {layout, product?, bedW?, bedH?, material?: {name, T, kx, ky}, scale?}
//     -> summary with its used-size text
//   `parts_list` {parts: [Part], title?, material?: {name, T}} -> {csv}
#include "studio/document/commands/command_table.h"

namespace corvane::arrange {

void register_arrange_commands(commands::CommandTable& table);

}  // namespace corvane::arrange
