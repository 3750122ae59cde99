// The movie stage in the running application: the script's movie command plays a movie of the
// table from "movie.fpk" (with its sound) on the screen and the scenario goes on after it, in
// every container with its usual sound; skippable and not skippable movies; the movie voice;
// movies that cannot be loaded; damaged movies end; a device reset mid-movie; two runs through a
// movie show the same pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/app/morvane.h"
#include "engine/data/save_texts.h"
#include "engine/script/script_command.h"
#include "media/sound/ds_obj.h"
#include "platform/audio/sound_device.h"
#include "platform/system/codepage.h"
#include "platform/video/movie_encoder.h"
#include "screens/movie_texts.h"
#include "tests/support/frame_harness.h"
#include "tests/support/picture_support.h"
#include "tests/support/trace_capture.h"
#include "tools/fpk_writer.h"

namespace {

using testing_support::FrameHarness;

// Stamps the `n`th picture packet of an MPEG-1 program stream `seconds` into the movie, as a
// damaged file may.
bool StampPicturePacket(std::string* movie, int n, int64_t seconds) {
  auto at = [&](size_t i) { return static_cast<uint8_t>((*movie)[i]); };
  const uint64_t pts = static_cast<uint64_t>(seconds) * 90000;
  auto put = [&](size_t p, uint8_t prefix) {
    (*movie)[p] = static_cast<char>((prefix << 4) | (((pts >> 30) & 7) << 1) | 1);
    (*movie)[p + 1] = static_cast<char>((pts >> 22) & 0xFF);
    (*movie)[p + 2] = static_cast<char>((((pts >> 15) & 0x7F) << 1) | 1);
    (*movie)[p + 3] = static_cast<char>((pts >> 7) & 0xFF);
    (*movie)[p + 4] = static_cast<char>(((pts & 0x7F) << 1) | 1);
  };
  int seen = 0;
  for (size_t i = 0; i + 32 < movie->size(); ++i) {
    if (at(i) != 0 || at(i + 1) != 0 || at(i + 2) != 1 || at(i + 3) != 0xE0) continue;
    size_t p = i + 6;
    while (at(p) == 0xFF) ++p;
    if ((at(p) & 0xC0) == 0x40) p += 2;  // buffer size
    const uint8_t kind = at(p) >> 4;
    if ((kind != 2 && kind != 3) || seen++ < n) continue;
    put(p, kind);
    if (kind == 3) put(p + 5, 1);
    return true;
  }
  return false;
}

class MovieStage : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MovieSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.frames = 45;
    movie_ = Make(spec);
    Write("data.fpk", {{"charaid.tbl", ""},
                       {"bmp.tbl", ""},
                       {"se.tbl", ""},
                       {"bgm.tbl", ""},
                       {"movie.tbl",
                        "OP.MPG\r\nMISSING.MPG\r\nBROKEN.AVI opening\r\nHUGE.MPG\r\nOP.WMV\r\nOP.AVI\r\nOP.MOV\r\n"
                        "STAMPED.MPG\r\nNOISE.MPG\r\n"}});
    Write("movie.fpk", {{"OP.MPG", movie_}, {"BROKEN.AVI", movie_.substr(0, 8)}});
    h_.SetClock(1000);
    ASSERT_TRUE(h_.Start());
    h_.Stages().stage = GAMESTAGE_SCRIPT;
  }
  static std::string Make(const plat::MovieSpec& spec) {
    std::string movie, error;
    EXPECT_TRUE(plat::MakeMovie(spec, &movie, &error)) << error;
    return movie;
  }
  void Write(const std::string& name, const std::vector<fpk::MemberInput>& members) {
    std::string archive, error;
    ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions(), &archive, nullptr, &error)) << error;
    h_.WriteInstallFile(name, archive);
  }
  void MovieCommand(int32_t number, bool not_skippable) {
    ScriptCommand c{};
    c.opcode = SC_MOVIE;
    c.a7 = number;
    c.a3 = not_skippable ? 1 : 0;
    EXPECT_FALSE(h_.App().ExecuteScriptCommand(c)) << "the batch ends with the movie command";
    EXPECT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  }
  // The frame number the screen shows, read from the back buffer.
  int64_t OnScreen() {
    CDD9Surface back;
    if (!h_.App().Graphics().d3d.GetBackBuffer(&back, 0)) return -2;
    const std::vector<uint32_t> pixels = testing_support::ReadPixels(back.GetSurface());
    const int32_t w = back.GetWidth(), hgt = back.GetHeight();
    back.Detach();
    return plat::ReadMoviePatternNumber(reinterpret_cast<const uint8_t*>(pixels.data()), w, hgt, 4, w * 4);
  }
  // One game frame with the clock moved on by a movie frame; the player's threads get a moment.
  void Frame() {
    h_.AdvanceClock(34);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (h_.App().Graphics().videos[0].GetGrabRenderer() == nullptr) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    h_.Step();
    // A frame's worth of sound, as the headless player plays it: the sound clock moves.
    if (render_sound_) {
      std::vector<int16_t> out(2 * 1500);
      h_.App().Sound().sound_device.GetDevice()->Render(out.data(), 1500);
    }
  }
  bool PlayToEnd(int limit) {
    for (int i = 0; i < limit && h_.Stage() == GAMESTAGE_MOVIE; ++i) Frame();
    return h_.Stage() == GAMESTAGE_SCRIPT;
  }
  FrameHarness h_;
  std::string movie_;
  bool render_sound_ = true;
};

