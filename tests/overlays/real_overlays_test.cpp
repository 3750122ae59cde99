// The overlays, the picture cut-in and the calendar in a real window under an X server of its own:
// a scene with the date plate, a picture that flew in from the right and rests in the middle and
// stars twinkling around the right-hand position, then petals falling in their place, read back
// from the screen. The screens are kept as build/screenshots/overlays.png and overlays_petals.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/picture_support.h"
#include "tests/support/real_display_game.h"
#include "tests/support/scenario_data.h"

namespace {

using testing_support::FrameHarness;
using testing_support::VirtualDisplay;

constexpr int32_t kW = 800, kH = 600;

constexpr char kScene[] = R"(
act A
text: page
scene 1/0 next=end jumps=0
  cg 0
  flag 21 7
  flag 22 14
  flag 20 1
  misc 72 3
  misc 73 4
  misc 21 2
  cutin 1 1 4
  mes 0 0 0 1
  end
)";

constexpr uint32_t kSky = 0xFF5080B0, kGround = 0xFF406830;
constexpr uint32_t kPicture = 0xFFE8A040, kPictureEdge = 0xFF603010;
constexpr uint32_t kPlate = 0xFFF4ECD8, kInk = 0xFF283040;
constexpr uint32_t kPetal = 0xFFF8C0D8;

std::string Kg(int32_t w, int32_t h, const std::vector<uint32_t>& px) {
  return EncodeKG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data());
}

void Fill(std::vector<uint32_t>* px, int32_t stride, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
  for (int32_t y = t; y < b; ++y) {
    for (int32_t x = l; x < r; ++x) (*px)[static_cast<size_t>(y) * stride + x] = c;
  }
}

// Seven-segment digits in 21 x 22 cells.
void Digit(std::vector<uint32_t>* px, int32_t stride, int32_t left, int32_t top, int32_t d) {
  static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const uint8_t s = kSegments[d];
  const int32_t l = left + 4, r = left + 16, t = top + 2, m = top + 10, b = top + 19;
  if (s & 0x01) Fill(px, stride, l, t, r, t + 2, kInk);
  if (s & 0x02) Fill(px, stride, r - 2, t, r, m + 1, kInk);
  if (s & 0x04) Fill(px, stride, r - 2, m, r, b, kInk);
  if (s & 0x08) Fill(px, stride, l, b - 2, r, b, kInk);
  if (s & 0x10) Fill(px, stride, l, m, l + 2, b, kInk);
  if (s & 0x20) Fill(px, stride, l, t, l + 2, m + 1, kInk);
  if (s & 0x40) Fill(px, stride, l, m - 1, r, m + 1, kInk);
}

// The message window's sheet with the calendar's chips where the engine cuts them.
std::vector<uint32_t> ChipSheet() {
  constexpr int32_t s = 1024;
  std::vector<uint32_t> px(s * s, 0);
  Fill(&px, s, 723, 416, 1012, 526, 0xE0203048);  // plate kind 0: a translucent panel
  Fill(&px, s, 727, 420, 1008, 522, kPlate);
  for (int32_t d = 0; d < 10; ++d) Digit(&px, s, 967, 22 * d, d);
  for (int32_t w = 0; w < 7; ++w)
    Fill(&px, s, 990, 26 * w + 3, 1012, 26 * w + 23, 0xFF000000 | (0x30 * w) << 16 | 0x4060C0);
  for (int32_t n = 0; n < 9; ++n) {
    const int32_t l = 800 + 68 * (n % 3), t = 334 + 21 * (n / 3);
    Fill(&px, s, l + 2, t + 3, l + 66, t + 18, 0xFFC05030);
  }
  for (int32_t n = 1; n <= 9; ++n) Fill(&px, s, 757, 638 + 21 * (n - 1), 884, 655 + 21 * (n - 1), 0xFF30A060);
  return px;
}

std::vector<uint32_t> Scene() {
  std::vector<uint32_t> px(kW * kH, kSky);
  Fill(&px, kW, 0, 400, kW, kH, kGround);
  return px;
}

std::vector<uint32_t> PictureCutIn() {
  std::vector<uint32_t> px(240 * 160, kPictureEdge);
  Fill(&px, 240, 6, 6, 234, 154, kPicture);
  return px;
}

std::vector<uint32_t> Petals() {
  std::vector<uint32_t> px(200 * 143, 0);
  for (int32_t y = 0; y < 143; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const int32_t cx = x % 10 - 5, cy = y % 10 - 5;
      if (cx * cx + cy * cy < 20) px[static_cast<size_t>(y) * 200 + x] = kPetal;
    }
  }
  return px;
}

