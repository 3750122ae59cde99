// A mask fade played in a real window under an X server of its own, read back from the screen
// half-way: the new background exactly where the mask is below the level, the old one exactly
// where it is above. The screen is kept as build/screenshots/mask_fade.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/image/image_file.h"
#include "tests/effects/effect_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/support/real_display_game.h"
#include "tests/support/x_display.h"

namespace effect_test {
namespace {

class RealEffects : public testing_support::RealDisplayGame {};

// The window's client area as the screen shows it, once two captures in a row agree.
std::vector<uint32_t> SettledScreen(const testing_support::VirtualDisplay& display, plat::WindowHandle window) {
  std::vector<uint32_t> last;
  for (int i = 0; i < 40; ++i) {
    plat::Point origin{0, 0};
    plat::ClientToScreen(window, &origin);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> all, now;
    if (testing_support::CaptureScreen(display.name(), &w, &h, &all)) {
      now.assign(static_cast<size_t>(W) * H, 0);
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          const int32_t sx = origin.x + x, sy = origin.y + y;
          if (sx >= 0 && sx < w && sy >= 0 && sy < h) now[static_cast<size_t>(y) * W + x] = all[sy * w + sx];
        }
    }
    if (!now.empty() && now == last) return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

TEST_F(RealEffects, AMaskFadeHalfWayShowsEachBackgroundWhereTheMaskSays) {
  WriteEffectData(h_, "trans 23 1");
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  EnterScene(app);
  int frames = 0;
  while (!app.IsEffectActive()) {
    ASSERT_LT(++frames, 100) << "the mask fade never started";
    h_.Step();
  }
  const uint32_t start = app.Scene().effect.start_frame;
  while (app.GetFrameCount() - 1 - start < 30) h_.Step();
  const std::vector<uint32_t> shown = SettledScreen(display(), h_.Window());
  ASSERT_FALSE(shown.empty());
  const int level = 255 - 255 * 30 / 60;
  int new_exact = 0, old_exact = 0, wrong = 0;
  for (int32_t y = 0; y < H; y += 3)
    for (int32_t x = 0; x < W; x += 3) {
      const int q = static_cast<int>(MaskAlpha(x, y)) + level - 128;
      const uint32_t got = shown[static_cast<size_t>(y) * W + x] & 0xFFFFFF;
      if (q <= 0) {
        ++new_exact;
        wrong += got != (NewPixel(x, y) & 0xFFFFFF);
      } else if (q >= 255) {
        ++old_exact;
        wrong += got != (OldPixel(x, y) & 0xFFFFFF);
      }
    }
  EXPECT_GT(new_exact, 100);
  EXPECT_GT(old_exact, 100);
  EXPECT_EQ(wrong, 0);

  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(W, H, shown.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/mask_fade.png", std::ios::binary) << png;

  app.GetMainWnd().DestroyWindow();
  h_.PumpMessages();
  EXPECT_EQ(app.Exit(), 0);
}

}  // namespace
}  // namespace effect_test
