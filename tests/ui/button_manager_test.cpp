// The button manager on its own: the four-state machine frame by frame, hit testing by rectangle
// and by hit map, the context stack, and the lookups that find nothing.
#include "engine/ui/button_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// The hit covers the given rectangle, and all three states are drawn from sheet 8. Each state's
// source has the hit's size and sits 40 pixels below the one before, and every dest is left zero.
ButtonDef Def(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ButtonDef d{};
  d.id = id;
  d.hit = {left, top, right, bottom};
  for (int s = 0; s < 3; ++s) {
    d.chip[s] = 8;
    d.source[s] = {0, 40 * s, right - left, 40 * s + bottom - top};
  }
  return d;
}

// Four bytes, lowest first: 800 becomes 0x20, 0x03, 0, 0.
std::string LittleEndian(int32_t value) {
  auto u = static_cast<uint32_t>(value);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u >> 16 & 0xFF),
          static_cast<char>(u >> 24)};
}

// A map of w x h whose cells are 0 but for the rectangles given, filled with their ids in order.
struct Area {
  int32_t id, left, top, right, bottom;
};
// The map is a 32-bit width and height followed by w * h id bytes, row by row at y * w + x. A
// later area overwrites the cells of an earlier one.
std::string Hmp(int32_t w, int32_t h, const std::vector<Area>& areas) {
  std::string grid(static_cast<size_t>(w) * h, '\0');
  for (const Area& a : areas)
    for (int32_t y = a.top; y < a.bottom; ++y)
      for (int32_t x = a.left; x < a.right; ++x) grid[static_cast<size_t>(y) * w + x] = static_cast<char>(a.id);
  return LittleEndian(w) + LittleEndian(h) + grid;
}

// One frame of input and what the first button and the manager should show after it.
struct Step {
  uint32_t now;
  int32_t x, y;
  bool held;
  int32_t state, hover, clicked;
  const char* what;
};

// Each step feeds one update, then checks the first button's state and the manager's hover and
// clicked ids for that frame.
void RunSteps(CButtonManager& m, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    m.Update(s.now, s.x, s.y, s.held);
    SCOPED_TRACE(testing::Message() << "frame " << s.now << ": " << s.what);
    EXPECT_EQ(m.GetFirstButton().state, s.state);
    EXPECT_EQ(m.GetHoverId(), s.hover);
    EXPECT_EQ(m.GetClickedId(), s.clicked);
  }
}

// The hit includes its left and top edges but not its right and bottom, so 100 is inside while 200
// is out and 199, 139 is in. A button that leaves stays in the leaving state until 30 frames have
// passed: left at 32, still leaving at 61, normal at 62.
TEST(ButtonManager, StateMachineFrameByFrame) {
  CButtonManager m;
  m.Push("Test");
  m.AddButton(Def(7, 100, 100, 200, 140));
  RunSteps(m, {
                  {10, 50, 50, false, BUTTON_NORMAL, -1, -1, "outside"},
                  {11, 100, 100, false, BUTTON_HOVER, 7, -1, "enter at the top-left corner"},
                  {12, 150, 120, true, BUTTON_PRESSED, 7, -1, "press"},
                  {13, 150, 120, true, BUTTON_PRESSED, 7, -1, "held"},
                  {14, 150, 120, false, BUTTON_HOVER, 7, 7, "release inside clicks on this frame"},
                  {15, 150, 120, false, BUTTON_HOVER, 7, -1, "only on that frame"},
                  {16, 200, 120, false, BUTTON_LEAVING, -1, -1, "right edge is outside: leaving"},
                  {30, 300, 300, false, BUTTON_LEAVING, -1, -1, "still fading"},
                  {31, 199, 139, false, BUTTON_HOVER, 7, -1, "back within 30 frames"},
                  {32, 0, 0, false, BUTTON_LEAVING, -1, -1, "leaves again, fade restarted"},
                  {61, 0, 0, false, BUTTON_LEAVING, -1, -1, "one frame before the fade ends"},
                  {62, 0, 0, false, BUTTON_NORMAL, -1, -1, "normal 30 frames after leaving"},
                  // Pressed, dragged off and released elsewhere: no click.
                  {70, 120, 120, true, BUTTON_PRESSED, 7, -1, "entered with the button held: pressed at once"},
                  {71, 10, 10, true, BUTTON_LEAVING, -1, -1, "dragged off"},
                  {72, 10, 10, false, BUTTON_LEAVING, -1, -1, "released outside: no click"},
                  {101, 10, 10, false, BUTTON_NORMAL, -1, -1, "faded"},
                  // A press that started elsewhere and moved on still clicks.
                  {110, 10, 10, true, BUTTON_NORMAL, -1, -1, "held outside"},
                  {111, 110, 110, true, BUTTON_PRESSED, 7, -1, "moved on held"},
                  {112, 110, 110, false, BUTTON_HOVER, 7, 7, "released on it"},
              });
}

