// The sample game's extras screens, walked as a player does in each unlock state (nothing seen,
// part seen, everything seen): every screen the extras menu opens, every tab and page, every
// button pointed at; and the status screen's pages, opened in the story. On each view no picture
// may cover the text of a plate drawn before it, nor a figure run under a plate and stop flat.
// Plates, pictures and their order are the frame's own draw lists; what each one draws comes from
// the picture its texture slot was loaded from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/ui/button_tables.h"
#include "screens/gallery_page.h"
#include "screens/gallery_table.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;

constexpr int32_t kW = 800, kH = 600;

bool Differs(uint32_t a, uint32_t b, int32_t tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return true;
  }
  return false;
}

std::string Name(const DrawCommand& c) {
  return "texture " + std::to_string(c.slot) + " (" + std::to_string(c.source.left) + "," +
         std::to_string(c.source.top) + "," + std::to_string(c.source.right) + "," + std::to_string(c.source.bottom) +
         ") at " + std::to_string(c.x) + "," + std::to_string(c.y);
}

// The pictures the draw commands take their pixels from, decoded once.
using Sheet = sample_test::KgSheet;
using sample_test::SheetOf;

// What one draw command puts on the screen: the pixels it draws and, of those, its text. A plate
// fills its rectangle, and its text is what differs from the plate's own colour (the median of each
// of its rows); thin strokes filling little of their extent (a caption, digits, a frame) are text all
// through; anything else (a figure, a scene) is a picture without text. A picture the test cannot
// read is taken as drawing its whole rectangle, without text.
struct Drawn {
  std::vector<int32_t> ink, text;
  int32_t left = kW, top = kH, right = 0, bottom = 0;
};

// How far in from a plate's edge its text begins: a border is no text, and neighbouring plates
// may share one.
constexpr int32_t kBorder = 5;

