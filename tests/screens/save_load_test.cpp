// The save/load screen: a save into slot 57 loaded back from the screen, page and mode switches,
// the lock, a damaged slot among good ones, a save the disk refuses, and the play-time icon's
// thresholds.
#include "screens/save_load.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/data/save_slots.h"
#include "media/graphics/kg_encoder.h"
#include "platform/system/file.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/temp_dir.h"

namespace screens_test {
namespace {

constexpr char kStory[] = R"(
act A
text: いち
text: に
text: さん
text: よん
scene 1/0 next=A/1 jumps=0
  flag 150 7
  mes 0 0 0 1
  mes 0 0 1 1
  mes 0 0 2 1
  mes 0 0 3 1
  end
)";

class SaveLoadTest : public ScreenTest {
 protected:
  void BeginAtSecondPage() {
    Begin(kStory);
    // The data set has no sounds, which would each say so in a box.
    App().Scenario().settings.effects_muted = 1;
    App().Scenario().settings.voices_muted = 1;
    App().Scenario().script_state.settings.text_speed = 0;
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    Click();
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
    ASSERT_EQ(Line(0), "に");
  }
  // Pushes the screen over the script stage at `page` and waits until it runs.
  void Open(bool save, bool locked, int32_t page) {
    App().Scenario().settings.save_load_page = page;
    App().SetSaveLoadMode(save, locked);
    App().PushStage(GAMESTAGE_SAVELOAD);
    for (int n = 0; n < 5 && h_.SubState(GAMESTAGE_SAVELOAD) != 100; ++n) Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
    ASSERT_EQ(h_.SubState(GAMESTAGE_SAVELOAD), 100);
  }
  // Clicks slot n of the page and answers the question with `answer`; waits until the screen runs.
  void ChooseSlot(int32_t n, int answer = plat::kAnswerOk) {
    h_.AnswerBoxesWith(answer);
    ClickButton(13 + n);
    for (int n2 = 0; n2 < 10 && !(h_.Stage() != GAMESTAGE_SAVELOAD && h_.Stage() != GAMESTAGE_CONFIRM) &&
                     h_.SubState(GAMESTAGE_SAVELOAD) != 100;
         ++n2) {
      Frame();
    }
  }
  bool HasButton(int32_t id) { return App().Ui().button_manager.FindButton(id).id == id; }
  std::string SaveFile() { return App().Scenario().ini_config.save_folder + "/gamesave.sav"; }
  std::string FileBytes() {
    std::ifstream in(SaveFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The second record's key spoilt: it unscrambles to nonsense.
  void SpoilSecondRecord() {
    std::string bytes = FileBytes();
    bytes[kSaveRecordsOffset + kSaveRecordSize + kSavePayloadSize] ^= 0x5A;
    std::ofstream(SaveFile(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Frames until the confirmation's panel asks.
  bool UntilPanel() {
    for (int n = 0; n < 20; ++n) {
      if (h_.Stage() == GAMESTAGE_CONFIRM && h_.SubState(GAMESTAGE_CONFIRM) == 500) return true;
      Frame();
    }
    return false;
  }
  // The top of the question's line on the panel's sheet: which question is asked.
  int32_t AskedPromptTop() {
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
      const SpriteSlot* s = App().GetSprite(1, i);
      if (s != nullptr && s->in_use && s->x == 283 && s->y == 142) return s->source.top;
    }
    return -1;
  }
  static constexpr int32_t kOverwriteQuestionTop = 284;
  // The screen's sheet sprite of bank 0 at (x, y), or null.
  const SpriteSlot* SheetSpriteAt(int32_t x, int32_t y) {
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
      const SpriteSlot* s = App().GetSprite(0, i);
      if (s->in_use && s->texture == 8 && s->x == x && s->y == y) return s;
    }
    return nullptr;
  }
  // The digit drawn at (x, y) from the small or the play-time digit set; -1 when none.
  int32_t DigitAt(int32_t x, int32_t y) {
    const SpriteSlot* s = SheetSpriteAt(x, y);
    if (s == nullptr) return -1;
    if (s->source.top == 276) return (s->source.left - 806) / 15;
    if (s->source.left == 984) return s->source.top / 26;
    return -1;
  }
  bool MarkAt(int32_t x, int32_t y) {
    const SpriteSlot* s = SheetSpriteAt(x, y);
    return s != nullptr && s->source == SpriteRect{956, 270, 995, 284};
  }
};

TEST_F(SaveLoadTest, ASaveIntoSlot57LoadsBackItsPageFlagsAndMusic) {
  BeginAtSecondPage();
  // Muted music is only recorded, so the piece comes back without a music archive.
  App().Scenario().settings.music_muted = 1;
  App().Stages().stage_record.music = 4;
  Open(true, false, 5);
  EXPECT_FALSE(HasButton(7)) << "the current page's tab is no button";
  ChooseSlot(7);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_TRUE(App().Scenario().save_slot_summaries[57].used);
  EXPECT_EQ(App().Scenario().settings.last_saved_slot, 57);
  Press(INPUT_CANCEL);
  Frame();
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(App().Scenario().settings.save_load_page, 5);

  // The game moves on and changes.
  App().SPTSetFlagValue(150, 0);
  App().Stages().stage_record.music = -1;
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  ASSERT_EQ(Line(0), "さん");

  // Load mode, locked as from the title: the mode button does nothing.
  Open(false, true, 5);
  Press(INPUT_MESHIDE);
  Frame();
  EXPECT_FALSE(HasButton(13)) << "still load mode: an empty slot has no button";
  ChooseSlot(7);
  for (int n = 0; n < 10 && Sub() != SCRIPT_PAGE_WAIT; ++n) Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(Line(0), "に");
  EXPECT_EQ(App().SPTGetFlagValue(150), 7);
  EXPECT_EQ(App().Stages().stage_record.music, 4);
  EXPECT_TRUE(App().Stages().stage_record.stage_stack.empty());
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), kMessageContextName);
}

TEST_F(SaveLoadTest, NoToTheQuestionChangesNothing) {
  BeginAtSecondPage();
  Open(true, false, 0);
  ChooseSlot(3, plat::kAnswerCancel);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_FALSE(App().Scenario().save_slot_summaries[3].used);
}

TEST_F(SaveLoadTest, PagesWrapWithTheKeysAndTheModeSwitchesUnlessLocked) {
  BeginAtSecondPage();
  Open(true, false, 0);
  Press(INPUT_LEFT);
  Frame();
  EXPECT_FALSE(HasButton(11)) << "page 9";
  EXPECT_TRUE(HasButton(2));
  Press(INPUT_RIGHT);
  Frame();
  EXPECT_FALSE(HasButton(2)) << "page 0 again";
  EXPECT_TRUE(HasButton(13)) << "save mode: every slot can be chosen";
  Press(INPUT_MESHIDE);
  Frame();
  EXPECT_FALSE(HasButton(13)) << "load mode: an empty slot cannot";
  Press(INPUT_CANCEL);
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(App().Scenario().settings.save_load_page, 0);
}

TEST_F(SaveLoadTest, ADamagedSlotShowsAsDamagedCannotBeLoadedAndMayBeSavedOver) {
  // The confirmation's panel, so that the question asked can be read off the screen (with the
  // message window's sheet, which a picture archive must hold).
  const std::vector<uint32_t> sheet(1024 * 1024, 0xFF8040C0u);
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({{"selchip.kg", EncodeKG(1024, 512, sheet.data())},
                                                                 {"MesChip.kg", EncodeKG(1024, 1024, sheet.data())}}));
  BeginAtSecondPage();
  ASSERT_TRUE(App().SaveGame(40, nullptr));
  ASSERT_TRUE(App().SaveGame(41, nullptr));
  SpoilSecondRecord();
  h_.ClearBoxes();
  Open(false, false, 4);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータ(gamesave.sav)が異常です"}) << "the damage is told";
  // Slot 1 of the page (origin 1, 184) is marked where its save time would be; slot 0 shows its own.
  EXPECT_EQ(Texts(0), (std::vector<ShownText>{{111, 221, "セーブデータが壊れています"}}));
  EXPECT_TRUE(HasButton(13));

