#pragma once
// The hinge box's cut file: the layered SVG drawn from the box model through its arrangement, and the
// file of a chosen format (SVG, one SVG per sheet in a zip, PNG or JPG) made from it.
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/hinge_svg.h"
#include "studio/document/writers/repair.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/hinge-box/arrange.h"

namespace corvane::hingebox {

// Every shape of the arranged box in file coordinates: rounded rectangular plates as arcs, wall strips
// with their round slot ends, hinge slits from the hinge engine, every other shape as polygons.
// With the record's `repair` on, each part's outline, cut and hinge paths are cleaned up (repeated
// points, empty shapes, shapes drawn twice), and `removed` gets what went. Empty when the box did not
// build.
writers::HingeBoxDrawing box_drawing(const Arranged& arranged, writers::RepairCounts* removed = nullptr);

// The box's layered SVG; nothing when the box did not build.
std::optional<std::string> export_svg(const Arranged& arranged);

// The file's format and options, as every generator's export takes them.
using ExportRequest = generators::ExportRequest;

// The file named after the box (file_base_name), or one sentence in `error`: the build error as the
// BUILD check words it, or the writer's.
writers::ExportBundle export_box(const Arranged& arranged, const ExportRequest& request);

}  // namespace corvane::hingebox
