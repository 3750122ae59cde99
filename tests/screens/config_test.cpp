// The configuration screen over a running script: every control changes its setting, the reading
// settings and the fonts follow at once, the font chooser walks the installed faces, the hints come
// from "hint.txt", cancel restores the block, and leaving writes it.
#include "screens/config.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/save_texts.h"
#include "engine/data/system_data.h"
#include "platform/font/face_catalog.h"
#include "platform/system/codepage.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

namespace screens_test {
namespace {

// The installed faces replaced by a set of the test's own, for the process, while it lives: the
// files given, and no configuration of the system (no aliases of its own, no other face).
class ControlledFaces {
 public:
  explicit ControlledFaces(const std::vector<std::string>& files) {
    const char* before = std::getenv("FONTCONFIG_FILE");
    had_ = before != nullptr;
    if (had_) before_ = before;
    std::filesystem::create_directories(dir_.File("fonts"));
    for (const std::string& file : files) {
      if (!std::filesystem::exists(file)) return;
      std::filesystem::create_symlink(file, dir_.File("fonts/" + std::filesystem::path(file).filename().string()));
    }
    dir_.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" +
                                 dir_.File("fonts") + "</dir><cachedir>" + dir_.File("cache") +
                                 "</cachedir></fontconfig>\n");
    setenv("FONTCONFIG_FILE", dir_.File("fonts.conf").c_str(), 1);
    FcInitReinitialize();
    ok_ = true;
  }
  ~ControlledFaces() {
    if (had_) {
      setenv("FONTCONFIG_FILE", before_.c_str(), 1);
    } else {
      unsetenv("FONTCONFIG_FILE");
    }
    FcInitReinitialize();
  }
  bool ok() const { return ok_; }  // false when a file is not installed here

 private:
  testing_support::TempDir dir_;
  bool had_ = false, ok_ = false;
  std::string before_;
};

// Two fixed-pitch Japanese faces and a proportional one, as the font packages install them.
const std::vector<std::string> kFaceFiles = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                             "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                                             "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"};

class ConfigTest : public ScreenTest {
 protected:
  void Open(const std::vector<fpk::MemberInput>& extra_data = {}) {
    Begin(script_test::kThreePages, 1, 0, extra_data);
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    if (plat::EnumerateFixedPitchFaces().empty()) GTEST_SKIP() << "no Japanese fixed-pitch face installed";
    Reopen();
  }
  // Only the faces of kFaceFiles are installed, for the test's whole run; false when they are not
  // all there.
  bool UseControlledFaces() {
    faces_ = std::make_unique<ControlledFaces>(kFaceFiles);
    return faces_->ok();
  }
  // What the chooser offers, from the face shown now, as the player steps through it with "next"
  // until it comes round: each step's shown name (UTF-8) and the face the settings then hold.
  std::vector<std::pair<std::string, std::string>> Chooser() {
    std::vector<std::pair<std::string, std::string>> steps;
    const std::string first = Settings().font_face;
    for (int n = 0; n < 20; ++n) {
      steps.emplace_back(TextAt(353, 483), Settings().font_face);
      ClickButton(16);
      if (Settings().font_face == first) break;
    }
    return steps;
  }
  // The reader's key for the screen, on the waiting page.
  void Reopen() {
    Press(INPUT_CONFIG);
    for (int n = 0; n < 5 && ConfigSub() != 150; ++n) Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_CONFIG);
    ASSERT_EQ(ConfigSub(), 150);
  }
  int32_t ConfigSub() { return h_.SubState(GAMESTAGE_CONFIG); }
  SettingsBlock& Settings() { return App().Scenario().settings; }
  // Drags slider knob from inside the slider's rectangle to game x `to`.
  void Drag(int32_t x, int32_t y, int32_t to) {
    h_.MouseMove(x, y);
    Frame();
    Frame(kInputMouse0);
    h_.MouseMove(to, y);
    Frame(kInputMouse0);
    Frame(kInputMouse0);
    Frame(0);
    Frame(0);
  }
  bool HasButton(int32_t id) { return App().Ui().button_manager.FindButton(id).id == id; }
  void Leave(int32_t id) {
    ClickButton(id);
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 5), 0);
  }
  // Opens the graphics page from the general page's top tab.
  void ToGraphics() {
    ClickButton(2);
    Frame();
    ASSERT_EQ(ConfigSub(), 250);
  }
  // The settings as "system.dat" holds them, read on their own.
  SettingsBlock OnDisk() {
    SettingsBlock block;
    std::memset(&block, 0, sizeof block);
    PersistentCellArray cells;
    const SystemDataLoad load = LoadSystemDataFile(App().Scenario().ini_config.save_folder, nullptr, &block, cells);
    EXPECT_EQ(load.status, SystemDataStatus::kOk);
    return block;
  }
  // The face the message text is drawn with (font slot 1).
  std::string MessageFace() { return App().GetFont(1)->GetFont()->GetFaceName(); }
  bool MessageAntialiased() { return App().GetFont(1)->GetFont()->GetAntialias(); }

  // Lives longer than the game the harness runs (destroyed after the test's own members).
  std::unique_ptr<ControlledFaces> faces_;
};