TEST_F(MovieStage, AMovieNotSkippablePlaysOnScreenToItsEndThenTheScriptGoesOn) {
  MovieCommand(0, true);
  h_.Step();
  EXPECT_EQ(h_.SubState(GAMESTAGE_MOVIE), 100);
  EXPECT_TRUE(h_.App().Scene().movie_screen.load());
  EXPECT_EQ(h_.App().GetSurface(4)->GetWidth(), 800);
  int64_t last = -1;
  int increases = 0;
  for (int i = 0; i < 30; ++i) {
    // Clicks and the page key do nothing to a movie that cannot be skipped.
    h_.HoldInput(i % 2 ? INPUT_MOUSE0 | INPUT_MESPG : 0);
    Frame();
    const int64_t shown = OnScreen();
    if (shown >= 0) {
      EXPECT_GE(shown, last) << "frames only move forward";
      increases += shown > last;
      last = shown;
    }
  }
  h_.HoldInput(0);
  EXPECT_GE(increases, 10) << "the movie moves on the screen";
  EXPECT_EQ(h_.Stage(), GAMESTAGE_MOVIE);
  EXPECT_TRUE(PlayToEnd(200));
  EXPECT_FALSE(h_.App().Scene().movie_screen.load());
  EXPECT_EQ(h_.App().GetSurface(4)->GetSurface(), nullptr) << "surface 4 is released";
  EXPECT_TRUE(h_.Boxes().empty());
}

TEST_F(MovieStage, ASkippableMovieEndsOnAClickAndFlagOneMakesEveryMovieSkippable) {
  h_.App().SPTSetFlagValue(FLAG_MOVIE_SKIPPABLE, 1);
  MovieCommand(0, true);
  EXPECT_TRUE(h_.Stages().movie_skippable);
  h_.Step();
  Frame();
  h_.HoldInput(INPUT_MOUSE0);
  Frame();
  h_.HoldInput(0);
  Frame();
  Frame();
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "released button: the movie stops and the stage leaves";
}

