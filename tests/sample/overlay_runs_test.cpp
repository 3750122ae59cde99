// The stars and petals of the sample game as a player meets them, frame by frame: after every kind
// of load (quick load, a slot's load, つづきから) the scene's overlay runs as it did before the
// save, over every route and the extra scenario; and the recollection's replay of the river shows
// what the story showed there, frame for frame. The overlay's particles are the draw commands of
// its picture slot; whether they move is read from the presented frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/save_slots.h"
#include "engine/render/draw_command.h"
#include "engine/render/render_handoff.h"
#include "engine/script/script_flags.h"
#include "engine/script/script_state.h"
#include "tests/sample/game_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

using namespace sample_test::at;
using sample_test::kMenuReady;
using sample_test::kSaveLoadReady;

constexpr int32_t kW = 800, kH = 600;
constexpr int32_t kWindowTop = 392;            // the message window's top edge
constexpr int32_t kOverlaySlot = 22;           // the texture slot of the stars' and the petals' picture
constexpr int kSecond = 62;                    // frames
constexpr int32_t kSlotX = 200, kSlotY = 140;  // the save/load page's first slot

struct Box {
  int32_t left, top, right, bottom;
};

// The running overlay: 1 stars, 3 petals, 0 none.
int32_t OverlayRunning(CMorvane& app) {
  return app.IsStarsRunning() ? 1 : app.IsPetalsRunning() ? 3 : 0;
}

// Where this frame draws the running overlay's particles.
std::vector<Box> Particles(CMorvane& app) {
  std::vector<Box> out;
  if (OverlayRunning(app) == 0) return out;
  for (const DrawList& list : app.Handoff().draw_lists) {
    for (const DrawCommand& c : list) {
      if (c.kind != DRAW_IMAGE || c.slot != kOverlaySlot || c.alpha <= 0) continue;
      out.push_back({c.x, c.y, c.x + std::abs(c.width), c.y + std::abs(c.height)});
    }
  }
  return out;
}

bool Differs(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)) > 16) {
      return true;
    }
  }
  return false;
}

// Follows the frames one by one: whether particles moved above the window since the frame before
// (pixels changed where particles are or were).
class Motion {
 public:
  explicit Motion(GameDriver& g) : g_(g) {}

  // After each frame; true when particles moved above the window.
  bool Look() {
    Picture now = g_.Frame();
    std::vector<Box> boxes = Particles(g_.App());
    bool moved = false;
    if (!before_.pixels.empty()) {
      int32_t changed = 0;
      std::vector<Box> both = boxes;
      both.insert(both.end(), boxes_before_.begin(), boxes_before_.end());
      std::vector<uint8_t> seen(static_cast<size_t>(kW) * kWindowTop, 0);
      for (const Box& b : both) {
        for (int32_t y = std::max(0, b.top); y < std::min(kWindowTop, b.bottom); ++y) {
          for (int32_t x = std::max(0, b.left); x < std::min(kW, b.right); ++x) {
            uint8_t& s = seen[static_cast<size_t>(y) * kW + x];
            if (s != 0) continue;
            s = 1;
            changed += Differs(now.At(x, y), before_.At(x, y));
          }
        }
      }
      moved = changed >= 16;
    }
    before_ = std::move(now);
    boxes_before_ = std::move(boxes);
    return moved;
  }
  void Forget() { before_ = Picture{}; }

 private:
  GameDriver& g_;
  Picture before_;
  std::vector<Box> boxes_before_;
};

// At pages where the overlay differs from the last page looked at (and at the first), the game is
// saved and loaded in every way a player can; after each load the overlay must be the one saved,
// its particles moving above the window within a second, or none drawn when none ran.
class LoadCheck {
 public:
  explicit LoadCheck(GameDriver& g) : g_(g), motion_(g) {}

  int checked_pages = 0, pages_with_overlay = 0;

  bool Due() const {
    return g_.PageWaits() &&
           (checked_pages == 0 || g_.Flag(FLAG_OVERLAY_KIND) != kind_ || g_.Flag(FLAG_OVERLAY_PARAMETER) != parameter_);
  }

