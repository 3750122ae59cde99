// The picture commands of the scenario on an assembled scenario: backgrounds, placing and taking off
// characters, moves, and the character sub-operations of the miscellaneous command.
#include <functional>

#include "tests/script/interpreter_fixture.h"

namespace script_test {
namespace {

// Picture ids: 0 a background, 1..5 characters, 6 empty.
constexpr char kPictureTable[] = "BG01.BMP\rA.KG\rB.KG\rC.KG\rD.KG\rE.KG\r\r";

// PictureOpcodes builds one scenario with a picture table and a character archive;
// BeginWithPictures must run once before any Enter, and Enter then puts each test at the start of
// a scene.
class PictureOpcodes : public InterpreterTest {
 protected:
  // Adds the character table, kPictureTable and three empty tables to the scenario's members, and
  // writes them as data.fpk beside kg.fpk before starting. ASSERT_TRUE here leaves only this
  // helper on failure, so the calling test goes on.
  void BeginWithPictures(const std::string& source) {
    auto members = testing_support::ScenarioMembers(source);
    testing_support::PutMember(&members, "charaid.tbl", kCharacterTable);
    testing_support::PutMember(&members, "bmp.tbl", kPictureTable);
    for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    // These names are entries 1 to 5 of kPictureTable, so each character id there has a picture in
    // the archive.
    h_.WriteInstallFile("kg.fpk", testing_support::CharacterArchive({"A.KG", "B.KG", "C.KG", "D.KG", "E.KG"}));
    ASSERT_TRUE(h_.Start());
    // Set after Start, so it overrides whatever the start left in the settings.
    App().Scenario().script_state.settings.text_speed = 0;
  }
  // Enters scene `scene` at its first command with a fresh game.
  void Enter(int scene) {
    // InitNewGame comes first so that the jump and stage settings below are not reset by it. The
    // sub-state SCRIPT_BATCH makes the next Frame run the scene's commands as one batch, and
    // ClearBoxes drops any box raised while entering.
    App().InitNewGame();
    ASSERT_TRUE(App().Scenario().script.Jump(0, scene, 0));
    App().ClearStageStack();
    App().SetStage(GAMESTAGE_SCRIPT);
    App().SetSubState(GAMESTAGE_SCRIPT, SCRIPT_BATCH);
    h_.ClearBoxes();
  }
  // The index is not checked against the number of slots.
  CharacterSlot& Slot(int i) { return App().Scene().character_slots[i]; }
};

using V = std::vector<int32_t>;

// Ids, Positions and Order copy the first three entries of the stage record; the refusal of a
// fourth character in the cases shows three are held.
V Ids(CMorvane& a) {
  const StageRecord& r = a.Stages().stage_record;
  return {r.character_ids[0], r.character_ids[1], r.character_ids[2]};
}
V Positions(CMorvane& a) {
  const StageRecord& r = a.Stages().stage_record;
  return {r.positions[0], r.positions[1], r.positions[2]};
}
V Order(CMorvane& a) {
  const StageRecord& r = a.Stages().stage_record;
  return {r.order[0], r.order[1], r.order[2]};
}

// One scene's commands. before runs after Enter and before the frame, and boxes are compared
// exactly, in order. A null before or check is skipped.
struct Case {
  const char* name;
  const char* commands;
  std::function<void(CMorvane&)> before;
  std::vector<std::string> boxes;
  // Checked after the one batch with the frame number it ran in.
  std::function<void(CMorvane&, uint32_t now)> check;
};

// Shared by the move and aura cases, whose boxes carry no prefix.
const char kNoCharacter[] = "指定位置には立ちキャラがありません";

std::vector<Case> Cases() {
  // place turns (picture, position) pairs into a before step that calls SetKG in order; for
  // example {{1, 1}, {2, 2}, {3, 3}} fills slots 0, 1 and 2.
  auto place = [](std::vector<std::pair<int32_t, int32_t>> kgs) {
    return [kgs](CMorvane& a) {
      for (auto [kg, position] : kgs) a.SetKG(kg, position);
    };
  };
  // Case i runs as scene i + 1, so reordering cases changes only the scene numbers.
  return {
      {"a background waits for the end of the batch",
       "flag 30 150\ncg 0\nflag 820 1",
       nullptr,
       {},
       [](CMorvane& t, uint32_t) {
         EXPECT_EQ(t.Stages().stage_record.background, 0);
         EXPECT_EQ(t.SPTGetFlagValue(30), 0);
         // Flag 820 set shows the commands after the cg still ran within the same batch.
         EXPECT_EQ(t.SPTGetFlagValue(820), 1);
         // The loader ran: the picture is marked as seen.
         EXPECT_EQ(t.Scenario().persistent_cells.Get(PersistentCells::kSeenBase + 0), 1);
       }},
      {"a character goes to its position",
       "cg 2 11\nnop",
       nullptr,
       {},
       [](CMorvane& t, uint32_t) {
         // cg 2 11 fills slot 0 and takes the first order entry; with no move pending, target and
         // pending picture stay -1.
         EXPECT_EQ(Ids(t), (V{2, -1, -1}));
         EXPECT_EQ(Positions(t), (V{11, -1, -1}));
         EXPECT_EQ(Order(t), (V{0, -1, -1}));
         const CharacterSlot& s = t.Scene().character_slots[0];
         EXPECT_EQ(s.used, 1);
         EXPECT_EQ(s.picture, 2);
         EXPECT_EQ(s.position, 11);
         EXPECT_EQ(s.target_position, -1);
         EXPECT_EQ(s.pending_picture, -1);
       }},
      {"ids outside the table and empty entries are passed over",
       "cg 8000 0\ncg -1 0\ncgoff 8000 0\ncg 6 0\ncgoff 6 0\nflag 821 1",
       nullptr,
       {"SCRIPT: 範囲外のCG番号です", "SCRIPT: 範囲外のCG番号です", "SCRIPT: 範囲外のCG番号です"},
       [](CMorvane& t, uint32_t) {
         // Flag 821 set shows the batch went on past all five refused commands. Only the
         // out-of-table ids 8000, -1 and 8000 raise boxes; the empty entry 6 is passed over
         // silently.
         EXPECT_EQ(t.SPTGetFlagValue(821), 1);
         EXPECT_EQ(Ids(t), (V{-1, -1, -1}));
         EXPECT_EQ(t.Stages().stage_record.background, kBackgroundBlack);
       }},
      {"a character at a taken position replaces it and goes last in the order; a fourth is refused",
       "cg 1 1\ncg 2 2\ncg 3 1\ncg 4 5\ncg 5 6\nflag 822 1",
       nullptr,
       {"SetKG Error\n指定位置にKGが見つからないか、KGがいっぱいです\nKGNo: 5\nPos: 6"},
       [](CMorvane& t, uint32_t) {
         // Trace: cg 1 1 goes to slot 0 and cg 2 2 to slot 1, giving order {0, 1}. cg 3 1 replaces
         // slot 0 and moves it last, giving {1, 0}. cg 4 5 fills slot 2, giving {1, 0, 2}, and cg
         // 5 6 finds no room and raises the box.
         EXPECT_EQ(Ids(t), (V{3, 2, 4}));
         EXPECT_EQ(Positions(t), (V{1, 2, 5}));
         EXPECT_EQ(Order(t), (V{1, 0, 2}));
         EXPECT_EQ(t.SPTGetFlagValue(822), 1);
       }},
      {"taking off by picture, else by position, else nothing",
       "cgoff 2 9\ncgoff 4 3\ncgoff 5 7\nnop",
       place({{1, 1}, {2, 2}, {3, 3}}),
       {},
       [](CMorvane& t, uint32_t) {
         // Trace: cgoff 2 9 finds picture 2 and frees slot 1. cgoff 4 3 finds no picture 4, so it
         // frees slot 2 at position 3. cgoff 5 7 matches neither and raises no box.
         EXPECT_EQ(Ids(t), (V{1, -1, -1}));
         EXPECT_EQ(Positions(t), (V{1, -1, -1}));
         EXPECT_EQ(Order(t), (V{0, -1, -1}));
         EXPECT_EQ(t.Scene().character_slots[1].used, 0);
         EXPECT_EQ(t.Scene().character_slots[2].used, 0);
       }},
      {"taking off a background only forgets it",
       "cgoff 0\nnop",
       [](CMorvane& a) { a.Stages().stage_record.background = 0; },
       {},
       [](CMorvane& t, uint32_t) { EXPECT_EQ(t.Stages().stage_record.background, -1); }},
      {"a move with a new picture",
       "chara 1 2 3\nnop",
       [](CMorvane& a) {
         // Flags 43 and 44 are set before the move; against the next case, which leaves them unset
         // and lasts 30 frames, this move lasts 60 frames with interpolation mode 1.
         a.SetKG(1, 1);
         a.SPTSetFlagValue(43, 1);
         a.SPTSetFlagValue(44, 1000);
       },
       {},
       [](CMorvane& t, uint32_t now) {
         // The slot keeps the old position and picture until the move ends, while the stage record
         // already holds the new picture 3 and target 2.
         const CharacterSlot& s = t.Scene().character_slots[0];
         EXPECT_EQ(s.position, 1);
         EXPECT_EQ(s.target_position, 2);
         EXPECT_EQ(s.picture, 1);
         EXPECT_EQ(s.pending_picture, 3);
         EXPECT_EQ(s.start_frame, now);
         EXPECT_EQ(s.end_frame, now + 60);
         EXPECT_EQ(s.interpolation_mode, 1);
         EXPECT_EQ(Ids(t), (V{3, -1, -1}));
         EXPECT_EQ(Positions(t), (V{2, -1, -1}));
         EXPECT_EQ(t.SPTGetFlagValue(44), 0);  // used once
       }},
      {"a move keeping the picture, by its own id or by -1",
       "chara 1 4 1\nchara 4 5 -1\nnop",
       place({{1, 1}}),
       {},
       [](CMorvane& t, uint32_t now) {
         // chara 1 4 1 moves picture 1 from position 1 to 4; picture 1 is the one already shown,
         // so nothing is pending. chara 4 5 -1 then finds the character at 4, its target, and -1
         // keeps the picture.
         const CharacterSlot& s = t.Scene().character_slots[0];
         // The second move starts where the first was going.
         EXPECT_EQ(s.position, 4);
         EXPECT_EQ(s.target_position, 5);
         EXPECT_EQ(s.pending_picture, -1);
         EXPECT_EQ(s.end_frame, now + 30);
         EXPECT_EQ(Ids(t), (V{1, -1, -1}));
         EXPECT_EQ(Positions(t), (V{5, -1, -1}));
       }},
      {"a move with nobody there",
       "chara 7 1 1\nflag 823 1",
       place({{1, 1}}),
       {kNoCharacter},
       [](CMorvane& t, uint32_t) {
         // Nothing stands at position 7: the box is shown, the batch goes on to set flag 823, and
         // slot 0 does not move.
         EXPECT_EQ(t.SPTGetFlagValue(823), 1);
         EXPECT_EQ(t.Scene().character_slots[0].target_position, -1);
       }},
      {"shake on",
       "misc 40 1\nflag 824 1",
       place({{1, 1}}),
       {},
       [](CMorvane& t, uint32_t) {
         // The second argument of misc is a position; here 1 finds the character in slot 0.
         EXPECT_EQ(t.Scene().character_slots[0].shake, 1);
         EXPECT_EQ(t.SPTGetFlagValue(824), 0);  // the batch ended
       }},
      {"shake off",
       "misc 41 1",
       [](CMorvane& a) {
         // The shake is set directly, so only the turning off is tested.
         a.SetKG(1, 1);
         a.Scene().character_slots[0].shake = 1;
       },
       {},
       [](CMorvane& t, uint32_t) { EXPECT_EQ(t.Scene().character_slots[0].shake, 0); }},
      {"shake on nobody",
       "misc 40 2",
       place({{1, 1}}),
       {"立ちキャラ揺れON: 指定位置には立ちキャラがありません"},
       nullptr},
      {"shake off nobody", "misc 41 2", nullptr, {"立ちキャラ揺れOFF: 指定位置には立ちキャラがありません"}, nullptr},
      {"sway",
       "misc 42 1",
       place({{1, 1}}),
       {},
       [](CMorvane& t, uint32_t now) {
         // Sway takes a 20-frame span that starts at the frame the batch ran in.
         EXPECT_EQ(t.Scene().character_slots[0].motion_kind, kMotionSway);
         EXPECT_EQ(t.Scene().character_slots[0].start_frame, now);
         EXPECT_EQ(t.Scene().character_slots[0].end_frame, now + 20);
       }},
      {"sway of nobody", "misc 42 3", nullptr, {"立ちキャラ縦ゆれ: 指定位置には立ちキャラがありません"}, nullptr},
      {"collapse",
       "misc 45 1",
       place({{1, 1}}),
       {},
       [](CMorvane& t, uint32_t now) {
         // Collapse spans 60 frames; ACollapsedCharacterLeavesTheScene shows what happens at its
         // end.
         EXPECT_EQ(t.Scene().character_slots[0].motion_kind, kMotionCollapse);
         EXPECT_EQ(t.Scene().character_slots[0].end_frame, now + 60);
       }},
      {"collapse of nobody", "misc 45 3", nullptr, {"立ちキャラ倒れこみ: 指定位置には立ちキャラがありません"}, nullptr},
      {"aura on",
       "misc 46 1",
       place({{1, 1}}),
       {},
       [](CMorvane& t, uint32_t now) {
         // The aura's phase counts from the batch frame, with a period of 60.
         EXPECT_EQ(t.Scene().character_slots[0].aura, 1);
         EXPECT_EQ(t.Scene().character_slots[0].aura_start, now);
         EXPECT_EQ(t.Scene().character_slots[0].aura_period, 60);
       }},
      {"aura on nobody", "misc 46 3", nullptr, {kNoCharacter}, nullptr},
      {"aura off",
       "misc 47 1",
       [](CMorvane& a) {
         // The aura is set directly, so only the turning off is tested.
         a.SetKG(1, 1);
         a.Scene().character_slots[0].aura = 1;
       },
       {},
       [](CMorvane& t, uint32_t) { EXPECT_EQ(t.Scene().character_slots[0].aura, 0); }},
      {"aura off without one", "misc 47 1", place({{1, 1}}), {"指定のキャラに追加エフェクトはありません"}, nullptr},
      {"aura off nobody", "misc 47 3", nullptr, {kNoCharacter}, nullptr},
      {"all characters off",
       "misc 30",
       place({{1, 1}, {2, 2}, {3, 3}}),
       {},
       [](CMorvane& t, uint32_t) {
         // misc 30 takes no position and empties all three record entries and all three slots.
         EXPECT_EQ(Ids(t), (V{-1, -1, -1}));
         EXPECT_EQ(Order(t), (V{-1, -1, -1}));
         for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Scene().character_slots[i].used, 0);
       }},
  };
}

// Every case becomes one scene of a single scenario, so the archive is built once and Enter resets
// the game between cases.
TEST_F(PictureOpcodes, EachCommandInOneBatch) {
  const std::vector<Case> cases = Cases();
  std::string source = "act A\ntext: x\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    source += "scene " + std::to_string(i + 1) + "/0\n" + cases[i].commands + "\n";
  }
  BeginWithPictures(source);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A fresh game for each case keeps slots, flags and the background from leaking between cases.
    Enter(static_cast<int>(i + 1));
    if (c.before) c.before(App());
    // Cleared again after before, so boxes raised by its SetKG calls are not counted against the
    // case.
    h_.ClearBoxes();
    // Read before the one Frame; the time-based checks add their spans to this value.
    const uint32_t now = App().GetFrameCount();
    Frame();
    EXPECT_EQ(Boxes(), c.boxes);
    if (c.check) c.check(App(), now);
  }
}