  // Chosen in load mode it says why and asks nothing; the game is untouched.
  h_.ClearBoxes();
  App().SPTSetFlagValue(150, 1);
  ClickButton(14);
  Frame();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータが読み込めません"});
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SAVELOAD), 100);
  EXPECT_EQ(App().SPTGetFlagValue(150), 1);

  // In save mode it is saved over as a used slot is, after the overwrite question.
  Press(INPUT_MESHIDE);
  ClickButton(14);
  ASSERT_TRUE(UntilPanel());
  EXPECT_EQ(AskedPromptTop(), kOverwriteQuestionTop);
  ClickButton(1);  // yes
  for (int n = 0; n < 20 && h_.SubState(GAMESTAGE_SAVELOAD) != 100; ++n) Frame();
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_TRUE(Texts(0).empty()) << "no longer damaged";
  SaveSlotPayload payload;
  ASSERT_EQ(LoadSlotFromFile(App().Scenario().ini_config.save_folder, 41, &payload), SlotFileResult::kOk);
  EXPECT_EQ(payload.flags[150], 1);

  // The other slot of the page loads as ever.
  Press(INPUT_MESHIDE);
  h_.ClearBoxes();
  ClickButton(13);
  ASSERT_TRUE(UntilPanel());
  ClickButton(1);
  EXPECT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 20), 0);
  EXPECT_EQ(App().SPTGetFlagValue(150), 7);
  EXPECT_TRUE(Boxes().empty());
}

