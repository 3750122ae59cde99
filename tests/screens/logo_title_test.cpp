// The logo and the title from start-up: the greeting by date, every title item by mouse and the
// menus by keyboard alone.
#include "screens/logo_title.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "base/random.h"
#include "engine/data/safe_file.h"
#include "platform/system/file.h"
#include "tests/screens/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace screens_test {
namespace {

using TitleTest = GameTest;

TEST_F(TitleTest, StartUpShowsTheLogoThenTheTitleMenu) {
  StartGame();
  Frame();
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_LOGO);
  // The logo cannot be skipped: a click does not shorten its 180 frames.
  int frames = 2;
  while (h_.Stage() == GAMESTAGE_LOGO && frames < 400) {
    Frame(frames % 2 == 0 ? uint32_t{INPUT_MOUSE0} : 0u);
    ++frames;
  }
  EXPECT_GE(frames, 180);
  EXPECT_LT(frames, 200);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 110, 10));
  EXPECT_EQ(ContextName(), "Title");
  // Without a save there is no continue.
  EXPECT_EQ(App().Ui().button_manager.GetCurrentContext()->buttons.size(), 6u);
  EXPECT_FALSE(App().Handoff().render_suspended.load());
  Frame();
  EXPECT_EQ(Presented()[300 * 800 + 100], kTitle);
}

TEST_F(TitleTest, TheGreetingFollowsTheDate) {
  StartGame();
  struct Day {
    int month, day;
    int32_t voice;
    std::vector<int32_t> characters;
  };
  const Day days[] = {
      {4, 8, 9050, {12}},
      {11, 11, 9010, {5}},
      {12, 24, 9020, {2, 4, 6, 7, 5, 8, 13, 12, 9, 11}},
      {1, 1, 9030, {2, 4, 6, 7, 5, 8, 13, 12, 9}},
      {6, 15, 9000, {2, 4, 6, 7, 5, 8, 13, 12, 9, 11, 10}},
  };
  for (const Day& d : days) {
    h_.SetDate(2026, d.month, d.day);
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
      const GreetingVoice g = PickGreetingVoice();
      EXPECT_EQ(g.voice, d.voice) << d.month << "/" << d.day;
      seen.insert(g.character);
      Random();
    }
    EXPECT_EQ(seen, std::set<int32_t>(d.characters.begin(), d.characters.end())) << d.month << "/" << d.day;
  }
}

TEST_F(TitleTest, NewGameReachesTheFirstPage) {
  StartGame();
  StartNewGame();
  EXPECT_EQ(App().Scenario().script.GetPosition(), 4);
  EXPECT_EQ(App().SPTGetFlagValue(700), 7);
  EXPECT_EQ(ContextName(), "Message");
  EXPECT_EQ(App().Stages().stage_record.character_ids[0], 1);
}