// The character at position 0 moves to 2 while its picture changes to 2. waitchara must hold the
// script until the move ends, and only then does flag 830 run and the mes reach the page wait.
TEST_F(PictureOpcodes, AMoveEndsAtItsEndFrameAndWaitingForCharactersWaitsForIt) {
  BeginWithPictures(
      "act A\ntext: x\nscene 1/0\n"
      "  cg 1 0\n  flag 44 500\n  chara 0 2 2\n  waitchara\n  flag 830 1\n  mes 0 0 0 1\n");
  Enter(1);
  const uint32_t start = App().GetFrameCount();
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 100), 0);
  // The 30-frame floor holds whatever flag 44's value adds to the move's length.
  EXPECT_GE(App().GetFrameCount() - start, 30u);
  EXPECT_EQ(App().SPTGetFlagValue(830), 1);
  // At the end of the move the pending picture has become the shown one, and target and pending
  // picture are back to -1.
  const CharacterSlot& s = Slot(0);
  EXPECT_EQ(s.position, 2);
  EXPECT_EQ(s.picture, 2);
  EXPECT_EQ(s.target_position, -1);
  EXPECT_EQ(s.pending_picture, -1);
  EXPECT_TRUE(h_.Boxes().empty());
}

// Picture 1 goes in slot 0 at position 0 and picture 2 in slot 1 at position 1; misc 45 0
// collapses the first, and the long wait lets the collapse run out before the page.
TEST_F(PictureOpcodes, ACollapsedCharacterLeavesTheScene) {
  BeginWithPictures(
      "act A\ntext: x\nscene 1/0\n"
      "  cg 1 0\n  cg 2 1\n  misc 45 0\n  wait 1200\n  mes 0 0 0 1\n");
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT, 200), 0);
  // The record keeps ids by slot, so slot 1's id stays in the middle, while the order list closes
  // up to {1}.
  EXPECT_EQ(Ids(App()), (V{-1, 2, -1}));
  EXPECT_EQ(Order(App()), (V{1, -1, -1}));
  EXPECT_EQ(Slot(0).used, 0);
  EXPECT_EQ(Slot(1).used, 1);
}

}  // namespace
}  // namespace script_test