  void AtPage() {
    kind_ = g_.Flag(FLAG_OVERLAY_KIND);
    parameter_ = g_.Flag(FLAG_OVERLAY_PARAMETER);
    ++checked_pages;
    const std::string page = g_.Scene() + " (overlay " + std::to_string(kind_) + ")";
    SCOPED_TRACE(page);
    const int32_t running = OverlayRunning(g_.App());
    ASSERT_EQ(running, kind_ == 1 || kind_ == 3 ? kind_ : 0) << "flag 48 does not name the running overlay";
    if (running != 0) ++pages_with_overlay;
    most_before_ = 0;
    Watch("before the save", running);

    g_.Key("F3");
    ASSERT_TRUE(g_.AnswerYes("the quick save question"));
    ASSERT_TRUE(g_.RunUntilPageWaits());
    g_.Key("F4");
    ASSERT_TRUE(g_.AnswerYes("the quick load question"));
    Watch("after the quick load", running);
    ASSERT_TRUE(g_.RunUntilPageWaits());

    ASSERT_TRUE(OpenSaveLoad(kMenuSaveY, "the save screen"));
    g_.Click(kSlotX, kSlotY);
    ASSERT_TRUE(g_.AnswerYes("the save question"));
    ASSERT_TRUE(g_.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, "the save screen after saving"));
    g_.Click(kBackX, kBackY);
    ASSERT_TRUE(g_.RunUntil([&] { return g_.PageWaits(); }, 300, "the page after saving"));
    ASSERT_TRUE(OpenSaveLoad(kMenuLoadY, "the load screen"));
    g_.Click(kSlotX, kSlotY);
    ASSERT_TRUE(g_.AnswerYes("the load question"));
    Watch("after the slot's load", running);
    ASSERT_TRUE(g_.RunUntilPageWaits());

    ASSERT_TRUE(g_.BackToTitle());
    g_.Click(kContinueX, kContinueY);
    ASSERT_TRUE(g_.Run(1));
    Watch("after つづきから", running);
    ASSERT_TRUE(g_.RunUntilPageWaits());
  }

 private:
  bool OpenSaveLoad(int32_t item_y, const char* what) {
    g_.Click(kMenuX, kMenuY);
    if (!g_.RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the system menu")) return false;
    g_.Click(kMenuSaveX, item_y);
    return g_.RunUntilReady(GAMESTAGE_SAVELOAD, kSaveLoadReady, what) && g_.Run(10);
  }

  // A second of frames: the overlay `running` must run as flags 48 and 49 say, and its particles
  // move above the window; with none, none may be drawn.
  void Watch(const char* when, int32_t running) {
    motion_.Forget();
    int moved = 0, drawn = 0;
    size_t most = 0;
    for (int i = 0; i < kSecond; ++i) {
      ASSERT_TRUE(g_.Run(1));
      const size_t particles = Particles(g_.App()).size();
      drawn += particles != 0;
      most = std::max(most, particles);
      moved += motion_.Look();
    }
    EXPECT_EQ(OverlayRunning(g_.App()), running) << when << ": the overlay that runs";
    EXPECT_EQ(g_.Flag(FLAG_OVERLAY_KIND), kind_) << when;
    EXPECT_EQ(g_.Flag(FLAG_OVERLAY_PARAMETER), parameter_) << when;
    if (running != 0) {
      EXPECT_GT(moved, 0) << when << ": no particle moved above the window within a second (" << drawn
                          << " frames drew particles)";
      // As many as before the save, not a few stragglers: at least half the most seen at once then.
      if (most_before_ == 0) {
        most_before_ = most;
      } else {
        EXPECT_GE(2 * most, most_before_) << when << ": at most " << most << " particles at once within a second, "
                                          << most_before_ << " before the save";
      }
      if (moved == 0) g_.Shot(std::string("overlay-still-") + std::to_string(g_.frame()));
    } else {
      EXPECT_EQ(drawn, 0) << when << ": particles drawn where the scene had none";
    }
  }

  GameDriver& g_;
  Motion motion_;
  int32_t kind_ = 0, parameter_ = 0;
  size_t most_before_ = 0;
};

// Reads every frame up to `done`, stopping at each page the check is due at.
bool ReadChecking(GameDriver& g, LoadCheck& check, const std::function<bool()>& done, const char* what,
                  int max_frames) {
  for (;;) {
    if (!g.ReadEveryFrame([] {}, [&] { return done() || check.Due(); }, max_frames, what)) return false;
    if (done()) return true;
    check.AtPage();
    if (::testing::Test::HasFatalFailure()) return false;
  }
}

