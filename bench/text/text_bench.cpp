// Text speed: shaping and outlining one line, laying it out as united regions, and welding a script
// word into one piece.
#include <benchmark/benchmark.h>

#include "studio/document/text/layout.h"
#include "studio/document/text/marks.h"
#include "studio/document/text/shaping.h"

namespace {

using namespace corvane::text;

constexpr const char* kForty = "The quick brown fox jumps over a lazy do";  // 40 characters

FontPtr font(const char* id) {
  static FontLibrary fonts(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  return fonts.get(id).font;
}

void ShapeAndOutlineFortyCharacters(benchmark::State& state) {
  const auto fredoka = font("fredoka");
  for (auto _ : state) benchmark::DoNotOptimize(shape_text(*fredoka, kForty, {DirectionChoice::automatic, 10}));
}
BENCHMARK(ShapeAndOutlineFortyCharacters)->Unit(benchmark::kMillisecond);

void ShapedLineFortyCharactersUnited(benchmark::State& state) {
  const auto fredoka = font("fredoka");
  for (auto _ : state) benchmark::DoNotOptimize(make_shaped_line(*fredoka, kForty, 10, 0));
}
BENCHMARK(ShapedLineFortyCharactersUnited)->Unit(benchmark::kMillisecond);

void WeldScriptWord(benchmark::State& state) {
  const auto vibes = font("great-vibes");
  const auto line = make_shaped_line(*vibes, "Friendship", 30, 0);
  for (auto _ : state) benchmark::DoNotOptimize(weld(line.regions, {1.0}));
  state.counters["pieces"] = double(line.regions.size());
}
BENCHMARK(WeldScriptWord)->Unit(benchmark::kMillisecond);

}  // namespace
