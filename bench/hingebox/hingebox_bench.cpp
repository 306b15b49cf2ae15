// Build, checks and arrangement of the default box, and of every preset.
#include <benchmark/benchmark.h>

#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/presets.h"

namespace {

using namespace corvane::hingebox;

void DefaultBox(benchmark::State& state) {
  const BoxParams p = defaults();
  for (auto _ : state) {
    const Arranged a = arrangeHinge(p);
    benchmark::DoNotOptimize(boxChecks(a));
  }
}
BENCHMARK(DefaultBox);

void Preset(benchmark::State& state) {
  const HingePreset& preset = hingePresets()[static_cast<std::size_t>(state.range(0))];
  const BoxParams p = presetParams(preset);
  state.SetLabel(std::string(preset.id));
  for (auto _ : state) {
    const Arranged a = arrangeHinge(p);
    benchmark::DoNotOptimize(boxChecks(a));
  }
}
BENCHMARK(Preset)->DenseRange(0, 57);

}  // namespace