// Removing the pressed button, or every button, means the release gives no click and no hover.
// DeleteButton leaves id 4 first in the walk.
TEST(ButtonManager, ButtonRemovedOrClearedWhilePressedGivesNoClick) {
  for (bool clear_all : {false, true}) {
    SCOPED_TRACE(clear_all ? "ClearAllButton" : "DeleteButton");
    CButtonManager m;
    m.Push("Test");
    m.AddButton(Def(3, 0, 0, 50, 50));
    m.AddButton(Def(4, 100, 0, 150, 50));
    m.Update(1, 10, 10, true);
    ASSERT_EQ(m.GetFirstButton().state, BUTTON_PRESSED);
    if (clear_all) {
      m.ClearAllButton();
    } else {
      m.DeleteButton(3);
    }
    m.Update(2, 10, 10, false);
    EXPECT_EQ(m.GetClickedId(), -1);
    EXPECT_EQ(m.GetHoverId(), -1);
    EXPECT_EQ(m.FindButton(3).id, -1);
    EXPECT_EQ(m.GetFirstButton().id, clear_all ? -1 : 4);
  }
}

// At (75, 75) both buttons are hit, and the ids come from the later one.
TEST(ButtonManager, OverlappingRectanglesTheLaterButtonWinsBothIds) {
  CButtonManager m;
  m.Push("Test");
  m.AddButton(Def(1, 0, 0, 100, 100));
  m.AddButton(Def(2, 50, 50, 150, 150));
  m.Update(1, 75, 75, true);
  EXPECT_EQ(m.GetHoverId(), 2);
  m.Update(2, 75, 75, false);
  EXPECT_EQ(m.GetClickedId(), 2);
  // Both went through the states, though: the earlier one is hovered too.
  EXPECT_EQ(m.FindButton(1).state, BUTTON_HOVER);
  m.Update(3, 25, 25, false);
  EXPECT_EQ(m.GetHoverId(), 1);
}

// Maps are written as real files in a temporary directory and loaded by path with an empty archive
// name.
class ButtonMapTest : public ::testing::Test {
 protected:
  std::string WriteMap(const std::string& name, const std::string& bytes) { return temp_.Write(name, bytes); }
  testing_support::TempDir temp_;
};

TEST_F(ButtonMapTest, MapDecidesTheHitNotTheRectangles) {
  // Buttons 1 and 2 share a rectangle; the map gives the left half to 2 and the right half to 1,
  // a cell to id 9 (no button) and one to 0.
  const std::string path =
      WriteMap("m.hmp", Hmp(800, 600, {{2, 0, 0, 50, 100}, {1, 50, 0, 100, 100}, {9, 0, 200, 10, 210}}));
  CButtonManager m;
  m.Push("Map");
  m.AddButton(Def(1, 0, 0, 100, 100));
  m.AddButton(Def(2, 0, 0, 100, 100));
  ASSERT_TRUE(m.Load(path.c_str(), ""));
  struct Case {
    int32_t x, y, hover;
  };
  // 9 is a cell with no button and 300, 300 a cell of 0. -1 and 800 fall outside the map; every
  // one of these gives -1.
  const Case cases[] = {{10, 10, 2}, {60, 10, 1}, {5, 205, -1}, {300, 300, -1}, {-1, 10, -1}, {800, 10, -1}};
  for (const Case& c : cases) {
    m.Update(1, c.x, c.y, false);
    EXPECT_EQ(m.GetHoverId(), c.hover) << c.x << "," << c.y;
  }
}

TEST_F(ButtonMapTest, MapsSmallerOrLargerThanTheScreen) {
  // The small map covers only 20 x 10, and the large one reaches past the screen to 1000 x 700.
  const std::string small = WriteMap("small.hmp", Hmp(20, 10, {{5, 0, 0, 20, 10}}));
  const std::string large = WriteMap("large.hmp", Hmp(1000, 700, {{5, 790, 590, 1000, 700}}));
  CButtonManager m;
  m.Push("Map");
  m.AddButton(Def(5, 0, 0, 800, 600));
  ASSERT_TRUE(m.Load(small.c_str(), ""));
  m.Update(1, 19, 9, false);
  EXPECT_EQ(m.GetHoverId(), 5);
  m.Update(2, 20, 9, false);
  EXPECT_EQ(m.GetHoverId(), -1) << "beyond a small map nothing is hit, though the rectangle covers it";
  ASSERT_TRUE(m.Load(large.c_str(), ""));
  m.Update(3, 799, 599, false);
  EXPECT_EQ(m.GetHoverId(), 5);
  m.Update(4, 999, 699, false);
  EXPECT_EQ(m.GetHoverId(), 5);
  // x 1000 is past the map's width, so nothing is hit.
  m.Update(5, 1000, 699, false);
  EXPECT_EQ(m.GetHoverId(), -1);
}

