// The calendar plate: the chips it shows for dates, weekdays, times of day and places, its side of
// the screen and its slide, the flags and settings that show or hide it, and the script commands
// that drive it.
#include <tuple>

#include "engine/render/calendar_date.h"
#include "tests/overlays/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr int32_t kChipSheet = 5;

struct Chip {
  int32_t x, y;
  SpriteRect source;
  bool operator==(const Chip&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Chip& c) {
  return out << "(" << c.x << "," << c.y << " src " << c.source.left << "," << c.source.top << "," << c.source.right
             << "," << c.source.bottom << ")";
}

SpriteRect Digit(int32_t n) {
  return {967, 22 * n, 988, 22 * n + 22};
}
// Counted from 1 March, which is a Saturday-like day 6 of the game's week.
int32_t ExpectedWeekday(int32_t month, int32_t day) {
  int32_t days = 0;
  for (int32_t m = 3; m != month; m = calendar_date::NextMonth(m)) days += calendar_date::DaysInMonth(m);
  return (6 + days + day - 1) % 7;
}
SpriteRect Weekday(int32_t w) {
  return {988, 26 * w, 1014, 26 * w + 26};
}
const SpriteRect kPlate0 = {723, 416, 1012, 526};
const SpriteRect kTimeOfDay0 = {800, 334, 868, 355};
const SpriteRect kNoPlace = {1023, 1023, 1024, 1024};

class CalendarTest : public OverlayTest {
 protected:
  void SetUp() override { StartWith("act A\nscene 1/0\n  end\n"); }
  void SetDate(int32_t month, int32_t day, int32_t place = 0, int32_t time = 0) {
    App().SPTSetFlagValue(20, 1);
    App().SPTSetFlagValue(21, month);
    App().SPTSetFlagValue(22, day);
    App().SPTSetFlagValue(24, place);
    App().SPTSetFlagValue(25, time);
  }
  std::vector<Chip> Chips() {
    std::vector<Chip> out;
    for (const SpriteSlot* s : SpritesInUse(1)) {
      if (s->texture == kChipSheet) out.push_back({s->x, s->y, s->source});
    }
    return out;
  }
  std::vector<Chip> Expected(int32_t month, int32_t day, SpriteRect plate = kPlate0, SpriteRect time = kTimeOfDay0,
                             SpriteRect place = kNoPlace, int32_t offset = 0) {
    std::vector<Chip> out = {{1 + offset, 1, plate}};
    if (month >= 10) {
      out.push_back({14 + offset, 21, Digit(month / 10)});
      out.push_back({35 + offset, 21, Digit(month % 10)});
    } else {
      out.push_back({27 + offset, 21, Digit(month)});
    }
    if (day >= 10) {
      out.push_back({57 + offset, 39, Digit(day / 10)});
      out.push_back({78 + offset, 39, Digit(day % 10)});
    } else {
      out.push_back({63 + offset, 39, Digit(day)});
    }
    out.push_back({44 + offset, 65, Weekday(ExpectedWeekday(month, day))});
    out.push_back({157 + offset, 32, time});
    out.push_back({127 + offset, 54, place});
    return out;
  }
};

TEST_F(CalendarTest, ShowsTheDigitsAndWeekdayOfEveryKindOfDate) {
  // Month ends, the year's turn, one- and two-digit months and days, and every weekday.
  const std::pair<int32_t, int32_t> dates[] = {
      {9, 1}, {12, 25}, {12, 31}, {4, 1}, {1, 1}, {1, 31}, {2, 1}, {2, 28}, {3, 1}, {4, 30}, {9, 5}, {10, 10}, {11, 9},
  };
  bool weekdays[7] = {};
  for (auto [month, day] : dates) {
    SCOPED_TRACE(testing::Message() << month << "/" << day);
    SetDate(month, day);
    App().ShowCalendar(true);
    EXPECT_EQ(Chips(), Expected(month, day));
    EXPECT_EQ(App().GetWeekday(), ExpectedWeekday(month, day));
    weekdays[ExpectedWeekday(month, day)] = true;
  }
  for (int w = 0; w < 7; ++w) EXPECT_TRUE(weekdays[w]) << "weekday " << w << " not covered";
  // A rebuild replaces the plate rather than adding a second one.
  App().ShowCalendar(true);
  EXPECT_EQ(Chips().size(), Expected(11, 9).size());
}

TEST_F(CalendarTest, PlateTimeOfDayAndPlaceChips) {
  struct Case {
    int32_t kind, time, place;
    SpriteRect plate, time_chip, place_chip;
  } const cases[] = {
      {0, 0, 0, kPlate0, kTimeOfDay0, kNoPlace},
      {1, 4, 1, {723, 526, 1012, 636}, {868, 355, 936, 376}, {755, 636, 886, 657}},
      {0, 8, 9, kPlate0, {936, 376, 1004, 397}, {755, 804, 886, 825}},
      {0, 2, 10, kPlate0, {936, 334, 1004, 355}, {886, 636, 1017, 657}},
      {0, 3, 18, kPlate0, {800, 355, 868, 376}, {886, 804, 1017, 825}},
      {0, 0, 19, kPlate0, kTimeOfDay0, {131, 1000, 262, 1019}},
      {0, 0, 24, kPlate0, kTimeOfDay0, {786, 1000, 917, 1019}},
      {0, 0, 25, kPlate0, kTimeOfDay0, {0, 1000, 131, 1019}},
      // Flags out of range show the first chip of each; a window kind other than 0 or 1 the first plate.
      {2, 9, 26, kPlate0, kTimeOfDay0, kNoPlace},
      {-1, -1, -1, kPlate0, kTimeOfDay0, kNoPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " time " << c.time << " place " << c.place);
    SetDate(9, 1, c.place, c.time);
    App().SPTSetFlagValue(26, c.kind);
    App().ShowCalendar(true);
    EXPECT_EQ(Chips(), Expected(9, 1, c.plate, c.time_chip, c.place_chip));
  }
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(CalendarTest, LeftSideAndTheSlideBetweenBothPlaces) {
  SetDate(12, 25);
  App().Scenario().settings.calendar_left = 1;
  App().ShowCalendar(true);
  EXPECT_EQ(Chips(), Expected(12, 25, kPlate0, kTimeOfDay0, kNoPlace, -154));
  // The slide measures from the right-side place, whatever side the plate was built on.
  struct Case {
    int32_t percent;
    bool outward;
    int32_t shift;
  } const cases[] = {{100, true, 154}, {0, true, 0},    {50, true, 77},
                     {100, false, 0},  {0, false, 154}, {30, false, 107}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << "% " << (c.outward ? "out" : "in"));
    App().SlideCalendar(c.percent, c.outward);
    EXPECT_EQ(Chips(), Expected(12, 25, kPlate0, kTimeOfDay0, kNoPlace, -c.shift));
  }
}

TEST_F(CalendarTest, ShownOnlyWhenEnabledByFlagAndSetting) {
  SetDate(9, 1);
  App().ShowCalendar(true);
  ASSERT_FALSE(Chips().empty());

  App().SPTSetFlagValue(20, 0);
  App().ShowCalendar(true);
  EXPECT_TRUE(Chips().empty());
  EXPECT_TRUE(App().IsCalendarShown());  // the wish to show it is kept

  App().SPTSetFlagValue(20, 1);
  App().Scenario().settings.calendar_shown = 0;
  App().ShowCalendar(true);
  EXPECT_TRUE(Chips().empty());
  App().Scenario().settings.calendar_shown = 1;

  App().ShowCalendar(false);
  EXPECT_TRUE(Chips().empty());
  EXPECT_FALSE(App().IsCalendarShown());

  // A gallery replay records the wish and leaves the sprites alone.
  App().Scenario().script_state.replay = true;
  App().ShowCalendar(true);
  EXPECT_TRUE(App().IsCalendarShown());
  EXPECT_TRUE(Chips().empty());
}

TEST_F(CalendarTest, AScreenThatHidItPutsItBack) {
  SetDate(10, 3);
  App().ShowCalendar(true);
  App().SaveDisplayState();
  App().ShowCalendar(false);
  ASSERT_TRUE(Chips().empty());
  App().RestoreDisplayState();
  EXPECT_EQ(Chips(), Expected(10, 3));
}

TEST_F(CalendarTest, PlaceAndTimeOfDayOutsideTheirRangesAreReportedAndTakenAsZero) {
  SetDate(9, 1, 5, 5);
  App().ShowCalendar(true);
  App().SetPlace(30);
  App().SetTimeOfDay(9);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"場所の指定が間違っています 30", "時間帯の指定が間違っています 9"}));
  EXPECT_EQ(App().SPTGetFlagValue(24), 0);
  EXPECT_EQ(App().SPTGetFlagValue(25), 0);
  EXPECT_EQ(Chips(), Expected(9, 1));
  // Without a plate the flags still change.
  App().ShowCalendar(false);
  App().SetPlace(7);
  App().SetTimeOfDay(6);
  EXPECT_EQ(App().SPTGetFlagValue(24), 7);
  EXPECT_EQ(App().SPTGetFlagValue(25), 6);
  EXPECT_TRUE(Chips().empty());
}

