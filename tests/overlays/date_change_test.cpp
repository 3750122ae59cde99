// The date change screen: its sprites for the old and new date with digits, weekdays and event
// marks, July's pictures, fades and the panning strip; its end by a click or, in auto and skip
// mode, by itself; the new date in the flags and the screen below as it was.
#include <optional>

#include "tests/overlays/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr SpriteRect kEmpty = {0, 0, 0, 0};

SpriteRect DigitChip(int32_t d) {
  return {543 + 31 * d, 27, 574 + 31 * d, 59};
}
SpriteRect WeekdayChip(int32_t w) {
  return {543 + 38 * w, 59, 581 + 38 * w, 96};
}
SpriteRect MarkChip(int32_t mark, bool new_date) {
  const int32_t left = new_date ? 192 : 0;
  return {left, 362 + 37 * (mark - 1), left + 192, 399 + 37 * (mark - 1)};
}

class DateChange : public OverlayTest {
 protected:
  // A scene at `month`/`day` with the calendar on, whose first command changes the date by
  // `command` (misc 70 or 71 with its parameter), then shows a page; the screen starts in auto or
  // skip mode as asked.
  void Begin(int32_t month, int32_t day, const std::string& command, bool auto_mode = false, bool skip_mode = false) {
    StartWith("act A\ntext: page\nscene 1/0\n  cg 0\n  flag 20 1\n  flag 21 " + std::to_string(month) + "\n  flag 22 " +
              std::to_string(day) + "\n  " + command + "\n  mes 0 0 0 1\n  end\n");
    Enter(1);
    Frame();  // the batch pushes the screen
    ASSERT_EQ(h_.Stage(), GAMESTAGE_DATECHANGE);
    App().Scenario().script_state.auto_mode = auto_mode;
    App().Scenario().script_state.skip_mode = skip_mode;
    entry_ = App().GetFrameCount();
    Frame();  // set-up
    ASSERT_EQ(h_.SubState(GAMESTAGE_DATECHANGE), 100);
  }
  // The bank-1 sprite of `texture` at (x, y), if there is one.
  const SpriteSlot* At(int32_t texture, int32_t x, int32_t y) {
    for (const SpriteSlot* s : SpritesInUse(1)) {
      if (s->texture == texture && s->x == x && s->y == y) return s;
    }
    return nullptr;
  }
  std::optional<SpriteRect> Source(int32_t texture, int32_t x, int32_t y) {
    const SpriteSlot* s = At(texture, x, y);
    return s != nullptr ? std::optional<SpriteRect>(s->source) : std::nullopt;
  }
  // Leaves by a click; the frames it took.
  void ClickAway() {
    Click();
    ASSERT_EQ(h_.SubState(GAMESTAGE_DATECHANGE), 900);
    Frame();
    ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  }
  uint32_t entry_ = 0;
};