// A scene whose first batch ends before it shows its background: the frames in between show the
// new game's black, never the title under the scene's window.
TEST_F(TitleTest, TheFirstFramesOfANewGameDoNotShowTheTitle) {
  StartGame({}, R"(
act A
text: one
scene 0/0 next=end title="first"
  misc 73 1
  misc 72 1
  cg 0
  mes 0 0 0 1
  end
)");
  UntilTitleMenu();
  Frame();
  ASSERT_EQ(Presented()[300 * 800 + 100], kTitle);
  ClickAt(kTitleButton[1].x, kTitleButton[1].y);
  int shown = 0;
  for (int n = 0; n < 60 && !(h_.Stage() == GAMESTAGE_SCRIPT && Sub(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_WAIT); ++n) {
    const uint64_t before = App().Graphics().d3d.GetDevice()->GetPresentedFrame().count;
    Frame();
    if (App().Graphics().d3d.GetDevice()->GetPresentedFrame().count == before) continue;
    ++shown;
    ASSERT_NE(Presented()[300 * 800 + 100], kTitle) << "frame " << n;
  }
  EXPECT_GT(shown, 1);
  EXPECT_EQ(Presented()[300 * 800 + 100], kFirstBackground);
}

TEST_F(TitleTest, ContinueResumesTheLastSave) {
  StartGame();
  StartNewGame();
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  ASSERT_TRUE(App().SaveGame(12, nullptr));
  // Back to the title the way the system menu does it.
  App().ResetStageState();
  App().SetStage(GAMESTAGE_TITLE);
  UntilTitleMenu();
  EXPECT_EQ(App().Ui().button_manager.GetCurrentContext()->buttons.size(), 7u);
  App().InitNewGame();
  ClickAt(kTitleButton[3].x, kTitleButton[3].y);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  EXPECT_EQ(App().Scenario().script.GetPosition(), 7);
  EXPECT_EQ(App().SPTGetFlagValue(700), 8);
  EXPECT_EQ(App().Stages().stage_record.character_ids[1], 2);
  EXPECT_EQ(BoxTexts(), "");
}

TEST_F(TitleTest, LoadAndTheExtrasOpenTheirStages) {
  StartGame();
  UntilTitleMenu();
  ClickAt(kTitleButton[2].x, kTitleButton[2].y);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_TITLE);

  // The extras: back by the right button, then the music mode.
  App().PopStage();
  UntilTitleMenu();
  ClickAt(kTitleButton[5].x, kTitleButton[5].y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 210, 5));
  EXPECT_EQ(ContextName(), "Omake");
  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 110, 5));
  EXPECT_EQ(ContextName(), "Title");
  ClickAt(kTitleButton[5].x, kTitleButton[5].y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 210, 5));
  ClickAt(610, 407);  // the third extras item
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SONG);
}

TEST_F(TitleTest, TheKeyboardAloneReachesEveryItemAndStartsTheGame) {
  StartGame();
  StartNewGame();
  ASSERT_TRUE(App().SaveGame(3, nullptr));  // so continue is shown
  App().ResetStageState();
  App().SetStage(GAMESTAGE_TITLE);
  UntilTitleMenu();
  const int32_t down[] = {1, 2, 5, 4, 6, 7, 3, 1};
  for (int32_t id : down) {
    Press(INPUT_DOWN);
    EXPECT_EQ(App().Ui().button_manager.GetHoverId(), id);
  }
  Press(INPUT_UP);
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 3);
  Press(INPUT_UP);
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 7);

  // The initialise menu's three places, then back with cancel.
  Press(INPUT_UP);
  ASSERT_EQ(App().Ui().button_manager.GetHoverId(), 6);
  Press(INPUT_MESPG);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  for (int32_t id : {1, 2, 3, 1}) {
    Press(INPUT_DOWN);
    EXPECT_EQ(App().Ui().button_manager.GetHoverId(), id);
  }
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 110, 5));

  // Down to the first item and Enter.
  for (int i = 0; i < 7 && App().Ui().button_manager.GetHoverId() != 1; ++i) Press(INPUT_DOWN);
  ASSERT_EQ(App().Ui().button_manager.GetHoverId(), 1);
  Press(INPUT_MESPG);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  EXPECT_EQ(App().Scenario().script.GetPosition(), 4);
}