void PlayLoadingEverywhere(const sample_test::Way& way) {
  SCOPED_TRACE(way.name);
  TempDir dir;
  GameDriver g(dir.File("saves"));
  LoadCheck check(g);
  ASSERT_TRUE(sample_test::PlayWay(g, way, [&](const std::function<bool()>& done, const char* what) {
    return ReadChecking(g, check, done, what, 20000);
  }));
  EXPECT_GT(check.checked_pages, 0);
  // The routes by the river meet its petals.
  EXPECT_EQ(check.pages_with_overlay, way.second_answer_y == 165 ? 1 : 0) << "pages with a running overlay";
}

TEST(SampleOverlays, TheRiverRoutesOverlayRunsAgainAfterEveryKindOfLoad) {
  PlayLoadingEverywhere(sample_test::ways::kUpRiverRiverAtNight);
}

TEST(SampleOverlays, TheSleepySchoolRoutesOverlayRunsAgainAfterEveryKindOfLoad) {
  PlayLoadingEverywhere(sample_test::ways::kAsleepSchoolHome);
}

TEST(SampleOverlays, TheRooftopRoutesOverlayRunsAgainAfterEveryKindOfLoad) {
  PlayLoadingEverywhere(sample_test::ways::kUpSchoolRooftop);
}

TEST(SampleOverlays, TheSleepyRiverRoutesOverlayRunsAgainAfterEveryKindOfLoad) {
  PlayLoadingEverywhere(sample_test::ways::kAsleepRiverRooftop);
}

TEST(SampleOverlays, TheExtraScenariosOverlayRunsAgainAfterEveryKindOfLoad) {
  TempDir dir;
  GameDriver g(dir.File("saves"));
  LoadCheck check(g);
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(ReadChecking(
      g, check, [&] { return g.Stage() == GAMESTAGE_LOGO; }, "the logo after it", 40000));
  EXPECT_GT(check.checked_pages, 0);
}

// A save made from a choice records the overlay the choice is asked over, also when the scene
// before it changed the overlay after its last page: petals started after it, or stopped.
TEST(SampleOverlays, ASaveFromAChoiceRecordsTheOverlayTheChoiceIsAskedOver) {
  struct Case {
    const char* name;
    const char* before_page;
    const char* after_page;
    int32_t saved_kind;
  };
  const Case cases[] = {
      {"petals started after the last page", "nop", "misc 50", 3},
      {"petals stopped after the last page", "misc 50", "misc 51", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run of the game is a process of its own.
    TempDir dir;
    const pid_t child = sample_test::StartInChild(
        [&] {
          const std::string story =
              std::string("act A\ntext p: 川のほとり\ntext q: どうする？\ntext c1: 行く\ntext c2: 帰る\n") +
              "scene 0/0 next=A/1 jumps=0 title=\"前\"\n  " + c.before_page + "\n  mes 0 0 %p 1\n  " + c.after_page +
              "\n  end\n"
              "scene 1/0 type=choice next=A/2 jumps=0,0 title=\"選択\"\n  mes 0 0 %q 1\n  nop a4=%c1\n  nop a4=%c2\n"
              "scene 2/0 next=end title=\"後\"\n  mes 0 0 %p 1\n  end\n";
          std::string error;
          if (!sample_test::WriteSampleWithStory(dir, story, &error)) return "no game: " + error;
          GameDriver g(dir.File("saves"), dir.File("game"));
          if (!g.StartNewGame() || !g.ReadUntil([&] { return g.ChoiceWaits(); }, 5, "the choice"))
            return std::string("no choice");
          g.Key("F3");
          if (!g.AnswerYes("the quick save question") || !g.RunUntilChoice()) return std::string("no quick save");
          SaveSlotPayload payload;
          if (LoadSlotFromFile(dir.File("saves"), kQuickSaveFirstSlot, &payload) != SlotFileResult::kOk) {
            return std::string("no slot");
          }
          return "overlay " + std::to_string(payload.flags[FLAG_OVERLAY_KIND]);
        },
        dir.File("result"));
    std::string said;
    ASSERT_TRUE(sample_test::TakeFromChild(child, dir.File("result"), &said));
    EXPECT_EQ(said, "overlay " + std::to_string(c.saved_kind));
  }
}

// One frame of a scene as the reader saw it: the picture, where the overlay's particles lay (their
// places are drawn at random, so the pictures are compared around them), and what ran.
struct Seen {
  Picture picture;
  std::vector<Box> particles;
  int32_t stage = 0, overlay = 0;
};

// Reads the scene from its first page until `over`, keeping every frame.
std::vector<Seen> ReadScene(GameDriver& g, const std::function<bool()>& over, const char* what) {
  std::vector<Seen> frames;
  bool paged = false;
  const bool read = g.ReadEveryFrame(
      [&] {
        paged = paged || (g.Stage() == GAMESTAGE_SCRIPT &&
                          (g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_TYPING || g.PageWaits()));
        // The story's scene end spends a frame loading the next scene, which a replay's return to
        // its gallery does not: the scene's own frames end before it.
        if (!paged || over() || g.SubState(GAMESTAGE_SCRIPT) == SCRIPT_SCENE_END) return;
        frames.push_back({g.Frame(), Particles(g.App()), g.Stage(), OverlayRunning(g.App())});
      },
      [&] { return paged && over(); }, 4000, what);
  EXPECT_TRUE(read);
  return frames;
}

// The share of the pixels that differ between two frames, leaving out both frames' particles, the
// window's quick save and load buttons and the calendar plate (a replay offers no saving and shows
// no plate, by design).
double DiffersAroundParticles(const Seen& a, const Seen& b) {
  std::vector<uint8_t> out(static_cast<size_t>(kW) * kH, 0);
  const auto leave_out = [&](const Box& r) {
    for (int32_t y = std::max(0, r.top); y < std::min(kH, r.bottom); ++y) {
      for (int32_t x = std::max(0, r.left); x < std::min(kW, r.right); ++x) out[static_cast<size_t>(y) * kW + x] = 1;
    }
  };
  for (const Box& r : a.particles) leave_out(r);
  for (const Box& r : b.particles) leave_out(r);
  leave_out({690, 455, 766, 500});
  leave_out({0, 0, 291, 112});
  int64_t compared = 0, differing = 0;
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      if (out[static_cast<size_t>(y) * kW + x] != 0) continue;
      ++compared;
      differing += Differs(a.picture.At(x, y), b.picture.At(x, y));
    }
  }
  return compared == 0 ? 0.0 : static_cast<double>(differing) / static_cast<double>(compared);
}