// A movie that cannot play is named in its box with why, in the game's words, under the line every
// such box starts with; an entry of the table that names no movie gets its box too.
TEST_F(MovieStage, MoviesThatCannotPlayLeaveWithTheirBoxNamingTheMovieAndWhy) {
  // Pictures of 4094 x 4094 would take seconds each: refused at the load.
  plat::MovieSpec huge;
  huge.width = huge.height = 4094;
  huge.frames = 1;
  huge.quality = 31;
  huge.audio_codec = "";
  // A sound alone: a WAVE file of a tenth of a second of silence.
  std::string sound = "RIFF....WAVEfmt ";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) sound += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(16);
  sound += std::string("\x01\x00\x01\x00", 4);
  put32(22050);
  put32(44100);
  sound += std::string("\x02\x00\x10\x00", 4);
  sound += "data";
  put32(4410);
  sound += std::string(4410, '\0');
  const uint32_t riff = static_cast<uint32_t>(sound.size() - 8);
  for (int i = 0; i < 4; ++i) sound[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  // Entries 4 and 5 of the table are an empty member and the sound; 9 is an empty line.
  Write("movie.fpk", {{"OP.MPG", movie_},
                      {"BROKEN.AVI", movie_.substr(0, 8)},
                      {"HUGE.MPG", Make(huge)},
                      {"OP.WMV", ""},
                      {"OP.AVI", sound}});
  auto file_box = [](const char* file, const std::string& reason) {
    char text[512];
    std::snprintf(text, sizeof text, save_texts::kFileFailureBox, movie_texts::kMovieLoadFailed, file, reason.c_str());
    return std::string(text);
  };
  auto number_box = [](const char* format, int32_t number) {
    char line[256];
    std::snprintf(line, sizeof line, format, number);
    return std::string(movie_texts::kMovieLoadFailed) + "\n" + line;
  };
  char too_large[256];
  std::snprintf(too_large, sizeof too_large, movie_texts::kReasonPictureTooLarge, 4094, 4094, 2048, 2048);
  const struct Case {
    int32_t number;
    std::string box;
  } cases[] = {
      {1, file_box("MISSING.MPG (movie.fpk)", movie_texts::kReasonNoMember)},
      {2, file_box("BROKEN.AVI (movie.fpk)", movie_texts::kReasonNotAMovie)},
      {3, file_box("HUGE.MPG (movie.fpk)", too_large)},
      {4, file_box("OP.WMV (movie.fpk)", movie_texts::kReasonNotAMovie)},
      {5, file_box("OP.AVI (movie.fpk)", movie_texts::kReasonNoPicture)},
      {9, number_box(movie_texts::kMovieNotListed, 9)},
      // A number outside the table leaves without a box, as a script may count on.
      {10, ""},
      {99999, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    h_.ClearBoxes();
    h_.Stages().stage = GAMESTAGE_SCRIPT;
    MovieCommand(c.number, false);
    h_.Step(2);
    EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "the stage leaves at once";
    if (c.box.empty()) {
      EXPECT_TRUE(h_.Boxes().empty());
      continue;
    }
    ASSERT_EQ(h_.Boxes().size(), 1u);
    EXPECT_EQ(h_.Boxes()[0].text, c.box) << plat::Cp932ToUtf8Replacing(h_.Boxes()[0].text);
  }
  // The archive itself gone: named as such.
  std::filesystem::remove(h_.InstallFolder() + "/movie.fpk");
  h_.ClearBoxes();
  h_.Stages().stage = GAMESTAGE_SCRIPT;
  MovieCommand(0, false);
  h_.Step(2);
  ASSERT_EQ(h_.Boxes().size(), 1u);
  EXPECT_EQ(h_.Boxes()[0].text, file_box("OP.MPG (movie.fpk)", movie_texts::kReasonNoArchive));
}

// A movie that cannot be loaded is told as the other archives' members are: nothing on standard
// error without the trace, and with it a line naming the member and movie.fpk.
TEST_F(MovieStage, LoadFailuresAreTracedWithMemberAndArchiveWhenAskedFor) {
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  Write("movie.fpk", {{"OP.MPG", movie_}, {"BROKEN.AVI", movie_.substr(0, 8)}, {"NOISE.MPG", noise}});
  CMorvane& app = h_.App();
  const testing_support::FailingLoad cases[] = {
      {"a member missing from movie.fpk", [&] { return app.LoadVideo(1); }, "MISSING.MPG", "movie.fpk"},
      {"a member cut to 8 bytes", [&] { return app.LoadVideo(2); }, "BROKEN.AVI", "movie.fpk"},
      {"a member of noise", [&] { return app.LoadVideo(8); }, "NOISE.MPG", "movie.fpk"},
  };
  for (const testing_support::FailingLoad& c : cases) testing_support::ExpectFailureTracedOnlyWhenAsked(c);
  // The line that starts every load names both as well.
  const std::string said = testing_support::StandardErrorOf(true, [&] { app.LoadVideo(0); });
  EXPECT_TRUE(testing_support::LineHolds(said, {"INFO: LoadVideo 00 OP.MPG", "movie.fpk"})) << said;
  app.Graphics().videos[0].Close();
}

TEST_F(MovieStage, TheMovieVoiceIsDisarmedByTheCommandAndPlaysWhenArmed) {
  h_.App().SetMovieVoice(2, 12, 5);
  EXPECT_TRUE(h_.App().Scene().movie_voice.armed);
  MovieCommand(0, false);
  EXPECT_FALSE(h_.App().Scene().movie_voice.armed) << "the movie command disarms the voice";
  h_.App().SetMovieVoice(2, 12, 3);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_FALSE(h_.App().Scene().movie_voice.armed) << "played (or tried) once its frame passed";
  EXPECT_TRUE(PlayToEnd(200));
}

TEST_F(MovieStage, ADeviceResetDuringTheMovieResumesIt) {
  MovieCommand(0, true);
  h_.Step();
  for (int i = 0; i < 10; ++i) Frame();
  const int64_t before = OnScreen();
  ASSERT_GE(before, 3);
  h_.App().WaitRenderIdle();
  ASSERT_TRUE(h_.App().ChangeScreenMode(true, false, -1, true));
  EXPECT_TRUE(h_.App().Graphics().videos[0].IsPlaying()) << "running again after the reset";
  int64_t after = -1;
  for (int i = 0; i < 10; ++i) {
    Frame();
    after = std::max(after, OnScreen());
  }
  EXPECT_GT(after, before) << "the movie goes on where it was";
  EXPECT_TRUE(PlayToEnd(200));
}

TEST_F(MovieStage, EveryContainerPlaysWithItsSoundToItsEndOnTime) {
  struct Case {
    int32_t number;
    const char* member;
    const char* container;
    const char* video;
    const char* audio;
  };
  const Case cases[] = {{0, "OP.MPG", "mpeg", "mpeg1video", "mp2"},
                        {4, "OP.WMV", "asf", "wmv2", "wmav2"},
                        {5, "OP.AVI", "avi", "mpeg4", "pcm_s16le"},
                        {6, "OP.MOV", "mov", "mjpeg", "pcm_s16le"}};
  std::vector<fpk::MemberInput> members;
  plat::MovieSpec spec;
  spec.width = 800;
  spec.height = 600;
  spec.frames = 45;
  for (const Case& c : cases) {
    spec.container = c.container;
    spec.video_codec = c.video;
    spec.audio_codec = c.audio;
    members.push_back({c.member, Make(spec)});
  }
  Write("movie.fpk", members);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    MovieCommand(c.number, true);
    h_.Step();
    ASSERT_TRUE(h_.App().Graphics().videos[0].GetPlayer().HasSound());
    // 1.5 s of movie in frames of 34 ms, and a second more at most.
    int64_t last = -1;
    int frames = 0;
    for (; frames < (1500 + 1000) / 34 && h_.Stage() == GAMESTAGE_MOVIE; ++frames) {
      Frame();
      last = std::max(last, OnScreen());
    }
    EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "still playing after " << frames << " frames";
    EXPECT_GE(frames, 1400 / 34) << "the movie plays at its own rate";
    EXPECT_GE(last, spec.frames - 2) << "the pictures reach the end";
    EXPECT_TRUE(h_.Boxes().empty());
  }
}

