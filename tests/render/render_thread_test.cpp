// The hand-off to the render thread: a frame that finds the previous one still drawing is
// dropped, a suspended or lost screen draws nothing, the waits see the thread's end, the thread
// is reused frame after frame, and what it draws at random leaves the game's generator alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "base/random.h"
#include "media/graphics/kg_encoder.h"
#include "platform/gfx/gfx_lock.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/picture_support.h"
#include "tests/support/scenario_data.h"

namespace frame_test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr int32_t kW = 40, kH = 60;

class RenderThread : public FrameRendererTest {
 protected:
  // Character slot 0 alone at `position`, a kW x kH blue picture, over a black background.
  CharacterSlot& StandBlueCharacter(int32_t position) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH, kBlue);
    harness_.WriteInstallFile("kg.fpk", testing_support::ArchiveBytes(
                                            {{"CHR001.KG", EncodeKG(kW, kH, pixels.data()), fpk::Packing::kStored}}));
    App().Scenario().resource_tables.pictures[12].name = "CHR001.KG";
    App().Graphics().kg_manager.SetDevice(&D3D());
    App().Graphics().kg_manager.SetPackName("kg.fpk");
    FillBackground([](int32_t, int32_t) { return 0xFF000000u; });
    CharacterSlot& k = App().Scene().character_slots[0];
    k = CharacterSlot{};
    k.used = 1;
    k.picture = 12;
    k.position = position;
    App().Stages().stage_record.order[0] = 0;
    return k;
  }
};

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
    EXPECT_TRUE(App().Handoff().draw_lists[kLowerDrawList].empty());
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
  EXPECT_TRUE(App().Handoff().draw_lists[kLowerDrawList].empty());  // not even a snapshot
  App().SetRenderSuspended(false);
  Step();
  EXPECT_EQ(Presented().count, before + 1);
  EXPECT_EQ(App().Handoff().draw_lists[kLowerDrawList].size(), 1u);

  plat::LoseGraphicsDevices(false);
  App().ClearDrawLists(kBothDrawLists);
  Step(2);
  EXPECT_FALSE(App().IsRendering());
  EXPECT_TRUE(App().Handoff().draw_lists[kLowerDrawList].empty());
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

// The scheduling state of one of this process's threads ('R' running, 'S' sleeping...), or 0.
char ThreadState(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// WaitRenderIdle sleeps (it does not spin) until the frame is drawn, and returns only then; the
// teardown that follows finds the thread gone.
TEST_F(RenderThread, WaitRenderIdleSleepsUntilTheFrameInDrawingIsDone) {
  FillBackground();
  const uint64_t before = Presented().count;
  std::atomic<pid_t> waiter_tid{0};
  std::atomic<bool> returned{false};
  std::atomic<uint64_t> presented_on_return{0};
  std::thread waiter;
  {
    // While the device is held the render thread cannot finish its frame.
    plat::GraphicsLock hold(plat::GraphicsMutex());
    App().DrawFrame();
    ASSERT_TRUE(App().IsRendering());
    waiter = std::thread([&] {
      waiter_tid.store(::gettid());
      App().WaitRenderIdle();
      presented_on_return.store(Presented().count);
      returned.store(true);
    });
    // The waiter goes to sleep in the wait; one that returned or kept running would never do so
    // (the bound only ends a test that has failed).
    char state = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!returned.load() && std::chrono::steady_clock::now() < give_up &&
           (waiter_tid.load() == 0 || (state = ThreadState(waiter_tid.load())) != 'S')) {
      std::this_thread::yield();
    }
    EXPECT_FALSE(returned.load()) << "WaitRenderIdle returned while the frame was still being drawn";
    EXPECT_EQ(state, 'S');
  }
  waiter.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(presented_on_return.load(), before + 1) << "WaitRenderIdle returned before the frame was presented";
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

// A shaking character is drawn from a stream the snapshot branches off the game's generator: the
// render thread takes nothing from the game's sequence, which goes on advancing once a frame however
// the two threads run, and the same game state shows the same shake.
TEST_F(RenderThread, AShakingCharacterLeavesTheGamesGeneratorAlone) {
  CharacterSlot& k = StandBlueCharacter(1);  // centred at x 400, standing on the bottom edge
  k.shake = 1;
  App().SetDrawCharacters(true);

  // The top left corner of the character in the frame presented for a game generator seeded so.
  auto shaken_corner = [&](uint32_t seed) {
    SeedRandom(seed);
    RandomStream after_one_draw = RandomStream::FromState(RandomState());
    after_one_draw.Next();
    Step();
    EXPECT_EQ(Random(), after_one_draw.Next()) << "the game's generator moved by other than its one draw a frame";
    const plat::PresentedFrame frame = Presented();
    for (int32_t y = 0; y < frame.height; ++y) {
      for (int32_t x = 0; x < frame.width; ++x) {
        if (At(frame, x, y) == (kBlue & 0xFFFFFF)) return std::pair<int32_t, int32_t>{x, y};
      }
    }
    ADD_FAILURE() << "the character is not drawn";
    return std::pair<int32_t, int32_t>{-1, -1};
  };
  std::set<std::pair<int32_t, int32_t>> corners;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const std::pair<int32_t, int32_t> corner = shaken_corner(seed);
    EXPECT_EQ(shaken_corner(seed), corner) << "the same game state shook otherwise";
    SeedRandom(seed);
    RandomStream branch = RandomStream::Branch();
    const int32_t dx = branch.Next() % 8 - 4;
    const int32_t dy = branch.Next() % 8;
    EXPECT_EQ(corner, (std::pair<int32_t, int32_t>{400 - kW / 2 + dx, kHeight - kH + dy}));
    corners.insert(corner);
  }
  EXPECT_GT(corners.size(), 4u) << "the character does not shake";
  EXPECT_TRUE(harness_.Boxes().empty());
}