TEST_F(ButtonMapTest, TruncatedOrMissingMapKeepsTheRectangles) {
  // The header still says 800 x 600, but only 1000 of the grid's bytes follow, so Load fails.
  std::string truncated = Hmp(800, 600, {});
  truncated.resize(8 + 1000);
  const std::string path = WriteMap("short.hmp", truncated);
  CButtonManager m;
  m.Push("Map");
  m.AddButton(Def(5, 0, 0, 10, 10));
  EXPECT_FALSE(m.Load(path.c_str(), ""));
  EXPECT_FALSE(m.Load(temp_.File("absent.hmp").c_str(), ""));
  EXPECT_FALSE(m.GetCurrentContext()->has_map);
  m.Update(1, 5, 5, false);
  EXPECT_EQ(m.GetHoverId(), 5);
}

TEST_F(ButtonMapTest, PopBringsBackTheScreenBelowWithItsStatesAndMap) {
  const std::string path = WriteMap("below.hmp", Hmp(800, 600, {{1, 0, 0, 10, 10}}));
  CButtonManager m;
  m.Push("Below");
  m.AddButton(Def(1, 400, 400, 500, 500));  // the rectangle is not where the map puts it
  m.AddButton(Def(2, 600, 0, 700, 100));
  ASSERT_TRUE(m.Load(path.c_str(), ""));
  // The press on id 1 at (5, 5) comes from the map, since its rectangle lies at 400..500.
  m.Update(1, 5, 5, true);
  ASSERT_EQ(m.FindButton(1).state, BUTTON_PRESSED);

  m.Push("Above");
  EXPECT_STREQ(m.GetContextName(), "Above");
  EXPECT_FALSE(m.GetCurrentContext()->has_map);
  m.AddButton(Def(3, 0, 0, 10, 10));
  m.Update(2, 5, 5, true);
  m.Update(3, 5, 5, false);
  EXPECT_EQ(m.GetClickedId(), 3) << "the context above tests by rectangle";
  // The draw layer belongs to the context above and goes back to 0 on Pop.
  m.SetDrawLayer(2);

  m.Pop();
  EXPECT_STREQ(m.GetContextName(), "Below");
  EXPECT_EQ(m.GetDrawLayer(), 0);
  EXPECT_EQ(m.GetClickedId(), -1);
  EXPECT_EQ(m.FindButton(1).state, BUTTON_PRESSED) << "states are kept while covered";
  EXPECT_EQ(m.FindButton(3).id, -1);
  m.Update(4, 5, 5, false);
  EXPECT_EQ(m.GetClickedId(), 1) << "the map of the context below is loaded again";
  // (450, 450) is inside id 1's rectangle, but its map cell is 0, so nothing is hovered.
  m.Update(5, 450, 450, false);
  EXPECT_EQ(m.GetHoverId(), -1);
}

// The root context exists from construction and Pop never removes it. Pushed names keep at most 63
// characters, and a null name reads as empty.
TEST(ButtonManager, RootIsNeverPoppedAndNamesAreCut) {
  CButtonManager m;
  EXPECT_STREQ(m.GetContextName(), "ROOT CONTEXT");
  m.AddButton(Def(1, 0, 0, 10, 10));
  m.Pop();
  EXPECT_EQ(m.GetContextCount(), 1u);
  EXPECT_EQ(m.FindButton(1).id, 1);

  m.Push(std::string(100, 'n').c_str());
  EXPECT_EQ(std::string(m.GetContextName()), std::string(63, 'n'));
  m.Push(nullptr);
  EXPECT_STREQ(m.GetContextName(), "");
  m.Push("Message");
  // The 4 contexts are the root plus the three pushed.
  EXPECT_EQ(m.GetContextCount(), 4u);
  m.ClearAllContext();
  EXPECT_EQ(m.GetContextCount(), 1u);
  EXPECT_STREQ(m.GetContextName(), "ROOT CONTEXT");
  // Clear removes even the root and disables the manager, until Init puts back the root and
  // enables it.
  m.Clear();
  EXPECT_EQ(m.GetContextCount(), 0u);
  EXPECT_FALSE(m.IsEnabled());
  // Nothing left to work on: every operation is harmless.
  m.Pop();
  m.AddButton(Def(1, 0, 0, 10, 10));
  m.Update(1, 5, 5, false);
  EXPECT_EQ(m.FindButton(1).id, -1);
  EXPECT_EQ(m.GetFirstButton().id, -1);
  EXPECT_STREQ(m.GetContextName(), "");
  m.Init();
  EXPECT_EQ(m.GetContextCount(), 1u);
  EXPECT_TRUE(m.IsEnabled());
}