TEST_F(MovieStage, WithoutPlayedSoundThePicturesFollowTheClock) {
  render_sound_ = false;  // as an output that takes no sound
  MovieCommand(0, true);
  h_.Step();
  int frames = 0;
  int64_t last = -1;
  for (; frames < (1500 + 1000) / 34 && h_.Stage() == GAMESTAGE_MOVIE; ++frames) {
    Frame();
    last = std::max(last, OnScreen());
  }
  EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT);
  EXPECT_GE(last, 43);
}

TEST_F(MovieStage, DamagedMoviesEndWithinASecondOfTheirLength) {
  plat::MovieSpec spec;
  spec.width = 320;
  spec.height = 240;
  spec.frames = 90;
  const std::string good = Make(spec);
  std::string stamped = good;
  ASSERT_TRUE(StampPicturePacket(&stamped, 20, 11889));
  std::string noise = good;
  std::mt19937 random(33);
  for (int i = 0; i < 5000; ++i) {
    char& c = noise[2048 + random() % (noise.size() - 2048)];
    c = static_cast<char>(~c);
  }
  Write("movie.fpk", {{"STAMPED.MPG", stamped}, {"NOISE.MPG", noise}});
  for (int32_t number : {7, 8}) {
    SCOPED_TRACE(number);
    h_.ClearBoxes();
    h_.Stages().stage = GAMESTAGE_SCRIPT;
    MovieCommand(number, true);
    int frames = 0;
    for (; frames < (3000 + 1000) / 34 && h_.Stage() == GAMESTAGE_MOVIE; ++frames) Frame();
    EXPECT_EQ(h_.Stage(), GAMESTAGE_SCRIPT) << "still playing after " << frames << " frames";
  }
}

TEST_F(MovieStage, TwoRunsThroughAMovieShowTheSamePictures) {
  auto run = [&] {
    std::vector<int64_t> shown;
    h_.Stages().stage = GAMESTAGE_SCRIPT;
    MovieCommand(0, true);
    for (int i = 0; i < 80 && h_.Stage() == GAMESTAGE_MOVIE; ++i) {
      Frame();
      shown.push_back(OnScreen());
    }
    return shown;
  };
  const std::vector<int64_t> first = run();
  const std::vector<int64_t> second = run();
  EXPECT_EQ(first, second);
  EXPECT_GT(first.size(), 40u);
}

}  // namespace