TEST_F(CalendarTest, ThePlateReachesTheScreen) {
  SetDate(9, 1);
  App().ShowCalendar(true);
  ASSERT_TRUE(App().LoadCG(0, 0));  // a background, so each frame starts afresh
  h_.Step();
  const plat::PresentedFrame with = Presented();
  App().ShowCalendar(false);
  h_.Step();
  const plat::PresentedFrame without = Presented();
  // Inside the plate the sheet's colour is blended over the background; beside it nothing changed.
  EXPECT_EQ(Pixel(without, 150, 60), kBackgroundColour & 0xFFFFFF);
  EXPECT_NE(Pixel(with, 150, 60), Pixel(without, 150, 60));
  EXPECT_EQ(Pixel(with, 400, 300), Pixel(without, 400, 300));
  EXPECT_EQ(Pixel(with, 295, 60), Pixel(without, 295, 60));
}

class CalendarScript : public OverlayTest {};

TEST_F(CalendarScript, FlagsAndCommandsDriveThePlate) {
  StartWith(R"(
act A
text: page
scene 1/0
  flag 21 7
  flag 22 14
  flag 23 1
  mes 0 0 0 1
  flag 20 1
  mes 0 0 0 1
  misc 72 5
  misc 73 3
  misc 74 1
  mes 0 0 0 1
  flag 23 0
  mes 0 0 0 1
  flag 23 1
  mes 0 0 0 1
  flag 20 0
  mes 0 0 0 1
  end
)");
  auto chips = [&] {
    int n = 0;
    for (const SpriteSlot* s : SpritesInUse(1)) n += s->texture == kChipSheet;
    return n;
  };
  auto next_page = [&] {
    Click();
    ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  };
  Enter(1);
  ASSERT_GE(FramesUntil(SCRIPT_PAGE_WAIT), 0);
  // Shown (flag 23) but not enabled (flag 20 of a new game is 0).
  EXPECT_EQ(App().SPTGetFlagValue(23), 1);
  EXPECT_EQ(chips(), 0);
  next_page();
  // Enabling shows it: plate, 7, 1, 4, weekday, time of day, place.
  EXPECT_EQ(chips(), 7);
  next_page();
  EXPECT_EQ(App().SPTGetFlagValue(24), 5);
  EXPECT_EQ(App().SPTGetFlagValue(25), 3);
  bool place_seen = false, time_seen = false;
  for (const SpriteSlot* s : SpritesInUse(1)) {
    place_seen = place_seen || (s->x == 127 && s->y == 54 && s->source == SpriteRect{755, 720, 886, 741});
    time_seen = time_seen || (s->x == 157 && s->y == 32 && s->source == SpriteRect{800, 355, 868, 376});
  }
  EXPECT_TRUE(place_seen);
  EXPECT_TRUE(time_seen);
  // The window's second kind brings the plate's second look.
  bool plate_seen = false;
  for (const SpriteSlot* s : SpritesInUse(1)) plate_seen = plate_seen || s->source == SpriteRect{723, 526, 1012, 636};
  EXPECT_TRUE(plate_seen);
  next_page();
  EXPECT_EQ(chips(), 0);
  next_page();
  EXPECT_EQ(chips(), 7);
  next_page();
  EXPECT_EQ(chips(), 0);
  EXPECT_EQ(App().SPTGetFlagValue(23), 0);
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(CalendarScript, TheScriptStageShowsItAndANewGameHidesIt) {
  StartWith("act A\ntext: page\nscene 1/0\n  mes 0 0 0 1\n  end\n");
  App().SPTSetFlagValue(20, 1);
  Enter(1);
  EXPECT_EQ(CountInUse(1), 2 + 6);  // the caption's two reserved slots; plate, 9, 1, weekday, time, place
  App().InitNewGame();
  EXPECT_EQ(App().SPTGetFlagValue(23), 0);
  EXPECT_EQ(CountInUse(1), 2);
}

}  // namespace
}  // namespace overlay_test