// The name the chooser shows for a face: that of the installed face it leads to.
std::string ShownName(const std::string& face) {
  plat::FaceMatch match;
  EXPECT_TRUE(plat::FindFace(face, &match));
  return plat::Cp932ToUtf8Lenient(match.name);
}

TEST_F(ConfigTest, TheTextSpeedAndAutoWaitSlidersReachTheInterpreterAtOnce) {
  Open();
  Drag(600, 490, 800);  // text speed, past its right end
  EXPECT_EQ(Settings().text_speed, 0);
  EXPECT_EQ(App().Scenario().script_state.settings.text_speed, 0) << "read by the interpreter at once";
  Drag(600, 490, 300);  // past its left end
  EXPECT_EQ(Settings().text_speed, 30);
  EXPECT_EQ(App().Scenario().script_state.settings.text_speed, 30);
  Drag(600, 380, 463 + 140);  // auto wait, half way
  EXPECT_EQ(Settings().auto_wait, 150);
  EXPECT_EQ(App().Scenario().script_state.settings.auto_wait, 150);
  EXPECT_EQ(ConfigSub(), 150);
}

// While a knob is dragged the window holds the pointer, so a drag that leaves the window still
// reaches the slider and ends where the button comes up.
TEST_F(ConfigTest, ADragHoldsThePointerUntilTheButtonComesUp) {
  Open();
  const plat::WindowHandle window = App().GetMainWnd().GetSafeHwnd();
  h_.MouseMove(600, 490);
  Frame();
  EXPECT_EQ(plat::GetCapture(), 0u);
  Frame(kInputMouse0);
  EXPECT_EQ(plat::GetCapture(), window);
  h_.MouseMove(1000, 700);  // outside the window
  Frame(kInputMouse0);
  EXPECT_EQ(plat::GetCapture(), window);
  EXPECT_EQ(Settings().text_speed, 0);
  Frame(0);
  EXPECT_EQ(plat::GetCapture(), 0u);
  h_.MouseMove(470, 490);
  Frame(0);
  EXPECT_EQ(Settings().text_speed, 0) << "the drag ended with the release";
}

