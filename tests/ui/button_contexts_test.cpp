// The screens' button tables against the screen and their picture sheets, and the builders that
// push each context with the buttons the game's state allows, hit maps included.
#include "engine/ui/button_contexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "tests/support/button_maps.h"
#include "tests/support/frame_harness.h"
#include "tests/support/scenario_data.h"

namespace {

namespace bt = button_tables;

// Every picture sheet is at most 1024 x 1024, the largest texture the screens load.
constexpr int32_t kSheetSide = 1024;

// A rectangle fits when it is non-empty, starts at or right of and below 0, and its exclusive
// right and bottom edges stay within the given size; {0, 0, 466, 92} fits a 1024 sheet.
bool Inside(const SpriteRect& r, int32_t width, int32_t height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// Every entry of every context must have a hit inside the 800 x 600 screen, an id from 1 to 255,
// and at least one drawn state from one of four sheets. For contexts with a hit map, the hit must
// also be exactly the size of the picture shown.
TEST(ButtonTables, EveryEntryFitsTheScreenAndItsSheet) {
  for (const ButtonContextTables& c : kButtonContexts) {
    for (const auto& table : c.tables) {
      for (size_t i = 0; i < table.size(); ++i) {
        const ButtonDef& d = table[i];
        SCOPED_TRACE(testing::Message() << c.name << " entry " << i << " id " << d.id);
        // The title menus' last row and the right column of save slots reach a little past the
        // right edge by their own design: the staircase of rows, the 403-pixel slot picture at 400.
        const bool wide = (d.id == 7 && c.map_file == nullptr && d.hit.right == 810) ||
                          (c.name == std::string(kSaveLoadContextName) && d.id >= 18 && d.hit.right == 803) ||
                          (c.name == std::string(kInitContextName) && d.id == 3 && d.hit.right == 810);
        EXPECT_TRUE(Inside(d.hit, wide ? 810 : 800, 600));
        EXPECT_GE(d.id, 1);
        EXPECT_LE(d.id, 255) << "a map holds one byte per pixel";
        bool drawn = false;
        // The three states are indexed 0 to 2, and a chip of -1 means that state draws nothing.
        for (int s = 0; s < 3; ++s) {
          if (d.chip[s] == -1) continue;
          drawn = true;
          EXPECT_TRUE(d.chip[s] == 5 || d.chip[s] == 6 || d.chip[s] == 8 || d.chip[s] == 9) << d.chip[s];
          EXPECT_TRUE(Inside(d.source[s], kSheetSide, kSheetSide)) << "state " << s;
          EXPECT_EQ(d.dest[s], SpriteRect{}) << "drawn at the hit rectangle's corner";
        }
        EXPECT_TRUE(drawn);
        if (c.map_file != nullptr) {
          // The rectangle of a map-tested button is where its picture shows.
          const SpriteRect& shown = d.chip[0] != -1 ? d.source[0] : d.source[1];
          EXPECT_EQ(d.hit.right - d.hit.left, shown.right - shown.left);
          EXPECT_EQ(d.hit.bottom - d.hit.top, shown.bottom - shown.top);
        }
      }
    }
  }
}

// Hit rectangles are grouped by id over all of a context's tables, so a repeated id must always
// repeat the same rectangle.
TEST(ButtonTables, IdsAreDistinctWithinEachContextBarTheAlternativeFaces) {
  for (const ButtonContextTables& c : kButtonContexts) {
    SCOPED_TRACE(c.name);
    std::map<int32_t, std::vector<SpriteRect>> places;
    for (const auto& table : c.tables)
      for (const ButtonDef& d : table) places[d.id].push_back(d.hit);
    for (const auto& [id, hits] : places) {
      // The three-way choice bars repeat ids 13..15 at their own tops; any other id repeats only as
      // another face of one button (continuous play off and on), in that button's place.
      if (c.name == std::string(kSelectContextName) && id >= 13 && id <= 15) {
        EXPECT_LE(hits.size(), 2u) << "id " << id;
        continue;
      }
      for (const SpriteRect& hit : hits) EXPECT_EQ(hit, hits.front()) << "id " << id;
    }
  }
}

// SetUp writes a data.fpk that holds every hit map and seven empty tables, then starts the app on
// it. TearDown destroys the app's objects after each test.
class ButtonContextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The harness's empty resource tables, with every context's hit map beside them.
    std::vector<fpk::MemberInput> members = testing_support::ButtonMapMembers();
    // Each table is stored unpacked with an empty body.
    for (const char* table : {"charaid.tbl", "bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl", "se2.tbl", "bgm2.tbl"}) {
      members.push_back({table, "", fpk::Packing::kStored});
    }
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    ASSERT_TRUE(h_.Start());
  }
  void TearDown() override { App().DestroyObjects(); }

