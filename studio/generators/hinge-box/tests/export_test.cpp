// The box's cut file: what its comment and layers say, that a real reader draws it, and that the
// default file does not drift.
//
// The golden file tests/golden/default-box.svg is the default box's SVG. After a change that is meant
// to alter it, write it anew with
//   CORVANE_UPDATE_GOLDEN=1 ctest -R HingeBoxExport.DefaultBoxMatchesItsGoldenFile
// and review the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/thumbnail.h"
#include "studio/hinges/tests/rsvg.h"
#include "studio/document/writers/dxf_reader.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/tests/import_round_trip.h"
#include "studio/document/writers/tests/real_readers.h"
#include "studio/fabrication/estimate/estimate.h"

namespace corvane::hingebox {
namespace {

// Overlays the given JSON on the default parameters, so each case names only the fields it
// changes; "{}" gives the default box itself.
BoxParams with(const char* json) { return overlay(defaults(), Json::parse(json)); }

// A failed export becomes an empty string, which callers assert against instead of dereferencing
// an empty optional.
std::string svg_of(const BoxParams& p) {
  const std::optional<std::string> svg = export_svg(arrange_hinge(p));
  return svg.value_or("");
}

// `rfind(prefix, 0)` can only match at position 0, so indented lines or lines with the prefix
// further in are not collected.
std::vector<std::string> lines_starting_with(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The lines of one layer group, without its opening and closing tags.
std::vector<std::string> layer_lines(const std::string& svg, std::string_view id) {
  std::vector<std::string> lines;
  std::istringstream in(svg);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // The trailing quote in the match keeps id "hinge" from also matching a group such as
    // "hinge2"; collection stops at the first line that is exactly "</g>" after the opening line.
    if (line.rfind("<g id=\"" + std::string(id) + "\"", 0) == 0) {
      inside = true;
    } else if (inside && line == "</g>") {
      break;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// One export case: the JSON overlay, the exact text of the file's single XML comment, the layer
// groups in file order as "id label", and whether outline arcs are expected.
struct LayerCase {
  const char* params;
  const char* comment;
  std::vector<std::string> layers;  // each group's id and label
  bool arc_outlines;                 // the plates' outlines are rounded rectangles drawn with arcs
};

TEST(HingeBoxExport, CommentAndLayersSayWhatTheBoxIs) {
  // The three cut groups every case has, in file order, which is also the cut order the comment
  // states; the numbers in the labels do not follow that order.
  const std::vector<std::string> cut_layers{"slots 03 Inner cuts (slots)", "hinge 01 Hinge slits",
                                           "outline 02 Outline cut"};
  // Extra groups go in front of the cut groups, since labels and score lines are expected ahead of
  // them in the file.
  auto plus = [&](std::vector<std::string> first) {
    first.insert(first.end(), cut_layers.begin(), cut_layers.end());
    return first;
  };
  // Cases: the default box; labels and lid score adding two groups and "score" to the cut order; a
  // cylinder with a fixed lid; a hexagon with an open lid; a 0.2 mm kerf across horizontal edges,
  // which the comment reports per direction and which leaves the outlines without arcs; and the
  // hinge layer with export off, whose group disappears.
  const LayerCase cases[] = {
      {"{}",
       "Corvane living-hinge box: 140x90 x 70 mm, removable lid, straight pattern. Material 3 mm, kerf 0.15 mm "
       "(compensated). Cut order: slots, hinge, outline.",
       cut_layers, true},
      {R"({"labels":true,"lidLipScore":true})",
       "Corvane living-hinge box: 140x90 x 70 mm, removable lid, straight pattern. Material 3 mm, kerf 0.15 mm "
       "(compensated). Cut order: score, slots, hinge, outline.",
       plus({"labels 00 Part labels (engrave)", "score 05 Score lines"}), true},
      {R"({"shape":"cyl","dia":100,"H":120,"lid":"fixed"})",
       "Corvane living-hinge box: cylinder \u00d8100 x 120 mm, fixed lid, straight pattern. Material 3 mm, kerf "
       "0.15 mm (compensated). Cut order: slots, hinge, outline.",
       cut_layers, false},
      {R"({"shape":"poly","W":110,"sides":6,"R":12,"lid":"open"})",
       "Corvane living-hinge box: 110x6-gon x 70 mm, open lid, straight pattern. Material 3 mm, kerf 0.15 mm "
       "(compensated). Cut order: slots, hinge, outline.",
       cut_layers, false},
      {R"({"Ky":0.2})",
       "Corvane living-hinge box: 140x90 x 70 mm, removable lid, straight pattern. Material 3 mm, kerf 0.15 mm "
       "across vertical edges and 0.2 mm across horizontal ones (compensated). Cut order: slots, hinge, outline.",
       cut_layers, false},
      {R"({"layers":{"hinge":{"exp":false}}})",
       "Corvane living-hinge box: 140x90 x 70 mm, removable lid, straight pattern. Material 3 mm, kerf 0.15 mm "
       "(compensated). Cut order: slots, hinge, outline.",
       {"slots 03 Inner cuts (slots)", "outline 02 Outline cut"}, true},
  };
  for (const LayerCase& c : cases) {
    const std::string svg = svg_of(with(c.params));
    // Stops this case early, since every later check reads the SVG text.
    ASSERT_FALSE(svg.empty()) << c.params;
    // Exactly one line may start a comment, and it must match the expected text as a whole line.
    EXPECT_EQ(lines_starting_with(svg, "<!--"), std::vector<std::string>{"<!-- " + std::string(c.comment) + " -->"})
        << c.params;
    std::vector<std::string> layers;
    // Every line starting with "<g " counts as a layer group, in file order.
    for (const std::string& line : lines_starting_with(svg, "<g ")) {
      const auto attribute = [&](std::string_view name) {
        // The value starts past the name, the "=" and the opening quote, hence name.size() + 2,
        // and runs to the next quote; for `id="slots"` this gives "slots".
        const std::size_t at = line.find(std::string(name) + "=\"") + name.size() + 2;
        return line.substr(at, line.find('"', at) - at);
      };
      layers.push_back(attribute("id") + " " + attribute("inkscape:label"));
    }
    EXPECT_EQ(layers, c.layers) << c.params;
    // A line counts as an arc if it contains " A", an SVG arc command preceded by a space.
    const std::vector<std::string> outlines = layer_lines(svg, "outline");
    const auto arcs = std::count_if(outlines.begin(), outlines.end(),
                                    [](const std::string& l) { return l.find(" A") != std::string::npos; });
    // Without arcs only the wall (whose tab notches may be round) can carry them.
    if (c.arc_outlines) {
      // The plates' rounded corners must put arcs on at least three outline lines.
      EXPECT_GE(arcs, 3) << c.params;
    } else {
      EXPECT_LE(arcs, 1) << c.params;
    }
  }
}

TEST(HingeBoxExport, LabelsNameEveryPart) {
  // The label lines, `a.result.parts` and `a.lay->items` are compared index by index, so all three
  // must be in the same order.
  const Arranged a = arrange_hinge(with(R"({"labels":true})"));
  const std::vector<std::string> labels = layer_lines(export_svg(a).value_or(""), "labels");
  ASSERT_EQ(labels.size(), a.result.parts.size());
  for (std::size_t i = 0; i < labels.size(); ++i)
    EXPECT_NE(labels[i].find(">" + a.lay->items[i].pt.name + "</text>"), std::string::npos) << labels[i];
}

TEST(HingeBoxExport, DefaultBoxRenders) {
  CORVANE_REQUIRE_RSVG();
  hinges::expect_renders(svg_of(defaults()), "hingebox-default");
  // A labelled box with lid score lines and a test strip must also render, not just the default
  // one.
  hinges::expect_renders(svg_of(with(R"({"labels":true,"lidLipScore":true,"testStrip":true})")), "hingebox-labelled");
}

TEST(HingeBoxExport, DefaultBoxMatchesItsGoldenFile) {
  // `HINGEBOX_GOLDEN_DIR` is a macro defined outside this file that gives the directory holding
  // the golden file.
  const std::filesystem::path golden = std::filesystem::path(HINGEBOX_GOLDEN_DIR) / "default-box.svg";
  const std::string svg = svg_of(defaults());
  ASSERT_FALSE(svg.empty());
  // Any value of the variable, even an empty one, switches to update mode: the current output
  // overwrites the file and the test is skipped rather than compared.
  if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
    // Written and read in binary mode, so the bytes, line endings included, are compared exactly.
    std::ofstream(golden, std::ios::binary) << svg;
    GTEST_SKIP() << "wrote " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << " is missing; see the top of this file.";
  const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // `EXPECT_TRUE` on `==` reports only the message on a mismatch, where `EXPECT_EQ` would print
  // both whole SVG texts.
  EXPECT_TRUE(svg == expected) << "The default box's SVG changed. If that is intended, regenerate " << golden
                               << " as the top of this file says.";
}

// The job estimate measures the plain file with the layout's sheets: merging shared edges opens the
// parts that touch, so a merged file would lose their area, and its page would count as one sheet
// with the space between the sheets as material.
TEST(HingeBoxExport, EstimateMeasuresThePlainFileOnEachSheet) {
  ExportRequest plain;
  // Only `merge` is turned off; every other request field keeps its default.
  plain.merge = false;
  // Passes the layout's own sheet sizes to the measurer along with the exported file; if measuring
  // fails, a default-constructed `CutMeasure` comes back.
  auto measure = [&](const Arranged& a, const ExportRequest& request) {
    std::vector<fabrication::SheetSize> sheets;
    for (const model::SheetRect& s : a.lay->sheets) sheets.push_back({s.w, s.h});
    const writers::ExportBundle file = export_box(a, request);
    EXPECT_FALSE(file.error);
    return fabrication::measure_cut_file(file.file.data, sheets).value_or(fabrication::CutMeasure{});
  };
  const fabrication::CutMeasure one = measure(arrange_hinge(defaults()), plain);
  // With auto fit, a 400 by 250 bed splits the default box's parts over two sheets.
  const Arranged two = arrange_hinge(with(R"({"fit":{"mode":"auto"},"bedW":400,"bedH":250})"));
  ASSERT_EQ(two.lay->sheets.size(), 2u);
  const fabrication::CutMeasure on_two = measure(two, plain);
  ASSERT_EQ(on_two.sheets.size(), 2u);
  // The first sheet's width and the second sheet's height are the bed's, showing the measurement
  // is per sheet rather than over one page.
  EXPECT_DOUBLE_EQ(on_two.sheets[0].w, 400);
  EXPECT_DOUBLE_EQ(on_two.sheets[1].h, 250);
  // The same parts however they are arranged.
  EXPECT_GT(one.partsArea, 0);
  // The parts area must agree within 1 square unit, however the parts are placed.
  EXPECT_NEAR(on_two.partsArea, one.partsArea, 1);
  // On smaller sheets two parts touch and their shared edge is merged: the merged file loses their area.
  const Arranged touching = arrange_hinge(with(R"({"fit":{"mode":"auto"},"bedW":300,"bedH":200})"));
  // The `{}` request keeps the default merge setting; the merged file must lose more than 100
  // square units against the plain one.
  EXPECT_LT(measure(touching, {}).partsArea, measure(touching, plain).partsArea - 100);
}

TEST(HingeBoxExport, FilesOfEachFormat) {
  const Arranged a = arrange_hinge(defaults());
  const writers::ExportBundle svg = export_box(a, {});
  ASSERT_FALSE(svg.error);
  // The name carries the box's W x D x H and its material thickness.
  EXPECT_EQ(svg.file.name, "hingebox-140x90x70-3mm.svg");
  EXPECT_EQ(svg.file.mime, "image/svg+xml");
  EXPECT_EQ(svg.file.data, *export_svg(a));  // one sheet, nothing merged: the text as written

  // Positional request: format, merge off, and 72 as the third field.
  const writers::ExportBundle png = export_box(a, {"png", false, 72});
  ASSERT_FALSE(png.error) << *png.error;
  EXPECT_EQ(png.file.name, "hingebox-140x90x70-3mm.png");
  // A PNG file starts with one non-ASCII byte followed by the letters "PNG", so bytes 1 to 3
  // identify it.
  EXPECT_EQ(png.file.data.substr(1, 3), "PNG");

  // Two sheets split into a zip of one SVG each.
  const Arranged two = arrange_hinge(with(R"({"fit":{"mode":"auto"},"bedW":300,"bedH":200})"));
  ASSERT_GE(two.sheets, 2);
  // With the second field on, a multi-sheet SVG export comes as one zip, and its `count` must
  // equal the number of sheets.
  const writers::ExportBundle zip = export_box(two, {"svg", true, std::nullopt});
  ASSERT_FALSE(zip.error);
  EXPECT_EQ(zip.file.mime, "application/zip");
  EXPECT_EQ(zip.count, two.sheets);

  // A 40 mm wide box cannot be exported; the bundle carries an error and no data.
  const writers::ExportBundle failed = export_box(arrange_hinge(with(R"({"W":40})")), {});
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.file.data, "");
}

// Every preset, with its labels and lid score lines on, as DXF read back and audited by ezdxf: each
// layer carries the colour laser software maps to its operation.
TEST(HingeBoxExport, EveryPresetAsDxfPassesEzdxfAudit) {
  CORVANE_REQUIRE_EZDXF();
  // The expected colour for each layer name; "0" is the DXF default layer, and any layer name
  // missing from this map fails the test.
  const std::map<std::string, int> colours{{"0", 7},
                                           {"00_Engraved_text", 7},
                                           {"00_Part_labels_engrave", 7},
                                           {"01_Hinge_slits", 5},
                                           {"02_Outline_cut", 1},
                                           {"03_Inner_cuts_slots", 3},
                                           {"05_Score_lines", 30}};
  // The files are gathered so that all of them are audited in a single ezdxf run after the loop.
  std::vector<std::pair<std::string, std::string>> files;
  for (const HingePreset& preset : hinge_presets()) {
    // Labels and lid score are switched on, so every file has text and a score layer to check.
    BoxParams p = overlay(preset_params(preset), Json::parse(R"({"labels":true,"lidLipScore":true})"));
    ExportRequest request;
    request.format = "dxf";
    const writers::ExportBundle bundle = export_box(arrange_hinge(p), request);
    ASSERT_FALSE(bundle.error) << preset.id << ": " << *bundle.error;
    EXPECT_EQ(bundle.file.name.substr(bundle.file.name.size() - 4), ".dxf") << preset.id;
    files.emplace_back(std::string(preset.id) + ".dxf", bundle.file.data);
  }
  // The report is read as records: "file NAME", "audit ERRORS FIXES", "layer NAME COLOUR" and
  // "entities POLYLINES TEXTS OTHER"; each record applies to the file named last.
  const auto [ok, report] = writers::testing::ezdxf_report(files);
  ASSERT_TRUE(ok) << report;
  std::istringstream in(report);
  std::string file;
  int audited = 0;
  for (std::string word; in >> word;) {
    if (word == "file") {
      in >> file;
    } else if (word == "audit") {
      // Both counts start at -1, so a record cut short fails the zero-errors check.
      int errors = -1, fixes = -1;
      in >> errors >> fixes;
      EXPECT_EQ(errors, 0) << file;
      ++audited;
    } else if (word == "layer") {
      std::string name;
      int colour = 0;
      in >> name >> colour;
      ASSERT_TRUE(colours.contains(name)) << file << ": " << name;
      EXPECT_EQ(colour, colours.at(name)) << file << ": " << name;
    } else if (word == "entities") {
      int polylines = 0, texts = 0, other = 0;
      in >> polylines >> texts >> other;
      // Each file must have polylines and text, from the labels, and no other kind of entity.
      EXPECT_GT(polylines, 0) << file;
      EXPECT_GT(texts, 0) << file;
      EXPECT_EQ(other, 0) << file;
    } else {
      // Any other word discards the rest of its line.
      std::getline(in, word);
    }
  }
  // One audit record per preset shows that every file was read.
  EXPECT_EQ(audited, static_cast<int>(hinge_presets().size()));
}

// Every preset as PDF, checked by qpdf with its page size from pdfinfo, and as a LightBurn project,
// parsed as XML, whose vertices are the SVG's lines within 0.001 mm.
TEST(HingeBoxExport, EveryPresetAsPdfAndLightBurn) {
  using writers::testing::run;
  // The PDF checks run only when both programs are found; the lbrn2 checks always run.
  const bool pdf_tools = writers::testing::have_program("qpdf") && writers::testing::have_program("pdfinfo");
  std::vector<std::pair<std::string, std::string>> projects;
  int checked = 0;
  for (const HingePreset& preset : hinge_presets()) {
    const Arranged a = arrange_hinge(preset_params(preset));
    ExportRequest request;
    request.merge = false;
    request.format = "pdf";
    const writers::ExportBundle pdf = export_box(a, request);
    ASSERT_FALSE(pdf.error) << preset.id;
    if (pdf_tools) {
      const auto file = writers::testing::write_temp(std::string(preset.id) + ".pdf", pdf.file.data);
      const auto [ok, check] = run("qpdf --check '" + file.string() + "'");
      EXPECT_TRUE(ok) << preset.id << ": " << check;
      const auto [read, info] = run("pdfinfo '" + file.string() + "'");
      ASSERT_TRUE(read && info.find("Page size:") != std::string::npos) << preset.id << ": " << info;
      // The text after "Page size:", which is 10 characters long, is read as width, the word "x"
      // and height.
      std::istringstream size(info.substr(info.find("Page size:") + 10));
      double w = 0, h = 0;
      std::string by;
      size >> w >> by >> h;
      // The first page: the first sheet when there are several. pdfinfo prints six digits.
      const bool sheets = a.lay->sheets.size() >= 2;
      // Millimetres become points as mm × 72 / 25.4; a 400 mm sheet is about 1133.86 pt.
      EXPECT_NEAR(w, (sheets ? a.lay->sheets[0].w : a.lay->width) * 72 / 25.4, 0.01) << preset.id;
      EXPECT_NEAR(h, (sheets ? a.lay->sheets[0].h : a.lay->height) * 72 / 25.4, 0.01) << preset.id;
    }
    request.format = "lbrn2";
    const writers::ExportBundle project = export_box(a, request);
    ASSERT_FALSE(project.error) << preset.id;
    // Expected vertices come from the SVG's closed polylines, with y mirrored as height minus y to
    // match the project's y-up coordinates.
    const writers::Drawing drawing = writers::read_svg(*export_svg(a)).drawing;
    std::vector<geometry::Point> expected;
    for (const writers::DrawingLayer& layer : drawing.layers)
      for (const writers::DrawingItem& item : layer.items)
        for (const geometry::Contour& line : item.lines)
          if (auto polyline = writers::closed_polyline(line))
            for (const geometry::Point& p : polyline->points) expected.push_back({p.x, drawing.height - p.y});
    std::vector<geometry::Point> written;
    const std::string& xml = project.file.data;
    // The text of each VertList starts 10 characters past its opening tag and runs to the next
    // '<'; it is read as repeated records of one letter followed by x and y.
    for (std::size_t at = xml.find("<VertList>"); at != std::string::npos; at = xml.find("<VertList>", at + 1)) {
      std::istringstream in(xml.substr(at + 10, xml.find('<', at + 10) - at - 10));
      for (char v; in >> v;) {
        geometry::Point p;
        in >> p.x >> p.y;
        written.push_back(p);
      }
    }
    // Vertices are compared pairwise, so the project must list them in the same number and order
    // as the SVG.
    ASSERT_EQ(written.size(), expected.size()) << preset.id;
    double worst = 0;
    for (std::size_t i = 0; i < written.size(); ++i) worst = std::max(worst, geometry::distance(written[i], expected[i]));
    // The 1e-9 lets a distance that rounds to exactly 0.001 pass.
    EXPECT_LE(worst, 0.001 + 1e-9) << preset.id;
    projects.emplace_back(std::string(preset.id) + ".lbrn2", xml);
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(hinge_presets().size()));
  const auto [parsed, report] = writers::testing::xml_report(projects);
  EXPECT_TRUE(parsed) << report;
  // The XML report is expected to hold one line per project it parsed.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), checked) << report;
}

// Every preset's DXF read back: the same outlines, the top-left corner moved to 0, 0, within the
// writer's 0.0001 grid and the reader's tolerance of 0.02 mm.
TEST(HingeBoxExport, EveryPresetDxfReadsBackAsItsOutlines) {
  int checked = 0;
  for (const HingePreset& preset : hinge_presets()) {
    const Arranged a = arrange_hinge(preset_params(preset));
    ExportRequest request;
    request.merge = false;
    request.format = "dxf";
    const writers::ExportBundle dxf = export_box(a, request);
    ASSERT_FALSE(dxf.error) << preset.id;
    const writers::DxfReadResult read = writers::read_dxf(dxf.file.data);
    ASSERT_TRUE(read.ok()) << preset.id << ": " << read.error;
    std::vector<geometry::Contour> expected;
    // The bounding box of all expected points; subtracting its minimum below puts the expected
    // outlines in the read-back file's frame.
    geometry::Box box;
    // The SVG's curves flattened as the DXF writer flattens them.
    for (const writers::DrawingLayer& layer : writers::read_svg(*export_svg(a), geometry::Flattening::cad).drawing.layers)
      for (const writers::DrawingItem& item : layer.items)
        for (const geometry::Contour& line : item.lines)
          if (auto polyline = writers::closed_polyline(line)) {
            for (const geometry::Point& p : polyline->points) box.add(p);
            expected.push_back(std::move(*polyline));
          }
    // The outlines must come back in the same count and order, each with the same number of points
    // and the same open or closed state.
    ASSERT_EQ(read.drawing.lines.size(), expected.size()) << preset.id;
    double worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(read.drawing.lines[i].points.size(), expected[i].points.size()) << preset.id << " line " << i;
      EXPECT_EQ(read.drawing.lines[i].closed, expected[i].closed) << preset.id << " line " << i;
      for (std::size_t k = 0; k < expected[i].points.size(); ++k) {
        const geometry::Point want{expected[i].points[k].x - box.min_x, expected[i].points[k].y - box.min_y};
        worst = std::max(worst, geometry::distance(read.drawing.lines[i].points[k], want));
      }
    }
    EXPECT_LE(worst, 0.02) << preset.id;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(hinge_presets().size()));
}

// Every preset's SVG, imported as a drawing from outside, gives its outlines back within 0.001 mm.
TEST(HingeBoxExport, EveryPresetSvgImportsAsItsOutlines) {
  int checked = 0;
  for (const HingePreset& preset : hinge_presets()) {
    const std::optional<std::string> svg = export_svg(arrange_hinge(preset_params(preset)));
    ASSERT_TRUE(svg) << preset.id;
    std::vector<geometry::Contour> written;
    for (const writers::DrawingLayer& layer : writers::read_svg(*svg).drawing.layers)
      for (const writers::DrawingItem& item : layer.items)
        for (const geometry::Contour& line : item.lines) written.push_back(line);
    // The round-trip helper returns a count, which must be positive for the preset to count as
    // imported.
    EXPECT_GT(writers::testing::expect_import_round_trip(written, *svg, std::string(preset.id)), 0) << preset.id;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(hinge_presets().size()));
}

TEST(HingeBoxThumbnails, EveryPresetShowsEachOfItsParts) {
  for (const HingePreset& preset : hinge_presets()) {
    const std::string svg = preset_thumbnail(preset);
    const std::size_t parts = arrange_hinge(preset_params(preset)).result.parts.size();
    // Outlines are counted from the red-stroke group to the end of the text: one line per outline,
    // less the group's opening and closing lines and the closing svg line; with no such group the
    // count is 0.
    const std::size_t outlines = svg.find("<g stroke=\"#FF0000\">") == std::string::npos ? 0 : [&] {
      const std::string group = svg.substr(svg.find("<g stroke=\"#FF0000\">"));
      return static_cast<std::size_t>(std::count(group.begin(), group.end(), '\n')) - 3;  // the group's tags and </svg>
    }();
    EXPECT_EQ(outlines, parts) << preset.id;
  }
  CORVANE_REQUIRE_RSVG();
  // The preset is dereferenced directly, so "woven-cache" must exist.
  hinges::expect_renders(preset_thumbnail(*find_preset("woven-cache")), "hingebox-thumbnail");
}

}  // namespace
}  // namespace corvane::hingebox