TEST_F(ConfigTest, OptionGroupsSetTheirSettingAndLightTheChosenOption) {
  Open();
  struct Case {
    int32_t id;
    int32_t expected;
    uint8_t SettingsBlock::*field;
  } cases[] = {
      {9, 1, &SettingsBlock::quick_save_unasked}, {8, 0, &SettingsBlock::quick_save_unasked},
      {7, 1, &SettingsBlock::skip_unread},        {11, 0, &SettingsBlock::read_text_coloured},
      {13, 0, &SettingsBlock::calendar_shown},    {16, 1, &SettingsBlock::modes_survive_choice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(HasButton(c.id));
    ClickButton(c.id);
    EXPECT_EQ(Settings().*c.field, c.expected);
    EXPECT_FALSE(HasButton(c.id)) << "the chosen option is lit, not a button";
  }
  EXPECT_FALSE(App().Scenario().script_state.settings.read_text_colour);
  ClickButton(18 + 6);
  EXPECT_EQ(Settings().right_click_function, 6);
  EXPECT_TRUE(HasButton(18));
}

TEST_F(ConfigTest, TabsOpenThePagesByTheirVariants) {
  Open();
  ClickButton(2);  // general -> graphics, general on top
  Frame();
  EXPECT_EQ(ConfigSub(), 250);
  EXPECT_TRUE(HasButton(15)) << "the font chooser";
  ClickButton(3);  // graphics -> sound, graphics at the bottom
  Frame();
  EXPECT_EQ(ConfigSub(), 350);
  // Sound page: music volume slider and the music toggle, heard at once through the channel.
  Drag(150, 200, 97 + 100);
  EXPECT_EQ(Settings().music_volume, 50);
  const uint8_t muted = Settings().music_muted;
  ClickButton(6);
  EXPECT_NE(Settings().music_muted, muted);
  ClickButton(12);  // the first character's voice
  EXPECT_EQ(Settings().voice_off[0], 1);
  ClickButton(8);
  EXPECT_TRUE(App().Scenario().script_state.settings.voices_muted);
  ClickButton(3);  // graphics again, at the bottom tab
  Frame();
  EXPECT_EQ(ConfigSub(), 250);
  ClickButton(12);  // screen effects off
  EXPECT_EQ(Settings().effects_off, 1);
}

TEST_F(ConfigTest, CancelRestoresTheBlockAndOkKeepsItOnDisk) {
  Open();
  const SettingsBlock before = Settings();
  Drag(600, 490, 800);
  ClickButton(9);
  Leave(5);
  EXPECT_EQ(Settings().text_speed, before.text_speed);
  EXPECT_EQ(Settings().quick_save_unasked, before.quick_save_unasked);
  EXPECT_EQ(App().Scenario().script_state.settings.text_speed, before.text_speed);

  // Leaving by cancel writes the block as it was on entry.
  EXPECT_EQ(OnDisk().text_speed, before.text_speed);
  EXPECT_EQ(OnDisk().quick_save_unasked, before.quick_save_unasked);

  Reopen();
  Drag(600, 490, 800);
  ClickButton(9);
  Leave(4);
  EXPECT_EQ(Settings().text_speed, 0);
  // The file holds the kept settings.
  const SettingsBlock disk = OnDisk();
  EXPECT_EQ(disk.text_speed, 0);
  EXPECT_EQ(disk.quick_save_unasked, 1);
}

// Changes on all three pages, then cancel: the block is byte for byte the one the screen opened
// on, the interpreter reads the old values again and the fonts are made as before.
TEST_F(ConfigTest, CancelPutsBackTheWholeBlockChangedOnEveryPage) {
  Open();
  const SettingsBlock before = Settings();
  Frame();
  ASSERT_TRUE(MessageAntialiased());
  ClickButton(7);
  ClickButton(13);
  Drag(600, 380, 470);
  ToGraphics();
  ClickButton(10);  // antialiasing off, at once
  Frame();
  EXPECT_FALSE(MessageAntialiased());
  Drag(600, 420, 463 + 70);
  ClickButton(3);  // sound
  Frame();
  ClickButton(7);
  ClickButton(20);
  Drag(600, 200, 503 + 30);
  Leave(5);
  EXPECT_EQ(std::memcmp(&Settings(), &before, sizeof before), 0);
  EXPECT_EQ(App().Scenario().script_state.settings.auto_wait, before.auto_wait);
  Frame();
  EXPECT_TRUE(MessageAntialiased()) << "the fonts follow the restored block";
}

// Every option, toggle and slider of the graphics and sound pages changes its own setting.
TEST_F(ConfigTest, EveryControlOfTheGraphicsAndSoundPagesChangesItsSetting) {
  Open();
  using Field = uint8_t SettingsBlock::*;
  struct Pair {
    int32_t first, second;
    uint8_t first_value, second_value;
    Field field;
  };
  // Each group's two options, clicked in turn (whichever is a button first).
  const auto both_options = [&](const Pair& p) {
    SCOPED_TRACE(p.first);
    const bool first_lit = !HasButton(p.first);
    ClickButton(first_lit ? p.second : p.first);
    EXPECT_EQ(Settings().*p.field, first_lit ? p.second_value : p.first_value);
    ClickButton(first_lit ? p.first : p.second);
    EXPECT_EQ(Settings().*p.field, first_lit ? p.first_value : p.second_value);
  };
  struct Slide {
    int32_t slider;
    SpriteRect rect;
    int32_t offset;
    int32_t expected;
    int32_t (*value)(const SettingsBlock&);
  };
  const auto slide = [&](const Slide& s) {
    SCOPED_TRACE(s.slider);
    Drag(s.rect.left + 20, s.rect.top + 10, s.rect.left + s.offset);
    EXPECT_EQ(s.value(Settings()), s.expected);
  };

  ToGraphics();
  for (const Pair& p :
       {Pair{9, 10, 1, 0, &SettingsBlock::antialiased_fonts}, Pair{11, 12, 0, 1, &SettingsBlock::effects_off},
        Pair{13, 14, 0, 1, &SettingsBlock::effects_cut_while_skipping}}) {
    both_options(p);
  }
  slide({2, {463, 396, 743, 447}, 140, 50, [](const SettingsBlock& b) { return b.window_opacity; }});

  ClickButton(3);
  Frame();
  ASSERT_EQ(ConfigSub(), 350);
  // Each character's sample voice (without voice archives each attempt names what it tried).
  const int32_t characters[11] = {2, 4, 6, 7, 5, 8, 12, 9, 10, 13, 11};
  for (int32_t k = 0; k < 11; ++k) {
    h_.ClearBoxes();
    ClickButton(27 + k);
    ASSERT_EQ(Boxes().size(), 1u) << k;
    EXPECT_NE(Boxes()[0].find("Char : " + std::to_string(characters[k]) + "\n No.  : 9003"), std::string::npos)
        << Boxes()[0];
  }
  both_options({10, 11, 1, 0, &SettingsBlock::voice_stops_on_page});
  EXPECT_EQ(App().Scenario().script_state.settings.stop_voice_on_page, Settings().voice_stops_on_page != 0);
  for (const auto& [id, field] :
       {std::pair{7, &SettingsBlock::effects_muted}, std::pair{8, &SettingsBlock::voices_muted}}) {
    SCOPED_TRACE(id);
    const uint8_t was = Settings().*field;
    ClickButton(id);
    EXPECT_EQ(Settings().*field, was != 0 ? 0 : 1);
  }
  for (int32_t k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const uint8_t was = Settings().voice_off[k];
    ClickButton(12 + k);
    EXPECT_EQ(Settings().voice_off[k], was != 0 ? 0 : 1);
  }
  slide({4, {503, 121, 703, 164}, 60, 30, [](const SettingsBlock& b) { return b.effect_volume; }});
  slide({5, {503, 181, 703, 224}, 140, 70, [](const SettingsBlock& b) { return b.voice_volume; }});
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t left = i < 6 ? 97 : 503;
    const int32_t top = 241 + 46 * (i % 6);
    Drag(left + 20, top + 10, left + 2 * (i + 1));
    EXPECT_EQ(Settings().character_voice_volume[i], i + 1) << "character slot " << i;
  }
  EXPECT_EQ(ConfigSub(), 350);
}