  CMorvane& App() { return h_.App(); }
  CButtonManager& Buttons() { return App().Ui().button_manager; }
  // The walk stops at the first record with a negative id. The ids are listed in walk order, which
  // the expected lists below compare exactly.
  std::vector<int32_t> ButtonIds() {
    std::vector<int32_t> ids;
    for (ButtonRecord b = Buttons().GetFirstButton(); b.id >= 0; b = Buttons().GetNextButton()) ids.push_back(b.id);
    return ids;
  }
  // The button under (x, y) after one update.
  int32_t HoverAt(int32_t x, int32_t y) {
    Buttons().Update(App().GetFrameCount(), x, y, false);
    return Buttons().GetHoverId();
  }

  testing_support::FrameHarness h_;
};

using Ids = std::vector<int32_t>;

TEST_F(ButtonContextsTest, MessageContextIsBuiltOnceAndFollowsReplayAndTheOptionFlag) {
  App().PushMessageContext();
  EXPECT_STREQ(Buttons().GetContextName(), "Message");
  EXPECT_TRUE(Buttons().GetCurrentContext()->has_map);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The count of 2 is the root plus Message.
  App().PushMessageContext();
  EXPECT_EQ(Buttons().GetContextCount(), 2u) << "a second push while current adds nothing";
  // Setting the option twice adds id 10 only once, and clearing it removes the button again.
  App().SetMessageOptionButton(true);
  App().SetMessageOptionButton(true);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  App().SetMessageOptionButton(false);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The window's hit map puts each button where its picture is.
  EXPECT_EQ(HoverAt(460, 580), 1);
  EXPECT_EQ(HoverAt(700, 545), 9);
  EXPECT_EQ(HoverAt(100, 100), -1);

  Buttons().ClearAllContext();
  // With replay on and the status flag set, the context is built without 5 and 6 and with 10 from
  // the start.
  App().Scenario().script_state.replay = true;
  App().SPTSetFlagValue(FLAG_STATUS_BUTTON, 1);
  App().PushMessageContext();
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 7, 8, 9, 10}));
  App().Scenario().settings.calendar_left = 1;
  // Toggling the calendar side twice leaves a single id 12.
  App().SetMessageSideButton();
  App().Scenario().settings.calendar_left = 0;
  App().SetMessageSideButton();
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 7, 8, 9, 10, 12}));

  Buttons().ClearAllContext();
  App().PushPopupContext();
  // In replay the popup leaves out 2 and 3.
  EXPECT_EQ(ButtonIds(), (Ids{1, 4, 5, 6}));
  App().Scenario().script_state.replay = false;
  App().PushPopupContext();
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 5, 6}));
  // (330, 258) falls on id 5 through the popup's hit map.
  EXPECT_EQ(HoverAt(330, 150 + 36 * 3), 5);
}

TEST_F(ButtonContextsTest, TitleMenusFollowTheSavesAndTheUnlockFlag) {
  // A last saved slot of -1 leaves out id 3, while slot 12 adds it after 7.
  App().Scenario().settings.last_saved_slot = -1;
  App().PushTitleContext(0);
  EXPECT_STREQ(Buttons().GetContextName(), "Title");
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 4, 6, 7, 5}));
  App().Scenario().settings.last_saved_slot = 12;
  App().PushTitleContext(0);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 4, 6, 7, 3, 5}));
  App().PushTitleContext(1);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 5, 6, 7}));
  // Flag 17 adds id 4 to menu 1, at the end.
  App().SPTSetFlagValue(17, 1);
  App().PushTitleContext(1);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 5, 6, 7, 4}));
  App().PushTitleContext(2);
  EXPECT_STREQ(Buttons().GetContextName(), "Init");
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3}));
  // Menu 3 pushes no context, so the depth stays as it was.
  const size_t depth = Buttons().GetContextCount();
  App().PushTitleContext(3);
  EXPECT_EQ(Buttons().GetContextCount(), depth);
  // Tested by rectangle: the menus have no map.
  App().PushTitleContext(0);
  EXPECT_FALSE(Buttons().GetCurrentContext()->has_map);
  // With no map, the rectangles decide; on the query screen, x 398 and 401 fall either side of the
  // border between ids 1 and 2.
  EXPECT_EQ(HoverAt(450, 310), 1);
  App().PushQueryContext();
  EXPECT_EQ(HoverAt(398, 190), 1);
  EXPECT_EQ(HoverAt(401, 190), 2) << "the yes button ends where its picture does";
}

