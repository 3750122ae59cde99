// The screen-mode change: every device-bound object is thrown away and comes back with the same
// pixels, whether the mode key, the window's maximise and restore, or a lost device asks for it,
// and a change that cannot be made leaves the game with a working screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "media/graphics/kg_encoder.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/device.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tests/support/scenario_data.h"

namespace {

using testing_support::FrameHarness;
using testing_support::ReadPixels;
using testing_support::Sjis;
using testing_support::TestPicture;

constexpr int32_t kTextureSlot = 10;

// What a player would see of the loaded pictures: a texture and the background surface loaded
// from files, and a standing character in the texture cache.
struct Pictures {
  std::vector<uint32_t> texture, background, character;
  bool operator==(const Pictures&) const = default;
};

void PrintTo(const Pictures& p, std::ostream* os) {
  *os << "texture " << p.texture.size() << " px, background " << p.background.size() << " px, character "
      << p.character.size() << " px";
}

class ScreenMode : public ::testing::Test {
 protected:
  void TearDown() override { plat::ResetAdapterProfiles(); }

  // Starts the game and loads one picture of each kind.
  void StartWithPictures() {
    h_.WriteInstallFile("tex.bmp", testing_support::MakeBmp(12, 10, 24, TestPicture(12, 10, 3)));
    h_.WriteInstallFile("bg.bmp", testing_support::MakeBmp(16, 8, 24, TestPicture(16, 8, 5)));
    const std::vector<uint32_t> chara = TestPicture(8, 6, 7);
    h_.WriteInstallFile("kg.fpk", testing_support::ArchiveBytes({{"chara.kg", EncodeKG(8, 6, chara.data())}}));
    ASSERT_TRUE(h_.Start());
    // The logo would load its white screen over the background under test.
    h_.App().SetStage(GAMESTAGE_NONE10);
    h_.Step();  // the window's activation reaches the input devices
    CMorvane& app = h_.App();
    CD3D9* d3d = &app.Graphics().d3d;
    ASSERT_TRUE(app.GetTexture(kTextureSlot)->LoadImageFile(d3d, "tex.bmp", nullptr, 0, false));
    ASSERT_TRUE(app.GetSurface(0)->Load(d3d, d3d->GetBackBufferFormat(), "bg.bmp", nullptr, false));
    ASSERT_NE(app.Graphics().kg_manager.Get("chara.kg"), app.Graphics().kg_manager.GetFallback());
    before_ = Take();
    ASSERT_EQ(before_.texture.size(), 120u);
    ASSERT_EQ(before_.background.size(), 128u);
    ASSERT_EQ(before_.character.size(), 48u);
  }

  static std::vector<uint32_t> TexturePixels(const CDD9Texture* t) {
    if (t->GetTiles().empty() || t->GetTiles()[0].colour == nullptr) return {};
    return ReadPixels(t->GetTiles()[0].colour->Level(0));
  }

  Pictures Take() {
    CMorvane& app = h_.App();
    Pictures p;
    p.texture = TexturePixels(app.GetTexture(kTextureSlot));
    if (app.GetSurface(0)->GetSurface() != nullptr) p.background = ReadPixels(app.GetSurface(0)->GetSurface());
    const int32_t slot = app.Graphics().kg_manager.FindSlot("chara.kg");
    if (slot >= 0) {
      // The cache's own texture, not a reload through Get.
      const CDD9Texture* t = app.Graphics().kg_manager.Get("chara.kg");
      p.character = TexturePixels(t);
    }
    return p;
  }

  void PressModeKey() {
    h_.HoldInput(INPUT_MODE);
    h_.Step();
    h_.HoldInput(0);
    h_.Step();
  }

  FrameHarness h_;
  Pictures before_;
};

TEST_F(ScreenMode, ModeKeyGoesFullScreenAndBackLosingNothing) {
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  ASSERT_TRUE(d3d.IsWindowed());

  PressModeKey();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_FALSE(app.Scenario().ini_config.window);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
  EXPECT_EQ(d3d.GetDevice()->present_parameters().windowed, false);
  EXPECT_EQ(Take(), before_);

  app.Scenario().settings.stretched_window = 1;
  PressModeKey();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_FALSE(d3d.IsLetterboxed());
  EXPECT_TRUE(app.Scenario().ini_config.window);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);
  EXPECT_EQ(app.Scenario().settings.stretched_window, 0);
  EXPECT_EQ(Take(), before_);
  // Objects made by size come back at their size; surface 6 in the back buffer's format.
  EXPECT_EQ(app.GetTexture(23)->GetWidth(), 800);
  EXPECT_EQ(app.GetSurface(6)->GetWidth(), 800);
  EXPECT_EQ(app.GetSurface(6)->GetFormat(), d3d.GetBackBufferFormat());
  EXPECT_EQ(app.Graphics().kg_manager.GetDevice(), &d3d);
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(ScreenMode, ModeKeyDoesNothingInConfigurationConfirmationAndMovie) {
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  const plat::Device* device = app.Graphics().d3d.GetDevice();
  for (int32_t stage : {GAMESTAGE_CONFIG, GAMESTAGE_CONFIRM, GAMESTAGE_MOVIE}) {
    app.SetStage(stage);
    app.ToggleScreenMode();
    EXPECT_EQ(app.Graphics().d3d.GetDevice(), device) << stage;
    EXPECT_EQ(app.Scenario().settings.screen_mode, 0) << stage;
  }
  // A setting outside 0..2 leaves the mode alone too.
  app.SetStage(GAMESTAGE_LOGO);
  app.Scenario().settings.screen_mode = 3;
  app.ToggleScreenMode();
  EXPECT_EQ(app.Graphics().d3d.GetDevice(), device);
  EXPECT_TRUE(app.Graphics().d3d.IsWindowed());
}

TEST_F(ScreenMode, LostDeviceIsRebuiltForcedWithTheSamePictures) {
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  const int32_t slot = app.Graphics().kg_manager.FindSlot("chara.kg");

  plat::LoseGraphicsDevices(true);
  ASSERT_EQ(d3d.TestCooperativeLevel(), 1);
  // What the draw hand-off does once the device can be made again: the same mode, forced.
  ASSERT_TRUE(
      app.ChangeScreenMode(app.Scenario().ini_config.window, app.Scenario().settings.stretched_window != 0, -1, true));
  EXPECT_EQ(d3d.TestCooperativeLevel(), 0);
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(app.Graphics().kg_manager.FindSlot("chara.kg"), slot);
  EXPECT_TRUE(app.Graphics().kg_manager.IsSlotInUse(slot));
  EXPECT_EQ(Take(), before_);
  EXPECT_EQ(app.Input().cursor_kind, 0);
}

TEST_F(ScreenMode, AStretchedWindowAskedAgainIsNothingToChange) {
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  ASSERT_TRUE(app.ChangeScreenMode(true, true, -1, false));
  ASSERT_TRUE(d3d.IsLetterboxed());
  const plat::Device* device = d3d.GetDevice();
  EXPECT_FALSE(app.ChangeScreenMode(true, true, -1, false));
  EXPECT_EQ(d3d.GetDevice(), device);
  // Forced, it is rebuilt all the same.
  EXPECT_TRUE(app.ChangeScreenMode(true, true, -1, true));
  EXPECT_TRUE(d3d.IsLetterboxed());
}

TEST_F(ScreenMode, MaximiseAndRestoreOfTheWindow) {
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;

  // Not while the configuration screen is up.
  app.SetStage(GAMESTAGE_CONFIG);
  h_.Maximize();
  h_.PumpMessages();
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);