TEST_F(DateChange, FromTheLastDayOfTheYearToTheFirst) {
  Begin(12, 31, "misc 71 1");
  // Old date 12/31 (weekday 3), new date 1/1 (weekday 4) with a blank tens digit.
  EXPECT_EQ(Source(8, 49, 41), DigitChip(1));
  EXPECT_EQ(Source(8, 82, 41), DigitChip(2));
  EXPECT_EQ(Source(8, 169, 41), DigitChip(3));
  EXPECT_EQ(Source(8, 202, 41), DigitChip(1));
  EXPECT_EQ(Source(8, 318, 38), WeekdayChip(3));
  EXPECT_EQ(Source(8, 138, 134), kEmpty);
  EXPECT_EQ(Source(8, 171, 134), DigitChip(1));
  EXPECT_EQ(Source(8, 258, 134), kEmpty);
  EXPECT_EQ(Source(8, 291, 134), DigitChip(1));
  EXPECT_EQ(Source(8, 407, 131), WeekdayChip(4));
  // No marks; the other months' picture and strip.
  EXPECT_EQ(Source(8, 5, 0), kEmpty);
  EXPECT_EQ(Source(8, 64, 94), kEmpty);
  EXPECT_EQ(Source(13, 0, 245), (SpriteRect{463, 0, 926, 355}));
  EXPECT_EQ(Source(14, 571, 0), (SpriteRect{622, 0, 800, 600}));
  EXPECT_EQ(Source(8, 0, 238), (SpriteRect{0, 0, 543, 362}));
  EXPECT_EQ(Source(8, 123, 37), (SpriteRect{543, 96, 793, 135}));
  EXPECT_EQ(Source(8, 212, 130), (SpriteRect{543, 96, 793, 135}));
  EXPECT_EQ(Source(8, 255, 76), (SpriteRect{543, 157, 583, 210}));
  // 18 sprites: every handle but 5 and July's three pictures; the calendar is hidden meanwhile.
  EXPECT_EQ(CountInUse(1), 2 + 18);
  EXPECT_FALSE(App().IsCalendarShown());
  // The flags change only when the screen ends; meanwhile an empty button context silences the
  // message window's buttons.
  EXPECT_EQ(App().GetMonthFlag(), 12);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "DATECHANGE");

  StepUndrawn(400);
  EXPECT_EQ(h_.SubState(GAMESTAGE_DATECHANGE), 100);  // no auto mode: waits however long
  ClickAway();
  EXPECT_EQ(App().GetMonthFlag(), 1);
  EXPECT_EQ(App().GetDayFlag(), 1);
  EXPECT_STREQ(App().Ui().button_manager.GetContextName(), "Message");
  // The calendar is back, with the new date: 1 and 1.
  EXPECT_TRUE(App().IsCalendarShown());
  int chips = 0;
  for (const SpriteSlot* s : SpritesInUse(1)) {
    if (s->texture != 5) continue;
    ++chips;
    if (s->y == 21) {
      EXPECT_EQ(s->x, 27);
    }
    if (s->y == 39) {
      EXPECT_EQ(s->x, 63);
    }
  }
  EXPECT_EQ(chips, 6);
  for (int32_t slot : {8, 13, 14}) EXPECT_TRUE(App().GetTexture(slot)->GetTiles().empty()) << slot;
  EXPECT_EQ(App().Handoff().Switches(), (RenderSwitches{true, true, true, true, true, true}));
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(DateChange, EventMarksOfBothDates) {
  Begin(7, 12, "misc 70 725");
  EXPECT_EQ(Source(8, 5, 0), MarkChip(6, false));   // 7/12
  EXPECT_EQ(Source(8, 64, 94), MarkChip(8, true));  // 7/25
  ClickAway();
  EXPECT_EQ(App().GetMonthFlag(), 7);
  EXPECT_EQ(App().GetDayFlag(), 25);
}

struct JulyCase {
  const char* name;
  int32_t month, day;
  bool fourteenth, sixth, eighth;
  int32_t mark;
};

class DateChangeJuly : public DateChange, public testing::WithParamInterface<JulyCase> {};

TEST_P(DateChangeJuly, PicturesAndMarkOfTheNewDate) {
  const JulyCase& c = GetParam();
  Begin(7, 1, "misc 70 " + std::to_string(c.month * 100 + c.day));
  EXPECT_EQ(At(13, 68, 508) != nullptr, c.fourteenth);
  EXPECT_EQ(At(13, 60, 427) != nullptr, c.sixth);
  EXPECT_EQ(At(13, 232, 372) != nullptr, c.eighth);
  EXPECT_EQ(Source(8, 64, 94), c.mark == 0 ? kEmpty : MarkChip(c.mark, true));
  const bool july = c.month == 7;
  const SpriteRect month_picture = july ? SpriteRect{0, 0, 463, 355} : SpriteRect{463, 0, 926, 355};
  const SpriteRect strip = july ? SpriteRect{222, 0, 400, 600} : SpriteRect{622, 0, 800, 600};
  EXPECT_EQ(Source(13, 0, 245), month_picture);
  EXPECT_EQ(Source(14, 571, 0), strip);
}

