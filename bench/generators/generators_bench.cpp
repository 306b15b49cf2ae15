// Build, checks and arrangement of every built generator's default design (what the editor does after
// each change; the budget before a build moves off the main thread is 30 ms), and its cut file's SVG.
#include <benchmark/benchmark.h>

#include "studio/document/text/font_file.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/registry/registry.h"

namespace {

using namespace corvane::generators;

// The fonts stay loaded between builds, as in the studio.
corvane::text::FontLibrary& fonts() {
  static corvane::text::FontLibrary library(corvane::text::font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  return library;
}

void DefaultDesign(benchmark::State& state) {
  const Definition& d = *built_definitions()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(d.id);
  const corvane::model::DesignParams params = merge(d, corvane::Json::object());
  const BuildContext context{&fonts()};
  for (auto _ : state) benchmark::DoNotOptimize(arrange_generator(d, params, context));
}
BENCHMARK(DefaultDesign)
    ->DenseRange(0, static_cast<int>(built_definitions().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void DefaultDesignSvg(benchmark::State& state) {
  const Definition& d = *built_definitions()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(d.id);
  const Arranged a = arrange_generator(d, merge(d, corvane::Json::object()), {&fonts()});
  for (auto _ : state) benchmark::DoNotOptimize(export_generator(d, a, {}));
}
BENCHMARK(DefaultDesignSvg)->DenseRange(0, static_cast<int>(built_definitions().size()) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
