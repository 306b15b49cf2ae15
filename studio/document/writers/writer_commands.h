#pragma once
// Engine commands of the export dialog: every file is built here by the studio's own writers (the
// local build uploads nothing). Settings and history live in the studio store; a failed write is an
// error, never a success.
#include "studio/document/commands/command_table.h"
#include "studio/document/store/studio_store.h"

namespace corvane::writers {

// export_formats {} -> [{key, name, extension, mime, about, cutOrder, raster}]
// export_settings_load {preferredMachine?, thickness?} / export_settings_save {settings, preferredMachine?}
// export_history_load {} / export_history_add {name, at} -> history
// export_bed_status {settings, sheets?, width, height, inches?} -> {text}
// generator_svg {layout, info?: {generatorName, designName, summary, T, K, Ky, layers, repair, labels,
//                calibration}} -> {svg, notes}
// cut_path_checks {layout, options?: {minFeature, keepOut, maxVertices}} -> [finding]
// export_bundle {svg, sheets?, settings, base?} -> {file: {name, data (base64), mime}, count, notes}
// batch_rows {text} -> {rows, dropped} ; batch_summary {outcomes: [{name, date, photo, result}], file}
void register_writer_commands(commands::CommandTable& table, store::StudioStore& store);

}  // namespace corvane::writers