const JulyCase kJulyCases[] = {
    {"july_14", 7, 14, true, true, true, 0},       {"july_7", 7, 7, false, true, false, 3},
    {"july_5", 7, 5, false, false, false, 2},      {"july_8", 7, 8, false, true, true, 4},
    {"july_2", 7, 2, false, false, false, 1},      {"july_22", 7, 22, true, true, true, 8},
    {"july_26", 7, 26, true, true, true, 8},       {"july_27", 7, 27, true, true, true, 0},
    {"august_14", 8, 14, false, false, false, 0},  {"august_3", 8, 3, false, false, false, 10},
    {"august_8", 8, 8, false, false, false, 11},   {"august_9", 8, 9, false, false, false, 0},
    {"august_10", 8, 10, false, false, false, 13},
};
INSTANTIATE_TEST_SUITE_P(Dates, DateChangeJuly, testing::ValuesIn(kJulyCases),
                         [](const testing::TestParamInfo<JulyCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(DateChange, FadesInOnItsScheduleWhileTheStripPans) {
  Begin(7, 30, "misc 71 3");
  struct Fade {
    int32_t texture, x, y;
    uint32_t start, end;
  } const fades[] = {
      {8, 0, 238, 0, 120},     {13, 0, 245, 0, 120},    {14, 571, 0, 0, 120},    {8, 5, 0, 140, 146},
      {8, 123, 37, 144, 162},  {8, 318, 38, 144, 162},  {8, 255, 76, 192, 200},  {8, 64, 94, 230, 236},
      {8, 212, 130, 234, 250}, {8, 291, 134, 234, 250}, {8, 407, 131, 234, 250},
  };
  for (const Fade& f : fades) {
    SCOPED_TRACE(testing::Message() << f.x << "," << f.y);
    const SpriteSlot* s = At(f.texture, f.x, f.y);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->motion_flags, kMotionAlpha);
    EXPECT_EQ(s->motion_start, entry_ + f.start);
    EXPECT_EQ(s->motion_end, entry_ + f.end);
    EXPECT_EQ(s->alpha, 0);
    EXPECT_EQ(s->alpha_end, 255);
  }
  // 7/30 + 3 is 8/2: August's strip, panning from 222 to 0 over 1780 frames and then staying.
  EXPECT_EQ(Source(8, 171, 134), DigitChip(8));
  EXPECT_EQ(Source(8, 291, 134), DigitChip(2));
  const SpriteSlot* strip = At(14, 571, 0);
  ASSERT_NE(strip, nullptr);
  for (uint32_t elapsed : {1u, 890u, 1779u, 1780u, 2000u}) {
    StepUndrawnUntil(entry_ + elapsed + 1);
    const int32_t left = 400 + 222 - static_cast<int32_t>(std::min(elapsed, 1780u)) * 222 / 1780;
    EXPECT_EQ(strip->source, (SpriteRect{left, 0, left + 178, 600})) << elapsed;
  }
  // Faded in on the screen: the backdrop's colour at the left, the strip's at the right.
  h_.Step();
  const plat::PresentedFrame f = Presented();
  EXPECT_EQ(Pixel(f, 500, 300), 0x40C040u);
  EXPECT_EQ(Pixel(f, 700, 300), 0xC0C040u);
  ClickAway();
  EXPECT_EQ(App().GetMonthFlag(), 8);
  EXPECT_EQ(App().GetDayFlag(), 2);
  // The scene's background is back.
  h_.Step();
  EXPECT_EQ(Pixel(Presented(), 500, 300), kBackgroundColour & 0xFFFFFF);
}

TEST_F(DateChange, DaysBackAcrossAMonthStart) {
  Begin(8, 2, "misc 71 -3");
  ClickAway();
  EXPECT_EQ(App().GetMonthFlag(), 7);
  EXPECT_EQ(App().GetDayFlag(), 30);
}

class DateChangeModes : public DateChange, public testing::WithParamInterface<bool> {};

TEST_P(DateChangeModes, AutoAndSkipModeEndItAfterThreeHundredFrames) {
  const bool skip = GetParam();
  Begin(9, 1, "misc 71 1", !skip, skip);
  StepUndrawnUntil(entry_ + 300);
  EXPECT_EQ(h_.SubState(GAMESTAGE_DATECHANGE), 100);
  h_.Step();
  EXPECT_EQ(h_.SubState(GAMESTAGE_DATECHANGE), 900);
  h_.Step();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_EQ(App().Scenario().script_state.auto_mode, !skip);
  EXPECT_EQ(App().Scenario().script_state.skip_mode, skip);
  EXPECT_EQ(App().GetDayFlag(), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, DateChangeModes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "skip" : "auto";
                         });

TEST_F(DateChange, TheScreenBelowComesBackAsItWas) {
  Begin(9, 1, "misc 70 1003", false, true);
  App().SetDrawCharacters(false);  // switches are put back as the screen found them
  StepUndrawn(301);
  ASSERT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_TRUE(App().Scenario().script_state.skip_mode);
  EXPECT_TRUE(App().Handoff().Switches().characters);
  EXPECT_EQ(App().GetMonthFlag(), 10);
  EXPECT_EQ(App().GetDayFlag(), 3);
  EXPECT_EQ(CountInUse(1), 2 + 7);  // the caption's two and the calendar: plate, 1, 0, 3, weekday, time, place
}

}  // namespace
}  // namespace overlay_test