TEST_F(TitleTest, TheInitialiseItemsChangeNothingOnNo) {
  StartGame();
  StartNewGame();
  ASSERT_TRUE(App().SaveGame(3, nullptr));
  App().Scenario().settings.text_speed = 17;
  App().ResetStageState();
  App().SetStage(GAMESTAGE_TITLE);
  UntilTitleMenu();
  ClickAt(kTitleButton[6].x, kTitleButton[6].y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  // Delete the saves, then reset the settings: no first, then yes.
  ClickAt(560, 327);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  ClickAt(kNo.x, kNo.y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  EXPECT_EQ(access(SaveFile().c_str(), F_OK), 0);
  ClickAt(560, 327);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  ClickAt(kYes.x, kYes.y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  EXPECT_NE(access(SaveFile().c_str(), F_OK), 0);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, -1);

  ClickAt(590, 367);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  Press(INPUT_MOUSE1);  // a right click answers no
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  EXPECT_EQ(App().Scenario().settings.text_speed, 17);
  ClickAt(590, 367);
  ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
  ClickAt(kYes.x, kYes.y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  EXPECT_NE(App().Scenario().settings.text_speed, 17);
  EXPECT_EQ(ContextName(), "Init");
}

// Deleting the saves when the file cannot go: while another process of the game writes in the save
// folder past the wait, and with a folder in the file's place. The box names the file and why, the
// saves and the remembered slots stay, and the menu comes back.
TEST_F(TitleTest, TheDeleteItemThatCannotDeleteSaysWhyAndKeepsTheSaves) {
  StartGame();
  StartNewGame();
  ASSERT_TRUE(App().SaveGame(3, nullptr));
  App().Scenario().settings.quick_save_index = 4;
  App().ResetStageState();
  App().SetStage(GAMESTAGE_TITLE);
  UntilTitleMenu();
  ClickAt(kTitleButton[6].x, kTitleButton[6].y);
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  const std::string folder = App().Scenario().ini_config.save_folder;
  const std::string shown = plat::MapPath(SaveFile().c_str());
  const auto bytes = [&] {
    std::string b;
    testing_support::ReadFile(SaveFile(), &b);
    return b;
  };
  const std::string saves = bytes();
  ASSERT_FALSE(saves.empty());
  const auto delete_saves = [&] {
    h_.ClearBoxes();
    ClickAt(560, 327);
    ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 10));
    ClickAt(kYes.x, kYes.y);
    ASSERT_TRUE(Until(GAMESTAGE_TITLE, 310, 5));
  };

  save_files::SetTurnWaitForTest(100);
  {
    save_files::FolderTurn other;
    ASSERT_TRUE(other.Take(folder));
    delete_saves();
  }
  save_files::SetTurnWaitForTest(-1);
  EXPECT_EQ(BoxTexts(), "セーブデータ(gamesave.sav)が削除できませんでした\nファイル: " + shown +
                            "\n理由: ゲームの別のプロセスがこのフォルダに書き込み中です\n");
  EXPECT_EQ(bytes(), saves);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 3);
  EXPECT_EQ(App().Scenario().settings.quick_save_index, 4);

  // A folder in the file's place is no save file to delete.
  ASSERT_EQ(std::remove(SaveFile().c_str()), 0);
  ASSERT_EQ(mkdir(SaveFile().c_str(), 0755), 0);
  delete_saves();
  EXPECT_EQ(BoxTexts(),
            "セーブデータ(gamesave.sav)が削除できませんでした\nファイル: " + shown + "\n理由: フォルダです\n");
  struct stat st {};
  EXPECT_TRUE(stat(SaveFile().c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 3);

  // Once nothing is in the way the saves go, without a box; with no file there is nothing to say.
  ASSERT_EQ(rmdir(SaveFile().c_str()), 0);
  std::ofstream(SaveFile(), std::ios::binary) << saves;
  delete_saves();
  EXPECT_EQ(BoxTexts(), "");
  EXPECT_NE(access(SaveFile().c_str(), F_OK), 0);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, -1);
  EXPECT_EQ(App().Scenario().settings.quick_save_index, -1);
  delete_saves();
  EXPECT_EQ(BoxTexts(), "");
  EXPECT_EQ(ContextName(), "Init");
}

