#pragma once
// Engine commands of the materials dialog and the estimate panel. A failed storage write is answered
// with a CommandError, never as a success.
#include "studio/document/commands/command_table.h"
#include "studio/document/model/ids.h"
#include "studio/document/store/studio_store.h"

namespace corvane::fabrication {

// materials_load {} -> {materials, notShown}
// materials_save {materials} -> {materials, notShown}      (entries not shown are kept in the store)
// materials_import {text} -> {materials, notShown, added, replaced, skipped, message}
// materials_export {} -> {name, mime, text}
// material_new {key?, T?, K?} -> material
// material_resolve {id} -> resolved material or null
// material_laser_check {operation, speed?, power?, passes?} -> {problem: text|null}
// estimate_settings_load {preferredMachine?} / estimate_settings_save {settings, preferredMachine?}
// estimate_measure {svg, sheets?: [{w, h}], units?: "mm"|"in"} -> measure and its lines, or null
// estimate_job {svg, sheets?, machine, materialId?, units?}
//   -> {measure, lines, time, total, travelSpeed, fromMaterial, cost}
void register_fabrication_commands(commands::CommandTable& table, store::StudioStore& store,
                                   model::RandomSource random = {});

}  // namespace corvane::fabrication
