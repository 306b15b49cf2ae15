#pragma once
// The engine's nesting command: `nest` {parts, settings} -> {res, ms}. It runs on the command's own worker
// thread; the page's nesting queue calls it one job at a time.
#include "studio/document/commands/command_table.h"

namespace corvane::nesting {

void register_nesting_commands(commands::CommandTable& table);

}  // namespace corvane::nesting