// The screen modes switch the display at once; one the display cannot take changes nothing, and
// cancel goes back to the mode the screen opened in.
TEST_F(ConfigTest, ScreenModesChangeAtOnceAndCancelGoesBack) {
  Open();
  ToGraphics();
  ASSERT_EQ(Settings().screen_mode, 0);
  App().Scenario().ini_config.fullscreen_mode_available = false;
  ClickButton(7);
  EXPECT_EQ(Settings().screen_mode, 0);
  EXPECT_TRUE(App().Graphics().d3d.IsWindowed());
  ClickButton(8);  // the stretched window
  EXPECT_EQ(Settings().screen_mode, 2);
  EXPECT_EQ(Settings().stretched_window, 1);
  EXPECT_NE(App().Graphics().d3d.GetWindowOptions(), 0u);
  EXPECT_FALSE(HasButton(8));
  Leave(5);
  EXPECT_EQ(Settings().screen_mode, 0);
  EXPECT_EQ(Settings().stretched_window, 0);
  EXPECT_TRUE(App().Graphics().d3d.IsWindowed());
  EXPECT_EQ(App().Graphics().d3d.GetWindowOptions(), 0u);
}

// The music toggle silences the piece at once and brings it back; cancel after muting it plays it
// again.
TEST_F(ConfigTest, TheMusicToggleTakesEffectAtOnceAndCancelBringsTheMusicBack) {
  h_.WriteInstallFile(
      "bgm.fpk", testing_support::ArchiveBytes(
                     {{"TRACK.OGG", testing_support::MakeOggTone(22050, 1, 4 * 22050, 440), fpk::Packing::kStored}}));
  Begin(R"(
act A
text: page
scene 1/0
  bgm 0
  mes 0 0 0 1
  end
)",
        1, 0, {{"bgm.tbl", "TRACK.OGG\r\n", fpk::Packing::kAuto}});
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  if (plat::EnumerateFixedPitchFaces().empty()) GTEST_SKIP() << "no Japanese fixed-pitch face installed";
  ASSERT_TRUE(App().Sound().music_channel.IsPlaying());
  Reopen();
  ClickButton(3);  // sound, at the bottom
  Frame();
  ASSERT_EQ(ConfigSub(), 350);
  ClickButton(6);
  EXPECT_EQ(Settings().music_muted, 1);
  EXPECT_FALSE(App().Sound().music_channel.IsPlaying());
  ClickButton(6);
  EXPECT_TRUE(App().Sound().music_channel.IsPlaying());
  ClickButton(6);
  ASSERT_FALSE(App().Sound().music_channel.IsPlaying());
  Leave(5);
  EXPECT_EQ(Settings().music_muted, 0);
  EXPECT_TRUE(App().Sound().music_channel.IsPlaying());
}