  app.SetStage(GAMESTAGE_LOGO);
  h_.Maximize();
  h_.PumpMessages();
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_FALSE(app.Scenario().ini_config.window);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
  EXPECT_EQ(Take(), before_);

  // Restore rebuilds the mode the window field names (full screen now), as after a minimise.
  plat::LoseGraphicsDevices(true);
  h_.Restore();
  h_.PumpMessages();
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_EQ(d3d.TestCooperativeLevel(), 0);
  EXPECT_EQ(Take(), before_);

  // With the stretch flag, maximise makes the letterboxed window.
  app.Scenario().settings.stretched_window = 1;
  ASSERT_TRUE(app.ChangeScreenMode(true, false, -1, false));
  h_.Maximize();
  h_.PumpMessages();
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_TRUE(d3d.IsLetterboxed());
  EXPECT_EQ(Take(), before_);
  EXPECT_TRUE(h_.Boxes().empty());
}

// Adapter 0 can only run a window, adapter 1 both: the game starts windowed on adapter 0, where
// the mode key's full screen (on the adapter in use) cannot be made.
std::vector<plat::AdapterProfile> WindowOnlyThenFull() {
  plat::AdapterProfile window_only = plat::DefaultAdapterProfile();
  window_only.modes.clear();
  plat::AdapterProfile full = plat::DefaultAdapterProfile();
  full.identifier.device_identifier.data4[7] = 2;
  return {window_only, full};
}

TEST_F(ScreenMode, FailedChangeGoesBackToThePreviousMode) {
  plat::SetAdapterProfiles(WindowOnlyThenFull());
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  ASSERT_EQ(d3d.GetAdapter(), 0);

  PressModeKey();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(d3d.GetAdapter(), 0);
  EXPECT_TRUE(app.Scenario().ini_config.window);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);
  EXPECT_EQ(Take(), before_);
  const std::vector<plat::MessageBoxRecord> boxes = h_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sjis("画面モードを変更できませんでした\n元の画面モードに戻しました"));
  EXPECT_EQ(boxes[0].caption, Sjis("システムエラー"));
}

TEST_F(ScreenMode, FailedChangeThatCannotGoBackTakesTheOtherMode) {
  plat::SetAdapterProfiles(WindowOnlyThenFull());
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  std::vector<plat::AdapterProfile> broken = WindowOnlyThenFull();
  broken[0].device_creation_fails = true;
  plat::SetAdapterProfiles(broken);

  PressModeKey();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_EQ(d3d.GetAdapter(), 1);
  EXPECT_FALSE(app.Scenario().ini_config.window);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
  EXPECT_EQ(Take(), before_);
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_EQ(h_.Boxes()[0].text, Sjis("画面モードを変更できませんでした\n別の画面モードで続けます"));
}

TEST_F(ScreenMode, NoModeAtAllIsToldAndTheNextPressTriesAgain) {
  StartWithPictures();
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  plat::AdapterProfile broken = plat::DefaultAdapterProfile();
  broken.device_creation_fails = true;
  plat::SetAdapterProfiles({broken});

  PressModeKey();
  EXPECT_FALSE(d3d.IsCreated());
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_EQ(h_.Boxes()[0].text, Sjis("画面モードを変更できませんでした\n画面を表示できません"));
  h_.Step(3);  // frames run on without a device

  plat::ResetAdapterProfiles();
  PressModeKey();
  ASSERT_TRUE(d3d.IsCreated());
  EXPECT_FALSE(d3d.IsWindowed());
  EXPECT_EQ(app.Scenario().settings.screen_mode, 1);
  EXPECT_EQ(Take(), before_);
  EXPECT_EQ(h_.Boxes().size(), 1u);
}

}  // namespace