// The recollection's replay of the river against the story's river, read by the same reader from
// the first page to the scene's end: frame for frame the same screen, the same overlay running.
TEST(SampleOverlays, TheRecollectionReplaysTheRiverFrameForFrameAsTheStoryShowedIt) {
  GameDriver g;
  ASSERT_TRUE(g.StartNewGame());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(g.AnswerTheNextChoice(400, 165));
  const auto in_scene = [&](const char* scene) {
    return g.Scene() == scene && (g.Stage() == GAMESTAGE_SCRIPT || g.Stage() == GAMESTAGE_CUTIN);
  };
  const std::vector<Seen> story = ReadScene(
      g, [&] { return !in_scene("A/5/0"); }, "the river's end");
  ASSERT_TRUE(g.ReadUntil([&] { return g.PageWaits(); }, 10, "the page after the river"));
  ASSERT_TRUE(g.BackToTitle());
  g.Click(kExtrasX, kExtrasY);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kExtrasMenu); }, 120, "the extras menu"));
  g.Click(591, 367);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_REMINISCENCE, 100, "the recollection gallery"));
  g.Click(54, 509);
  ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "W/1000/0"; }, 120, "the replay"));
  const std::vector<Seen> replay = ReadScene(
      g, [&] { return !in_scene("W/1000/0"); }, "the replay's end");
  ASSERT_FALSE(story.empty());
  EXPECT_EQ(replay.size(), story.size()) << "frames of the scene";
  int reported = 0;
  for (size_t i = 0; i < std::min(story.size(), replay.size()) && reported < 5; ++i) {
    const Seen& s = story[i];
    const Seen& r = replay[i];
    const double differs = DiffersAroundParticles(s, r);
    const bool same = s.stage == r.stage && s.overlay == r.overlay && differs < 0.01;
    if (same) continue;
    ++reported;
    ADD_FAILURE() << "frame " << i << " of the scene: the story shows stage " << s.stage << ", overlay " << s.overlay
                  << ", the replay stage " << r.stage << ", overlay " << r.overlay << "; "
                  << static_cast<int>(differs * 1000) / 10.0 << "% of the pixels differ around the particles";
  }
}

}  // namespace
