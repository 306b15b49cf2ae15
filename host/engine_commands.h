#pragma once
// The engine's commands join the host's in the one command table: every area registers its own.
#include "host/commands/command_table.h"
#include "studio/document/store/studio_store.h"

namespace corvane::host {

// Commands that keep nothing between calls.
void register_engine_commands(commands::CommandTable& table);
// Commands that read or write the studio store.
void register_engine_store_commands(commands::CommandTable& table, store::StudioStore& store);

}  // namespace corvane::host