// From a known set of faces (two fixed-pitch Japanese ones and a proportional one), the chooser
// offers each fixed-pitch face once, whatever names lead to it, shown by its own name: under the
// name the settings hold when that leads to it, else under the default face's name, else under a
// name of its own; the proportional face never.
TEST_F(ConfigTest, TheFontChooserOffersEachInstalledFixedPitchFaceOnceShownByItsName) {
  if (!UseControlledFaces()) GTEST_SKIP() << "the IPA faces are not installed";
  const std::string gothic = "IPAゴシック", mincho = "IPA明朝";
  const std::string ms_mincho = "\x82l\x82r \x96\xBE\x92\xA9";  // "ＭＳ 明朝"
  const std::string own_gothic =
      "IPA\x83S\x83V\x83"
      "b\x83N";  // "IPAゴシック"
  const struct {
    const char* what;
    std::string held;                                          // in the settings when the screen opens
    std::vector<std::pair<std::string, std::string>> offered;  // shown and held, from the first step
  } rows[] = {
      {"a new game's settings",
       save_texts::kDefaultFontFace,
       {{gothic, save_texts::kDefaultFontFace}, {mincho, "IPA\x96\xBE\x92\xA9"}}},
      {"the gothic face by its own name", own_gothic, {{gothic, own_gothic}, {mincho, "IPA\x96\xBE\x92\xA9"}}},
      {"the mincho face by a system's name", ms_mincho, {{mincho, ms_mincho}, {gothic, save_texts::kDefaultFontFace}}},
  };
  Open();
  Leave(5);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::memset(Settings().font_face, 0, sizeof Settings().font_face);
    std::strncpy(Settings().font_face, row.held.c_str(), sizeof Settings().font_face - 1);
    Reopen();
    ToGraphics();
    EXPECT_EQ(Chooser(), row.offered);
    Leave(5);
  }
}

