#pragma once
// Engine commands over the studio store for the page's own records (shell preferences, favourites,
// thumbnails, presets): the page never holds storage of its own.
//   store_get {key}          -> the stored JSON value, or null
//   store_set {key, value}   -> null
//   store_remove {key}       -> null
//   store_list {prefix}      -> [{key, updated, size}]
// Keys are the studio's own ("corvane-..." or "crv-..."); a value's JSON text may not reach
// 4,000,000 characters.
#include "studio/document/commands/command_table.h"
#include "studio/document/store/studio_store.h"

namespace corvane::store {

void register_store_commands(commands::CommandTable& table, StudioStore& store);

}  // namespace corvane::store