std::vector<uint32_t> Star() {
  std::vector<uint32_t> px(38 * 38, 0);
  for (int32_t y = 0; y < 38; ++y) {
    for (int32_t x = 0; x < 38; ++x) {
      const int32_t dx = std::abs(x - 19), dy = std::abs(y - 19);
      if (dx * dy < 12 && dx + dy < 19) px[static_cast<size_t>(y) * 38 + x] = 0xFFFFF0A0;
    }
  }
  return px;
}

class RealOverlays : public testing_support::RealDisplayGame {};

void SavePng(const std::vector<uint32_t>& px, const char* name) {
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(kW, kH, px.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/" + name, std::ios::binary) << png;
}

TEST_F(RealOverlays, DatePlateRestingPictureStarsAndPetalsOnTheScreen) {
  FrameHarness& h = h_;
  auto members = testing_support::ScenarioMembers(kScene);
  testing_support::PutMember(&members, "charaid.tbl", "narrator\n");
  testing_support::PutMember(&members, "bmp.tbl", "BG.BMP\rPICTURE.KG\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  h.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  h.WriteInstallFile("cg.fpk", testing_support::ArchiveBytes({{"BG.BMP", testing_support::MakeBmp(kW, kH, 24, Scene())},
                                                              {"PICTURE.KG", Kg(240, 160, PictureCutIn())}}));
  h.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({{"MesChip.kg", Kg(1024, 1024, ChipSheet())},
                                                                {"star.kg", Kg(38, 38, Star())},
                                                                {"hanachip.kg", Kg(200, 143, Petals())}}));
  ASSERT_TRUE(h.Start());
  CMorvane& app = h.App();
  app.Scenario().settings.text_speed = 0;
  app.ApplyReadingSettings();
  app.InitNewGame();
  ASSERT_TRUE(app.Scenario().script.Jump(0, 1, 0));
  app.SetStage(GAMESTAGE_SCRIPT);
  app.SetSubState(GAMESTAGE_SCRIPT, 0);
  int frames = 0;
  while (
      !(app.Stages().stage_record.stage == GAMESTAGE_SCRIPT && app.GetSubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_WAIT)) {
    ASSERT_LT(++frames, 300) << "the page never showed";
    h.Step();
  }
  // Long enough for the stars to light up and the petals to spread down the screen.
  h.Step(120);
  const std::vector<uint32_t> shown = testing_support::SettledClientScreen(h, display());
  ASSERT_FALSE(shown.empty());

  // The picture rests with its centre at (400, 200): 280..519 by 120..279.
  EXPECT_EQ(shown[200 * kW + 400], kPicture);
  EXPECT_EQ(shown[122 * kW + 282], kPictureEdge);
  // The plate at the top left: its panel and the digits 7 and 1 4 in ink.
  EXPECT_EQ(shown[100 * kW + 280], kPlate);
  int ink = 0;
  for (int32_t y = 21; y < 61; ++y) {
    for (int32_t x = 14; x < 100; ++x) ink += shown[y * kW + x] == kInk;
  }
  EXPECT_GT(ink, 60);
  // Stars light the sky inside their band (450..750) and nowhere left of it.
  auto bright = [](uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0x90; };
  auto in_picture_or_plate = [](int32_t x, int32_t y) {
    return (x < 300 && y < 112) || (x >= 280 && x < 520 && y >= 120 && y < 280);
  };
  int in_band = 0, outside = 0;
  for (int32_t y = 0; y < 400; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      if (!bright(shown[y * kW + x]) || in_picture_or_plate(x, y)) continue;
      (x >= 431 && x < 769 ? in_band : outside) += 1;
    }
  }
  EXPECT_GT(in_band, 200);
  EXPECT_EQ(outside, 0);
  SavePng(shown, "overlays.png");

  // Petals in place of the stars (the two share their picture's slot): pink on the whole screen.
  app.StopStars();
  app.StartPetals(0);
  h.Step(240);
  const std::vector<uint32_t> petals = testing_support::SettledClientScreen(h, display());
  ASSERT_FALSE(petals.empty());
  int pink_left = 0, pink_right = 0, stars = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t p = petals[y * kW + x];
      if (p == kPetal) (x < 400 ? pink_left : pink_right) += 1;
      if (bright(p) && p != kPetal && y < 400 && !in_picture_or_plate(x, y)) ++stars;
    }
  }
  EXPECT_GT(pink_left + pink_right, 200);
  EXPECT_EQ(stars, 0);
  SavePng(petals, "overlays_petals.png");
  EXPECT_TRUE(h.Boxes().empty());

  app.GetMainWnd().DestroyWindow();
  h.PumpMessages();
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