// The quit item: no comes back to the title menu, yes closes the window.
void QuitFromTitle(GameTest& t, testing_support::FrameHarness& h, bool keyboard) {
  t.UntilTitleMenu();
  auto choose_quit = [&] {
    if (keyboard) {
      for (int i = 0; i < 8 && t.App().Ui().button_manager.GetHoverId() != 7; ++i) t.Press(INPUT_DOWN);
      ASSERT_EQ(t.App().Ui().button_manager.GetHoverId(), 7);
      t.Press(INPUT_MESPG);
    } else {
      t.ClickAt(kTitleButton[7].x, kTitleButton[7].y);
    }
  };
  choose_quit();
  ASSERT_TRUE(t.Until(GAMESTAGE_CONFIRM, 500, 10));
  EXPECT_EQ(t.App().GetStackedStage(0), GAMESTAGE_QUIT);
  if (keyboard) {
    t.Press(INPUT_RIGHT);
    t.Press(INPUT_MESPG);
  } else {
    t.ClickAt(kNo.x, kNo.y);
  }
  ASSERT_TRUE(t.Until(GAMESTAGE_TITLE, 110, 10));
  EXPECT_FALSE(t.App().Stages().quit_running);
  EXPECT_FALSE(t.App().Handoff().render_suspended.load());
  choose_quit();
  ASSERT_TRUE(t.Until(GAMESTAGE_CONFIRM, 500, 10));
  if (keyboard) {
    t.Press(INPUT_LEFT);
    t.Press(INPUT_MESPG);
  } else {
    t.ClickAt(kYes.x, kYes.y);
  }
  for (int i = 0; i < 200 && h.Window() != 0u; ++i) t.Frame();
  EXPECT_EQ(h.Window(), 0u);
  EXPECT_EQ(h.SubState(GAMESTAGE_QUIT), 900);
}

TEST_F(TitleTest, QuitAsksAndNoComesBackAndYesEndsByMouse) {
  StartGame();
  QuitFromTitle(*this, h_, false);
}

TEST_F(TitleTest, QuitAsksAndNoComesBackAndYesEndsByKeyboard) {
  StartGame();
  QuitFromTitle(*this, h_, true);
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TitleTest, TheLogoCommandShowsTheLogoOverTheGameAndThenTheTitle) {
  StartGame();
  StartNewGame();
  ScriptCommand logo{};
  logo.opcode = 15;
  EXPECT_FALSE(App().ExecuteScriptCommand(logo));  // the batch ends
  EXPECT_EQ(h_.Stage(), GAMESTAGE_LOGO);
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_SCRIPT);
  UntilTitleMenu();
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TitleTest, AContinueThatCannotBeReadSaysSoAndOpensTheTitleAgain) {
  StartGame();
  StartNewGame();
  ASSERT_TRUE(App().SaveGame(12, nullptr));
  // The slot's record damaged behind the program's back.
  std::string bytes;
  {
    FILE* f = std::fopen(SaveFile().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  FILE* f = std::fopen(SaveFile().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  App().ResetStageState();
  App().SetStage(GAMESTAGE_TITLE);
  UntilTitleMenu();
  ClickAt(kTitleButton[3].x, kTitleButton[3].y);
  UntilTitleMenu();
  EXPECT_NE(BoxTexts().find("セーブデータが読み込めませんのでタイトルに戻ります"), std::string::npos) << BoxTexts();
  EXPECT_TRUE(h_.Stages().stage_stack.empty());
  EXPECT_EQ(ContextName(), "Title");
}

// The variant names change only the characters named; a name too short keeps what it has.
TEST(TitleVariantNames, SetTheNamedCharactersOnly) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {
      {"TITLE_AB_C.BMP", "TITLE_00_C.BMP", "FITLE0AB0C.BMP"},
      {"T1234567", "T1234500", "F1234067"},
      {"ABCDE", "ABCDE", "FBCDE"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CQVString name = c.name;
    CQVString first = "old", second = "old";
    MakeTitleVariantNames(name, &first, &second);
    EXPECT_STREQ(first.GetString(), c.first);
    EXPECT_STREQ(second.GetString(), c.second);
    EXPECT_STREQ(name.GetString(), c.name) << "the name itself stays";
  }
}

}  // namespace
}  // namespace screens_test