Drawn Measure(CMorvane& app, const DrawCommand& c) {
  Drawn d;
  if (c.kind != DRAW_IMAGE && c.kind != DRAW_SURFACE) return d;
  const int32_t w = std::abs(c.width), h = std::abs(c.height);
  const int32_t sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
  if (c.alpha <= 0 || w == 0 || h == 0 || sw == 0 || sh == 0) return d;
  const CDD9Texture* texture = c.kind == DRAW_IMAGE && c.slot < kPackedSlotThreshold ? app.GetTexture(c.slot) : nullptr;
  const Sheet* sheet = texture != nullptr && c.angle == 0 ? SheetOf(*texture) : nullptr;
  // The command's place is its pivot's, scaled as the picture is.
  const int32_t left = static_cast<int32_t>(c.x - static_cast<int64_t>(c.pivot_x) * w / std::abs(sw));
  const int32_t top = static_cast<int32_t>(c.y - static_cast<int64_t>(c.pivot_y) * h / std::abs(sh));
  std::vector<uint32_t> colour;
  for (int32_t y = std::max(0, top); y < std::min(kH, top + h); ++y) {
    for (int32_t x = std::max(0, left); x < std::min(kW, left + w); ++x) {
      uint32_t px = 0xFF000000;
      if (sheet != nullptr) {
        const int32_t sx = c.source.left + (x - left) * sw / w, sy = c.source.top + (y - top) * sh / h;
        if (sx < 0 || sy < 0 || sx >= sheet->width || sy >= sheet->height) continue;
        px = sheet->pixels[static_cast<size_t>(sy) * sheet->width + sx];
        // Nearly clear pixels do not show.
        if ((px >> 24) * static_cast<uint32_t>(std::min(c.alpha, 255)) / 255 < 16) continue;
        if (c.tint_amount > 0) {
          const int32_t t = std::min(c.tint_amount, 255);
          const int32_t tint[3] = {c.tint_blue, c.tint_green, c.tint_red};
          uint32_t mixed = px & 0xFF000000;
          for (int k = 0; k < 3; ++k) {
            const int32_t v = static_cast<int32_t>((px >> (8 * k)) & 0xFF);
            mixed |= static_cast<uint32_t>((tint[k] * t + v * (255 - t)) / 255) << (8 * k);
          }
          px = mixed;
        }
      }
      d.ink.push_back(y * kW + x);
      colour.push_back(px);
      d.left = std::min(d.left, x);
      d.right = std::max(d.right, x + 1);
      d.top = std::min(d.top, y);
      d.bottom = std::max(d.bottom, y + 1);
    }
  }
  if (d.ink.empty() || sheet == nullptr) return d;
  const int32_t bw = d.right - d.left, bh = d.bottom - d.top;
  const double fill = static_cast<double>(d.ink.size()) / (bw * bh);
  if (fill < 0.6) {
    // Strokes (text, a frame's edge) are thin: few of their pixels lie inside. A silhouette or a
    // figure is a picture, not text.
    std::vector<uint8_t> on(static_cast<size_t>(bw) * bh, 0);
    const auto at = [&](int32_t x, int32_t y) {
      return x >= d.left && x < d.right && y >= d.top && y < d.bottom &&
             on[static_cast<size_t>(y - d.top) * bw + (x - d.left)] != 0;
    };
    for (int32_t p : d.ink) on[static_cast<size_t>(p / kW - d.top) * bw + (p % kW - d.left)] = 1;
    size_t inside = 0;
    for (int32_t p : d.ink) {
      const int32_t x = p % kW, y = p / kW;
      inside += at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1);
    }
    if (static_cast<double>(inside) / d.ink.size() < 0.6) d.text = d.ink;
    return d;
  }
  // A plate fills its rectangle; a figure drawn on a clear ground is a picture.
  if (fill < 0.9) return d;
  // The plate's colour row by row (the median of the row), so that a plate shaded from top to
  // bottom keeps its text apart.
  std::vector<int32_t> text;
  for (size_t first = 0; first < d.ink.size();) {
    const int32_t y = d.ink[first] / kW;
    size_t end = first;
    while (end < d.ink.size() && d.ink[end] / kW == y) ++end;
    uint32_t plate = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      std::vector<uint32_t> channel;
      for (size_t i = first; i < end; ++i) channel.push_back((colour[i] >> shift) & 0xFF);
      std::nth_element(channel.begin(), channel.begin() + static_cast<ptrdiff_t>(channel.size() / 2), channel.end());
      plate |= channel[channel.size() / 2] << shift;
    }
    for (size_t i = first; i < end; ++i) {
      const int32_t x = d.ink[i] % kW;
      if (!Differs(colour[i], plate, 48)) continue;
      if (x < d.left + kBorder || x >= d.right - kBorder || y < d.top + kBorder || y >= d.bottom - kBorder) continue;
      text.push_back(d.ink[i]);
    }
    first = end;
  }
  // A plate is mostly its own colour; a picture (a figure, a scene) has no text of its own.
  if (text.size() * 4 < d.ink.size()) d.text = std::move(text);
  return d;
}

// What a command draws: its values and the picture its texture slot holds.
std::string CommandKey(CMorvane& app, const DrawCommand& c) {
  const CDD9Texture* texture = c.slot < kPackedSlotThreshold ? app.GetTexture(c.slot) : nullptr;
  std::string key = texture != nullptr ? std::string(texture->GetArchiveName()) + "/" + texture->GetFileName() : "";
  for (int32_t v : {c.kind, c.slot, c.x, c.y, c.width, c.height, c.alpha, c.tint_amount, c.tint_red, c.tint_green,
                    c.tint_blue, c.angle, c.source.left, c.source.top, c.source.right, c.source.bottom}) {
    key += "," + std::to_string(v);
  }
  return key;
}

// Measured once for each command and the picture its texture slot holds.
const Drawn& MeasureOnce(CMorvane& app, const DrawCommand& c) {
  static std::map<std::string, Drawn> measured;
  auto [it, added] = measured.try_emplace(CommandKey(app, c));
  if (added) it->second = Measure(app, c);
  return it->second;
}

// The present frame's draw commands in drawing order: the lower list, then the upper one.
DrawList FrameCommands(CMorvane& app) {
  app.WaitRenderIdle();
  app.BuildRenderSnapshot();
  DrawList both = app.Handoff().draw_lists[kLowerDrawList];
  const DrawList& upper = app.Handoff().draw_lists[kUpperDrawList];
  both.insert(both.end(), upper.begin(), upper.end());
  return both;
}

