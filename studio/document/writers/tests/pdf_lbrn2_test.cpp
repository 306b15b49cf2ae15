// The PDF and LightBurn writers: the PDF checked by qpdf, its page size by pdfinfo and its picture by
// pdftoppm against rsvg-convert's drawing of the same SVG; the LightBurn project's structure and
// vertices.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "studio/document/model/base64.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/lbrn2_writer.h"
#include "studio/document/writers/pdf_writer.h"
#include "studio/document/writers/raster.h"
#include "studio/document/writers/svg_scene.h"
#include "studio/document/writers/tests/real_readers.h"
#include "studio/document/writers/tests/test_support.h"

namespace corvane::writers {
namespace {

using testing::run;
using testing::write_temp;

// A w x h picture of one colour per quarter, as PNG bytes in the given libpng format.
std::string png_bytes(png_uint_32 format, int w = 4, int h = 4) {
  // The simplified libpng API needs a zeroed png_image carrying PNG_IMAGE_VERSION; width, height
  // and format then decide the buffer size and the pixel layout.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = format;
  // PNG_IMAGE_SIZE is width × height × channels bytes for these 8-bit formats, so the default 4 ×
  // 4 RGB picture takes 48 bytes and the RGBA one 64.
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  // Each byte gets (i × 37) mod 256, so neighbouring samples differ and the picture is not flat:
  // bytes 0, 1, 2 are 0, 37, 74, and byte 7 wraps from 259 to 3.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<png_byte>((i * 37) % 256);
  png_alloc_size_t size = 0;
  // A call with a null buffer only stores in size the byte count the encoded PNG needs; the second
  // call encodes into a string of exactly that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  return out;
}

// Builds "data:<mime>;base64,<encoded bytes>", the href form the SVG reader takes for embedded
// pictures.
std::string data_url(std::string_view mime, const std::string& bytes) {
  return "data:" + std::string(mime) + ";base64," + model::base64_encode(bytes);
}

// A CMYK JPEG's frame header, which is all the writer reads.
std::string cmyk_jpeg() {
  // Only these 26 bytes reach the writer; CmykJpegIsDecodedInverted expects /Length 26, so the
  // writer embeds them unchanged as the picture's stream.
  const unsigned char bytes[] = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x14, 0x08, 0x00, 0x02, 0x00, 0x03, 0x04,
                                 1,    0x11, 0,    2,    0x11, 0,    3,    0x11, 0,    4,    0x11, 0, 0xff, 0xd9};
  // sizeof on the array gives its byte count, and the (pointer, length) constructor keeps the zero
  // bytes that a C-string constructor would stop at.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A 300 × 200 mm page whose viewBox makes one user unit one millimetre; at 72 / 25.4 pt per mm
// that is the 850.394 × 566.929 pt pdfinfo must report. The root is left open: callers append a
// body and "</svg>".
constexpr std::string_view kHead =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" )svg"
    R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" width="300mm" height="200mm" viewBox="0 0 300 200">)svg";

// Two stroked layers, a filled one with a hole and a layer of pictures.
std::string sample_svg(const std::string& pictures) {
  // The engrave layer's path holds a 100 × 60 square and a 60 × 20 square inside it; with
  // fill-rule evenodd the inner one is a hole. The pictures go inside the last layer's group,
  // before it closes.
  return std::string(kHead) +
         R"svg(<g inkscape:groupmode="layer" inkscape:label="00 Engrave" fill="#000000" fill-rule="evenodd">)svg"
         R"svg(<path d="M 20 20 L 120 20 L 120 80 L 20 80 Z M 40 40 L 100 40 L 100 60 L 40 60 Z"/></g>)svg"
         R"svg(<g inkscape:groupmode="layer" inkscape:label="03 Inner cuts" fill="none" stroke="#00E000" stroke-width="0.1">)svg"
         R"svg(<circle cx="200" cy="60" r="30"/></g>)svg"
         R"svg(<g inkscape:groupmode="layer" inkscape:label="02 Outline cut" fill="none" stroke="#FF0000" stroke-width="0.1">)svg"
         R"svg(<path d="M 5 5 L 295 5 L 295 195 L 5 195 Z"/><path d="M 20 120 L 280 180"/></g>)svg"
         R"svg(<g inkscape:groupmode="layer" inkscape:label="00 Engrave (picture)" fill="#000000">)svg" +
         pictures + "</g></svg>";
}

// std::to_string prints six decimals, so 130 becomes "130.000000". With preserveAspectRatio none
// the picture fills exactly the given box.
std::string image_element(const std::string& href, double x, double y, double w, double h) {
  return "<image x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
         "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\" href=\"" + href + "\"/>";
}

// The empty second argument and merge = false are the same for every export in this file; the base
// name "sample" is why the PDF comes back as "sample.pdf".
ExportBundle export_as(const std::string& svg, std::string_view format) {
  ExportSettings settings;
  settings.format = std::string(format);
  settings.merge = false;
  return export_svg_file(svg, {}, settings, "sample");
}

// A picture's grey levels, from PNG bytes or a binary PGM file.
std::vector<int> grey_of_png(const std::string& bytes, int& w, int& h) {
  // begin_read fills in width, height and format from the header; setting the format to
  // PNG_FORMAT_GRAY before finish_read makes libpng hand back one 8-bit grey byte per pixel. Any
  // alpha is blended onto the white background. On a read failure the result is empty and w and h
  // keep their old values.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  png_color background{255, 255, 255};
  if (!png_image_finish_read(&image, &background, pixels.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return {pixels.begin(), pixels.end()};
}

// Reads the "P5 width height maxval" header, skips the one whitespace byte after it, then takes
// one byte per pixel. maxval is read but not used. Any magic other than P5 gives an empty vector,
// and a short file gives fewer than w × h values.
std::vector<int> grey_of_pgm(const std::filesystem::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::vector<int> out;
  for (int i = 0; i < w * h && in; ++i) out.push_back(in.get());
  return magic == "P5" ? out : std::vector<int>{};
}

// Reads the whole file as raw bytes.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// All three poppler and qpdf programs are required; the PDF tests that use them skip when any one
// is missing.
bool have_pdf_tools() {
  return testing::have_program("qpdf") && testing::have_program("pdfinfo") && testing::have_program("pdftoppm");
}

// Writes a PDF holding four kinds of picture and escaped text, checks the writer's own bytes, then
// has qpdf check the structure and pdfinfo report the page size and version.
TEST(PdfWriter, QpdfAcceptsItAndPdfinfoShowsThePageSize) {
  if (!have_pdf_tools()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
  // Rasterizes the sample drawing to get real JPEG bytes to embed; an empty result would make
  // every later check meaningless.
  const std::string jpeg = rasterize_svg(sample_svg(""), "jpg", 10).data;
  ASSERT_FALSE(jpeg.empty());
  // The pictures are an RGB PNG, a grey PNG, the JPEG and an RGBA PNG. The text holds parentheses,
  // a backslash and é to exercise PDF string escaping.
  const std::string pictures = image_element(data_url("image/png", png_bytes(PNG_FORMAT_RGB)), 130, 100, 20, 20) +
                               image_element(data_url("image/png", png_bytes(PNG_FORMAT_GRAY)), 160, 100, 20, 20) +
                               image_element(data_url("image/jpeg", jpeg), 190, 100, 30, 20) +
                               image_element(data_url("image/png", png_bytes(PNG_FORMAT_RGBA)), 250, 100, 10, 10) +
                               R"svg(<text x="150" y="150" font-size="8" text-anchor="middle">(A\B) &#233;</text>)svg";
  const ExportBundle bundle = export_as(sample_svg(pictures), "pdf");
  ASSERT_FALSE(bundle.error);
  EXPECT_EQ(bundle.file.name, "sample.pdf");
  // Exactly one note: the three resources Im1 to Im3 below are the RGB, grey and JPEG pictures, so
  // the RGBA PNG is the one left out.
  EXPECT_EQ(bundle.notes, std::vector<std::string>{"1 picture is not a JPEG or a plain PNG and is left out of the PDF."});
  const std::string& pdf = bundle.file.data;
  EXPECT_TRUE(pdf.starts_with("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
  // Predictor 15 marks PNG row filtering inside the Flate stream. /Colors 3 is the RGB picture and
  // /Columns 4 its width in pixels.
  EXPECT_NE(pdf.find("/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 4 >>"),
            std::string::npos);
  // The grey PNG keeps one colour component.
  EXPECT_NE(pdf.find("/Colors 1 /BitsPerComponent 8 /Columns 4"), std::string::npos);
  EXPECT_NE(pdf.find("/Filter /DCTDecode"), std::string::npos);
  // Parentheses and the backslash are each escaped with a backslash inside the PDF string, and é
  // is expected as '?'.
  EXPECT_NE(pdf.find("(\\(A\\\\B\\) ?) Tj"), std::string::npos);
  // The font is object 5 and the three kept pictures are objects 6, 7 and 8, in the order they
  // appear in the drawing.
  EXPECT_NE(pdf.find("/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Im2 7 0 R /Im3 8 0 R >> >>"),
            std::string::npos);
  const auto file = write_temp("sample.pdf", pdf);
  // run gives back whether the command succeeded, plus its output. Each path is wrapped in single
  // quotes for the shell.
  const auto [checked, check] = run("qpdf --check '" + file.string() + "'");
  EXPECT_TRUE(checked) << check;
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;
  const auto [read, info] = run("pdfinfo '" + file.string() + "'");
  EXPECT_TRUE(read) << info;
  EXPECT_NE(info.find("850.394 x 566.929 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.4"), std::string::npos) << info;
}

// Writes a page holding only the CMYK JPEG and checks the image dictionary and where the picture
// lands on the page.
TEST(PdfWriter, CmykJpegIsDecodedInverted) {
  Drawing page = read_svg(std::string(kHead) + image_element(data_url("image/jpg", cmyk_jpeg()), 0, 0, 10, 10) +
                          "</svg>")
                     .drawing;
  const PdfResult pdf = write_pdf(std::span<const Drawing>(&page, 1), 0.1);
  EXPECT_EQ(pdf.skipped, 0);
  // The Decode array maps each of the four components from 1 down to 0, so the stored values are
  // drawn inverted.
  EXPECT_NE(pdf.pdf.find("/Width 3 /Height 2 /ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /BitsPerComponent 8 "
                         "/Filter /DCTDecode /Length 26 >>"),
            std::string::npos);
  // 10 mm is 28.346 pt. PDF's origin is the bottom left, so a picture at SVG y = 0 sits at page
  // height 566.929 minus its own 28.346, which is 538.583.
  EXPECT_NE(pdf.pdf.find("q\n28.346 0 0 28.346 0 538.583 cm\n/Im1 Do\nQ\n"), std::string::npos) << pdf.pdf;
}

// Draws the same SVG twice, from the written PDF with pdftoppm and from the SVG with rsvg-convert,
// both in grey at 600 × 400, and compares them pixel by pixel.
TEST(PdfWriter, PdftoppmDrawsWhatRsvgConvertDraws) {
  if (!have_pdf_tools() || !testing::have_program("rsvg-convert")) GTEST_SKIP() << "a PDF or SVG reader is missing";
  // An 8 × 8 RGB picture stretched over a 40 mm square on the picture layer.
  const std::string svg =
      sample_svg(image_element(data_url("image/png", png_bytes(PNG_FORMAT_RGB, 8, 8)), 150, 100, 40, 40));
  const ExportBundle bundle = export_as(svg, "pdf");
  ASSERT_FALSE(bundle.error);
  const auto pdf = write_temp("drawn.pdf", bundle.file.data);
  const auto svg_file = write_temp("drawn.svg", svg);
  // With -singlefile, pdftoppm writes "<root>.pgm"; the root is the PDF's own path, which is why
  // the PGM is read from pdf.string() + ".pgm". 600 × 400 keeps the page's 3:2 shape.
  ASSERT_TRUE(run("pdftoppm -gray -singlefile -scale-to-x 600 -scale-to-y 400 '" + pdf.string() + "' '" +
                  pdf.string() + "'").first);
  // -b white draws onto an opaque white background, so both pictures have the same white where
  // nothing is drawn.
  ASSERT_TRUE(run("rsvg-convert -b white -w 600 -h 400 -o '" + svg_file.string() + ".png' '" + svg_file.string() + "'").first);
  int pw = 0, ph = 0, sw = 0, sh = 0;
  const std::vector<int> from_pdf = grey_of_pgm(pdf.string() + ".pgm", pw, ph);
  const std::vector<int> from_svg = grey_of_png(slurp(svg_file.string() + ".png"), sw, sh);
  ASSERT_EQ(pw, 600);
  ASSERT_EQ(ph, 400);
  ASSERT_EQ(from_pdf.size(), from_svg.size());
  // total sums the absolute grey differences, far counts pixels that differ by more than 96
  // levels, and dark counts pixels below mid-grey in the PDF's drawing.
  long total = 0, far = 0, dark = 0;
  for (std::size_t i = 0; i < from_pdf.size(); ++i) {
    const int d = std::abs(from_pdf[i] - from_svg[i]);
    total += d;
    far += d > 96;
    dark += from_pdf[i] < 128;
  }
  EXPECT_GT(dark, 20000);  // the engraved area and the picture are drawn at all
  // Antialiasing differs between the two renderers. The mean difference must stay under 3 levels,
  // and at most 1 % of the 240,000 pixels (2,400) may differ strongly.
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(from_pdf.size()), 3.0);
  EXPECT_LT(static_cast<double>(far) / static_cast<double>(from_pdf.size()), 0.01);
}

// Two 150 × 200 mm sheets side by side are written as one PDF with two pages, or, with split set,
// as one file per sheet in a zip.
TEST(PdfWriter, SheetsArePagesOrFiles) {
  Drawing drawing = read_svg(sample_svg("")).drawing;
  drawing.sheets = {{0, 0, 150, 200, {}}, {150, 0, 150, 200, {}}};
  ExportSettings settings;
  settings.format = "pdf";
  settings.merge = false;
  const ExportBundle one = export_drawing(drawing, settings, "two");
  ASSERT_FALSE(one.error);
  EXPECT_EQ(one.count, 1);
  // /Count 2 is the page count in the PDF's page tree.
  EXPECT_NE(one.file.data.find("/Count 2"), std::string::npos);
  EXPECT_TRUE(one.notes.empty());
  // Only split changes between the two exports, so the count of 2 and the zip name come from split
  // alone.
  settings.split = true;
  const ExportBundle zip = export_drawing(drawing, settings, "two");
  EXPECT_EQ(zip.count, 2);
  EXPECT_EQ(zip.file.name, "two-sheets.zip");
  // qpdf checks the two-page file only when it is installed; the checks above run either way.
  if (!testing::have_program("qpdf")) return;
  const auto file = write_temp("two.pdf", one.file.data);
  EXPECT_TRUE(run("qpdf --check '" + file.string() + "'").first);
}

TEST(Lbrn2Writer, CutSettingsAndShapes) {
  // Three layers: a numbered green cut, a named blue layer holding a line and a text, and an
  // unnamed orange filled layer whose triangle returns to its start without Z.
  const std::string svg = std::string(kHead) +
                          R"svg(<g inkscape:groupmode="layer" inkscape:label="03 Inner cuts" fill="none" stroke="#00E000">)svg"
                          R"svg(<path d="M 10 10 L 20 10 L 20 20 Z"/></g>)svg"
                          R"svg(<g inkscape:groupmode="layer" inkscape:label="Fold &amp; mark" fill="none" stroke="#0000A0">)svg"
                          R"svg(<path d="M 0 0 L 5 5"/><text x="1" y="1">t</text></g>)svg"
                          R"svg(<g inkscape:groupmode="layer" inkscape:label="" fill="#FF8000">)svg"
                          R"svg(<path d="M 1 1 L 2 1 L 2 2 L 1 1"/></g></svg>)svg";
  LaserSettings laser;
  // In the expected XML, speed 20 and power 80 appear, power as both maxPower and minPower, and
  // 1.6 passes are written as numPasses 2.
  laser.cut = LaserSetting{20, 80, 1.6};
  const Lbrn2Result result = write_lbrn2(read_svg(svg).drawing, laser);
  // The text is the one skipped object. Only the cut layer receives speed and power, so set counts
  // 1.
  EXPECT_EQ(result.shapes, 3);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.set, 1);
  // Indices follow the labels: "03" gives 3, the named layer 9, and the empty label 5 with the
  // name C05. Priority follows layer order. Vertices flip y against the 200 mm page, so SVG (10,
  // 10) becomes V10 190. The filled triangle's repeated start point is not written again; an L2 0
  // closes it instead.
  EXPECT_EQ(result.xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<LightBurnProject AppVersion=\"1.0.00\" FormatVersion=\"1\" MaterialHeight=\"0\" MirrorX=\"False\" "
            "MirrorY=\"False\">\n"
            "    <CutSetting type=\"Cut\">\n        <index Value=\"3\"/>\n        <name Value=\"03 Inner cuts\"/>\n"
            "        <priority Value=\"0\"/>\n        <speed Value=\"20\"/>\n        <maxPower Value=\"80\"/>\n"
            "        <minPower Value=\"80\"/>\n        <numPasses Value=\"2\"/>\n    </CutSetting>\n"
            "    <CutSetting type=\"Cut\">\n        <index Value=\"9\"/>\n        <name Value=\"Fold &amp; mark\"/>\n"
            "        <priority Value=\"1\"/>\n    </CutSetting>\n"
            "    <CutSetting type=\"Scan\">\n        <index Value=\"5\"/>\n        <name Value=\"C05\"/>\n"
            "        <priority Value=\"2\"/>\n    </CutSetting>\n"
            "    <Shape Type=\"Path\" CutIndex=\"3\">\n        <XForm>1 0 0 1 0 0</XForm>\n"
            "        <VertList>V10 190V20 190V20 180</VertList>\n        <PrimList>L0 1L1 2L2 0</PrimList>\n"
            "    </Shape>\n"
            "    <Shape Type=\"Path\" CutIndex=\"9\">\n        <XForm>1 0 0 1 0 0</XForm>\n"
            "        <VertList>V0 200V5 195</VertList>\n        <PrimList>L0 1</PrimList>\n    </Shape>\n"
            "    <Shape Type=\"Path\" CutIndex=\"5\">\n        <XForm>1 0 0 1 0 0</XForm>\n"
            "        <VertList>V1 199V2 199V2 198</VertList>\n        <PrimList>L0 1L1 2L2 0</PrimList>\n"
            "    </Shape>\n</LightBurnProject>\n");
  // The blue stroked layer counts as a score and the filled layer as an engrave.
  EXPECT_EQ(lbrn2_operation(read_svg(svg).drawing.layers[1]), Operation::score);
  EXPECT_EQ(lbrn2_operation(read_svg(svg).drawing.layers[2]), Operation::engrave);
}

// The material's laser settings, as its record gives them, reach the LightBurn file the bundle writes.
TEST(Lbrn2Writer, MaterialSettingsReachTheBundle) {
  // A score layer and an outline cut layer, so a settings record can fill at most two CutSettings.
  const std::string svg = std::string(kHead) +
                          R"svg(<g inkscape:groupmode="layer" inkscape:label="01 Score lines" fill="none" stroke="#0000FF">)svg"
                          R"svg(<path d="M 0 0 L 5 5"/></g>)svg"
                          R"svg(<g inkscape:groupmode="layer" inkscape:label="02 Outline cut" fill="none" stroke="#FF0000">)svg"
                          R"svg(<path d="M 10 10 L 20 10 L 20 20 Z"/></g></svg>)svg";
  struct Case {
    Json laser;
    int set;
    std::string wanted;  // in the file when a row is taken
  };
  // Case one fills both layers; the cut row is the second layer, hence priority 1. Case two clamps
  // power 140 to 100 and raises 0.2 passes to 1. Case three has a speed of 0, a score row that is
  // a string, and an engrave row with no engrave layer to take it. Case four is an array rather
  // than an object. The last two set nothing.
  const Case cases[] = {
      {Json::parse(R"({"cut": {"speed": 12, "power": 65, "passes": 2}, "score": {"speed": 150, "power": 20, "passes": 1}})"), 2,
       "<name Value=\"02 Outline cut\"/>\n        <priority Value=\"1\"/>\n        <speed Value=\"12\"/>\n"
       "        <maxPower Value=\"65\"/>\n        <minPower Value=\"65\"/>\n        <numPasses Value=\"2\"/>"},
      {Json::parse(R"({"cut": {"speed": 8, "power": 140, "passes": 0.2}})"), 1,
       "<speed Value=\"8\"/>\n        <maxPower Value=\"100\"/>\n        <minPower Value=\"100\"/>\n        <numPasses Value=\"1\"/>"},
      {Json::parse(R"({"cut": {"speed": 0, "power": 50}, "score": "fast", "engrave": {"speed": 300, "power": 10}})"), 0, ""},
      {Json::parse(R"([1, 2])"), 0, ""},
  };
  int ran = 0;
  for (const Case& c : cases) {
    ExportSettings settings;
    settings.format = "lbrn2";
    settings.laser = laser_settings_from_json(c.laser);
    const ExportBundle bundle = export_svg_file(svg, {}, settings, "box");
    ASSERT_FALSE(bundle.error) << c.laser.dump();
    EXPECT_EQ(write_lbrn2(read_svg(svg).drawing, settings.laser).set, c.set) << c.laser.dump();
    // When nothing is set, no <speed element may appear anywhere. Otherwise the case's whole
    // expected block must be present.
    const bool found = bundle.file.data.find(c.set == 0 ? "<speed" : c.wanted) != std::string::npos;
    EXPECT_EQ(found, c.set > 0) << c.laser.dump();
    ++ran;
  }
  // Confirms the loop ran every case; an ASSERT failure inside it would stop it early.
  EXPECT_EQ(ran, 4);
}

}  // namespace
}  // namespace corvane::writers
