// The spoken system messages of the title, the system menu, the confirmations and the galleries:
// each situation speaks the voice its row of the table holds, and the situations without one say
// nothing. The data set has no voice archives, so every voice tried says so in a box naming it.
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/screens/game_fixture.h"

namespace screens_test {
namespace {

// The system menu's title item.
constexpr Point kMenuTitle = {400, 271};

class SystemVoices;
struct VoiceCase {
  const char* name;
  // Brings the game to the point just before the action.
  std::function<void(SystemVoices&)> prepare;
  // The action, and a check that it reached its screen.
  std::function<void(SystemVoices&)> act;
  std::vector<int> voices;
};

void PrintTo(const VoiceCase& c, std::ostream* out) {
  *out << c.name;
}

class SystemVoices : public GameTest, public ::testing::WithParamInterface<VoiceCase> {
 public:
  void SetUp() override {
    StartGame();
    App().Scenario().settings.voices_muted = 0;
    App().ApplyReadingSettings();
  }
  // The voice numbers tried since the last call, in order.
  std::vector<int> Spoken() {
    std::vector<int> numbers;
    for (const plat::MessageBoxRecord& box : h_.Boxes()) {
      const size_t line = box.text.find('\n');
      int character = 0, number = 0;
      if (line != std::string::npos &&
          std::sscanf(box.text.c_str() + line, "\n Char : %d\n No.  : %d", &character, &number) == 2) {
        numbers.push_back(number);
      }
    }
    h_.ClearBoxes();
    return numbers;
  }
  // On a menu driven by the keyboard cursor: down until `id` is under the pointer, then Enter.
  void Choose(int32_t id) {
    for (int i = 0; i < 8 && App().Ui().button_manager.GetHoverId() != id; ++i) Press(INPUT_DOWN);
    ASSERT_EQ(App().Ui().button_manager.GetHoverId(), id);
    Press(INPUT_MESPG);
  }
  void OpenMenu() {
    StartNewGame();
    Press(INPUT_MENU);
    ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
  }
  void OpenExtras() {
    UntilTitleMenu();
    ClickAt(kTitleButton[5].x, kTitleButton[5].y);
    ASSERT_TRUE(Until(GAMESTAGE_TITLE, 210, 5));
  }
  void Reaches(int32_t stage, int32_t sub = -1, int limit = 20) {
    for (int n = 0; n < limit && (h_.Stage() != stage || (sub != -1 && Sub(stage) != sub)); ++n) Frame();
    EXPECT_EQ(h_.Stage(), stage);
    if (sub != -1) {
      EXPECT_EQ(Sub(stage), sub);
    }
  }
};

TEST_P(SystemVoices, EachSituationSpeaksItsVoice) {
  const VoiceCase& c = GetParam();
  c.prepare(*this);
  if (HasFatalFailure()) return;
  Spoken();
  c.act(*this);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Spoken(), c.voices);
}

void TitleMenu(SystemVoices& t) {
  t.UntilTitleMenu();
}
std::function<void(SystemVoices&)> TitleItem(int id, int32_t stage, int32_t sub) {
  return [=](SystemVoices& t) {
    t.ClickAt(kTitleButton[id].x, kTitleButton[id].y);
    t.Reaches(stage, sub);
  };
}
std::function<void(SystemVoices&)> Extra(int32_t id, int32_t stage) {
  return [=](SystemVoices& t) {
    t.Choose(id);
    t.Reaches(stage, -1, 1);
    for (int n = 0; n < 10; ++n) t.Frame();
  };
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SystemVoices,
    ::testing::Values(
        // The title's call as the menu comes up (the logo's greeting goes before it).
        VoiceCase{"TitleCall",
                  [](SystemVoices& game) { ASSERT_TRUE(game.Until(GAMESTAGE_TITLE, 0, 400)); },
                  [](SystemVoices& game) { game.UntilTitleMenu(); },
                  {9001}},
        VoiceCase{"TitleStart", TitleMenu, TitleItem(1, GAMESTAGE_SCRIPT, -1), {}},
        VoiceCase{"TitleLoad", TitleMenu, TitleItem(2, GAMESTAGE_SAVELOAD, -1), {}},
        VoiceCase{"TitleConfig", TitleMenu, TitleItem(4, GAMESTAGE_CONFIG, -1), {}},
        VoiceCase{"TitleExtras", TitleMenu, TitleItem(5, GAMESTAGE_TITLE, 210), {}},
        VoiceCase{"TitleInitialise", TitleMenu, TitleItem(6, GAMESTAGE_TITLE, 310), {}},
        VoiceCase{"TitleQuit", TitleMenu, TitleItem(7, GAMESTAGE_CONFIRM, -1), {9004}},
        VoiceCase{"CGGallery", [](SystemVoices& game) { game.OpenExtras(); }, Extra(1, GAMESTAGE_CGMODE), {}},
        VoiceCase{"Recollection", [](SystemVoices& game) { game.OpenExtras(); }, Extra(2, GAMESTAGE_REMINISCENCE), {}},
        VoiceCase{"MusicMode", [](SystemVoices& game) { game.OpenExtras(); }, Extra(3, GAMESTAGE_SONG), {}},
        VoiceCase{"QuickSaveQuestion",
                  [](SystemVoices& game) { game.StartNewGame(); },
                  [](SystemVoices& game) {
                    game.Press(INPUT_QSAVE);
                    game.Reaches(GAMESTAGE_CONFIRM, 500);
                  },
                  {9006}},
        VoiceCase{"QuickLoadQuestion",
                  [](SystemVoices& game) {
                    game.StartNewGame();
                    game.App().Scenario().settings.quick_save_index = 0;
                  },
                  [](SystemVoices& game) {
                    game.Press(INPUT_QLOAD);
                    game.Reaches(GAMESTAGE_CONFIRM, 500);
                  },
                  {9005}},
        VoiceCase{"MenuSave",
                  [](SystemVoices& game) { game.OpenMenu(); },
                  [](SystemVoices& game) {
                    game.Choose(2);
                    game.Reaches(GAMESTAGE_SAVELOAD);
                  },
                  {}},
        VoiceCase{"MenuLoad",
                  [](SystemVoices& game) { game.OpenMenu(); },
                  [](SystemVoices& game) {
                    game.Choose(3);
                    game.Reaches(GAMESTAGE_SAVELOAD);
                  },
                  {}},
        VoiceCase{"MenuConfig",
                  [](SystemVoices& game) { game.OpenMenu(); },
                  [](SystemVoices& game) {
                    game.Press(INPUT_CONFIG);
                    game.Reaches(GAMESTAGE_CONFIG);
                  },
                  {}},
        VoiceCase{"MenuTitle",
                  [](SystemVoices& game) { game.OpenMenu(); },
                  [](SystemVoices& game) {
                    game.ClickAt(kMenuTitle.x, kMenuTitle.y);
                    game.Reaches(GAMESTAGE_CONFIRM, 500);
                  },
                  {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace screens_test