// For each of the frame's commands whose text a later one draws over, a line naming both.
std::vector<std::string> CoveredText(CMorvane& app) {
  const DrawList list = FrameCommands(app);
  std::vector<const DrawCommand*> commands;
  std::vector<const Drawn*> drawn;
  for (const DrawCommand& c : list) {
    commands.push_back(&c);
    drawn.push_back(&MeasureOnce(app, c));
  }
  std::vector<std::string> found;
  std::vector<uint8_t> later(kW * kH, 0);
  for (size_t i = 0; i < drawn.size(); ++i) {
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const Drawn& a = *drawn[i];
      const Drawn& b = *drawn[j];
      if (a.text.empty() || b.ink.empty()) continue;
      // Another look of the same thing in its place (a hovered button's frame) is no cover.
      const DrawCommand& ca = *commands[i];
      const DrawCommand& cb = *commands[j];
      if (ca.x == cb.x && ca.y == cb.y && ca.width == cb.width && ca.height == cb.height) continue;
      if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) continue;
      for (int32_t p : b.ink) later[p] = 1;
      int32_t covered = 0;
      for (int32_t p : a.text) covered += later[p];
      for (int32_t p : b.ink) later[p] = 0;
      if (covered > 4) {
        found.push_back(Name(*commands[i]) + ": " + std::to_string(covered) + " of its " +
                        std::to_string(a.text.size()) + " text pixels under " + Name(*commands[j]));
      }
    }
  }
  return found;
}

// For each figure of the frame that runs under a later plate and ends in a straight cut inside the
// screen, in the plate's columns (seen through a translucent plate, or below it), a line naming
// both. A figure is a picture that is neither text nor a plate; its cut is a run of its lowest row.
std::vector<std::string> CutUnderAPlate(CMorvane& app) {
  constexpr int32_t kCutRun = 20;
  const auto filled = [](const Drawn& d) {
    return !d.ink.empty() && d.ink.size() * 10 >= static_cast<size_t>(d.right - d.left) * (d.bottom - d.top) * 9;
  };
  const DrawList list = FrameCommands(app);
  std::vector<std::string> found;
  for (size_t i = 0; i < list.size(); ++i) {
    const Drawn& figure = MeasureOnce(app, list[i]);
    if (figure.ink.empty() || !figure.text.empty() || filled(figure) || figure.bottom >= kH) continue;
    // The longest run of the lowest row.
    const int32_t y = figure.bottom - 1;
    int32_t run = 0, best = 0, best_left = 0, left = 0;
    for (size_t k = figure.ink.size(); k-- > 0 && figure.ink[k] / kW == y;) {
      const int32_t x = figure.ink[k] % kW;
      run = run > 0 && x == left - 1 ? run + 1 : 1;
      left = x;
      if (run > best) {
        best = run;
        best_left = left;
      }
    }
    if (best < kCutRun) continue;
    for (size_t j = i + 1; j < list.size(); ++j) {
      const Drawn& plate = MeasureOnce(app, list[j]);
      if (!filled(plate) || plate.top > y || plate.bottom <= figure.top || plate.right <= best_left ||
          plate.left >= best_left + best) {
        continue;
      }
      found.push_back(Name(list[i]) + " runs under " + Name(list[j]) + " and ends in a straight cut of " +
                      std::to_string(best) + " pixels at y " + std::to_string(y));
    }
  }
  return found;
}

}  // namespace

