// The save/load screen as a player meets it: a game saved into slot 57 through the system menu,
// played on and left for the title, then loaded from the title's load button, which brings back
// the page, the flags, the standing characters and the music.
#include <algorithm>

#include "platform/system/codepage.h"
#include "tests/screens/game_fixture.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/scenario_data.h"

namespace screens_test {
namespace {

// Three pages: the second stands two characters before a background with the second piece of
// music; the third takes one character away, changes the background, the music and the flag.
constexpr char kScene[] = R"(
act A
text: one
text: two
text: three
scene 0/0 next=end title="first"
  cg 0
  cg 1 1
  bgm 0
  flag 700 7
  mes 0 0 0 1
  flag 700 8
  cg 2 2
  bgm 1
  mes 0 0 1 1
  cgoff 1 1
  cg 3
  bgm 0
  flag 700 9
  mes 0 0 2 1
  end
)";

// The standing characters' pictures are of one colour: where it is presented, a character stands.
constexpr uint32_t kCharacterColour = 0xFF8080C0u;
constexpr Point kMenuSave = {400, 163};
constexpr Point kMenuTitle = {400, 271};

class SaveLoadFromTitleTest : public GameTest {
 protected:
  void SetUp() override {
    h_.WriteInstallFile(
        "bgm.fpk",
        testing_support::ArchiveBytes(
            {{"TRACK.OGG", testing_support::MakeOggTone(22050, 1, 4 * 22050, 440, 0.5), fpk::Packing::kStored},
             {"SECOND.OGG", testing_support::MakeOggTone(22050, 1, 4 * 22050, 660, 0.5), fpk::Packing::kStored}}));
    StartGame({{"bgm.tbl", "TRACK.OGG\r\nSECOND.OGG\r\n", fpk::Packing::kAuto}}, kScene);
  }
  void ClickButton(int32_t id) {
    const ButtonRecord b = App().Ui().button_manager.FindButton(id);
    ASSERT_EQ(b.id, id) << "no button " << id;
    ClickAt((b.hit.left + b.hit.right) / 2, (b.hit.top + b.hit.bottom) / 2);
  }
  bool HasButton(int32_t id) { return App().Ui().button_manager.FindButton(id).id == id; }
  // The confirmation's panel answered yes.
  void Yes() {
    ASSERT_TRUE(Until(GAMESTAGE_CONFIRM, 500, 20));
    ClickAt(kYes.x, kYes.y);
  }
  std::string Line() { return plat::Cp932ToUtf8Lenient(App().Scenario().message_window.line[0].GetString()); }
  // The presented pixels of the standing characters, by position in the frame, taken in a frame
  // drawn without the message window that covers their lower part.
  std::vector<size_t> CharacterPixels() {
    App().SetDrawMessageWindow(false);
    Frame();
    const std::vector<uint32_t> frame = Presented();
    App().SetDrawMessageWindow(true);
    Frame();
    std::vector<size_t> out;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (frame[i] == kCharacterColour) out.push_back(i);
    }
    return out;
  }
  struct Standing {
    int32_t kg, position;
    bool operator==(const Standing&) const = default;
  };
  std::vector<Standing> Characters() {
    std::vector<Standing> out;
    for (int32_t i = 0; i < 3; ++i) {
      const CharacterSlot& c = App().Handoff().render_character_slots[i];
      if (c.used) out.push_back({c.picture, c.position});
    }
    std::sort(out.begin(), out.end(), [](const Standing& a, const Standing& b) { return a.position < b.position; });
    return out;
  }
};

TEST_F(SaveLoadFromTitleTest, Slot57SavedInPlayComesBackFromTheTitle) {
  StartNewGame();
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  Frame();
  ASSERT_EQ(Line(), "two");
  const std::vector<Standing> standing = Characters();
  ASSERT_EQ(standing.size(), 2u);
  const std::vector<size_t> pixels = CharacterPixels();
  ASSERT_FALSE(pixels.empty());
  ASSERT_EQ(App().Stages().stage_record.music, 1);
  ASSERT_TRUE(App().Sound().music_channel.IsPlaying());

  // Saved through the system menu: page 6, slot 7, yes.
  Press(INPUT_MENU);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
  ClickAt(kMenuSave.x, kMenuSave.y);
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 10));
  ClickButton(2 + 5);
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 5));
  ClickButton(13 + 7);
  Yes();
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 20));
  EXPECT_TRUE(App().Scenario().save_slot_summaries[57].used);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 57);
  // The menu gave way to the screen: back goes straight to the page.
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 20));

  // Played on: one character gone, other music, the flag changed; then back to the title.
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  ASSERT_EQ(Line(), "three");
  ASSERT_EQ(App().SPTGetFlagValue(700), 9);
  ASSERT_EQ(Characters().size(), 1u);
  Press(INPUT_MENU);
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 40));
  ClickAt(kMenuTitle.x, kMenuTitle.y);
  Yes();
  UntilTitleMenu();

  // The title's load button: load mode, locked, on the page left last.
  ClickAt(kTitleButton[2].x, kTitleButton[2].y);
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 10));
  EXPECT_EQ(App().GetStackedStage(0), GAMESTAGE_TITLE);
  EXPECT_FALSE(HasButton(2 + 5)) << "page 6 is open";
  ClickButton(2);
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 5));
  EXPECT_FALSE(HasButton(13)) << "page 1 holds no save";
  ClickButton(12);  // the mode banner: locked from the title
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 5));
  EXPECT_FALSE(HasButton(13)) << "still load mode";
  ClickButton(2 + 5);
  ASSERT_TRUE(Until(GAMESTAGE_SAVELOAD, 100, 5));
  EXPECT_FALSE(HasButton(13 + 6)) << "an empty slot cannot be loaded";
  ClickButton(13 + 7);
  Yes();
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 60));
  Frame();
  Frame();

  EXPECT_EQ(Line(), "two");
  EXPECT_EQ(App().SPTGetFlagValue(700), 8);
  EXPECT_EQ(Characters(), standing);
  EXPECT_EQ(CharacterPixels(), pixels);
  EXPECT_EQ(Presented()[100 * 800 + 100], kFirstBackground);
  EXPECT_EQ(App().Stages().stage_record.music, 1);
  EXPECT_TRUE(App().Sound().music_channel.IsPlaying());
  EXPECT_EQ(ContextName(), "Message");
  EXPECT_TRUE(App().Stages().stage_record.stage_stack.empty());
  // The game goes on from there.
  Press(INPUT_MOUSE0);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
  EXPECT_EQ(Line(), "three");
  EXPECT_EQ(BoxTexts(), "");
}

}  // namespace
}  // namespace screens_test
