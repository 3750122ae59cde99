// The map: a map scene's destinations as buttons, each leading to its scene; the arrow keys
// walking the pointer over the destination points; the system menu over the map and back.
#include <algorithm>
#include <string>

#include "tests/screens/peripheral_fixture.h"

namespace peripheral_test {
namespace {

// Scene 1 is the map: destinations with jumps 10, 25 and 31 (buttons 4, 5 and 6), then 27, which
// shares button 5 with 25 and is never taken, and 5, which has no button.
constexpr char kMapScenario[] = R"(
act A
text: ten
text: twenty-five
text: thirty-one
text: twenty-seven
text: five
scene 1/0 type=map next=A/3 jumps=10,25,31,27,5
  end
scene 3/10
  mes 0 0 0 1
  end
scene 3/25
  mes 0 0 1 1
  end
scene 3/31
  mes 0 0 2 1
  end
scene 3/27
  mes 0 0 3 1
  end
scene 3/5
  mes 0 0 4 1
  end
)";

struct Point {
  int32_t x, y;
};

class MapTest : public PeripheralTest {
 protected:
  void EnterMap() {
    Start(kMapScenario);
    ASSERT_TRUE(Until(GAMESTAGE_MAP, 100, 10));
  }
  // After a choice: back in the script stage with the chosen scene's page.
  void ExpectPage(const char* text) {
    ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 20)) << text;
    EXPECT_EQ(Line(0), text);
    for (const std::string& box : Boxes()) ADD_FAILURE() << box;
  }
};

struct Destination {
  const char* page;
  Point centre;  // of its button
};

class MapDestinations : public MapTest, public testing::WithParamInterface<Destination> {};

TEST_P(MapDestinations, AClickJumpsToTheDestinationsScene) {
  EnterMap();
  // The back button and one button per destination with a tens digit of 1..7, each once.
  EXPECT_EQ(ContextName(), "MAP2");
  CButtonManager& buttons = App().Ui().button_manager;
  for (int32_t id : {1, 4, 5, 6}) EXPECT_EQ(buttons.FindButton(id).id, id);
  for (int32_t id : {7, 8, 9, 10}) EXPECT_EQ(buttons.FindButton(id).id, -1);
  EXPECT_FALSE(App().Scenario().message_window.visible);

  ClickAt(GetParam().centre.x, GetParam().centre.y);
  ExpectPage(GetParam().page);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "Message");
}

INSTANTIATE_TEST_SUITE_P(Buttons, MapDestinations,
                         testing::Values(Destination{"ten", {153, 454}}, Destination{"twenty-five", {547, 365}},
                                         Destination{"thirty-one", {404, 123}}),
                         [](const testing::TestParamInfo<Destination>& param_info) {
                           std::string name = param_info.param.page;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST_F(MapTest, TheArrowKeysWalkThePointerOverTheDestinationPoints) {
  EnterMap();
  struct Step {
    uint32_t key;
    Point to;
  } const steps[] = {
      {INPUT_UP, {-1, -1}},       // nothing above point 1
      {INPUT_DOWN, {322, 395}},   // 6
      {INPUT_RIGHT, {511, 408}},  // 5
      {INPUT_UP, {506, 155}},     // 2
      {INPUT_RIGHT, {637, 288}},  // 3
      {INPUT_RIGHT, {-1, -1}},    // nothing right of 3
      {INPUT_LEFT, {506, 155}},   // 2
      {INPUT_LEFT, {335, 170}},   // 1
      {INPUT_LEFT, {146, 198}},   // 7
      {INPUT_DOWN, {155, 499}},   // 4
      {INPUT_RIGHT, {322, 395}},  // 6
      {INPUT_UP, {335, 170}},     // 1
  };
  h_.MouseMove(0, 0);
  Point at = {0, 0};
  for (const Step& s : steps) {
    if (s.to.x != -1) at = s.to;
    Press(s.key);
    const plat::Point p = Pointer();
    EXPECT_EQ(p.x, at.x) << s.key;
    EXPECT_EQ(p.y, at.y) << s.key;
  }
  // Point 1 lies on the third destination's button: the page key chooses it.
  Press(INPUT_MESPG);
  ExpectPage("thirty-one");
}

TEST_F(MapTest, TheSystemMenuOpensOverTheMapAndTheMapComesBackAsItWas) {
  EnterMap();
  Press(INPUT_DOWN);  // the focus on point 6
  Press(INPUT_MENU);
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SYSTEMMENU);
  EXPECT_EQ(h_.Stages().stage_stack.back(), GAMESTAGE_MAP);
  // The menu unrolls over the map; cancel closes it.
  ASSERT_TRUE(Until(GAMESTAGE_SYSTEMMENU, 200, 60));
  EXPECT_EQ(ContextName(), "Popup");
  Press(INPUT_CANCEL);
  ASSERT_TRUE(Until(GAMESTAGE_MAP, 100, 5));
  h_.ClearBoxes();  // the menu's sounds, which this data set lacks
  EXPECT_EQ(ContextName(), "MAP2");
  EXPECT_EQ(App().Ui().button_manager.FindButton(5).id, 5);
  EXPECT_FALSE(App().Scenario().message_window.visible);
  EXPECT_FALSE(App().Handoff().render_suspended.load());
  // The focus stayed on point 6: right goes to 5.
  Press(INPUT_RIGHT);
  EXPECT_EQ(Pointer().x, 511);
  EXPECT_EQ(Pointer().y, 408);
  ClickAt(547, 365);
  ExpectPage("twenty-five");
}

}  // namespace
}  // namespace peripheral_test