namespace {

constexpr int32_t kGalleries[] = {GAMESTAGE_CGMODE, GAMESTAGE_REMINISCENCE, GAMESTAGE_SONG, GAMESTAGE_ENDLIST,
                                  GAMESTAGE_VOICEMESSAGE};

bool Walked(int32_t stage) {
  return std::find(std::begin(kGalleries), std::end(kGalleries), stage) != std::end(kGalleries);
}

int32_t CentreX(const ButtonRecord& b) {
  return (b.hit.left + b.hit.right) / 2;
}
int32_t CentreY(const ButtonRecord& b) {
  return (b.hit.top + b.hit.bottom) / 2;
}
bool SameButton(const ButtonRecord& a, const ButtonRecord& b) {
  for (int n = 0; n < 3; ++n) {
    if (a.chip[n] != b.chip[n] || !(a.source[n] == b.source[n]) || !(a.dest[n] == b.dest[n])) return false;
  }
  return a.id == b.id && a.hit == b.hit;
}

std::vector<ButtonRecord> Buttons(GameDriver& g) {
  const ButtonContext* c = g.App().Ui().button_manager.GetCurrentContext();
  return c == nullptr ? std::vector<ButtonRecord>{} : c->buttons;
}

// Whether a sprite is still on its way (a fade, a slide, a category's picture coming in).
bool Moving(CMorvane& app) {
  const SpriteBanks& banks = app.Scene().sprite_banks;
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (int32_t i = 0; i < banks.Reach(bank); ++i) {
      const SpriteSlot& s = banks.Slot(bank, i);
      if (s.in_use != 0 && s.motion_flags != 0 && s.motion_end > app.GetFrameCount()) return true;
    }
  }
  return false;
}

// Runs until no sprite moves and a frame draws as the one before (two frames at least, at most
// 60): what the last input started (a hover, a slide, a category's picture) has come to rest.
bool Settle(GameDriver& g) {
  if (!g.Run(1)) return false;
  DrawList last = FrameCommands(g.App());
  for (int frame = 0; frame < 60; ++frame) {
    if (!g.Run(1)) return false;
    DrawList now = FrameCommands(g.App());
    if (now == last && !Moving(g.App())) return true;
    last = std::move(now);
  }
  return true;
}

// One screen: its views at rest, and under the pointer on each button that may draw something
// besides its own picture when pointed at.
class ScreenWalk {
 public:
  ScreenWalk(GameDriver& g, std::string name) : g_(g), name_(std::move(name)) {}

  void Look(const std::string& where) {
    g_.Shot("plates-" + name_ + "-" + where);
    for (const std::string& line : CoveredText(g_.App())) ADD_FAILURE() << name_ << ", " << where << ": " << line;
    for (const std::string& line : CutUnderAPlate(g_.App())) ADD_FAILURE() << name_ << ", " << where << ": " << line;
  }

  // A button is pointed at on the first view it shows in. When its pointer drew more than its own
  // hover picture (a preview, a caption, a hint), it is pointed at on the next view again, and on
  // every later one when what it drew then differed.
  void LookAndPoint(const std::string& where) {
    g_.Move(200, 40);
    ASSERT_TRUE(Settle(g_));
    Look(where);
    const DrawList rest = FrameCommands(g_.App());
    for (const ButtonRecord& b : Buttons(g_)) {
      auto known =
          std::find_if(pointed_.begin(), pointed_.end(), [&](const Pointed& p) { return SameButton(p.button, b); });
      if (known != pointed_.end() && (known->reach.empty() || known->settled)) continue;
      g_.Move(CentreX(b), CentreY(b));
      ASSERT_TRUE(Settle(g_));
      Look(where + "-over-" + std::to_string(b.id));
      std::vector<std::string> reach = Reach(rest, b);
      if (known == pointed_.end()) {
        pointed_.push_back({b, std::move(reach), false});
      } else if (!known->varies) {
        known->settled = reach == known->reach;
        known->varies = !known->settled;
      }
    }
  }

 private:
  struct Pointed {
    ButtonRecord button;
    std::vector<std::string> reach;
    bool settled = false, varies = false;
  };

  // What the frame now draws that the rest frame did not, away from the button.
  std::vector<std::string> Reach(const DrawList& rest, const ButtonRecord& b) {
    std::vector<std::string> reach;
    for (const DrawCommand& c : FrameCommands(g_.App())) {
      if (std::find(rest.begin(), rest.end(), c) != rest.end()) continue;
      bool own = false;
      for (const SpriteRect& d : b.dest) own = own || (c.x == d.left && c.y == d.top);
      if (!own) reach.push_back(CommandKey(g_.App(), c));
    }
    return reach;
  }

  GameDriver& g_;
  std::string name_;
  std::vector<Pointed> pointed_;
};

