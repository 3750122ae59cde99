// Still frames in the sample game: played headless twice from the same input, once composing
// every frame and once leaving out the frames that would look as the last one, it shows the same
// picture after every frame; the page waiting for its reader composes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fpk.h"
#include "engine/app/game_stage.h"
#include "engine/app/headless_player.h"
#include "engine/app/morvane.h"
#include "platform/image/image_file.h"
#include "tests/sample/game_driver.h"
#include "tests/support/sanitizers.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kGame = sample_test::GameFolder();
// Under a sanitizer the run ends a hundred frames after the last page has typed out (every
// thread the run starts has started by then) rather than watching that page wait.
constexpr int64_t kFrames = testing_support::kSanitized ? 1800 : 2300;
// New game; the first page types out and waits; a window button is hovered and left; then pages
// advance through the petals, the character coming in, moving with a new face and shaking. Each
// click waits for what it aims at.
constexpr char kInput[] =
    "wait stage 3 110\n"
    "+0 click 566 333\n"
    "wait page\n"
    "+200 move 488 582\n"
    "+240 move 100 100\n"
    "+300 click 400 300\n"
    "wait page\n+20 click 400 300\n"
    "wait page\n+20 click 400 300\n"
    "wait page\n+20 click 400 300\n"
    "wait page\n+20 click 400 300\n";

struct Frame {
  uint64_t picture = 0;   // hash of the last presented picture
  uint64_t composed = 0;  // frames composed so far
  uint32_t corner = 0;    // its top right pixel (0x00RRGGBB), beside every picture but the background
  bool page_complete = false;
  int32_t characters_shown = 0;
  int32_t stage = 0;
};

std::vector<Frame> Play(bool skip_still_frames, const std::string& game = kGame, int64_t frame_count = kFrames,
                        const char* input = kInput) {
  CMorvane& app = *GetMorvane();
  app.Handoff().still_frame_skipping = skip_still_frames;
  headless_player::Options options;
  options.install_folder = game;
  options.frames = frame_count;
  std::string error;
  if (!headless_player::ParseInput(input, &options, &error)) return {};
  std::vector<Frame> frames;
  options.after_frame = [&](int64_t) {
    Frame f;
    if (const plat::Device* device = app.Graphics().d3d.GetDevice()) {
      const plat::PresentedFrame shown = device->GetPresentedFrame();
      f.picture = std::hash<std::string_view>()(
          std::string_view(reinterpret_cast<const char*>(shown.pixels.data()), shown.pixels.size() * sizeof(uint32_t)));
      if (shown.width > 10 && shown.height > 10) {
        f.corner = shown.pixels[static_cast<size_t>(10) * shown.width + shown.width - 10] & 0xFFFFFF;
      }
    }
    f.composed = app.Handoff().composed_frames;
    f.page_complete = app.Handoff().render_message_window.page_complete != 0;
    f.characters_shown = app.Handoff().render_message_window.characters_shown;
    f.stage = app.Stages().stage_record.stage;
    frames.push_back(f);
  };
  std::FILE* out = std::fopen("/dev/null", "w");
  const int status = headless_player::Play(options, out);
  if (out != nullptr) std::fclose(out);
  // A wait not met: the script did not play as written.
  if (status != 0) return {};
  return frames;
}

// Every frame of `frames` shows the picture of the run that composed every frame (`reference`,
// when there is one), and it is the same game, frame for frame.
void ExpectTheSameGame(const std::vector<Frame>& frames, const std::vector<Frame>& reference) {
  int mismatches = 0;
  for (size_t i = 0; i < reference.size() && mismatches < 5; ++i) {
    if (frames[i].picture != reference[i].picture) {
      ADD_FAILURE() << "frame " << i << " shows another picture than when every frame is composed";
      ++mismatches;
    }
    ASSERT_EQ(frames[i].characters_shown, reference[i].characters_shown) << "frame " << i;
  }
}

// The first frame of the run's first story page that shows the page typed out; 0 when none does.
size_t FirstTypedPage(const std::vector<Frame>& frames) {
  for (size_t i = 1; i < frames.size(); ++i) {
    // The script's first frames show a complete empty page.
    if (frames[i].stage == GAMESTAGE_SCRIPT && frames[i].characters_shown > 0 && !frames[i - 1].page_complete &&
        frames[i].page_complete) {
      return i;
    }
  }
  return 0;
}

