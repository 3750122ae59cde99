// A scene played in a real window under an X server of its own: a background, a standing
// character, a sprite and a page of Japanese text typed out in the message window, read back from
// the screen. The mode key then goes to full screen and back, and the scene must look as before.
// The last screen is kept as build/screenshots/message_window.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "platform/system/headless.h"
#include "tests/support/build_dirs.h"
#include "tests/support/frame_harness.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/picture_support.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"

namespace {

using testing_support::FrameHarness;
using testing_support::VirtualDisplay;

constexpr int32_t kW = 800, kH = 600;

constexpr char kScene[] = R"(
act A
text mina: 　ミナ
text: 「おはよう。今日はいい天気だね」
text: 「どこかへ出かけようか」
scene 1/0 next=end jumps=0
  cg 0 0
  cg 1 1
  mes 1 0 %mina 3
  end
)";

// Character 0 is the narrator, 1 the speaker.
constexpr char kCharacterTable[] = "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93\nmina\n";

uint32_t Mix(uint32_t a, uint32_t b, int32_t t, int32_t n) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(ca + (cb - ca) * t / n) << shift;
  }
  return out;
}

// A sky over a meadow.
std::vector<uint32_t> Background() {
  std::vector<uint32_t> px(kW * kH);
  for (int32_t y = 0; y < kH; ++y) {
    const uint32_t c = y < 380 ? Mix(0xFF3C78C8, 0xFFB4D8F0, y, 380) : Mix(0xFF78B050, 0xFF3C7828, y - 380, 220);
    for (int32_t x = 0; x < kW; ++x) px[y * kW + x] = c;
  }
  return px;
}

// A sprite's picture: a plain square.
constexpr uint32_t kStar = 0xFFF0D040;

// A figure: a round head over a long dress, on a transparent picture.
constexpr uint32_t kDress = 0xFFC83C5A, kFace = 0xFFF5D2BE;
std::vector<uint32_t> Character(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  const int32_t cx = w / 2;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = x - cx, dy = y - 70;
      if (dx * dx + dy * dy < 55 * 55) {
        px[y * w + x] = kFace;
      } else if (y >= 120 && std::abs(dx) < 40 + (y - 120) * 80 / (h - 120)) {
        px[y * w + x] = kDress;
      }
    }
  }
  return px;
}

// The message window's chip sheet: the window's frame at the top left, the translucent backdrop
// below it, the rest empty.
std::vector<uint32_t> ChipSheet() {
  constexpr int32_t s = 1024;
  std::vector<uint32_t> px(s * s, 0);
  for (int32_t y = 0; y < 208; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      const bool edge = (x >= 6 && x < 729 && y >= 6 && y < 202) && (x < 9 || x >= 726 || y < 9 || y >= 199);
      if (edge) px[y * s + x] = 0xFFE0E8F8;
    }
  }
  for (int32_t y = 416; y < 612; ++y) {
    for (int32_t x = 0; x < 723; ++x) px[y * s + x] = 0xFF142440;
  }
  return px;
}

std::string Kg(int32_t w, int32_t h, const std::vector<uint32_t>& px) {
  return EncodeKG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data());
}