// The chooser offers the installed faces; each step shows the face's name and makes the message
// fonts with it at once. The face chosen stays when the screen is cancelled, the rest does not.
TEST_F(ConfigTest, TheFontChooserWalksTheInstalledFacesAndAppliesEachAtOnce) {
  if (!UseControlledFaces()) GTEST_SKIP() << "the IPA faces are not installed";
  Open();
  const std::vector<std::string> faces = {save_texts::kDefaultFontFace, "IPA\x96\xBE\x92\xA9"};  // "IPA明朝"
  const SettingsBlock before = Settings();
  const auto at = std::find(faces.begin(), faces.end(), std::string(before.font_face));
  ASSERT_NE(at, faces.end()) << "the default face is offered";
  const size_t start = static_cast<size_t>(at - faces.begin());
  const size_t n = faces.size();
  ToGraphics();
  EXPECT_EQ(TextAt(353, 483), ShownName(faces[start]));

  ClickButton(16);
  const std::string& next = faces[(start + 1) % n];
  EXPECT_EQ(TextAt(353, 483), ShownName(next));
  EXPECT_STREQ(Settings().font_face, next.c_str());
  Frame();
  EXPECT_EQ(App().Graphics().fonts_face_name, next);
  EXPECT_EQ(MessageFace(), next) << "the message text's face follows at once";
  // Previous twice: one step back past the start, wrapping below the first face.
  ClickButton(15);
  ClickButton(15);
  const std::string& back = faces[(start + n - 1) % n];
  EXPECT_EQ(TextAt(353, 483), ShownName(back));
  Frame();
  EXPECT_EQ(MessageFace(), back);
  // All the way round returns to it.
  for (size_t k = 0; k < n; ++k) ClickButton(16);
  EXPECT_STREQ(Settings().font_face, back.c_str());

  Drag(600, 420, 463);  // the window opacity as well
  Leave(5);
  EXPECT_STREQ(Settings().font_face, back.c_str());
  EXPECT_EQ(Settings().window_opacity, before.window_opacity);
  Frame();
  EXPECT_EQ(MessageFace(), back);
  EXPECT_EQ(std::string(OnDisk().font_face), back);
}