// The script goes on with the next frame while the render thread draws the one before: what the
// layers take from the script's flags and the settings (a character placed by two flags, the
// window kind, the window's opacity) is what the frame's snapshot found, never a later write.
TEST_F(RenderThread, FlagsWrittenWhileAFrameIsDrawnShowFromTheNextFrame) {
  constexpr uint32_t kGreen = 0xFF00FF00;
  StandBlueCharacter(100);  // centre and top from flags 100 and 101
  // The chip sheet: the backdrop of window kind 0 red, that of kind 1 green.
  {
    constexpr int32_t kSheetW = 723, kSheetH = 807;
    CDD9Texture* sheet = App().GetTexture(5);
    sheet->Release();
    ASSERT_TRUE(sheet->Create(&D3D(), kSheetW, kSheetH, D3D().GetAlphaTextureFormat() != plat::kFmtUnknown, false,
                              plat::kFmtUnknown));
    std::vector<uint32_t> chips(static_cast<size_t>(kSheetW) * kSheetH, kRed);
    std::fill(chips.begin() + static_cast<ptrdiff_t>(612 * kSheetW), chips.end(), kGreen);
    for (const TextureTile& t : sheet->GetTiles()) {
      PictureRegion region{kSheetW, kSheetH, chips.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()};
      ASSERT_TRUE(_TextureLoad(&D3D(), t.colour, t.alpha, region));
    }
  }
  MessageWindow& w = App().Scenario().message_window;
  w.visible = 1;
  w.chip_drawn = 1;
  w.chip_source = {0, 0, 1, 1};
  w.x = w.y = 0;
  w.width = w.height = 1;
  App().SetDrawCharacters(true);
  App().SetDrawMessageWindow(true);

  auto set_scene = [&](int32_t x, int32_t kind, int32_t opacity) {
    App().SPTSetFlagValue(100, x);
    App().SPTSetFlagValue(101, 100);
    App().SPTSetFlagValue(26, kind);
    App().Scenario().settings.window_opacity = opacity;
  };
  // The scene the frame shows: the character's centre and the backdrop's colour.
  auto expect_shown = [&](int32_t x, uint32_t backdrop) {
    const plat::PresentedFrame frame = Presented();
    EXPECT_EQ(At(frame, x, 130), kBlue & 0xFFFFFF);
    EXPECT_EQ(At(frame, 800 - x, 130), 0u);
    EXPECT_EQ(At(frame, 100, 500), backdrop & 0xFFFFFF);
  };

  set_scene(200, 0, 100);
  Step();
  expect_shown(200, kRed);

  // The render thread held before its layers while the script writes.
  set_scene(600, 1, 100);
  {
    plat::GraphicsLock hold(plat::GraphicsMutex());
    App().DrawFrame();
    ASSERT_TRUE(App().IsRendering());
    set_scene(200, 0, 0);
  }
  App().WaitRenderIdle();
  expect_shown(600, kGreen);
  Step();
  expect_shown(200, 0xFF000000);

  // The same writes with nothing ordering them against the render thread's reads, so the race
  // detector sees any read of the live values.
  for (int i = 0; i < 20; ++i) {
    const bool odd = i % 2 != 0;
    set_scene(odd ? 600 : 200, odd ? 1 : 0, 100);
    App().DrawFrame();
    set_scene(odd ? 200 : 600, odd ? 0 : 1, 0);
    App().WaitRenderIdle();
    expect_shown(odd ? 600 : 200, odd ? kGreen : kRed);
  }
  EXPECT_TRUE(harness_.Boxes().empty());
}

}  // namespace
}  // namespace frame_test
