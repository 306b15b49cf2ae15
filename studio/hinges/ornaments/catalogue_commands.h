#pragma once
// The ornament library's engine command: `ornament_catalogue` {} answers the catalogue file's fields
// (version, count, ornaments) with the category ids in display order and the featured ids in theirs.
#include "studio/document/commands/command_table.h"

namespace corvane::hinges {

void register_ornament_commands(commands::CommandTable& table);

}  // namespace corvane::hinges
