#pragma once
// The engine's nesting command: `nest` {parts, sheet, tighter?, budgetMs?} -> {res, ms, cached}. It
// runs on the command's own worker thread; the page's nesting queue calls it one job at a time. Its
// calls share their caches, so a repeated request is answered at once (`cached` true).
#include "studio/document/commands/command_table.h"

namespace corvane::nesting {

void register_nesting_commands(commands::CommandTable& table);

}  // namespace corvane::nesting
