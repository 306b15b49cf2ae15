// The export bundle, raster pictures, cut-path checks, export settings and batch files, with the
// written files checked by unzip, pngcheck and python3 where they are installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include "studio/document/archive/zip.h"
#include "studio/document/writers/batch.h"
#include "studio/document/writers/cut_checks.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/export_settings.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/raster.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

using testing::rectangle_item;

// Two 30 x 30 mm parts touching along one 30 mm edge.
model::Layout touching_parts() {
  // Left spans x 10..40 and Right x 40..70, both at y 10..40, so they share x = 40 from y 10 to
  // 40: the 30 mm reported by the duplicate-cut check and the merge note.
  model::Layout layout;
  layout.width = 100;
  layout.height = 50;
  layout.items.push_back(rectangle_item("a", "Left", 10, 10, 30, 30));
  layout.items.push_back(rectangle_item("b", "Right", 40, 10, 30, 30, 1));
  return layout;
}

// Merging is off so the file keeps every edge as drawn. Tests that merge turn it back on.
ExportSettings plain_settings() {
  ExportSettings settings = export_settings_from_json(Json::object(), "co2-50");
  settings.merge = false;
  return settings;
}

TEST(CutChecks, SharedEdgeIsOneDuplicateCut) {
  const model::Layout layout = touching_parts();
  auto findings = check_cut_paths(check_parts_of(layout), check_sheets_of(layout));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].code, "DUPLICATE_CUT");
  EXPECT_EQ(findings[0].severity, Severity::warning);
  EXPECT_EQ(findings[0].message,
            "30 mm of lines lie on top of each other and are cut twice, scorching the edge (Left, Right).");
}

// Each case stands alone on a 100 × 50 sheet, and only its first finding is checked. The bow tie's
// edges (0,0)–(10,10) and (10,0)–(0,10) cross. Flat lies wholly on y = 0, and Open has two points.
// Holey's hole sits at (20, 20), outside the part, and Ring's 5 mm square inside its hole is a
// loose piece. Far reaches x 110 on a 100 mm sheet.
TEST(CutChecks, FindingsByKindAndSeverity) {
  struct Case {
    const char* name;
    model::LayoutItem item;
    std::string code;
    Severity severity;
  };
  auto crossing = rectangle_item("x", "Bow", 0, 0, 10, 10);
  crossing.pt.outline = {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}};
  auto flat = rectangle_item("z", "Flat", 0, 0, 10, 10);
  flat.pt.outline = {{{0, 0}, {10, 0}, {20, 0}}};
  auto open = rectangle_item("o", "Open", 0, 0, 10, 10);
  open.pt.outline = {{{0, 0}, {10, 0}}};
  auto hole_out = rectangle_item("h", "Holey", 0, 0, 10, 10);
  hole_out.pt.inner = {testing::rectangle(20, 20, 2, 2)};
  auto island = rectangle_item("i", "Ring", 0, 0, 30, 30);
  island.pt.inner = {testing::rectangle(5, 5, 20, 20)};
  island.pt.outline.push_back(testing::rectangle(10, 10, 5, 5));
  auto off = rectangle_item("f", "Far", 90, 40, 20, 20);
  const Case cases[] = {
      {"crossing", crossing, "SELF_INTERSECT", Severity::warning},
      {"flat", flat, "ZERO_AREA", Severity::warning},
      {"open", open, "OPEN_PATH", Severity::blocking},
      {"hole", hole_out, "HOLE_OUTSIDE", Severity::warning},
      {"island", island, "LOOSE_ISLAND", Severity::note},
      {"off", off, "OFF_SHEET", Severity::blocking},
  };
  for (const Case& c : cases) {
    model::Layout layout;
    layout.width = 100;
    layout.height = 50;
    layout.items = {c.item};
    auto findings = check_cut_paths(check_parts_of(layout), check_sheets_of(layout));
    ASSERT_FALSE(findings.empty()) << c.name;
    EXPECT_EQ(findings[0].code, c.code) << c.name;
    EXPECT_EQ(findings[0].severity, c.severity) << c.name;
  }
}