// A save file that cannot be read whole is not an empty one. The slots read before the error are
// listed as they are, every other slot the index names as damaged, as for a file cut short; the box
// names the file and the reason, and neither a save nor a load touches the file.
struct ReadErrorCase {
  const char* name;
  int64_t fail_at;   // reads stop here (< 0: the open fails); unused for a cut file
  int error_number;  // 0: the file is cut to `cut` bytes instead
  int64_t cut;
  bool slot0_shown;  // slot 0's record (212..4360) came whole
  bool index_read;   // the slot index (12..212) came
};
constexpr ReadErrorCase kReadErrors[] = {
    {"EIO after 4096 bytes", 4096, EIO, 0, false, true},  {"EIO after 4400 bytes", 4400, EIO, 0, true, true},
    {"EIO in the slot index", 100, EIO, 0, false, false}, {"no read permission", -1, EACCES, 0, false, false},
    {"cut to 4096 bytes", 0, 0, 4096, false, true},
};

const ReadErrorCase* g_read_error = nullptr;

bool FailSaveFileReads(const char* host_path, int64_t* fail_at, int* error_number, void*) {
  const std::string path = host_path;
  if (g_read_error == nullptr || g_read_error->error_number == 0 || path.size() < 12 ||
      path.compare(path.size() - 12, 12, "gamesave.sav") != 0) {
    return false;
  }
  *fail_at = g_read_error->fail_at;
  *error_number = g_read_error->error_number;
  return true;
}

TEST_F(SaveLoadTest, ASaveFileReadOnlyInPartListsWhatWasReadAndNamesTheFileAndTheReason) {
  BeginAtSecondPage();
  ASSERT_TRUE(App().SaveGame(0, nullptr));
  ASSERT_TRUE(App().SaveGame(5, nullptr));
  const std::string whole = FileBytes();
  ASSERT_EQ(whole.size(), static_cast<size_t>(kSaveRecordsOffset + 2 * kSaveRecordSize));
  const std::string host_file = plat::MapPath(SaveFile().c_str());
  for (const ReadErrorCase& c : kReadErrors) {
    SCOPED_TRACE(c.name);
    std::ofstream(SaveFile(), std::ios::binary | std::ios::trunc) << (c.cut > 0 ? whole.substr(0, c.cut) : whole);
    const std::string before = FileBytes();
    g_read_error = &c;
    plat::SetReadFailureHook(&FailSaveFileReads, nullptr);
    h_.ClearBoxes();
    Open(false, false, 0);
    const std::string told = "セーブデータ(gamesave.sav)が異常です";
    const std::string reason =
        c.error_number == EIO ? "ディスクの読み書きに失敗しました" : "アクセスが許可されていません";
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{c.cut > 0 ? told : told + "\nファイル: " + host_file + "\n理由: " + reason});
    const auto& slots = App().Scenario().save_slot_summaries;
    EXPECT_EQ(slots[0].used, c.slot0_shown);
    EXPECT_EQ(slots[0].damaged, c.index_read && !c.slot0_shown);
    EXPECT_FALSE(slots[5].used);
    EXPECT_EQ(slots[5].damaged, c.index_read);
    int32_t marked = 0;
    for (const ShownText& t : Texts(0)) marked += t.text == "セーブデータが壊れています";
    EXPECT_EQ(marked, (slots[0].damaged ? 1 : 0) + (slots[5].damaged ? 1 : 0)) << "on the screen";
    for (int32_t slot = 1; slot < kSaveSlotCount; ++slot) {
      if (slot == 5) continue;
      EXPECT_TRUE(!slots[slot].used && !slots[slot].damaged) << "slot " << slot;
    }

    if (c.cut == 0) {
      // Neither a save nor a load goes ahead on a file that was not read whole; each says why.
      if (c.slot0_shown) {
        h_.ClearBoxes();
        ChooseSlot(0);
        EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
        EXPECT_EQ(Boxes().back(), "セーブデータが読み込めません\nファイル: " + host_file + "\n理由: " + reason);
      }
      h_.ClearBoxes();
      EXPECT_FALSE(App().SaveGame(7, nullptr));
      SaveSlotPayload payload;
      EXPECT_EQ(LoadSlotFromFile(App().Scenario().ini_config.save_folder, 0, &payload), SlotFileResult::kCannotOpen);
      EXPECT_EQ(Boxes(), std::vector<std::string>{"セーブデータ(gamesave.sav)が開けませんでした\nファイル: " +
                                                  host_file + "\n理由: " + reason});
      // The screen built again in save mode tells it again.
      h_.ClearBoxes();
      Press(INPUT_MESHIDE);
      Frame();
      EXPECT_EQ(Boxes(), std::vector<std::string>{told + "\nファイル: " + host_file + "\n理由: " + reason});
    }
    plat::SetReadFailureHook(nullptr, nullptr);
    g_read_error = nullptr;
    EXPECT_TRUE(FileBytes() == before) << "the file is as it was";
    EXPECT_EQ(testing_support::WriterTemporaries(App().Scenario().ini_config.save_folder), std::vector<std::string>{});
    Press(INPUT_CANCEL);
    Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  }
}

