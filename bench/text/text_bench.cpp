// Text speed: shaping and outlining one line, laying it out as united regions (and as the path data
// the page gets), and welding a script word into one piece.
#include <benchmark/benchmark.h>

#include "studio/document/text/layout.h"
#include "studio/document/text/marks.h"
#include "studio/document/text/shaping.h"

namespace {

using namespace corvane::text;

constexpr const char* kForty = "The quick brown fox jumps over a lazy do";  // 40 characters

FontLibrary& fonts() {
  static FontLibrary library(font_folder_reader(CORVANE_SOURCE_FONTS_DIR), nullptr);
  return library;
}

FontPtr font(const char* id) { return fonts().get(id).font; }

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

// What one text_layout command does past its arguments: a fresh engine (only the font is cached), the
// layout of the line and its path data.
void LayoutFortyCharactersAsPathData(benchmark::State& state) {
  font("fredoka");
  for (auto _ : state) {
    TextEngine engine([](std::string_view id) { return fonts().get(id); });
    benchmark::DoNotOptimize(layout_path_data(layout_text(engine, kForty, "fredoka", 10, {})));
  }
}
BENCHMARK(LayoutFortyCharactersAsPathData)->Unit(benchmark::kMillisecond);

// Long lines: a run of overlapping capitals, and ordinary words, unite glyph by glyph into one line.
void ShapedLineOfWs(benchmark::State& state) {
  const auto fredoka = font("fredoka");
  const std::string text(std::size_t(state.range(0)), 'W');
  for (auto _ : state) benchmark::DoNotOptimize(make_shaped_line(*fredoka, text, 10, 0));
}
BENCHMARK(ShapedLineOfWs)->Arg(40)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void ShapedLineOfWords(benchmark::State& state) {
  const auto fredoka = font("fredoka");
  std::string text;
  while (text.size() < std::size_t(state.range(0))) text += std::string(kForty) + " ";
  text.resize(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(make_shaped_line(*fredoka, text, 10, 0));
}
BENCHMARK(ShapedLineOfWords)->Arg(2000)->Unit(benchmark::kMillisecond);

void WeldScriptWord(benchmark::State& state) {
  const auto vibes = font("great-vibes");
  const auto line = make_shaped_line(*vibes, "Friendship", 30, 0);
  for (auto _ : state) benchmark::DoNotOptimize(weld(line.regions, {1.0}));
  state.counters["pieces"] = double(line.regions.size());
}
BENCHMARK(WeldScriptWord)->Unit(benchmark::kMillisecond);

}  // namespace