// Near-white pixels inside the text lines of the window: the glyphs drawn so far.
int TextPixels(const std::vector<uint32_t>& px) {
  int n = 0;
  for (int32_t y = 392 + 50; y < 392 + 170 && !px.empty(); ++y) {
    for (int32_t x = 30; x < 720; ++x) {
      const uint32_t p = px[y * kW + x];
      if (((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) > 220 && (p & 0xFF) > 220) ++n;
    }
  }
  return n;
}

class RealMessageWindow : public testing_support::RealDisplayGame {};

TEST_F(RealMessageWindow, JapaneseTextTypesOutOverTheSceneAndSurvivesTheModeKey) {
  FrameHarness& h = h_;
  const VirtualDisplay& display = this->display();

  auto members = testing_support::ScenarioMembers(kScene);
  testing_support::PutMember(&members, "charaid.tbl", kCharacterTable);
  testing_support::PutMember(&members, "bmp.tbl", "BG.BMP\rMINA.KG\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  h.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  h.WriteInstallFile("cg.fpk",
                     testing_support::ArchiveBytes({{"BG.BMP", testing_support::MakeBmp(kW, kH, 24, Background())}}));
  h.WriteInstallFile("kg.fpk", testing_support::ArchiveBytes({{"MINA.KG", Kg(300, 500, Character(300, 500))}}));
  const std::vector<uint32_t> star(32 * 32, kStar);
  h.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes(
                                     {{"MesChip.kg", Kg(1024, 1024, ChipSheet())}, {"STAR.KG", Kg(32, 32, star)}}));
  std::vector<fpk::MemberInput> voices{
      {"0000.ogg", testing_support::MakeOggTone(22050, 1, 2205, 440.0), fpk::Packing::kStored}};
  h.WriteInstallFile("CV01.FPK", testing_support::ArchiveBytes(voices));

  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.Scenario().settings.text_speed = 3;
  app.ApplyReadingSettings();
  ASSERT_TRUE(app.Scenario().script.Jump(0, 1, 0));
  app.SetStage(GAMESTAGE_SCRIPT);
  app.SetSubState(GAMESTAGE_SCRIPT, 0);

  // A sprite over the scene, in the upper bank.
  ASSERT_TRUE(app.LoadTexture("STAR.KG", 30, nullptr));
  const int32_t sprite = app.AllocSprite(1, 0);
  ASSERT_GE(sprite, 0);
  app.SetSpriteImage(1, sprite, 30, 720, 40, nullptr);

  // Into the page: a few characters typed.
  int frames = 0;
  while (app.Scenario().message_window.characters_shown < 4) {
    ASSERT_LT(++frames, 600) << "the page never started typing";
    h.Step();
  }
  const int early = TextPixels(testing_support::SettledClientScreen(h, display));

  // To the end of the page.
  while (app.GetSubState(GAMESTAGE_SCRIPT) != SCRIPT_PAGE_WAIT) {
    ASSERT_LT(++frames, 2000) << "the page never completed";
    h.Step();
  }
  h.Step(2);
  const std::vector<uint32_t> shown = testing_support::SettledClientScreen(h, display);
  ASSERT_FALSE(shown.empty());
  const int full = TextPixels(shown);
  EXPECT_GT(early, 0) << "no glyph on the screen while typing";
  EXPECT_GT(full, early * 2) << "the text did not grow as it typed out";

  // The scene under the window: the sky at the top, the character's face and dress at her place.
  const uint32_t sky = shown[10 * kW + 10];
  EXPECT_LT(sky & 0xFF, 0xD0u);
  EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << "the top of the screen is not sky blue";
  // Position 1 centres her at x 400 and stands her on the bottom edge (top at 600 - 500).
  EXPECT_EQ(shown[(100 + 70) * kW + 400], kFace);
  EXPECT_EQ(shown[(100 + 200) * kW + 400], kDress);
  EXPECT_EQ(shown[(40 + 16) * kW + 720 + 16], kStar);

  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, kH, shown.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/message_window.png", std::ios::binary) << png;

  // The mode key there and back: the same scene, text and all.
  app.ToggleScreenMode();
  h.Step(3);
  EXPECT_FALSE(app.Graphics().d3d.IsWindowed());
  app.ToggleScreenMode();
  h.Step(3);
  EXPECT_TRUE(app.Graphics().d3d.IsWindowed());
  const std::vector<uint32_t> again = testing_support::SettledClientScreen(h, display);
  ASSERT_EQ(again.size(), shown.size());
  int differing = 0;
  for (size_t i = 0; i < shown.size(); ++i) differing += again[i] != shown[i];
  // Only the page-end cursor may have moved on.
  EXPECT_LT(differing, 2000);
  EXPECT_EQ(TextPixels(again), full);
  EXPECT_TRUE(h.Boxes().empty());

  app.GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