// Walks the screen on from its first view with the right key (the next page, the next song),
// showing each view at rest to `look`, until a view comes back; false when none did.
bool WalkViews(GameDriver& g, const std::function<void(int)>& look) {
  const int32_t stage = g.Stage();
  std::vector<std::vector<uint32_t>> seen;
  for (int view = 0; view < 80; ++view) {
    g.Move(200, 40);
    if (!Settle(g)) return false;
    std::vector<uint32_t> now = g.Frame().pixels;
    if (std::find(seen.begin(), seen.end(), now) != seen.end()) return true;
    seen.push_back(std::move(now));
    look(view);
    if (::testing::Test::HasFatalFailure()) return false;
    g.Key("Right");
    // A new page or category has slid in and the screen takes input again.
    if (!g.Run(2) || !g.RunUntil([&] { return g.SubState(stage) == 100; }, 300, "the next view")) return false;
  }
  return false;
}

void WalkScreen(GameDriver& g, const std::string& name) {
  ScreenWalk walk(g, name);
  const bool came_back = WalkViews(g, [&](int view) { walk.LookAndPoint(std::to_string(view)); });
  if (!::testing::Test::HasFatalFailure()) {
    EXPECT_TRUE(came_back) << name << ": the right key never came back to a view";
  }
}

// Every screen the extras menu opens, walked; back to the extras menu after each.
void WalkExtras(GameDriver& g, const std::string& state) {
  const auto extras = [&] { return g.InTitleMenu(sample_test::kExtrasMenu); };
  const auto open_extras = [&] {
    g.Click(sample_test::at::kExtrasX, sample_test::at::kExtrasY);
    return g.RunUntil(extras, 120, "the extras menu") && Settle(g);
  };
  ASSERT_TRUE(open_extras());
  const std::vector<ButtonRecord> items = Buttons(g);
  int walked = 0;
  for (const ButtonRecord& item : items) {
    g.Click(CentreX(item), CentreY(item));
    ASSERT_TRUE(g.Run(30));
    if (!Walked(g.Stage())) {
      // The extra scenario, or back to the main menu.
      if (g.Stage() != GAMESTAGE_TITLE) {
        ASSERT_TRUE(g.ReadUntil([&] { return g.PageWaits(); }, 2, "the extra scenario's first page"));
        ASSERT_TRUE(g.BackToTitle());
      }
      if (!extras()) {
        ASSERT_TRUE(g.RunToTitleMenu());
        ASSERT_TRUE(open_extras());
      }
      continue;
    }
    const int32_t stage = g.Stage();
    ASSERT_TRUE(g.RunUntil([&] { return g.SubState(stage) == 100; }, 300, "the screen ready"));
    WalkScreen(g, state + "-" + std::to_string(stage));
    if (::testing::Test::HasFatalFailure()) return;
    ++walked;
    g.RightClick(400, 300);
    ASSERT_TRUE(g.RunUntil(extras, 300, "the extras menu after a screen"));
    ASSERT_TRUE(Settle(g));
  }
  // The galleries, the music mode and the ending list are there from the start.
  EXPECT_GE(walked, 4) << state;
}

// What a player has unlocked: seen pictures (persistent cells 0..7999), endings and scenes
// (8000..8199) and the game-wide flags the galleries and the promise set. `every` of each is seen.
struct Unlocked {
  const char* name;
  int32_t every;  // 0: nothing
};

void PrintTo(const Unlocked& unlocked, std::ostream* out) {
  *out << unlocked.name;
}

class ExtrasScreens : public ::testing::TestWithParam<Unlocked> {};