TEST_F(ButtonContextsTest, ChoiceBarsByTheNumberOfChoices) {
  struct Case {
    int32_t count;
    bool bars_only;
    bool option;
    Ids ids;
    std::vector<int32_t> tops;
  };
  // The bars sit 58 pixels apart. Three bars start at 165 and any other number at 137; 9 is capped
  // at the five bars that exist and -1 gives none. With the bar not alone, one bar is added and
  // then the window's buttons, with 10 only when the option flag is set.
  const Case cases[] = {
      {3, true, false, {13, 14, 15}, {165, 223, 281}},
      {2, true, false, {13, 14}, {137, 195}},
      {5, true, false, {13, 14, 15, 16, 17}, {137, 195, 253, 311, 369}},
      {9, true, false, {13, 14, 15, 16, 17}, {137, 195, 253, 311, 369}},  // never more bars than exist
      {-1, true, false, {}, {}},
      {1, false, false, {13, 4, 5, 6, 7, 8, 9, 1, 2, 3}, {137}},
      {1, false, true, {13, 4, 5, 6, 7, 8, 9, 1, 2, 3, 10}, {137}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " bars only " << c.bars_only);
    App().Scenario().choice_set.count = c.count;
    App().SPTSetFlagValue(FLAG_STATUS_BUTTON, c.option ? 1 : 0);
    App().PushSelectContext(c.bars_only);
    EXPECT_EQ(ButtonIds(), c.ids);
    for (size_t i = 0; i < c.tops.size(); ++i)
      EXPECT_EQ(Buttons().FindButton(13 + static_cast<int32_t>(i)).hit.top, c.tops[i]);
    // Popping after each case lets the next case start from the same stack.
    Buttons().Pop();
  }
}

TEST_F(ButtonContextsTest, SaveLoadPagesSlotsAndTheBacklogVoices) {
  // Save mode for page 3 leaves out id 5, and id 12 shows the first 466 x 92 cell. Load mode for
  // page 0 drops id 2 and moves id 12 to the next cell.
  App().PushSaveLoadContext(true, 3);
  EXPECT_TRUE(Buttons().GetCurrentContext()->has_map);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Buttons().FindButton(12).source[0], (SpriteRect{0, 0, 466, 92}));
  // Slot 4 twice, 10 and -1 end with one extra button, id 17. Its hit at y 95 + 89 * 4 + 10 = 461
  // comes from the map, and removing slot 4 deletes it.
  App().SetSaveSlotButton(4);
  App().SetSaveSlotButton(4);
  App().SetSaveSlotButton(10);
  App().SetSaveSlotButton(-1);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 17}));
  EXPECT_EQ(HoverAt(100, 95 + 89 * 4 + 10), 17);
  App().RemoveSaveSlotButton(4);
  EXPECT_EQ(Buttons().FindButton(17).id, -1);
  App().PushSaveLoadContext(false, 0);
  EXPECT_EQ(Buttons().FindButton(2).id, -1);
  EXPECT_EQ(Buttons().FindButton(12).source[0], (SpriteRect{466, 0, 932, 92}));

  App().PushBacklogContext();
  // Row 2 at (30, 100) gives id 6 a 147 x 25 hit from that corner; rows 4 and -1 add no id.
  App().AddBacklogVoiceButton(2, 30, 100);
  App().AddBacklogVoiceButton(4, 0, 0);
  App().AddBacklogVoiceButton(-1, 0, 0);
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 6}));
  EXPECT_EQ(Buttons().FindButton(6).hit, (SpriteRect{30, 100, 177, 125}));
}

