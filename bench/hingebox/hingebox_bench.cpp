// Build, checks, arrangement and the cut file's SVG of the default box (also with text under it), and
// of every preset: what the editor does after each change and on export; the box as DXF, PDF and
// LightBurn files, and its merged SVG as the command line exports it.
#include <benchmark/benchmark.h>

#include "studio/document/text/font_file.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/presets.h"

namespace {

using namespace corvane::hingebox;

void build_check_arrange_draw(benchmark::State& state, const BoxParams& p, const BuildContext& context = {}) {
  for (auto _ : state) {
    const Arranged a = arrange_hinge(p, context);
    benchmark::DoNotOptimize(box_checks(a));
    benchmark::DoNotOptimize(export_svg(a));
  }
}

void DefaultBox(benchmark::State& state) { build_check_arrange_draw(state, defaults()); }
BENCHMARK(DefaultBox)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Two lines set, shrunk and engraved on every build; the fonts stay loaded between builds, as in
// the studio.
void DefaultBoxWithText(benchmark::State& state) {
  corvane::text::FontLibrary fonts(corvane::text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  BoxParams p = defaults();
  p.baseText = "Made for Ada\nwith love";
  build_check_arrange_draw(state, p, {&fonts});
}
BENCHMARK(DefaultBoxWithText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void DefaultBoxSvgOnly(benchmark::State& state) {
  const Arranged a = arrange_hinge(defaults());
  for (auto _ : state) benchmark::DoNotOptimize(export_svg(a));
}
BENCHMARK(DefaultBoxSvgOnly)->Unit(benchmark::kMillisecond);

// The default box's file in each vector format from its arrangement: the writer with the page plan,
// without the shared-line merge (measured on its own in writers_bench).
void DefaultBoxFile(benchmark::State& state, const char* format) {
  const Arranged a = arrange_hinge(defaults());
  ExportRequest request;
  request.format = format;
  request.merge = false;
  for (auto _ : state) benchmark::DoNotOptimize(export_box(a, request));
}
BENCHMARK_CAPTURE(DefaultBoxFile, dxf, "dxf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DefaultBoxFile, pdf, "pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DefaultBoxFile, lbrn2, "lbrn2")->Unit(benchmark::kMillisecond);

// The default box's SVG as `corvane-cli export hinge --format svg` writes it: with the merge.
void DefaultBoxMergedSvg(benchmark::State& state) {
  const Arranged a = arrange_hinge(defaults());
  ExportRequest request;
  request.format = "svg";
  for (auto _ : state) benchmark::DoNotOptimize(export_box(a, request));
}
BENCHMARK(DefaultBoxMergedSvg)->Unit(benchmark::kMicrosecond);

void Preset(benchmark::State& state) {
  const HingePreset& preset = hinge_presets()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(preset.id));
  build_check_arrange_draw(state, preset_params(preset));
}
BENCHMARK(Preset)->DenseRange(0, 57)->Unit(benchmark::kMillisecond);

}  // namespace