// The comb's finger spans x 20..21, 1 mm under the 2 mm minFeature. P (x 100..130) and Q (x
// 110..140) overlap, and the overlap is reported first.
TEST(CutChecks, NarrowAndOverlap) {
  model::Layout layout;
  layout.width = 200;
  layout.height = 100;
  auto comb = rectangle_item("c", "Comb", 0, 0, 40, 40);
  comb.pt.outline = {{{0, 0}, {40, 0}, {40, 20}, {21, 20}, {21, 40}, {20, 40}, {20, 20}, {0, 20}}};
  layout.items = {comb, rectangle_item("p", "P", 100, 0, 30, 30), rectangle_item("q", "Q", 110, 10, 30, 30, 1)};
  CheckOptions options;
  options.minFeature = 2;
  auto findings = check_cut_paths(check_parts_of(layout), check_sheets_of(layout), options);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].code, "OVERLAP");
  EXPECT_EQ(findings[0].message, "Parts overlap on the sheet, so cutting one spoils the other (P, Q).");
  EXPECT_EQ(findings[1].code, "NARROW");
  EXPECT_EQ(findings[1].message, "Features narrower than the 2 mm your material holds may break or burn away (Comb).");
}

ExportBundle export_layout(const model::Layout& layout, const ExportSettings& settings) {
  return export_drawing(gen_drawing(layout, {}), settings, "box");
}

// With merging off and one sheet, the export is byte for byte the generated SVG and carries no
// notes.
TEST(ExportBundle, UnchangedSingleFileIsTheDesignItself) {
  const std::string svg = gen_svg(touching_parts(), {});
  ExportBundle bundle = export_layout(touching_parts(), plain_settings());
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.file.name, "box.svg");
  EXPECT_EQ(bundle.file.mime, "image/svg+xml");
  EXPECT_EQ(bundle.file.data, svg);
  EXPECT_TRUE(bundle.notes.empty());
}

// Merging the merged file again removes nothing, so no shared edge was left behind.
TEST(ExportBundle, MergesSharedEdgeOnce) {
  ExportSettings settings = plain_settings();
  settings.merge = true;
  ExportBundle bundle = export_layout(touching_parts(), settings);
  ASSERT_FALSE(bundle.error);
  ASSERT_EQ(bundle.notes.size(), 1u);
  EXPECT_EQ(bundle.notes[0], "30 mm of cut line that touching parts share is cut once, not twice.");
  EXPECT_RENDERS(bundle.file.data, "merged.svg");
  // Merging again finds nothing left to share.
  Drawing merged = read_svg(bundle.file.data).drawing;
  EXPECT_EQ(merge_shared_cuts(merged).removed_mm, 0);
}

TEST(ExportBundle, MirrorAndHairlineRewriteTheFile) {
  ExportSettings settings = plain_settings();
  settings.mirror = true;
  settings.hairline = true;
  ExportBundle bundle = export_layout(touching_parts(), settings);
  ASSERT_FALSE(bundle.error);
  // matrix(-1 0 0 1 100 0) maps x to 100 − x, mirroring the 100 mm layout in place.
  EXPECT_NE(bundle.file.data.find("<g transform=\"matrix(-1 0 0 1 100 0)\">"), std::string::npos);
  EXPECT_NE(bundle.file.data.find("stroke-width=\"0.025\""), std::string::npos);  // 0.0254 on the 0.001 grid
  EXPECT_RENDERS(bundle.file.data, "mirrored.svg");
}

TEST(ExportBundle, SplitsSheetsIntoADatedZip) {
  // Two 100 mm sheets sit side by side, and the Note item at y 110 lies below both. Each page is
  // one sheet wide and the full 130 mm high, and the second page is shifted left by its offset. B
  // at x 120 stays off page one.
  model::Layout layout;
  layout.width = 200;
  layout.height = 130;
  layout.sheets = {{0, 0, 100, 100, "Sheet 1 of 2"}, {100, 0, 100, 100, "Sheet 2 of 2"}};
  layout.items = {rectangle_item("a", "A", 10, 10, 30, 30), rectangle_item("b", "B", 120, 10, 30, 30, 1),
                  rectangle_item("n", "Note", 10, 110, 20, 10, 2)};
  ExportSettings settings = plain_settings();
  settings.split = true;
  ExportBundle bundle = export_layout(layout, settings);
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.file.name, "box-sheets.zip");
  EXPECT_EQ(bundle.file.mime, "application/zip");
  EXPECT_EQ(bundle.count, 2);
  auto read = archive::read_zip(bundle.file.data);
  ASSERT_TRUE(read);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].name, "box-sheet-1-of-2.svg");
  EXPECT_EQ(read.entries[1].name, "box-sheet-2-of-2.svg");
  for (const auto& entry : read.entries) {
    EXPECT_NE(entry.bytes.find("width=\"100mm\" height=\"130mm\" viewBox=\"0 0 100 130\""), std::string::npos);
    // The item below both sheets is on both pages.
    EXPECT_NE(entry.bytes.find("M 10,110"), std::string::npos) << entry.name;
    EXPECT_RENDERS(entry.bytes, entry.name);
  }
  EXPECT_NE(read.entries[1].bytes.find("translate(-100 0)"), std::string::npos);
  EXPECT_EQ(read.entries[0].bytes.find("M 120,10"), std::string::npos);

  // Without unzip the test ends as skipped, after the checks above have run.
  if (!testing::have_program("unzip")) GTEST_SKIP() << "unzip is not installed; the zip was checked by our reader only";
  const auto path = testing::write_temp("box-sheets.zip", bundle.file.data);
  EXPECT_TRUE(testing::run("unzip -t '" + path.string() + "'").first);
  const auto listing = testing::run("unzip -l '" + path.string() + "'");
  // The entry must carry the exact timestamp the test expects, not the time of the run.
  EXPECT_NE(listing.second.find("2026-01-01 00:00   box-sheet-1-of-2.svg"), std::string::npos) << listing.second;
}