TEST_F(ButtonContextsTest, GalleriesEndingsStatusAndMaps) {
  Buttons().Push("CGMode");
  // The gallery's context is pushed and its map loaded by hand, not through a builder.
  ASSERT_TRUE(Buttons().Load("CGMODE.HMP", "data.fpk")) << "the gallery names its map in capitals";
  App().AddCGModeButtons(2);
  // The two thumbnail calls add only id 19, hit at (151, 505).
  App().AddCGThumbnailButton(5);
  App().AddCGThumbnailButton(8);
  EXPECT_EQ(ButtonIds(), (Ids{11, 9, 10, 1, 2, 4, 5, 6, 7, 12, 13, 19}));
  EXPECT_EQ(HoverAt(111 + 40, 475 + 30), 19);
  // ClearAllButton keeps the context and its map, so the reminiscence buttons are tested against
  // the same map.
  Buttons().ClearAllButton();
  App().AddReminiscenceButtons(0);
  App().AddReminiscenceSceneButton(3);
  App().AddReminiscenceSceneButton(4);
  EXPECT_EQ(ButtonIds(), (Ids{11, 9, 10, 2, 3, 4, 5, 12, 13, 21}));

  App().PushEndListContext();
  EXPECT_EQ(ButtonIds(), (Ids{1})) << "no ending seen: only the back button";
  App().Scenario().script_flags.SetEndingMark(0, 1);
  App().Scenario().script_flags.SetEndingMark(10, 1);
  App().Scenario().script_flags.SetEndingMark(55, 1);
  App().Scenario().script_flags.SetEndingMark(11, 1);  // not listed
  // Of the four marks, three add ids 2, 12 and 22; y 134 + 71 * 5 + 5 = 494 is on 22.
  App().PushEndListContext();
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 12, 22}));
  EXPECT_EQ(HoverAt(20, 134 + 71 * 5 + 5), 22);

  App().PushStatusContext(2);
  // Page 2 leaves out id 4, while page -5 gives all 12 buttons.
  EXPECT_EQ(ButtonIds(), (Ids{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
  App().PushStatusContext(-5);
  EXPECT_EQ(ButtonIds().size(), 12u);

  App().PushMapContext(true, false, false, true, false);
  EXPECT_EQ(ButtonIds(), (Ids{1, 4, 7}));
  const size_t depth = Buttons().GetContextCount();
  // A null destination list pushes no context.
  App().PushMap2Context(nullptr);
  EXPECT_EQ(Buttons().GetContextCount(), depth);
  MapDestinations d;
  const int32_t jumps[] = {25, 27, 5, 80, -10, 71, 100, 31};
  for (int i = 0; i < 8; ++i) d.entries[i] = {1, 0, 0, jumps[i]};
  // Entry 5 is switched off and so adds no button.
  d.entries[5].active = 0;
  App().PushMap2Context(&d);
  EXPECT_STREQ(Buttons().GetContextName(), "MAP2");
  // 25 and 27 both name destination 2; 5, 80 and -10 name none; the eighth entry is not read.
  EXPECT_EQ(ButtonIds(), (Ids{1, 5, 5}));
  EXPECT_EQ(HoverAt(475 + 10, 248 + 10), 5);

  App().PushVoiceMessageContext();
  // Id 14 comes first, and (158, 318) is on 8 through the map.
  EXPECT_EQ(ButtonIds(), (Ids{14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(HoverAt(2 + 78 * 2, 96 + 222), 8);
}

TEST_F(ButtonContextsTest, SongContextAndAMissingMap) {
  App().PushSongContext();
  // The music mode's 23 buttons include 26 at (426, 508).
  EXPECT_EQ(ButtonIds().size(), 23u);
  EXPECT_EQ(HoverAt(421 + 5, 111 + 28 * 14 + 5), 26);
  // The buttons the music mode adds itself are in the map too, where their pictures show.
  App().AddButtonDef(bt::kSongLoopButtons[1]);
  App().AddButtonDef(bt::kSongExtraButton);
  EXPECT_EQ(HoverAt(276 + 34, 554 + 35), 7);
  EXPECT_EQ(HoverAt(462, 41), 10);
  EXPECT_EQ(HoverAt(462 + 213, 41 + 46), 10);
  // A context whose map is missing from the archive tests by rectangle.
  h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes({{"other.txt", "x"}}));
  App().PushSongContext();
  EXPECT_FALSE(Buttons().GetCurrentContext()->has_map);
  EXPECT_EQ(HoverAt(421 + 5, 111 + 5), 12);
}

}  // namespace
