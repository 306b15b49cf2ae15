/*
 * Turns a generator's arranged design into files: one cut file through the writers' export, a CSV
 * parts list, a zip with one file per batch row plus summary.csv, and a small SVG drawing of the
 * built parts. export_request_arg checks command options into an ExportRequest, and
 * export_settings copies that request into the writer's settings. export_generator and
 * parts_list_file both return the arrangement's error before reading any parameter. export_batch
 * runs row_record, arrange_generator and row_fault for each row, exports only the rows that pass,
 * and zips what was made. design_thumbnail calls run_build directly, with no arrangement, and lays
 * the parts out left to right.
 */
#include "studio/generators/framework/output.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "studio/document/archive/zip.h"
#include "studio/document/catalogue/catalogue.h"
#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/model/text_util.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/svg_text.h"
#include "studio/fabrication/summary/summary.h"
#include "studio/generators/framework/record.h"

namespace corvane::generators {
namespace {

// Thumbnail colours: kWood fills part shapes, kInk fills engraved areas and is the root's default
// stroke, and kCut strokes cut and score lines.
constexpr std::string_view kWood = "#ecdcc0";
constexpr std::string_view kInk = "#2b3440";
constexpr std::string_view kCut = "#b4532a";

// Only "jpg", "png" and "dxf" map to themselves; any other format string gives "svg".
std::string extension_of(std::string_view format) { return format == "jpg" || format == "png" || format == "dxf" ? std::string(format) : "svg"; }

// Joins every drawable ring into one path's data, shifted by `at`, so an outline and its holes
// form one shape that an evenodd fill can show holes in.
void append_rings(std::string& out, const std::vector<model::Polygon>& rings, bool closed, geometry::Point at,
                  std::string_view attributes) {
  std::string d;
  for (const model::Polygon& ring : rings) {
    // A single point draws no segment, so it is left out rather than written as an empty subpath.
    if (ring.size() < 2) continue;
    if (!d.empty()) d += ' ';
    writers::append_path_data(d, ring, closed, at);
  }
  // No path element is written when every ring was skipped.
  if (!d.empty()) writers::append_path_line(out, d, attributes);
}

}  // namespace

// Starts from the ExportRequest defaults, so any option the command leaves out keeps its default.
std::optional<ExportRequest> export_request_arg(const commands::Args& args) {
  ExportRequest request;
  if (args.has("format")) request.format = args.text("format");
  // The format is checked after it is applied, so the default "svg" is checked too; an unknown
  // format gives nullopt rather than falling back to svg.
  if (!writers::is_vector_format(request.format) && !writers::is_raster_format(request.format)) return std::nullopt;
  if (args.has("split")) request.split = args.boolean("split");
  if (args.has("mirror")) request.mirror = args.boolean("mirror");
  if (args.has("hairline")) request.hairline = args.boolean("hairline");
  if (args.has("merge")) request.merge = args.boolean("merge");
  if (args.has("inches")) request.inches = args.boolean("inches");
  if (args.has("laser")) request.laser = writers::laser_settings_from_json(args.value("laser"));
  if (args.has("dpi")) {
    const std::int64_t dpi = args.integer("dpi");
    // Only these four resolutions are accepted, so a dpi of 96 refuses the whole request. Without
    // "dpi" the request keeps dpi unset.
    if (dpi != 72 && dpi != 150 && dpi != 300 && dpi != 600) return std::nullopt;
    request.dpi = static_cast<int>(dpi);
  }
  return request;
}

// A field-for-field copy; any new ExportRequest field has to be copied here as well, or the writer
// never sees it.
writers::ExportSettings export_settings(const ExportRequest& request) {
  writers::ExportSettings settings;
  settings.format = request.format;
  settings.split = request.split;
  settings.dpi = request.dpi;
  settings.mirror = request.mirror;
  settings.hairline = request.hairline;
  settings.merge = request.merge;
  settings.inches = request.inches;
  settings.laser = request.laser;
  return settings;
}

writers::ExportBundle export_generator(const Definition& definition, const Arranged& a, const ExportRequest& request) {
  writers::ExportBundle bundle;
  // A failed arrangement gives a bundle holding only the error, with no file and the default
  // count.
  if (!a.ok()) {
    bundle.error = *a.arrangement.error;
    return bundle;
  }
  const model::DesignParams& p = a.params;
  writers::GeneratorSvgInfo info;
  info.generator_name = definition.name;
  // A missing or empty "name" falls back to the generator's own name, as parts_list_file does for
  // its title.
  info.design_name = p.text("name").value_or("");
  if (info.design_name.empty()) info.design_name = definition.name;
  info.summary = definition.summary ? definition.summary(p) : std::string();
  // T defaults to 3 and K to 0, the same defaults that parts_list_file uses.
  info.T = p.number("T").value_or(3);
  info.K = p.number("K").value_or(0);
  info.layers = p.layers();
  return writers::export_drawing(writers::gen_drawing(a.arrangement.lay, info), export_settings(request),
                                 definition.file_name(p));
}

writers::ExportBundle parts_list_file(const Definition& definition, const Arranged& a) {
  writers::ExportBundle bundle;
  if (!a.ok()) {
    bundle.error = *a.arrangement.error;
    return bundle;
  }
  const model::DesignParams& p = a.params;
  std::vector<model::Part> parts;
  // Only layout items with a non-negative i add their source part to the list.
  for (const model::LayoutItem& item : a.arrangement.lay.items)
    if (item.i >= 0) parts.push_back(item.pt.src);
  const std::string id = p.text("material").value_or("");
  const catalogue::SheetMaterial* material = catalogue::find_material(id);
  const double K = p.number("K").value_or(0);
  // The catalogue's name for the material id, or the raw id when the catalogue has no such
  // material; K is passed for both of the last two fields.
  const summary::SummaryMaterial summary_material{material ? std::string(material->name) : id, p.number("T").value_or(3), K, K};
  std::string title = p.text("name").value_or("");
  if (title.empty()) title = definition.name;
  // kPartsListMark goes in front of the CSV text. The file is named after definition.file_name
  // with "-parts.csv" added.
  bundle.file = {definition.file_name(p) + "-parts.csv",
                 std::string(summary::kPartsListMark) + summary::parts_list_csv(parts, title, summary_material), "text/csv"};
  bundle.count = 1;
  return bundle;
}

// Keeps only what follows the last / or \, trims it, then lowers each byte: " Photos\Anna.JPG "
// and "anna.jpg" give the same key, "anna.jpg".
std::string batch_photo_key(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  std::string key(model::trim_whitespace(slash == std::string_view::npos ? file : file.substr(slash + 1)));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

namespace {

// The record of one row, or the reason it cannot be made before it is built.
std::variant<model::DesignParams, std::string> row_record(const Definition& definition, const Json& base,
                                                          const writers::BatchRow& row, const BatchPhotos& photos) {
  // batch_row_text's second argument is true unless the batch key names a field that is marked
  // multiline.
  const SchemaField* text = find_field(definition, definition.batch);
  Json record = with_value_at(base, definition.batch, Json(writers::batch_row_text(row, text == nullptr || !text->multiline)));
  if (!row.photo.empty()) {
    // The first image field in section order takes the photo, and the null check keeps any later
    // image field from replacing it.
    const SchemaField* picture = nullptr;
    for (const SchemaSection& section : definition.sections)
      for (const SchemaField& field : section.fields)
        if (picture == nullptr && field.kind == "image") picture = &field;
    if (picture == nullptr) return std::string("This design has no photo to replace.");
    // The row's file name is normalised the same way as the BatchPhotos keys, so a lookup ignores
    // folders and letter case.
    const auto chosen = photos.find(batch_photo_key(row.photo));
    if (chosen == photos.end()) return "Photo “" + row.photo + "” was not chosen.";
    record = with_value_at(std::move(record), picture->key, Json(chosen->second));
  }
  return merge(definition, record);
}

// Why an arranged row is not made, or nothing when it is.
std::optional<std::string> row_fault(const Arranged& a) {
  // Reasons are checked in order: a failed build, then characters the font lacks, then the sheet
  // fit. Missing "&" and "#" give: The font has no “&” “#”.
  if (!a.ok()) return std::string("This row could not be built.");
  if (!a.result.missing.empty()) {
    std::string characters;
    for (const std::string& c : a.result.missing) characters += (characters.empty() ? "“" : " “") + c + "”";
    return "The font has no " + characters + ".";
  }
  // A row with no fit result passes this check.
  if (a.arrangement.fit && !a.arrangement.fit->fits) return std::string("It does not fit on the sheet.");
  return std::nullopt;
}

}  // namespace

BatchExport export_batch(const Definition& definition, const model::DesignParams& params,
                         const std::vector<writers::BatchRow>& rows, const BatchPhotos& photos,
                         const ExportRequest& request, const BuildContext& context, const BatchWatch& watch) {
  BatchExport out;
  // Rows past kBatchRowsMax are neither built nor listed in summary.csv.
  const std::size_t count = std::min(rows.size(), kBatchRowsMax);
  std::vector<archive::ZipEntry> entries;
  std::vector<writers::BatchOutcome> outcomes;
  // Clears the sheet job's names list, which build_batch would otherwise expand into a copy per
  // name inside each row's design.
  const Json base = with_value_at(params.json(), "job.names", Json(""));
  ExportRequest single = request;
  // Split is turned off so that each row exports as a single file that can go into the zip.
  single.split = false;
  for (std::size_t i = 0; i < count; ++i) {
    // Checked before each row. A cancelled batch returns with no zip and no status, even after
    // some rows were made.
    if (watch.stop.stop_requested()) {
      out.cancelled = true;
      return out;
    }
    // Reports the rows finished before row i.
    if (watch.progress) watch.progress(i, count);
    const writers::BatchRow& row = rows[i];
    std::variant<model::DesignParams, std::string> record = row_record(definition, base, row, photos);
    if (const std::string* reason = std::get_if<std::string>(&record)) {
      outcomes.push_back({row, *reason});
      continue;
    }
    const Arranged arranged = arrange_generator(definition, std::get<model::DesignParams>(record), context);
    const std::optional<std::string> fault = row_fault(arranged);
    // The export runs only for rows without a fault, and the export's own error then counts as the
    // row's reason.
    const writers::ExportBundle file = fault ? writers::ExportBundle{} : export_generator(definition, arranged, single);
    const std::optional<std::string> failed = fault ? fault : file.error;
    outcomes.push_back({row, failed.value_or("made")});
    if (failed) continue;
    const std::string slug = writers::batch_slug(row.name);
    // The entry is named from its 1-based number, the row count and the slug of the row's name,
    // with the extension taken from the requested format.
    entries.push_back({writers::batch_entry_name(i + 1, count, slug, extension_of(request.format)), file.file.data, {}});
  }
  // A last progress call reports the whole batch done, even when there are no rows.
  if (watch.progress) watch.progress(count, count);
  // summary.csv is always added, so the zip is written even when no row was made.
  entries.push_back({"summary.csv", writers::batch_summary_csv(outcomes), {}});
  const std::string zip_name = definition.file_name(params) + "-batch.zip";
  // The status is set before zipping, so it stays set even when write_zip fails.
  out.status = writers::batch_status(zip_name, outcomes);
  std::optional<std::string> zip = archive::write_zip(entries);
  if (!zip) {
    out.bundle.error = "The batch is too large for one zip file. Use fewer names.";
    return out;
  }
  out.bundle.file = {zip_name, std::move(*zip), "application/zip"};
  // Leaves summary.csv out of the count: three rows with one failed give three entries and a count
  // of 2.
  out.bundle.count = static_cast<int>(entries.size()) - 1;
  return out;
}

std::string design_thumbnail(const Definition& definition, const model::DesignParams& params, const BuildContext& context) {
  const model::BuildResult result = run_build(definition, params, context);
  // A failed or empty build gives an empty 1 by 1 drawing rather than an error.
  if (result.error || result.parts.empty()) return svg_root({.view_w = 1, .view_h = 1, .empty = true}) + "\n";
  std::string body;
  double x = 0, height = 0;
  const std::string wood = "fill=\"" + std::string(kWood) + "\" fill-rule=\"evenodd\"";
  const std::string cut = "stroke=\"" + std::string(kCut) + "\"";
  const std::string engrave = "fill=\"" + std::string(kInk) + "\" stroke=\"none\" fill-rule=\"evenodd\"";
  for (const model::Part& part : result.parts) {
    const model::BoundingBox box = model::bounding_box({part.outer});
    // Moves each part so that its box starts at the running x and its top sits at y 0.
    const geometry::Point at{x - box.x0, -box.y0};
    // The outline and its holes go into one evenodd path, so the holes show as gaps in the wood.
    std::vector<model::Polygon> solid{part.outer};
    solid.insert(solid.end(), part.holes.begin(), part.holes.end());
    append_rings(body, solid, true, at, wood);
    append_rings(body, part.cuts, false, at, cut);
    append_rings(body, part.score, false, at, cut);
    append_rings(body, part.engrave, true, at, engrave);
    // Each part takes up its width plus a 4-unit gap, so after the loop x also holds a trailing 4.
    x += box.x1 - box.x0 + 4;
    height = std::max(height, box.y1 - box.y0);
  }
  // The stroke is 1/200 of the larger side. Parts 100 and 50 wide and 80 tall give x = 158 and
  // height = 80, so the stroke is 0.79.
  const double stroke = std::max(x, height) / 200;
  const std::string width = format_number(round_to_micron(stroke));
  const SvgAttribute paint[] = {{"fill", "none"}, {"stroke", kInk}, {"stroke-width", width}, {"stroke-linejoin", "round"}};
  // The view runs from -2 to x - 2 across, which leaves a 2-unit margin on both sides of the
  // parts' span (0 to x - 4). The height plus 4 gives the same margin at the top and bottom.
  return svg_root({.view_x = -2, .view_y = -2, .view_w = x, .view_h = height + 4, .after = paint}) + "\n" + body + "</svg>\n";
}

}  // namespace corvane::generators
