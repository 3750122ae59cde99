// Cost of message text: the first frame of a page rasterises each character not seen before, later
// frames only look glyphs up in the cache.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/font/font.h"
#include "platform/system/codepage.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

// Four lines of a typical page.
std::string Page() {
  return Sjis(
      "「おはようございます。今日はいい天気ですね」"
      "彼女はそう言って、窓の外を眺めた。遠くの山に雲がかかっている。"
      "――そういえば、昨日の約束をまだ果たしていなかった。"
      "僕は鞄を手に取り、静かに部屋を出た。");
}

// One character not seen before, on a font already in use: what each new character of a page costs
// on its first frame.
void BM_NewCharacter(benchmark::State& state) {
  const std::string face = Sjis("ＭＳ ゴシック");
  const auto style = static_cast<plat::GlyphStyle>(state.range(1));
  std::unique_ptr<plat::Font> font;
  uint32_t code = 0;
  for (auto _ : state) {
    if (font == nullptr || code > 0x9872) {  // through the first level of kanji, then a fresh font
      state.PauseTiming();
      font = plat::Font::Create({face, static_cast<int>(state.range(0))});
      font->GetGlyph(0x82A0, style);
      code = 0x889F;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(&font->GetGlyph(code, style));
    code = (code & 0xFF) == 0xFC ? (code & 0xFF00) + 0x140 : code + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewCharacter)->ArgsProduct({{13, 27, 54}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_LaterFrameOfAPage(benchmark::State& state) {
  const std::string page = Page();
  auto font = plat::Font::Create({Sjis("ＭＳ ゴシック"), static_cast<int>(state.range(0))});
  const auto style = static_cast<plat::GlyphStyle>(state.range(1));
  font->TextWidth(page, style);
  for (auto _ : state) benchmark::DoNotOptimize(font->TextWidth(page, style));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.size() / 2));
  state.counters["rasterisations"] = static_cast<double>(font->RasterisationCount());
}
BENCHMARK(BM_LaterFrameOfAPage)->ArgsProduct({{13, 27, 54}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