TEST_P(ExtrasScreens, NoPictureCoversAPlatesText) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  // Screen effects off, so that a button left falls back at once: a walk's pointer leaves many.
  app.Scenario().settings.effects_off = 1;
  if (GetParam().every > 0) {
    for (int32_t cell = 0; cell < 8200; cell += GetParam().every) app.Scenario().persistent_cells.Set(cell, 1);
    for (int32_t flag : {17, 18}) app.SPTSetFlagValue(flag, 1);
  }
  WalkExtras(g, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(SamplePlates, ExtrasScreens,
                         ::testing::Values(Unlocked{"none", 0}, Unlocked{"part", 2}, Unlocked{"all", 1}),
                         [](const ::testing::TestParamInfo<Unlocked>& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// The status screen, opened from the message window at night (the promise), every page shown by
// its tab and walked as the extras screens are: the last tab first, so that each page comes from
// another one, and the first page again.
TEST(SamplePlates, EveryPageOfTheStatusScreenLeavesThePlatesClear) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(g.AnswerTheNextChoice(400, 165));
  ASSERT_TRUE(g.ReadUntil([&] { return g.Scene() == "B/1/0" && g.PageWaits(); }, 20, "the promise"));
  ASSERT_NE(g.Flag(27), 0) << "no status button at the promise";
  g.Click(755, 420);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_STATUS, 100, "the status screen"));
  ScreenWalk walk(g, "status");
  walk.LookAndPoint("page-0");
  const auto& buttons = button_tables::kStatusButtons;
  for (size_t tab = buttons.size() - 1; tab >= 1 && !::testing::Test::HasFatalFailure(); --tab) {
    const SpriteRect& hit = buttons[tab].hit;
    g.Click((hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2);
    ASSERT_TRUE(g.Run(2));
    ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_STATUS, 100, "page " + std::to_string(tab - 1)));
    const int32_t title_x = static_cast<int32_t>(hit.left);
    const DrawList shown = FrameCommands(g.App());
    EXPECT_TRUE(
        std::any_of(shown.begin(), shown.end(),
                    [&](const DrawCommand& c) { return c.kind == DRAW_IMAGE && c.source.top == 81 && c.x == title_x; }))
        << "tab " << tab - 1 << " did not light its page's title";
    walk.LookAndPoint("page-" + std::to_string(tab - 1));
  }
}

// The date change's pictures stand on its calendar page: each season's picture, and what a July
// date adds, lies inside the page's rectangle. Whatever lies on another picture leaves that
// picture's edge showing, or it runs to the edge of the screen where the page stands in its corner;
// and no picture covers a plate's text.
struct DateChange {
  const char* season;
  int32_t new_date, old_date;
};

void PrintTo(const DateChange& date, std::ostream* out) {
  *out << date.season;
}

class DateChangeSheets : public ::testing::TestWithParam<DateChange> {};

TEST_P(DateChangeSheets, PicturesOnThePageLeaveItsEdgeShowing) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  app.SetDateChange(GetParam().new_date, GetParam().old_date);
  app.PushStage(GAMESTAGE_DATECHANGE);
  ASSERT_TRUE(g.RunUntil([&] { return g.SubState(GAMESTAGE_DATECHANGE) == 100; }, 60, "the date change"));
  // Every fade has ended.
  ASSERT_TRUE(g.Run(260));
  g.Shot(std::string("date-change-") + GetParam().season);
  const DrawList list = FrameCommands(app);
  std::vector<const DrawCommand*> commands;
  for (const DrawCommand& c : list) commands.push_back(&c);
  int inside = 0;
  for (size_t i = 0; i < commands.size(); ++i) {
    const DrawCommand& under = *commands[i];
    const Drawn& page = MeasureOnce(app, under);
    if (page.ink.empty()) continue;
    std::vector<uint8_t> edge(kW * kH, 0);
    for (int32_t p : page.ink) {
      const int32_t x = p % kW, y = p / kW;
      edge[p] =
          x < page.left + kBorder || x >= page.right - kBorder || y < page.top + kBorder || y >= page.bottom - kBorder;
    }
    for (size_t j = i + 1; j < commands.size(); ++j) {
      const Drawn& on = MeasureOnce(app, *commands[j]);
      if (on.ink.empty() || on.left < page.left || on.right > page.right || on.top < page.top ||
          on.bottom > page.bottom) {
        continue;
      }
      ++inside;
      int32_t covered = 0;
      for (int32_t p : on.ink) covered += edge[p];
      EXPECT_EQ(covered, 0) << Name(*commands[j]) << " covers the edge of " << Name(under);
    }
  }
  EXPECT_GT(inside, 0) << "nothing lies on the page";
  for (const std::string& line : CoveredText(app)) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(SamplePlates, DateChangeSheets,
                         ::testing::Values(DateChange{"spring", 402, 401}, DateChange{"summer", 714, 713}),
                         [](const ::testing::TestParamInfo<DateChange>& param) {
                           return std::string(param.param.season);
                         });

}  // namespace

