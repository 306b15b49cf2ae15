// The generator SVG of n parts of 200 points each (linear in points); the shared-line merge of a grid
// of touching parts, read back from SVG text (as for a file from outside) and on the drawing the
// writers build; the export bundle (SVG with merge, PNG) from the drawing and from its SVG text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "studio/document/writers/dxf_reader.h"
#include "studio/document/writers/dxf_writer.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/generator_svg.h"
#include "studio/document/writers/svg_scene.h"

namespace {

using namespace corvane;

// Parts in a grid, each a 200-point ring of radius 9 in a 20 mm cell.
model::Layout ring_layout(int parts, int points) {
  model::Layout layout;
  const int columns = static_cast<int>(std::ceil(std::sqrt(parts)));
  layout.width = layout.height = columns * 20.0;
  for (int p = 0; p < parts; ++p) {
    model::LayoutItem item;
    item.i = p;
    item.pt.id = "p" + std::to_string(p);
    item.pt.name = "Part " + std::to_string(p);
    model::Polygon ring;
    for (int k = 0; k < points; ++k) {
      const double a = 2 * std::numbers::pi * k / points;
      ring.push_back({10 + 9 * std::cos(a), 10 + 9 * std::sin(a)});
    }
    item.pt.outline = {ring};
    item.pt.bbox = model::bounding_box(item.pt.outline);
    item.ox = (p % columns) * 20.0;
    item.oy = (p / columns) * 20.0;
    layout.items.push_back(std::move(item));
  }
  return layout;
}

void GeneratorSvg(benchmark::State& state) {
  const model::Layout layout = ring_layout(static_cast<int>(state.range(0)), 200);
  for (auto _ : state) benchmark::DoNotOptimize(writers::gen_svg(layout, {}));
  state.SetComplexityN(state.range(0) * 200);
}
BENCHMARK(GeneratorSvg)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// n touching 20 mm squares, each edge split into 50 segments.
model::Layout square_layout(int parts) {
  model::Layout layout;
  const int columns = 25;
  layout.width = layout.height = columns * 20.0;
  for (int p = 0; p < parts; ++p) {
    model::LayoutItem item;
    item.i = p;
    item.pt.id = "s" + std::to_string(p);
    model::Polygon square;
    const double x = (p % columns) * 20.0, y = (p / columns) * 20.0;
    for (int k = 0; k < 50; ++k) square.push_back({x + k * 0.4, y});
    for (int k = 0; k < 50; ++k) square.push_back({x + 20, y + k * 0.4});
    for (int k = 0; k < 50; ++k) square.push_back({x + 20 - k * 0.4, y + 20});
    for (int k = 0; k < 50; ++k) square.push_back({x, y + 20 - k * 0.4});
    item.pt.outline = {square};
    layout.items.push_back(std::move(item));
  }
  return layout;
}

void ReadAndMerge(benchmark::State& state) {
  const std::string svg = writers::gen_svg(square_layout(static_cast<int>(state.range(0))), {});
  for (auto _ : state) {
    writers::SvgReadResult read = writers::read_svg(svg);
    benchmark::DoNotOptimize(writers::merge_shared_cuts(read.drawing));
  }
}
BENCHMARK(ReadAndMerge)->Arg(500)->Unit(benchmark::kMillisecond);

// The same merge on the drawing, built from the layout each time.
void DrawingMerge(benchmark::State& state) {
  const model::Layout layout = square_layout(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    writers::Drawing drawing = writers::gen_drawing(layout, {});
    benchmark::DoNotOptimize(writers::merge_shared_cuts(drawing));
  }
}
BENCHMARK(DrawingMerge)->Arg(500)->Unit(benchmark::kMillisecond);

// The export bundle of the squares (merged SVG, or a 72 dpi PNG) from the drawing (range 1) or from
// the drawing's SVG text, read back first (range 0).
void ExportBundle(benchmark::State& state, const char* format) {
  const model::Layout layout = square_layout(static_cast<int>(state.range(0)));
  writers::ExportSettings settings;
  settings.format = format;
  settings.dpi = 72;
  for (auto _ : state) {
    if (state.range(1) == 1)
      benchmark::DoNotOptimize(writers::export_drawing(writers::gen_drawing(layout, {}), settings, "bench"));
    else
      benchmark::DoNotOptimize(writers::export_svg_file(writers::gen_svg(layout, {}), layout.sheets, settings, "bench"));
  }
}
BENCHMARK_CAPTURE(ExportBundle, svg, "svg")->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportBundle, png, "png")->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);

// Reading a DXF of about 10 MB: 950 rings of 200 points as the DXF writer writes them. The peak
// resident size (VmHWM) is reported; run this benchmark alone to read it as the reader's own.
long peak_kib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

void ReadDxf10MB(benchmark::State& state) {
  const std::string dxf = writers::write_dxf(writers::gen_drawing(ring_layout(950, 200), {}), false).dxf;
  for (auto _ : state) benchmark::DoNotOptimize(writers::read_dxf(dxf));
  state.counters["file_MB"] = static_cast<double>(dxf.size()) / 1e6;
  state.counters["peak_RSS_MB"] = static_cast<double>(peak_kib()) * 1024 / 1e6;
}
BENCHMARK(ReadDxf10MB)->Unit(benchmark::kMillisecond);

}  // namespace