TEST_F(SaveLoadTest, AFailedSaveShowsItsBoxKeepsTheOldSlotAndTheGameGoesOn) {
  BeginAtSecondPage();
  ASSERT_TRUE(App().SaveGame(3, nullptr));
  const std::string before = FileBytes();
  App().SPTSetFlagValue(150, 99);
  Open(true, false, 0);
  h_.ClearBoxes();
  // The disk is full: every write is refused.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kWrite; }, nullptr);
  ChooseSlot(3);
  plat::SetFileFaultHook(nullptr, nullptr);
  // The question (asked by a box in this data set), then the failure.
  // The hook's failure carries no error number of the system.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"よろしいですか？",
                                               "セーブデータ(gamesave.sav)の書き出しに失敗しました\nファイル: " +
                                                   plat::MapPath(SaveFile().c_str()) + "\n理由: 不明"}));
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SAVELOAD), 100);
  EXPECT_TRUE(FileBytes() == before) << "the file is as it was";
  EXPECT_EQ(testing_support::WriterTemporaries(App().Scenario().ini_config.save_folder), std::vector<std::string>{});
  SaveSlotPayload payload;
  ASSERT_EQ(LoadSlotFromFile(App().Scenario().ini_config.save_folder, 3, &payload), SlotFileResult::kOk);
  EXPECT_EQ(payload.flags[150], 7) << "the old contents";
  EXPECT_TRUE(App().Scenario().save_slot_summaries[3].used);

  // The game goes on; a save that succeeds now replaces the slot.
  Press(INPUT_CANCEL);
  Frame();
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  Click();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_EQ(Line(0), "さん");
  EXPECT_EQ(App().SPTGetFlagValue(150), 99);
  Open(true, false, 0);
  ChooseSlot(3);
  ASSERT_EQ(LoadSlotFromFile(App().Scenario().ini_config.save_folder, 3, &payload), SlotFileResult::kOk);
  EXPECT_EQ(payload.flags[150], 99);
}

TEST_F(SaveLoadTest, ASlotThatFailsToLoadLeavesTheScreenAndTheGameAsTheyWere) {
  BeginAtSecondPage();
  ASSERT_TRUE(App().SaveGame(20, nullptr));
  Open(false, false, 2);
  ASSERT_TRUE(HasButton(13));
  std::remove(SaveFile().c_str());  // gone behind the screen's back
  h_.ClearBoxes();
  App().SPTSetFlagValue(150, 3);
  ChooseSlot(0);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SAVELOAD);
  EXPECT_EQ(h_.SubState(GAMESTAGE_SAVELOAD), 100);
  EXPECT_EQ(App().SPTGetFlagValue(150), 3);
  EXPECT_EQ(App().Stages().stage_record.stage_stack, std::vector<int32_t>{GAMESTAGE_SCRIPT});
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "セーブデータが読み込めません");
}

