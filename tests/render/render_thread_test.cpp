// The hand-off to the render thread: a frame that finds the previous one still drawing is
// dropped, a suspended or lost screen draws nothing, the waits see the thread's end, and the
// thread is reused frame after frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gfx/gfx_lock.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/picture_support.h"

namespace frame_test {
namespace {

using RenderThread = FrameRendererTest;

constexpr uint32_t kRed = 0xFFFF0000;

uint32_t At(const plat::PresentedFrame& frame, int32_t x, int32_t y) {
  return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF;
}

TEST_F(RenderThread, FrameFoundBusyIsDroppedAndTheNextOneShowsTheLaterState) {
  FillBackground();
  SolidTexture(1, 10, 10, kRed);
  const uint64_t before = Presented().count;
  {
    // While the device is held the render thread cannot finish its frame.
    plat::GraphicsLock hold(plat::GraphicsMutex());
    App().DrawFrame();
    EXPECT_TRUE(App().IsRendering());
    ImageSprite(0, 1, 0, 0, 10, 10);
    App().DrawFrame();  // dropped: no snapshot, nothing started
    EXPECT_TRUE(App().GetDrawList(kLowerDrawList).empty());
  }
  App().WaitRenderIdle();
  EXPECT_FALSE(App().IsRendering());
  EXPECT_EQ(Presented().count, before + 1);
  EXPECT_NE(At(Presented(), 5, 5), 0xFF0000u);
  Step();
  EXPECT_EQ(Presented().count, before + 2);
  EXPECT_EQ(At(Presented(), 5, 5), 0xFF0000u);
}

TEST_F(RenderThread, SuspendedOrLostScreenDrawsNothing) {
  FillBackground();
  SolidTexture(1, 10, 10, kRed);
  Step();
  const uint64_t before = Presented().count;
  App().SetRenderSuspended(true);
  ImageSprite(0, 1, 0, 0, 10, 10);
  Step(3);
  EXPECT_EQ(Presented().count, before);
  EXPECT_TRUE(App().GetDrawList(kLowerDrawList).empty());  // not even a snapshot
  App().SetRenderSuspended(false);
  Step();
  EXPECT_EQ(Presented().count, before + 1);
  EXPECT_EQ(App().GetDrawList(kLowerDrawList).size(), 1u);

  plat::LoseGraphicsDevices(false);
  App().ClearDrawLists(kBothDrawLists);
  Step(2);
  EXPECT_FALSE(App().IsRendering());
  EXPECT_TRUE(App().GetDrawList(kLowerDrawList).empty());
  EXPECT_EQ(Presented().count, before + 1);
}

// A device that can be reset is rebuilt by the next frame, which then draws on the new device.
TEST_F(RenderThread, ResettableDeviceIsRebuiltAndTheFrameDrawn) {
  // A background read from a file, as the loaders read them, so that it comes back with the device.
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) picture[static_cast<size_t>(y) * kWidth + x] = Pattern(x, y);
  const std::string file =
      harness_.WriteInstallFile("back.bmp", testing_support::MakeBmp(kWidth, kHeight, 24, picture));
  App().GetSurface(0)->Release();
  ASSERT_TRUE(App().GetSurface(0)->Load(&D3D(), plat::kFmtUnknown, file.c_str(), nullptr, false));
  Step();
  EXPECT_EQ(At(Presented(), 123, 45), Pattern(123, 45) & 0xFFFFFF);
  plat::LoseGraphicsDevices(false);
  Step(2);
  EXPECT_EQ(D3D().TestCooperativeLevel(), -1);
  plat::LoseGraphicsDevices(true);
  EXPECT_EQ(D3D().TestCooperativeLevel(), 1);
  Step();
  EXPECT_EQ(D3D().TestCooperativeLevel(), 0);
  const plat::PresentedFrame frame = Presented();
  EXPECT_EQ(frame.count, 1u);  // the first present of the new device
  ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  // The background came back with the device, its picture read again.
  EXPECT_EQ(At(frame, 123, 45), Pattern(123, 45) & 0xFFFFFF);
}

// WaitRenderIdle returns only once the frame is drawn; the teardown that follows finds the thread
// gone.
TEST_F(RenderThread, WaitRenderIdleWaitsForTheFrameInDrawing) {
  FillBackground();
  std::atomic<bool> returned{false};
  std::thread waiter;
  {
    plat::GraphicsLock hold(plat::GraphicsMutex());
    App().DrawFrame();
    ASSERT_TRUE(App().IsRendering());
    waiter = std::thread([&] {
      App().WaitRenderIdle();
      returned.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
  }
  waiter.join();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(App().IsRendering());
  App().DestroyObjects();
  EXPECT_FALSE(App().IsRendering());
}

// One thread per drawn frame, each joined before the next starts: every frame of a long run is
// drawn, none is lost to a thread that could not be started.
TEST_F(RenderThread, EveryFrameOfALongRunIsDrawn) {
  FillBackground();
  SolidTexture(1, 10, 10, kRed);
  const int32_t index = ImageSprite(1, 1, 0, 0, 10, 10);
  const uint64_t before = Presented().count;
  for (int i = 0; i < 300; ++i) {
    App().GetSprite(1, index)->x = i % 700;
    Step();
    ASSERT_EQ(Presented().count, before + 1 + i);
    ASSERT_EQ(At(Presented(), i % 700 + 5, 5), 0xFF0000u) << i;
  }
}

}  // namespace
}  // namespace frame_test