TEST(ExportBundle, SeveralSheetsInOneFileSaySo) {
  model::Layout layout;
  layout.width = 200;
  layout.height = 100;
  layout.sheets = {{0, 0, 100, 100, ""}, {100, 0, 100, 100, ""}};
  layout.items = {rectangle_item("a", "A", 10, 10, 30, 30)};
  ExportBundle bundle = export_layout(layout, plain_settings());
  ASSERT_EQ(bundle.notes.size(), 1u);
  EXPECT_EQ(bundle.notes[0], "The 2 sheets are arranged in one file. Choose One file per sheet to cut them one at a time.");
}

// The image with a file URL is left out entirely, while the path beside it is kept.
TEST(ExportBundle, UnsafePictureInAnOutsideSvgIsLeftOut) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\"><g inkscape:groupmode=\"layer\" inkscape:label=\"Pic\">"
      "<image href=\"file:///etc/passwd\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
      "<path d=\"M 0 0 L 10 10\" stroke=\"#000\"/></g></svg>";
  ExportBundle bundle = export_svg_file(svg, {}, plain_settings(), "x");
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.file.data.find("passwd"), std::string::npos);
  EXPECT_NE(bundle.file.data.find("M 0 0 L 10 10"), std::string::npos);
}

// Found by fuzzing the reader: lines far off any bed or kilometres long are left unmerged, and the
// touching squares beside them still share their edge.
TEST(ExportBundle, FarAndLongLinesAreNotMerged) {
  // The squares share 30 mm at x = 40. The 1e300 and 9,000,000 long lines are each drawn twice, so
  // they overlap exactly, yet the one note reports only the squares' 30 mm.
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"><g inkscape:groupmode=\"layer\" "
      "inkscape:label=\"02 Outline cut\" fill=\"none\" stroke=\"#FF0000\">"
      "<path d=\"M 10,10 L 40,10 L 40,40 L 10,40 Z\"/><path d=\"M 40,10 L 70,10 L 70,40 L 40,40 Z\"/>"
      "<path d=\"M 0,0 L 0,1e300\"/><path d=\"M 0,0 L 0,1e300\"/><path d=\"M 1,0 L 1,9000000\"/>"
      "<path d=\"M 1,0 L 1,9000000\"/></g></svg>";
  ExportSettings settings = plain_settings();
  settings.merge = true;
  const ExportBundle bundle = export_svg_file(svg, {}, settings, "x");
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.notes, std::vector<std::string>{"30 mm of cut line that touching parts share is cut once, not twice."});
}