// The settings name the faces as a Japanese system does; here another face is drawn for such a
// name, and the chooser shows the name of the face drawn. Each installed face is offered once,
// shown by a name that leads to that same face.
TEST_F(ConfigTest, TheFontChooserShowsTheNameOfTheFaceDrawn) {
  Open();
  plat::FaceMatch drawn;
  ASSERT_TRUE(plat::FindFace(Settings().font_face, &drawn));
  if (drawn.family != "IPAGothic") GTEST_SKIP() << "the default face stands for " << drawn.family << " here";
  ToGraphics();
  EXPECT_EQ(TextAt(353, 483), "IPAゴシック");
  const std::string first = Settings().font_face;
  std::vector<std::pair<std::string, int>> offered;
  for (int step = 0; step < 64; ++step) {
    const std::string shown = TextAt(353, 483);
    std::string shown_sjis;
    ASSERT_TRUE(plat::Utf8ToCp932(shown, &shown_sjis)) << shown;
    plat::FaceMatch by_setting, by_shown;
    ASSERT_TRUE(plat::FindFace(Settings().font_face, &by_setting));
    ASSERT_TRUE(plat::FindFace(shown_sjis, &by_shown));
    EXPECT_FALSE(by_shown.substituted) << shown << " is no installed face";
    EXPECT_EQ(by_shown.file, by_setting.file) << shown << " for " << plat::Cp932ToUtf8Lenient(Settings().font_face);
    EXPECT_EQ(by_shown.index, by_setting.index) << shown;
    const auto face = std::make_pair(by_setting.file, by_setting.index);
    EXPECT_TRUE(std::find(offered.begin(), offered.end(), face) == offered.end())
        << shown << ": its face is offered again, as " << plat::Cp932ToUtf8Lenient(Settings().font_face);
    offered.push_back(face);
    ClickButton(16);
    if (first == Settings().font_face) break;
  }
  EXPECT_EQ(first, std::string(Settings().font_face)) << "the walk came round";
}

// A hint for the control under the pointer, one or two lines from "hint.txt", in black.
TEST_F(ConfigTest, TheControlUnderThePointerShowsItsHintFromTheHintFile) {
  const std::string hints = testing_support::Sjis(
      "cfgOk=設定を確かめて戻ります$次からもこのまま\r\n"
      "cfgCancel=取り消して戻ります\r\n"
      "cfgGenConfirm=クイックセーブの確認\r\n"
      "cfgGraFont=文字の書体を選びます\r\n");
  Open({{"hint.txt", hints, fpk::Packing::kAuto}});
  const auto hover = [&](int32_t id) {
    const ButtonRecord b = App().Ui().button_manager.FindButton(id);
    ASSERT_EQ(b.id, id);
    h_.MouseMove(b.hit.left + 5, b.hit.top + 5);
    Frame();
  };
  hover(4);
  EXPECT_EQ(TextAt(23, 557), "設定を確かめて戻ります");
  EXPECT_EQ(TextAt(23, 573), "次からもこのまま");
  for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
    const SpriteSlot* s = App().GetSprite(1, i);
    if (s->in_use && s->kind == SPRITE_TEXT && s->x == 23 && s->y == 557) {
      EXPECT_EQ(s->tint_red + s->tint_green + s->tint_blue, 0) << "black";
    }
  }
  hover(5);
  EXPECT_EQ(TextAt(23, 557), "取り消して戻ります");
  EXPECT_EQ(TextAt(23, 573), "");
  hover(9);  // the quick save's question
  EXPECT_EQ(TextAt(23, 557), "クイックセーブの確認");
  h_.MouseMove(400, 40);  // nothing there
  Frame();
  EXPECT_EQ(TextAt(23, 557), "");
  hover(18 + 3);  // a right-click function: no line for it in this file
  EXPECT_EQ(TextAt(23, 557), "");
  ToGraphics();
  hover(16);
  EXPECT_EQ(TextAt(23, 557), "文字の書体を選びます");
}

TEST_F(ConfigTest, TheKeyboardCursorWalksThePagePoints) {
  Open();
  Press(INPUT_UP);  // from none: the last point, the eighth right-click function
  Frame();
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 25);
  Press(INPUT_DOWN);  // past the last: OK
  Frame();
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 4);
}

TEST(ConfigSliders, OffsetsClampToTheirLength) {
  EXPECT_EQ(ClampSliderOffset(-5, false), 0);
  EXPECT_EQ(ClampSliderOffset(300, false), 280);
  EXPECT_EQ(ClampSliderOffset(300, true), 200);
  EXPECT_EQ(ClampSliderOffset(120, true), 120);
}

}  // namespace
}  // namespace screens_test
