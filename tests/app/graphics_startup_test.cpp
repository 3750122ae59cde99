// Graphics start-up against machines of different abilities: which adapter and back-buffer
// format the mode search settles on, the boxes when the asked mode or any mode is missing, and
// the drawing objects the start-up leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/graphics_texts.h"
#include "engine/app/morvane.h"
#include "platform/gfx/adapter_profile.h"
#include "tests/support/frame_harness.h"

namespace {

using testing_support::FrameHarness;
using testing_support::Sjis;

// Starts from the default profile and changes only the last byte of the device identifier, so
// adapters built with different numbers differ by identifier alone: Adapter(4) gets data4[7] = 4.
// The cast keeps the low byte, so 260 would also give 4.
plat::AdapterProfile Adapter(uint32_t last_guid_byte) {
  plat::AdapterProfile p = plat::DefaultAdapterProfile();
  p.identifier.device_identifier.data4[7] = static_cast<uint8_t>(last_guid_byte);
  return p;
}

// The settings-file form of an adapter's identifier.
std::string GuidText(const plat::AdapterProfile& p) {
  const plat::Guid& g = p.identifier.device_identifier;
  char text[64];
  // Prints eight, four and four hex digits, then data4 as two bytes and six bytes, all in upper
  // case. For Adapter(4) the text therefore ends in "04".
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

// TearDown puts the adapter profiles back to their defaults, so a profile set in one test does not
// carry into the next.
class GraphicsStartup : public ::testing::Test {
 protected:
  void TearDown() override { plat::ResetAdapterProfiles(); }
  FrameHarness h_;
};

// The expected adapter and format indexes that start-up writes into the settings for each mode.
// ini is added under "[general]" by the test.
struct SearchCase {
  const char* name;
  std::vector<plat::AdapterProfile> adapters;
  std::string ini;
  int32_t windowed_adapter, windowed_format;
  int32_t fullscreen_adapter, fullscreen_format;
};

// Each variant is Adapter with one change. hicolor offers a 32-bit back-buffer format and then a
// 16-bit one; the others drop texture formats, windowed devices or modes.
std::vector<SearchCase> SearchCases() {
  plat::AdapterProfile hicolor = Adapter(1);
  hicolor.back_buffer_formats = {plat::kFmtX8R8G8B8, plat::kFmtX1R5G5B5};
  plat::AdapterProfile no_textures = Adapter(2);
  no_textures.texture_formats.clear();
  plat::AdapterProfile fullscreen_only = Adapter(3);
  fullscreen_only.windowed_devices = false;
  plat::AdapterProfile second = Adapter(4);
  plat::AdapterProfile no_modes = Adapter(5);
  no_modes.modes.clear();
  return {
      {"plain", {Adapter(1)}, "", 0, 0, 0, 0},
      // 16-bit first: the window takes X1R5G5B5; full screen has only 32-bit modes and reaches
      // them after the 16-bit formats.
      {"hicolor", {hicolor}, "hicolor=true\n", 0, 2, 0, 4},
      {"hicolor_without_16bit", {Adapter(1)}, "hicolor=true\n", 0, 4, 0, 4},
      {"named_adapter", {Adapter(1), second}, "ddguid=" + GuidText(second) + "\n", 1, 0, 1, 0},
      // The named adapter can run nothing: the first capable one takes over.
      {"named_adapter_unusable", {Adapter(1), no_textures}, "ddguid=" + GuidText(no_textures) + "\n", 0, 0, 0, 0},
      // Named, but unable to run windowed: the window falls back, full screen stays on it.
      {"named_adapter_full_screen_only",
       {Adapter(1), fullscreen_only},
       "ddguid=" + GuidText(fullscreen_only) + "\n",
       0,
       0,
       1,
       0},
      {"first_adapter_without_modes", {no_modes, second}, "", 0, 0, 1, 0},
  };
}

// Google Test finds this through the namespace and prints only the case name instead of the
// struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

class ModeSearch : public ::testing::TestWithParam<SearchCase> {
 protected:
  void TearDown() override { plat::ResetAdapterProfiles(); }
};

TEST_P(ModeSearch, SettlesOnAdapterAndFormat) {
  const SearchCase& c = GetParam();
  FrameHarness h;
  // The profiles must be set before Start, since the mode search runs during start-up.
  plat::SetAdapterProfiles(c.adapters);
  h.WriteSettings("[general]\n" + c.ini);
  ASSERT_TRUE(h.Start());
  const IniConfig& ini = h.App().Scenario().ini_config;
  EXPECT_TRUE(ini.windowed_mode_available);
  EXPECT_TRUE(ini.fullscreen_mode_available);
  EXPECT_EQ(ini.windowed_adapter, c.windowed_adapter);
  EXPECT_EQ(ini.windowed_format_index, c.windowed_format);
  EXPECT_EQ(ini.fullscreen_adapter, c.fullscreen_adapter);
  EXPECT_EQ(ini.fullscreen_format_index, c.fullscreen_format);
  CD3D9& d3d = h.App().Graphics().d3d;
  ASSERT_TRUE(d3d.IsCreated());
  // No "window=" line is written, so the device is expected in the window, on the window's
  // adapter.
  EXPECT_TRUE(d3d.IsWindowed());
  EXPECT_EQ(d3d.GetAdapter(), c.windowed_adapter);
  EXPECT_TRUE(h.Boxes().empty());
}

// The case names become test-name suffixes, so they must stay valid identifiers, hence the
// underscores.
INSTANTIATE_TEST_SUITE_P(Machines, ModeSearch, ::testing::ValuesIn(SearchCases()),
                         [](const ::testing::TestParamInfo<SearchCase>& param_info) { return param_info.param.name; });

// With no texture formats no mode can be used. The fatal box comes first, then the box for the
// failed graphics start-up, and no device is left created.
TEST_F(GraphicsStartup, NoUsableModeIsFatal) {
  plat::AdapterProfile none = plat::DefaultAdapterProfile();
  none.texture_formats.clear();
  plat::SetAdapterProfiles({none});
  EXPECT_FALSE(h_.Start());
  const std::vector<plat::MessageBoxRecord> boxes = h_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, graphics_texts::kNoScreenMode);
  EXPECT_EQ(boxes[0].caption, graphics_texts::kFatalCaption);
  EXPECT_EQ(boxes[0].caption, Sjis("致命エラー"));
  EXPECT_EQ(boxes[0].type, plat::MessageBoxType::kOk);
  EXPECT_EQ(boxes[1].text, Sjis("グラフィックの初期化が失敗しました"));
  EXPECT_FALSE(h_.App().Graphics().d3d.IsCreated());
}

// full_screen_only takes away windowed devices; otherwise the modes are cleared so full screen is
// missing. answer is the reply given to every box.
struct UnavailableCase {
  const char* name;
  bool full_screen_only;  // else: window only
  std::string ini;
  const char* box;
  int answer;
};

void PrintTo(const UnavailableCase& c, std::ostream* os) {
  *os << c.name;
}

class AskedModeMissing : public ::testing::TestWithParam<UnavailableCase> {
 protected:
  void TearDown() override { plat::ResetAdapterProfiles(); }
};

TEST_P(AskedModeMissing, AsksAndOkTakesTheOtherModeCancelStops) {
  const UnavailableCase& c = GetParam();
  FrameHarness h;
  plat::AdapterProfile p = plat::DefaultAdapterProfile();
  if (c.full_screen_only) {
    p.windowed_devices = false;
  } else {
    p.modes.clear();
  }
  plat::SetAdapterProfiles({p});
  h.WriteSettings("[general]\n" + c.ini);
  // The answer must be set before Start, since the box appears during start-up.
  h.AnswerBoxesWith(c.answer);
  const bool started = h.Start();
  const std::vector<plat::MessageBoxRecord> boxes = h.Boxes();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sjis(c.box));
  EXPECT_EQ(boxes[0].caption, Sjis("画面モード指定エラー"));
  EXPECT_EQ(boxes[0].type, plat::MessageBoxType::kOkCancel);
  // Cancel stops start-up, so only the two boxes and the absence of a device are checked here.
  if (c.answer == plat::kAnswerCancel) {
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Sjis("グラフィックの初期化が失敗しました"));
    EXPECT_FALSE(h.App().Graphics().d3d.IsCreated());
    return;
  }
  ASSERT_TRUE(started);
  EXPECT_EQ(boxes.size(), 1u);
  // After OK the game takes the mode that exists: full screen when the window was missing, the
  // window otherwise. The settings record it, with screen_mode 0 for the window and 1 for full
  // screen.
  const bool windowed = !c.full_screen_only;
  EXPECT_TRUE(h.App().Graphics().d3d.IsCreated());
  EXPECT_EQ(h.App().Graphics().d3d.IsWindowed(), windowed);
  EXPECT_EQ(h.App().Scenario().ini_config.window, windowed);
  EXPECT_EQ(h.App().Scenario().settings.screen_mode, windowed ? 0 : 1);
}

