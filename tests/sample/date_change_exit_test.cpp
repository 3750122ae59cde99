// The frames around the end of the extra scenario's date change, ended by a click as a reader
// ends it: the night it changes to shows on the first frame after it, with no black frame between.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;

TEST(SampleDateChange, TheExtraScenariosNightShowsOnTheFirstFrameAfterItsDateChange) {
  GameDriver g;
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(g.RunUntil([&] { return g.WaitsForClick() && g.Stage() == GAMESTAGE_DATECHANGE; }, 600,
                         "the date change waiting for the click"));
  ASSERT_TRUE(g.Run(30));
  g.Click(300, 300);
  ASSERT_TRUE(g.RunUntil([&] { return g.Stage() != GAMESTAGE_DATECHANGE; }, 10, "the date change's end"));
  // The scene's own frames after it, up to the ray over the night.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i) + " after the date change");
    const double light = g.Frame().Brightness(0, 0, 800, 600);
    if (light < 20) g.Shot("date-change-exit-" + std::to_string(i));
    EXPECT_GT(light, 20) << "a black frame, not the river at night";
    ASSERT_TRUE(g.Run(1));
  }
}

}  // namespace