// A 24-bit BMP of `width` x `height`, grey stripes; without `rows`, or when either side is 0, its
// header alone.
std::string Bitmap(int32_t width, int32_t height, bool rows = true) {
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t data = row * static_cast<uint32_t>(height);
  std::string bmp = "BM";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  put32(54 + data);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  if (!rows) return bmp;
  for (int32_t y = 0; y < height; ++y) {
    std::string line(row, '\0');
    for (int32_t x = 0; x < width; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = static_cast<char>(y * 4);
    bmp += line;
  }
  return bmp;
}

// The first half of a PNG of the whole screen.
std::string HalfPng() {
  std::vector<uint32_t> pixels(800 * 600);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  std::string png;
  if (!plat::WritePng(800, 600, pixels.data(), &png)) return {};
  return png.substr(0, png.size() / 2);
}

// A JPEG's first marker, then noise.
std::string GarbageJpeg() {
  std::string jpeg = "\xFF\xD8\xFF\xE0";
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    jpeg += static_cast<char>(x >> 24);
  }
  return jpeg;
}

// A copy of the sample game in `dir`/game whose backgrounds (BG*.BMP of cg.fpk) are all `bytes`.
std::string GameWithBackgrounds(const testing_support::TempDir& dir, const std::string& bytes) {
  const std::string game = dir.File("game");
  std::filesystem::create_directories(game);
  for (const auto& entry : std::filesystem::directory_iterator(kGame)) {
    if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), game / entry.path().filename());
  }
  CFPK pictures;
  if (!pictures.Create((kGame + "/cg.fpk").c_str())) return {};
  std::vector<fpk::MemberInput> members;
  for (int32_t i = 0; i < pictures.GetMemberCount(); ++i) {
    const FpkDirEntry& e = pictures.GetDirectory()[i];
    const std::string name(e.name, strnlen(e.name, sizeof e.name));
    std::string member = sample_test::ArchiveMember("cg.fpk", name);
    if (name.rfind("BG", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".BMP") == 0) member = bytes;
    members.push_back({name, member, fpk::Packing::kAuto});
  }
  dir.Write("game/cg.fpk", testing_support::ArchiveBytes(members));
  return game;
}

TEST(StillFrames, EveryPictureEqualsTheOneComposedEveryFrameAndAWaitingPageComposesNothing) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  // The run composing every frame goes to a child, beside this one. Under a sanitizer, which looks
  // for memory faults and races and not at pictures, only the run that leaves out still frames is
  // played: it starts every thread the other does, and the ordinary build compares the pictures.
  testing_support::TempDir dir;
  std::optional<sample_test::ChildRun<Frame>> reference_run;
  if (!testing_support::kSanitized) reference_run.emplace([] { return Play(false); }, dir.File("reference"));
  const std::vector<Frame> frames = Play(true);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames)) << "the run failed";
  std::vector<Frame> reference;
  if (reference_run) {
    reference = reference_run->Take();
    ASSERT_EQ(reference.size(), static_cast<size_t>(kFrames)) << "the reference run failed";
  }

  ExpectTheSameGame(frames, reference);
  if (reference_run) {
    // Most frames that look as the one before are left out. Counted over those frames only, so a
    // story whose pages animate longer (petals fall on every frame) does not change what it asks.
    uint64_t unchanged = 0;
    uint64_t composed_unchanged = 0;
    for (size_t i = 1; i < reference.size(); ++i) {
      if (reference[i].picture != reference[i - 1].picture) continue;
      ++unchanged;
      composed_unchanged += frames[i].composed - frames[i - 1].composed;
    }
    ASSERT_GT(unchanged, 300u) << "the run has too few still frames to tell";
    EXPECT_LT(composed_unchanged, unchanged / 2);
  }

  // The first page: typed out, then waiting. Until its cursor moves (after 160 frames), nothing
  // is composed.
  const size_t typed = FirstTypedPage(frames);
  ASSERT_GT(typed, 0u);
  ASSERT_GT(frames.size(), typed + 150);
  EXPECT_EQ(frames[typed + 150].composed, frames[typed + 1].composed);
  if (reference_run) {
    EXPECT_EQ(reference[typed + 150].composed - reference[typed + 1].composed, 149u);
  }
}

