// Cost of the message window on the render thread: a full page with name plate and ruby, drawn
// from the chip sheet and the font slots on the software device, for each font kind. After the
// first frame no character is rasterised again.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/system/codepage.h"

namespace {

// Converts UTF-8 text to code page 932, the form in which the window's lines and name plate are
// passed below.
std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

// The device and the chip sheet are made on the first call only. Later calls, one per argument
// pair, only switch the font kind, recreate the fonts and refill the window.
bool SetUpWindow(bool smooth, bool chip_drawn) {
  CMorvane* app = GetMorvane();
  CD3D9& d3d = app->Graphics().d3d;
  if (!d3d.IsCreated()) {
    app->SetDefaultSettings();
    d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8);
    if (d3d.EnumAdapters() < 1 || !d3d.CreateDevice(0, true, 1)) return false;
    CDD9Texture* chips = app->GetTexture(5);
    std::vector<uint32_t> sheet(1024u * 1024u);
    // Each pixel is opaque, with its low 24 bits taken from its index times a fixed constant
    // shifted right by 8, so the sheet has no flat areas.
    for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    if (!chips->Create(&d3d, 1024, 1024, false, false, plat::kFmtA8R8G8B8)) return false;
    for (const TextureTile& t : chips->GetTiles())
      _TextureLoad(&d3d, t.colour, t.alpha,
                   PictureRegion{1024, 1024, sheet.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()});
  }
  // smooth picks the font kind that the label names smooth or glyph bitmap. The fonts are
  // recreated after the name is set, so each argument pair draws with its own kind.
  app->Scenario().ini_config.d3dxfont = smooth;
  app->SetFontName(app->Scenario().settings.font_face, true);
  if (!app->CreateFonts()) return false;
  MessageWindow& w = app->Handoff().render_message_window;
  w.Clear();
  w.visible = 1;
  w.chip_drawn = chip_drawn;
  w.SetLine(0, Sjis("「おはようございます。今日はいい[x:てんき]天気[/]ですね」").c_str());
  w.SetLine(1, Sjis("彼女はそう言って、窓の外を眺めた。遠くの山に雲がかかっている。").c_str());
  w.SetLine(2, Sjis("――そういえば、昨日の[x:やくそく]約束[/]をまだ果たしていなかった。").c_str());
  w.SetLine(3, Sjis("僕は鞄を手に取り、静かに部屋を出た。").c_str());
  w.SetNamePlate(Sjis("名前").c_str());
  w.page_complete = 1;
  w.hover_id = 2;
  w.option_notice = 0;
  return true;
}

void BM_MessageWindowFrame(benchmark::State& state) {
  const bool smooth = state.range(0) != 0, chip_drawn = state.range(1) != 0;
  if (!SetUpWindow(smooth, chip_drawn)) {
    state.SkipWithError("no device or fonts");
    return;
  }
  CMorvane* app = GetMorvane();
  CD3D9& d3d = app->Graphics().d3d;
  // Each pass draws one frame of the window layer between BeginScene and EndScene, on the device
  // and fonts set up above.
  for (auto _ : state) {
    d3d.BeginScene();
    app->RenderMessageWindowLayer();
    d3d.EndScene();
  }
  state.SetLabel(std::string(smooth ? "smooth" : "glyph bitmap") + (chip_drawn ? ", whole window" : ", text only"));
}
// ArgsProduct runs all four pairs: each font kind, with the whole window drawn or the text only.
BENCHMARK(BM_MessageWindowFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