// Each tab of the CG gallery names a kind of picture; a tab with nothing on it reads as a locked
// one however complete the gallery is. Every category of the sample's table holds pictures, and
// every page holding any has its thumbnail and preview sheets.
TEST(SampleScreens, EveryCategoryOfTheCGGalleryHoldsPicturesAndItsPagesSheets) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  const GalleryTable& table = GetGalleryTable();
  CFPK chips;
  ASSERT_TRUE(chips.Create((sample_test::GameFolder() + "/chip.fpk").c_str()));
  for (int32_t category = 0; category < kCGCategories; ++category) {
    int32_t pictures = 0;
    for (int32_t page = 0; page < kCGPages; ++page) {
      int32_t on_page = 0;
      for (const CGTableEntry& cell : table.cells[category][page]) on_page += cell.IsEmpty() ? 0 : cell.count;
      pictures += on_page;
      if (on_page == 0) continue;
      for (const char* form : {"CGTM%02d%02d.KG", "CGTML%02d%02d.KG"}) {
        char name[32];
        std::snprintf(name, sizeof name, form, category + 1, page);
        EXPECT_TRUE(chips.Open(name)) << name;
      }
    }
    EXPECT_GT(pictures, 0) << "category " << category << " is empty";
  }
}

// Every scene the recollection lists shows its thumbnail once seen: walked page by page with every
// scene seen, each place's frame on the page holds a thumbnail that draws a picture, not a clear
// or one-coloured patch of its sheet.
TEST(SampleScreens, EverySeenSceneOfTheRecollectionShowsItsThumbnail) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  app.Scenario().settings.effects_off = 1;
  for (int32_t cell = 0; cell < 8200; ++cell) app.Scenario().persistent_cells.Set(cell, 1);
  app.PushStage(GAMESTAGE_REMINISCENCE);
  ASSERT_TRUE(g.RunUntil([&] { return g.SubState(GAMESTAGE_REMINISCENCE) == 100; }, 300, "the recollection"));
  int32_t places = 0;
  const bool came_back = WalkViews(g, [&](int view) {
    g.Shot("recollection-" + std::to_string(view));
    const DrawList list = FrameCommands(app);
    const CDD9Texture* texture = app.GetTexture(kGalleryThumbnails);
    const Sheet* sheet = texture != nullptr ? SheetOf(*texture) : nullptr;
    for (const DrawCommand& frame : list) {
      if (frame.kind != DRAW_IMAGE || frame.slot != kGalleryChip || !(frame.source == kGalleryThumbnailFrame)) continue;
      ++places;
      const std::string where =
          "view " + std::to_string(view) + ", the place at " + std::to_string(frame.x) + "," + std::to_string(frame.y);
      const auto thumbnail = std::find_if(list.begin(), list.end(), [&](const DrawCommand& c) {
        return c.kind == DRAW_IMAGE && c.slot == kGalleryThumbnails && c.x == frame.x + 6 && c.y == frame.y + 6;
      });
      if (thumbnail == list.end()) {
        ADD_FAILURE() << where << ": no thumbnail";
        continue;
      }
      if (sheet == nullptr) {
        ADD_FAILURE() << where << ": the page has no thumbnail sheet";
        continue;
      }
      std::vector<uint32_t> colours;
      const SpriteRect& s = thumbnail->source;
      for (int32_t y = std::max(0, s.top); y < std::min(sheet->height, s.bottom); ++y) {
        for (int32_t x = std::max(0, s.left); x < std::min(sheet->width, s.right); ++x) {
          const uint32_t px = sheet->pixels[static_cast<size_t>(y) * sheet->width + x];
          if ((px >> 24) >= 16 && std::find(colours.begin(), colours.end(), px) == colours.end()) colours.push_back(px);
          if (colours.size() > 8) break;
        }
      }
      EXPECT_GT(colours.size(), 8u) << where << ": the thumbnail is blank";
    }
  });
  EXPECT_TRUE(came_back) << "the right key never came back to a view";
  EXPECT_GT(places, 0) << "no scene's place was shown";
}