// While disabled, Update is ignored: the last click, the hover and the button's state stay as they
// were. The first update after re-enabling sees the cursor gone, so no click and the button starts
// leaving.
TEST(ButtonManager, DisabledUpdateChangesNothingAndKeepsTheLastIds) {
  CButtonManager m;
  m.Push("Test");
  m.AddButton(Def(4, 0, 0, 10, 10));
  m.Update(1, 5, 5, true);
  m.Update(2, 5, 5, false);
  ASSERT_EQ(m.GetClickedId(), 4);
  m.SetEnable(false);
  m.Update(3, 500, 500, true);
  EXPECT_EQ(m.GetClickedId(), 4);
  EXPECT_EQ(m.GetHoverId(), 4);
  EXPECT_EQ(m.GetFirstButton().state, BUTTON_HOVER);
  m.SetEnable(true);
  m.Update(4, 500, 500, false);
  EXPECT_EQ(m.GetClickedId(), -1);
  EXPECT_EQ(m.GetFirstButton().state, BUTTON_LEAVING);
}

// A dest whose left and right are both 0 is rebuilt from the hit's corner and the state's source
// size. For state 2, (30, 40) plus 20 x 10 gives {30, 40, 50, 50}; any other dest is copied as
// given.
TEST(ButtonManager, RecordsAreBuiltFromTheirDefinition) {
  CButtonManager m;
  m.Push("Test");
  ButtonDef d{};
  d.id = 9;
  d.hit = {30, 40, 0, 0};
  d.key_bit = 0x1000;
  d.chip[0] = -1;
  d.chip[1] = d.chip[2] = 8;
  d.source[0] = {0, 0, 20, 10};
  d.source[1] = {20, 0, 45, 12};
  d.source[2] = {0, 10, 20, 20};
  d.dest[2] = {0, 99, 0, 99};  // left and right 0: derived whatever top and bottom say
  d.dest[1] = {5, 6, 7, 8};    // kept
  d.dest[0] = {0, 0, 3, 0};    // right not 0: kept
  m.AddButton(d);
  const ButtonRecord& r = m.FindButton(9);
  EXPECT_EQ(r.state, BUTTON_NORMAL);
  EXPECT_EQ(r.dest[0], (SpriteRect{0, 0, 3, 0}));
  EXPECT_EQ(r.dest[1], (SpriteRect{5, 6, 7, 8}));
  EXPECT_EQ(r.dest[2], (SpriteRect{30, 40, 50, 50}));
  EXPECT_EQ(r.key_bit, 0x1000u);
  // A new record has white text and no text.
  EXPECT_EQ(r.text_color, 0xFFFFFFu);
  EXPECT_TRUE(r.text.IsEmpty());
  EXPECT_EQ(r.chip[0], -1);
}

TEST(ButtonManager, TextsColoursAndLookupsOfAbsentIds) {
  CButtonManager m;
  m.Push("Test");
  m.AddButton(Def(1, 0, 0, 10, 10));
  EXPECT_TRUE(m.SetButtonText(1, "abc", 4, 5));
  // A null text keeps "abc", and kKeepTextOffset keeps x 4 while y becomes 9.
  EXPECT_TRUE(m.SetButtonText(1, nullptr, kKeepTextOffset, 9));
  EXPECT_TRUE(m.SetButtonColor(1, 0x123456));
  const ButtonRecord r = m.GetFirstButton();
  EXPECT_STREQ(r.text.GetString(), "abc");
  EXPECT_EQ(r.text_x, 4);
  EXPECT_EQ(r.text_y, 9);
  EXPECT_EQ(r.text_color, 0x123456u);

  // Setters report false for an id that has no button.
  EXPECT_FALSE(m.SetButtonText(2, "x", 0, 0));
  EXPECT_FALSE(m.SetButtonColor(2, 0));
  m.DeleteButton(2);
  // A lookup that finds nothing returns a record with id -1 and state BUTTON_EMPTY.
  ButtonRecord& absent = m.FindButton(2);
  EXPECT_EQ(absent.id, -1);
  EXPECT_EQ(absent.state, BUTTON_EMPTY);
  // A caller that writes into the empty record does not change what the next lookup gets.
  absent.text = CQVString("stale");
  absent.id = 5;
  EXPECT_EQ(m.FindButton(3).id, -1);
  EXPECT_TRUE(m.FindButton(3).text.IsEmpty());
  EXPECT_EQ(m.GetButtonLabel(1), nullptr);

  // The walk ends on the empty record, however often it is asked for more.
  EXPECT_EQ(m.GetFirstButton().id, 1);
  EXPECT_EQ(m.GetNextButton().id, -1);
  EXPECT_EQ(m.GetNextButton().id, -1);
}

}  // namespace