TEST(Raster, ResolutionIsLoweredForLargeDesigns) {
  // At 384 dpi, 600 mm is 600 / 25.4 × 384 = 9070.9, giving 9071 pixels. At 72 dpi, 0.01 mm still
  // gets one pixel.
  const RasterSize large = raster_size(600, 600, 600);
  EXPECT_EQ(large.dpi, 384);
  EXPECT_EQ(large.w, 9071);
  EXPECT_EQ(large.h, 9071);
  const RasterSize kept = raster_size(400, 400, 600);
  EXPECT_EQ(kept.dpi, 600);
  EXPECT_EQ(raster_size(0.01, 0.01, 72).w, 1);
  // Over 30 m wide even 10 dpi is too many pixels: no picture rather than gigabytes of one.
  EXPECT_EQ(raster_size(40'000, 100, 300).w, 0);
  Drawing huge;
  huge.width = 40'000;
  huge.height = 100;
  EXPECT_EQ(rasterize(huge, "png", 300).error, "The picture could not be made.");
  EXPECT_EQ(raster_lowered_note(384, 600), "The design is large, so the picture is 384 dpi instead of 600.");
}

TEST(Raster, PngCarriesItsResolution) {
  // At 150 dpi, 100 mm gives 590.6 → 591 pixels and 50 mm gives 295.3 → 295. The density is 150 /
  // 0.0254 = 5905.5 → 5906 pixels per metre.
  const std::string svg = gen_svg(touching_parts(), {});
  RasterResult png = rasterize_svg(svg, "png", 150);
  ASSERT_FALSE(png.error);
  EXPECT_EQ(png.w, 591);
  EXPECT_EQ(png.h, 295);
  // The 8-byte signature and the 25-byte header chunk end at byte 33. A pHYs chunk is 21 bytes
  // (length, type, 9 data bytes, CRC), with its type at byte 37 and its big-endian x density at
  // bytes 41 to 44.
  ASSERT_GT(png.data.size(), 33u + 21u);
  // The pHYs chunk right after the header chunk: 5906 pixels per metre both ways, unit metre.
  EXPECT_EQ(png.data.substr(37, 4), "pHYs");
  EXPECT_EQ(static_cast<unsigned char>(png.data[41]) << 24 | static_cast<unsigned char>(png.data[42]) << 16 |
                static_cast<unsigned char>(png.data[43]) << 8 | static_cast<unsigned char>(png.data[44]),
            5906);
  if (!testing::have_program("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  const auto path = testing::write_temp("parts.png", png.data);
  const auto checked = testing::run("pngcheck -v '" + path.string() + "'");
  EXPECT_TRUE(checked.first) << checked.second;
  EXPECT_NE(checked.second.find("5906x5906 pixels/meter"), std::string::npos) << checked.second;
}

TEST(Raster, JpegCarriesJfifDensity) {
  const std::string svg = gen_svg(touching_parts(), {});
  // After the start marker, the APP0 marker and its 2-byte length, the identifier sits at bytes 6
  // to 10. The unit byte follows at 13 and the big-endian density at 14 and 15.
  RasterResult jpg = rasterize_svg(svg, "jpg", 72);
  ASSERT_FALSE(jpg.error);
  ASSERT_GT(jpg.data.size(), 20u);
  EXPECT_EQ(jpg.data.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(jpg.data[13], 1);  // dots per inch
  EXPECT_EQ(static_cast<unsigned char>(jpg.data[14]) << 8 | static_cast<unsigned char>(jpg.data[15]), 72);
  EXPECT_EQ(rasterize_svg("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "png", 72).error, "The design has no size.");
}

TEST(ExportSettings, StoredValuesAreNormalised) {
  // Results: the unknown machine becomes the default, bed width is held to 3000, the negative
  // height comes out 600 and the unknown format comes out dxf. The string "yes" leaves split off,
  // 0 leaves merge true, 200 dpi is not taken, and stlT is held to 100.
  const Json stored = {{"machine", "nope"}, {"bedW", 5000}, {"bedH", -3}, {"format", "exe"}, {"split", "yes"},
                       {"merge", 0},        {"dpi", 200},   {"stlT", 1000}};
  ExportSettings s = export_settings_from_json(stored, "co2-100", 4);
  EXPECT_EQ(s.machine, "co2-100");
  EXPECT_EQ(s.bedW, 3000);
  EXPECT_EQ(s.bedH, 600);
  EXPECT_EQ(s.format, "dxf");
  EXPECT_FALSE(s.split);
  EXPECT_TRUE(s.merge);
  EXPECT_FALSE(s.dpi);
  EXPECT_EQ(s.stlT, 100);
  // Custom keeps its name with width raised to 20, a real false and 600 dpi are taken, and the
  // missing stlT takes the third argument.
  s = export_settings_from_json({{"machine", "custom"}, {"bedW", 10}, {"merge", false}, {"dpi", 600}}, "zzz", 4);
  EXPECT_EQ(s.machine, "custom");
  EXPECT_EQ(s.bedW, 20);
  EXPECT_FALSE(s.merge);
  EXPECT_EQ(s.dpi, 600);
  EXPECT_EQ(s.stlT, 4);
  EXPECT_EQ(bed_of(s).name, "Your machine");
  EXPECT_EQ(export_settings_from_json("not an object", "co2-50").format, "svg");
}

TEST(ExportSettings, BedStatusAndHistory) {
  const Bed bed{"K40", 300, 200};
  EXPECT_EQ(bed_status({}, 190, 290, bed, false), "It fits this machine's 300 \u00d7 200 mm bed.");
  // Sheets are numbered from 1, and sheet 1, exactly the bed, fits. In inches the bed reads 300 /
  // 25.4 = 11.81 by 200 / 25.4 = 7.87.
  EXPECT_EQ(bed_status({{0, 0, 300, 200, ""}, {0, 0, 400, 200, ""}, {0, 0, 500, 500, ""}}, 0, 0, bed, false),
            "Sheet 2, 3 are larger than this bed (300 \u00d7 200 mm). Set the sheet size in the Sheet section to "
            "the bed, or choose another machine.");
  EXPECT_EQ(bed_status({}, 400, 400, bed, true),
            "The design is larger than this bed (11.81 \u00d7 7.87 in). Set the sheet size in the Sheet section to "
            "the bed, or choose another machine.");
  std::vector<HistoryEntry> history;
  // History keeps the 30 newest entries, newest first.
  for (int i = 0; i < 35; ++i) history = add_history_entry(history, {"f" + std::to_string(i), "2026-01-01T00:00:00Z"});
  EXPECT_EQ(history.size(), 30u);
  EXPECT_EQ(history.front().name, "f34");
  EXPECT_EQ(export_history_from_json(to_json(history)).size(), 30u);
}

TEST(Batch, ReadsNamesDatesAndPhotos) {
  // The byte-order mark is dropped, and a quoted field keeps its semicolon. The row with an empty
  // name is left out, while a name-only row is kept.
  BatchRows rows = read_batch_rows("\xEF\xBB\xBFName;Year;Photo\r\n\"Ann; Lee\";2024;ANN.JPG\r\n;2023;x\r\nBo\r\n");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].name, "Ann; Lee");
  EXPECT_EQ(rows.rows[0].date, "2024");
  EXPECT_EQ(rows.rows[0].photo, "ANN.JPG");
  EXPECT_EQ(rows.rows[1].name, "Bo");
  rows = read_batch_rows("Ann\t2024\tann.jpg\nBo\t2025");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1].date, "2025");
  rows = read_batch_rows("Smith, John\nDoe, Jane");  // no name header: each line is one name
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].name, "Smith, John");
  std::string many;
  for (int i = 0; i < 205; ++i) many += "n" + std::to_string(i) + "\n";
  // 205 names with 5 dropped means 200 rows are kept.
  EXPECT_EQ(read_batch_rows(many).dropped, 5);
  EXPECT_EQ(read_batch_rows(std::string(kBatchMaxBytes + 1, 'a')).error, "That file is larger than 2 MB.");
  // Name and date are joined by a newline, or by a space when the flag is true. The empty photo
  // adds nothing.
  EXPECT_EQ(batch_row_text({"Ann", "2024", ""}, false), "Ann\n2024");
  EXPECT_EQ(batch_row_text({"Ann", "2024", ""}, true), "Ann 2024");
}

TEST(Batch, FileNamesAndSummary) {
  // Runs of other characters become one hyphen with none at the ends, é is kept, and nothing left
  // gives "row".
  EXPECT_EQ(batch_slug("  Ann & Bo's  Caf\u00e9! "), "ann-bo-s-caf\u00e9");
  EXPECT_EQ(batch_slug("!!!"), "row");
  EXPECT_EQ(batch_slug(std::string(60, 'a')).size(), 40u);
  // The row number is padded to the digits of the row count, at least two: 03 of 9, 003 of 150.
  EXPECT_EQ(batch_entry_name(3, 9, "ann", "svg"), "03-ann/ann.svg");
  EXPECT_EQ(batch_entry_name(3, 150, "ann", "svg"), "003-ann/ann.svg");
  const std::vector<BatchOutcome> outcomes = {
      {{"=HYPERLINK(\"x\")", "+1", "-2", }, "made"},
      {{"@me, \"you\"", "", "a.png"}, "Photo \u201ca.png\u201d was not chosen."},
  };
  // Fields starting with =, +, - or @ get a leading apostrophe, so spreadsheets do not read them
  // as formulas. Fields with a comma or quote are quoted, with inner quotes doubled.
  EXPECT_EQ(batch_summary_csv(outcomes),
            "\xEF\xBB\xBFrow,name,date,photo,result\r\n"
            "1,\"'=HYPERLINK(\"\"x\"\")\",'+1,'-2,made\r\n"
            "2,\"'@me, \"\"you\"\"\",,a.png,Photo \u201ca.png\u201d was not chosen.\r\n");
  EXPECT_EQ(batch_status("names-batch.zip", outcomes), "Saved names-batch.zip: 1 of 2 rows, 1 skipped (see summary.csv)");
  // When no row is made, the status quotes the failure reason.
  EXPECT_EQ(batch_status("x.zip", {{{"A", "", ""}, "It does not fit on the sheet."}}),
            "No row could be built: It does not fit on the sheet.");
}

}  // namespace
}  // namespace corvane::writers