TEST_F(SaveLoadTest, AReplayIsNeverSaved) {
  BeginAtSecondPage();
  App().Scenario().script_state.replay = true;
  Open(true, false, 0);
  EXPECT_FALSE(HasButton(13));
}

// Slot 0 of page 0 has its origin at (1, 95), slot 1 at (1, 184).
TEST_F(SaveLoadTest, ASlotShowsItsSaveTimeAndGameDateAndTheMarkFollowsTheNewestSave) {
  BeginAtSecondPage();
  h_.SetDate(2026, 3, 3, 9, 5);
  App().SPTSetFlagValue(21, 12);
  App().SPTSetFlagValue(22, 25);
  Open(true, false, 0);
  ChooseSlot(0);
  ASSERT_EQ(h_.SubState(GAMESTAGE_SAVELOAD), 100);
  struct Shown {
    const char* what;
    int32_t x, y, digit;  // -1: nothing there
  } shown[] = {
      {"year", 111, 132, 2},       {"year", 127, 132, 6},       {"month tens", 167, 132, -1},
      {"month", 183, 132, 3},      {"day tens", 223, 132, -1},  {"day", 239, 132, 3},
      {"hour tens", 279, 132, -1}, {"hour", 295, 132, 9},       {"minute tens", 335, 132, -1},
      {"minute", 351, 132, 5},     {"game month", 279, 157, 1}, {"game month", 295, 157, 2},
      {"game day", 335, 157, 2},   {"game day", 351, 157, 5},
  };
  for (const Shown& d : shown) EXPECT_EQ(DigitAt(d.x, d.y), d.digit) << d.what << " at " << d.x;
  EXPECT_TRUE(MarkAt(55, 98));

  ChooseSlot(1);
  EXPECT_FALSE(MarkAt(55, 98));
  EXPECT_TRUE(MarkAt(55, 187)) << "the mark moves to the newest save";

  // A hundred hours and more show as 99:59:59.
  App().Scenario().settings.play_time = 100 * 3600 + 5;
  Press(INPUT_RIGHT);
  Press(INPUT_LEFT);
  std::vector<int32_t> clock;
  for (int32_t x : {264, 294, 408, 438, 515, 545}) clock.push_back(DigitAt(x, 560));
  EXPECT_EQ(clock, (std::vector<int32_t>{9, 9, 5, 9, 5, 9}));
}

TEST_F(SaveLoadTest, TheKeysWalkTheSlotsAndChooseOneAndTheIconSpeaks) {
  BeginAtSecondPage();
  Open(true, false, 0);
  Press(INPUT_UP);  // from no cursor: the last slot
  Frame();
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 13 + 9);
  Press(INPUT_DOWN);  // past the last: the first
  Frame();
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 13);
  Press(INPUT_DOWN);
  Frame();
  EXPECT_EQ(App().Ui().button_manager.GetHoverId(), 13 + 1);
  // The page key chooses the slot under the cursor.
  h_.AnswerBoxesWith(plat::kAnswerOk);
  Press(kInputMesPg);
  for (int n = 0; n < 10 && !(h_.Stage() == GAMESTAGE_SAVELOAD && h_.SubState(GAMESTAGE_SAVELOAD) == 100); ++n) Frame();
  EXPECT_TRUE(App().Scenario().save_slot_summaries[1].used);

  // The play-time icon speaks for its variant (2 below ten hours: character 6). Without a voice
  // archive the attempt names the voice.
  App().Scenario().settings.voices_muted = 0;
  App().ApplyReadingSettings();
  h_.ClearBoxes();
  ClickButton(23);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Char : 6\n No.  : 9007"), std::string::npos) << Boxes()[0];
}

TEST(PlayTimeIcon, VariantsByTotalHours) {
  const uint32_t now = plat::GetTickCount();
  EXPECT_EQ(GetPlayTimeButtonIndex(35999, now), 2);
  EXPECT_EQ(GetPlayTimeButtonIndex(36000, now), 3);
  EXPECT_EQ(GetPlayTimeButtonIndex(108000, now), 5);
  EXPECT_EQ(GetPlayTimeButtonIndex(179999, now), 1);
  EXPECT_EQ(GetPlayTimeButtonIndex(180000, now), 0);
}

}  // namespace
}  // namespace screens_test