constexpr char kNoWindowBox[] = "指定された画面モード「ウィンドウモード」では起動できません\nフルスクリーンになります";
constexpr char kNoFullScreenBox[] =
    "指定された画面モード「フルスクリーン」では起動できません\nウィンドウモードになります";

// Each missing mode is tried with both answers. The empty ini asks for the window; "window=false"
// asks for full screen.
INSTANTIATE_TEST_SUITE_P(
    Boxes, AskedModeMissing,
    ::testing::Values(UnavailableCase{"window_ok", true, "", kNoWindowBox, plat::kAnswerOk},
                      UnavailableCase{"window_cancel", true, "", kNoWindowBox, plat::kAnswerCancel},
                      UnavailableCase{"full_screen_ok", false, "window=false\n", kNoFullScreenBox, plat::kAnswerOk},
                      UnavailableCase{"full_screen_cancel", false, "window=false\n", kNoFullScreenBox,
                                      plat::kAnswerCancel}),
    [](const ::testing::TestParamInfo<UnavailableCase>& param_info) { return param_info.param.name; });

TEST_F(GraphicsStartup, LeavesTheDrawingObjectsReady) {
  // The start-up here runs with economy=true in the settings, which the checks below depend on.
  h_.WriteSettings("[general]\neconomy=true\n");
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  CD3D9& d3d = app.Graphics().d3d;
  // Surface 6 is screen-sized in the back buffer's format; the capture textures are screen-sized.
  CDD9Surface* s6 = app.GetSurface(6);
  EXPECT_EQ(s6->GetWidth(), 800);
  EXPECT_EQ(s6->GetHeight(), 600);
  EXPECT_EQ(s6->GetFormat(), d3d.GetBackBufferFormat());
  for (int32_t n : {23, 24}) {
    EXPECT_TRUE(app.GetTexture(n)->IsCreated());
    EXPECT_EQ(app.GetTexture(n)->GetWidth(), 800);
    EXPECT_EQ(app.GetTexture(n)->GetHeight(), 600);
  }
  // Every one of the three slots starts with no move pending.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(app.Scene().character_slots[i].target_position, -1);
  EXPECT_EQ(app.Scene().character_slots[0].used, 0);
  EXPECT_EQ(app.Graphics().kg_manager.GetDevice(), &d3d);
  EXPECT_EQ(app.Scenario().message_window.visible, 0);
  EXPECT_EQ(app.Scenario().settings.screen_mode, 0);

  // The teardown gives everything back; run again it finds nothing to do.
  app.DestroyObjects();
  EXPECT_FALSE(d3d.IsCreated());
  EXPECT_EQ(app.GetSurface(6)->GetSurface(), nullptr);
  EXPECT_TRUE(app.GetTexture(23)->GetTiles().empty());
  EXPECT_EQ(app.Graphics().kg_manager.GetDevice(), nullptr);
  // A second teardown must find nothing left to release and leave the device uncreated.
  app.DestroyObjects();
  EXPECT_FALSE(d3d.IsCreated());
}

}  // namespace