// Every background of cg.fpk replaced by a picture that is drawn short of the screen or not at all
// (its header says 0 x 0, 0 x 600 or 4000 x 4000 with no rows, it is a PNG cut in half or a JPEG
// of noise, or it is smaller than the screen): what the background leaves uncovered is black, so
// the page owes nothing to the frame before. The picture after every frame stays the one composing
// every frame gives, and the page waiting for its reader composes no more often than over an
// intact background: nothing while it stands still, and once its cursor moves (after 160 frames)
// the frames that show another cursor step.
TEST(StillFrames, ABackgroundThatCoversNoScreenCostsWhatAnIntactOneCostsWhileThePageWaits) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  constexpr int64_t kPageFrames = 1200;
  constexpr char kFirstPage[] = "wait stage 3 110\n+0 click 566 333\nwait page\n";
  const struct Case {
    const char* name;
    std::string bytes;
    bool read;  // the picture is read and drawn
  } cases[] = {{"0 x 0", Bitmap(0, 0), false},
               {"0 x 600", Bitmap(0, 600), false},
               {"a header of 4000 x 4000", Bitmap(4000, 4000, false), false},
               {"a PNG cut in half", HalfPng(), false},
               {"a JPEG of noise", GarbageJpeg(), false},
               {"1 x 1", Bitmap(1, 1), true},
               {"400 x 300", Bitmap(400, 300), true}};

  // The intact game's page: frames composed from the first that shows it typed out to the end.
  uint64_t intact_composed = 0;
  {
    testing_support::TempDir dir;
    sample_test::ChildRun<Frame> run([&] { return Play(true, kGame, kPageFrames, kFirstPage); }, dir.File("run"));
    const std::vector<Frame> frames = run.Take();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kPageFrames)) << "the intact run failed";
    const size_t typed = FirstTypedPage(frames);
    ASSERT_GT(typed, 0u);
    ASSERT_GT(frames.size(), typed + 400) << "the cursor moves for a while";
    intact_composed = frames.back().composed - frames[typed + 1].composed;
    ASSERT_GT(intact_composed, 5u) << "the cursor's steps are drawn";
  }
  // The same page over black backgrounds of the screen's size: its window blended once over black.
  uint64_t over_black = 0;
  {
    testing_support::TempDir dir;
    const std::string game = GameWithBackgrounds(dir, Bitmap(800, 600, false) + std::string(800 * 3 * 600, '\0'));
    ASSERT_FALSE(game.empty());
    sample_test::ChildRun<Frame> run([&] { return Play(true, game, kPageFrames, kFirstPage); }, dir.File("run"));
    const std::vector<Frame> frames = run.Take();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kPageFrames)) << "the run over black failed";
    over_black = frames.back().picture;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    testing_support::TempDir dir;
    const std::string game = GameWithBackgrounds(dir, c.bytes);
    ASSERT_FALSE(game.empty());

    // Both runs in children: each starts the game anew.
    std::optional<sample_test::ChildRun<Frame>> reference_run;
    if (!testing_support::kSanitized) {
      reference_run.emplace([&] { return Play(false, game, kPageFrames, kFirstPage); }, dir.File("reference"));
    }
    sample_test::ChildRun<Frame> run([&] { return Play(true, game, kPageFrames, kFirstPage); }, dir.File("run"));
    const std::vector<Frame> frames = run.Take();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kPageFrames)) << "the run failed";
    const size_t typed = FirstTypedPage(frames);
    ASSERT_GT(typed, 0u);
    ASSERT_GT(frames.size(), typed + 400);
    // The page stands still until its cursor moves (after 160 frames): nothing is composed.
    EXPECT_LE(frames[typed + 150].composed - frames[typed + 1].composed, 20u);
    EXPECT_EQ(frames[typed + 150].composed, frames[typed + 100].composed);
    // Once it moves, each of its steps is composed once, as over an intact background.
    const uint64_t composed = frames.back().composed - frames[typed + 1].composed;
    EXPECT_LE(composed, intact_composed + 2)
        << "composed " << composed << " frames, the intact page " << intact_composed;
    // Nothing the frames before drew shows where the background does not reach: with none, the
    // page looks as over a black one.
    EXPECT_EQ(frames.back().corner, 0u);
    if (!c.read) {
      EXPECT_EQ(frames.back().picture, over_black) << "the page does not look as over a black background";
    }
    if (!reference_run) continue;
    const std::vector<Frame> reference = reference_run->Take();
    ASSERT_EQ(reference.size(), static_cast<size_t>(kPageFrames)) << "the reference run failed";
    ExpectTheSameGame(frames, reference);
  }
}

}  // namespace
