/*
 * Reads the game window's client area off the virtual display. ClientScreen captures the whole
 * screen and copies the 800 x 600 rectangle at the window's screen origin, leaving 0 where that
 * rectangle falls off the screen. SettledClientScreen repeats the capture until two in a row
 * match.
 */
#include "tests/support/real_display_game.h"

#include <chrono>
#include <thread>

#include "tests/support/x_display.h"

namespace testing_support {

namespace {
constexpr int32_t kW = 800, kH = 600;
}

std::vector<uint32_t> ClientScreen(const VirtualDisplay& display, plat::WindowHandle window) {
  plat::Point origin{0, 0};
  plat::ClientToScreen(window, &origin);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> all;
  if (!CaptureScreen(display.name(), &w, &h, &all)) return {};
  std::vector<uint32_t> out(kW * kH, 0);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const int32_t sx = origin.x + x, sy = origin.y + y;
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) out[y * kW + x] = all[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}

std::vector<uint32_t> SettledClientScreen(FrameHarness& h, const VirtualDisplay& display) {
  std::vector<uint32_t> last;
  // Up to 40 reads 50 ms apart; when no two reads agree, the last one is returned, and it may be
  // empty.
  for (int i = 0; i < 40; ++i) {
    std::vector<uint32_t> now = ClientScreen(display, h.Window());
    if (!now.empty() && now == last) return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

}  // namespace testing_support
