// End-to-end tests of the sample game built into build/sample/: its install folder holds what the
// engine loads, and the game runs from start-up through the headless player and on a real display.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/fpk.h"
#include "engine/app/headless_player.h"
#include "engine/script/script.h"
#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"
#include "platform/system/file.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/command_run.h"
#include "tests/support/frame_harness.h"
#include "tests/support/game_process.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"
#include "tools/hit_map_file.h"

namespace {

using testing_support::CommandResult;
using testing_support::RunCommand;
using testing_support::TempDir;

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

std::string Member(const std::string& archive, const std::string& name) {
  return sample_test::ArchiveMember(archive, name);
}

struct Size {
  int width, height;
};

Size KgSize(const std::string& archive, const char* name) {
  const std::string bytes = Member(archive, name);
  CKG kg;
  if (bytes.empty() || !kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return {0, 0};
  return {kg.GetWidth(), kg.GetHeight()};
}

Size PictureSize(const std::string& archive, const char* name) {
  const std::string bytes = Member(archive, name);
  plat::ImageInfo info;
  if (bytes.empty() || plat::GetImageInfoFromMemory(bytes.data(), bytes.size(), &info) != plat::kGfxOk) return {0, 0};
  return {static_cast<int>(info.width), static_cast<int>(info.height)};
}

// The sheets and pictures the screens load, with the sizes their layouts need.
TEST(SampleGame, InstallFolderHoldsWhatTheScreensLoad) {
  ASSERT_TRUE(std::filesystem::exists(kGame + "/Morvane.ini")) << "the sample game is built by the default build";
  const struct {
    const char* archive;
    const char* name;
    Size at_least;
  } sheets[] = {
      {"chip.fpk", "MesChip.kg", {1024, 1134}}, {"chip.fpk", "titlechip.kg", {956, 940}},
      {"chip.fpk", "selchip.kg", {1015, 434}},  {"chip.fpk", "star.kg", {38, 38}},
      {"chip.fpk", "Mask03.KG", {800, 600}},    {"chip.fpk", "hanachip.kg", {200, 143}},
      {"chip.fpk", "SONGTHM1.KG", {948, 944}},  {"chip.fpk", "slchip.kg", {1024, 1024}},
      {"chip.fpk", "CFGChip.kg", {1024, 593}},  {"chip.fpk", "cgchip.kg", {902, 361}},
      {"chip.fpk", "songchip.kg", {1023, 690}}, {"kg.fpk", "MINA_A.KG", {1, 1}},
      {"cutin.fpk", "cutinbase.kg", {1, 1}},
  };
  for (const auto& s : sheets) {
    const Size size = KgSize(s.archive, s.name);
    EXPECT_GE(size.width, s.at_least.width) << s.name;
    EXPECT_GE(size.height, s.at_least.height) << s.name;
  }
  for (const char* name :
       {"logo.bmp", "title.bmp", "cgbase.bmp", "slbase.bmp", "CFGGenB.bmp", "DCBase.BMP", "BG500005.BMP"}) {
    const Size size = PictureSize("chip.fpk", name);
    EXPECT_EQ(size.width, 800) << name;
    EXPECT_EQ(size.height, 600) << name;
  }
  EXPECT_EQ(PictureSize("cg.fpk", "BG003.PNG").width, 800);
  // The title's "start" opens act A, scene 0, jump 0; the extra scenario act G likewise.
  for (const char* table : {"ACT_A.DAT", "ACT_G.DAT"}) {
    const std::string bytes = Member("data.fpk", table);
    std::vector<SceneRecord> scenes;
    ASSERT_TRUE(CScript::ParseSceneTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &scenes))
        << table;
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0].scene, 0);
    EXPECT_EQ(scenes[0].jump, 0);
  }
  for (const char* name : {"charaid.tbl", "bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl", "CG.DEF", "hint.txt"}) {
    EXPECT_TRUE(!Member("data.fpk", name).empty() || std::string(name) == "movie.tbl") << name;
  }
  // The hit maps of the screens that have one: the message window's log button covers its picture.
  for (const char* name : {"meswindow.hmp", "popup.hmp", "slmask.hmp", "song.hmp", "cgmode.hmp", "map.hmp",
                           "mapmask.hmp", "ed.hmp", "status.hmp"}) {
    hit_map_file::Grid grid;
    std::string error;
    EXPECT_TRUE(hit_map_file::Decode(Member("data.fpk", name), &grid, &error)) << name << ": " << error;
    EXPECT_EQ(grid.width * 10000 + grid.height, 800 * 10000 + 600) << name;
    if (std::string(name) == "meswindow.hmp" && grid.width == 800) {
      EXPECT_EQ(grid.cells[580 * 800 + 480], 1);
    }
  }
  // Music 16 (the title's) and the system sounds' entries exist; voices are Ogg Vorbis.
  EXPECT_EQ(Member("bgm.fpk", "BGM16.OGG").compare(0, 4, "OggS"), 0);
  EXPECT_EQ(Member("se.fpk", "SE130.OGG").compare(0, 4, "OggS"), 0);
  EXPECT_EQ(Member("CV02.FPK", "9000.ogg").compare(0, 4, "OggS"), 0);
  EXPECT_EQ(Member("CV02.FPK", "0001.ogg").compare(0, 4, "OggS"), 0);
}

// From start-up through the boot stage, deterministically: the same frame twice, no box, and the
// system data written where the player was told.
TEST(SampleGame, StartsHeadlessAndRunsTheSameEveryTime) {
  TempDir dir;
  const std::string common = "play " + kGame + " --frames 90 --save-dir " + dir.File("saves");
  int first_status = -1, second_status = -1;
  const std::string first = testing_support::RunTool(common + " --shot 80:" + dir.File("a.png"), &first_status, true);
  const std::string second =
      testing_support::RunTool(common + " --shot 80:" + dir.File("b.png") + " --date 2026-12-24", &second_status, true);
  // Start-up passes to the logo stage (2), where the game stands until its screens join.
  EXPECT_EQ(first_status, 0) << first;
  EXPECT_EQ(first, "frames 90 stage 2 scene -/-/-\n");
  EXPECT_EQ(second, first);
  std::string a, b;
  ASSERT_TRUE(testing_support::ReadFile(dir.File("a.png").c_str(), &a));
  ASSERT_TRUE(testing_support::ReadFile(dir.File("b.png").c_str(), &b));
  EXPECT_EQ(a, b);

  int dump_status = -1;
  const std::string dump = testing_support::RunTool("save dump " + dir.File("saves/system.dat"), &dump_status);
  EXPECT_EQ(dump_status, 0) << dump;
  EXPECT_NE(dump.find("flag"), std::string::npos) << dump;
}

// Two runs of the same input on the same date are the same game, byte for byte: every shot, the
// end line and every file written. The route oversleeps to the street, where ミナ shakes while she
// speaks (compared at every frame of it), then takes the river with its stars and petals. The runs
// go side by side, one of them held to a single processor, so that their threads interleave
// differently: there a woken render thread tends to run before its main thread goes on.
TEST(SampleGame, TwoRunsThroughAShakingCharacterStarsAndPetalsAreTheSame) {
  // Shots after the click that turns to the page where she shakes, and after the river is chosen.
  constexpr int kShakeFirst = 10, kShakeLast = 60;
  const std::vector<int> kRiver = {24, 54, 84};
  // The script waits for each page, choice and screen before it clicks, as a reader would.
  const auto input = [&](const std::string& run) {
    const auto pages = [](int n) {
      std::string text;
      for (int i = 0; i < n; ++i) text += "wait page\n+0 click 300 500\n";
      return text;
    };
    std::string text = "wait stage 3 110\n+0 click 566 333\n";  // new game
    text += pages(7) + "wait choice\n+0 click 400 223\n";       // sleep a little longer
    text += pages(4);                                           // under the blanket, up and out of the door
    text += pages(1);                                           // on the hill she shakes while the next page types
    for (int f = kShakeFirst; f <= kShakeLast; ++f) {
      text += "+" + std::to_string(f) + " shot " + run + "/shake-" + std::to_string(f) + ".png\n";
    }
    text += pages(2) + "wait choice\n+0 click 400 183\n";  // the river (stars from +8)
    for (int f : kRiver) {
      text += "+" + std::to_string(f) + " shot " + run + "/river-" + std::to_string(f) + ".png\n";
    }
    text += pages(2) + "wait stage 15\n+30 shot " + run + "/end.png\n+31 end\n";  // five days later
    return text;
  };
  std::vector<std::string> shots;
  for (int f = kShakeFirst; f <= kShakeLast; ++f) shots.push_back("shake-" + std::to_string(f) + ".png");
  for (int f : kRiver) shots.push_back("river-" + std::to_string(f) + ".png");
  shots.push_back("end.png");

  TempDir dir;
  auto play = [&](const std::string& run, std::string* out, int* status) {
    const std::string script = dir.Write(run + ".txt", input(dir.File(run)));
    *out = testing_support::RunTool(
        "play " + kGame + " --date 2026-04-01 --input " + script + " --save-dir " + dir.File(run + "/saves"), status,
        true);
  };
  std::string first, second;
  int first_status = -1, second_status = -1;
  std::thread beside([&] {
    // The run started from this thread inherits its processor.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        break;
      }
    }
    play("b", &second, &second_status);
  });
  play("a", &first, &first_status);
  beside.join();
  EXPECT_EQ(first_status, 0) << first;
  EXPECT_EQ(first.rfind("frames ", 0), 0u) << first;
  EXPECT_NE(first.find(" stage 15 scene B/1/0\n"), std::string::npos) << "the route went elsewhere: " << first;
  EXPECT_EQ(second, first);

  int differing = 0;
  for (const std::string& shot : shots) {
    std::string a, b;
    ASSERT_TRUE(testing_support::ReadFile(dir.File("a/" + shot).c_str(), &a)) << shot;
    ASSERT_TRUE(testing_support::ReadFile(dir.File("b/" + shot).c_str(), &b)) << shot;
    if (a != b && ++differing <= 5) ADD_FAILURE() << shot << " differs between the two runs";
  }
  EXPECT_EQ(differing, 0);

  // The comparison saw the shake: above the message window, where only ミナ stands, one frame
  // mostly differs from the next.
  auto read = [&](int f) {
    std::string bytes;
    plat::DecodedImage image;
    const bool ok = testing_support::ReadFile(dir.File("a/shake-" + std::to_string(f) + ".png").c_str(), &bytes) &&
                    plat::DecodeImageFromMemory(bytes.data(), bytes.size(), &image) == plat::kGfxOk;
    EXPECT_TRUE(ok) << f;
    return image;
  };
  int moved = 0;
  plat::DecodedImage before = read(kShakeFirst);
  for (int f = kShakeFirst + 1; f <= kShakeLast; ++f) {
    plat::DecodedImage now = read(f);
    bool differs = false;
    for (uint32_t y = 80; y < 390 && !differs && now.pixels.size() == before.pixels.size(); ++y) {
      for (uint32_t x = 330; x < 480 && !differs; ++x) {
        differs = now.pixels[y * now.info.width + x] != before.pixels[y * before.info.width + x];
      }
    }
    moved += differs ? 1 : 0;
    before = std::move(now);
  }
  EXPECT_GT(moved, (kShakeLast - kShakeFirst) / 2) << "ミナ does not shake on the frames compared";

  // The same files written, with the same bytes.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("a/saves"))) {
    if (!entry.is_regular_file()) continue;
    names.push_back(std::filesystem::relative(entry.path(), dir.File("a/saves")).string());
    std::string a, b;
    ASSERT_TRUE(testing_support::ReadFile(entry.path().c_str(), &a));
    EXPECT_TRUE(testing_support::ReadFile(dir.File("b/saves/" + names.back()).c_str(), &b)) << names.back();
    EXPECT_EQ(a, b) << names.back();
  }
  EXPECT_FALSE(names.empty());
  size_t second_files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("b/saves"))) {
    second_files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(second_files, names.size());
}

// A key of the input script reaches the game: the mode key switches the screen mode, which the
// system data keeps when the run ends.
TEST(SampleGame, TheInputScriptDrivesTheGame) {
  TempDir dir;
  dir.Write("input.txt", "# the mode key, pressed once\n10 key F1\n");
  int status = -1;
  for (const char* run : {"plain", "keyed"}) {
    const std::string input = std::string(run) == "keyed" ? " --input " + dir.File("input.txt") : "";
    testing_support::RunTool("play " + kGame + " --frames 40 --save-dir " + dir.File(run) + input, &status);
    EXPECT_EQ(status, 0) << run;
  }
  const std::string plain = testing_support::RunTool("save dump " + dir.File("plain/system.dat"), &status);
  const std::string keyed = testing_support::RunTool("save dump " + dir.File("keyed/system.dat"), &status);
  EXPECT_NE(plain.find("screen_mode 0\n"), std::string::npos) << plain;
  EXPECT_NE(keyed.find("screen_mode 1\n"), std::string::npos) << keyed;
}

// The real program on a display of its own keeps running (it crashed at its first frame when the
// frame timer woke the display library from its own thread).
TEST(SampleGame, RunsOnARealDisplay) {
  if (!testing_support::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";
  TempDir home;
  testing_support::VirtualDisplay display(home.path());
  ASSERT_FALSE(display.name().empty());
  const std::string env = "DISPLAY=" + display.name() + " HOME=" + home.path() +
                          " XDG_CONFIG_HOME=" + home.File("config") + " XDG_DATA_HOME=" + home.File("data") +
                          " XDG_RUNTIME_DIR=" + home.path() + " SDL_AUDIODRIVER=dummy MORVANE_HEADLESS=0 ";
  const CommandResult run = RunCommand(env + "timeout -s KILL 3 " + std::string(testing_support::BinaryDir()) +
                                       "/morvane --install " + kGame);
  EXPECT_EQ(run.status, 128 + SIGKILL) << "the game ended early: " << run.output;
  EXPECT_TRUE(std::filesystem::exists(home.File("data/HOLLYWICK/TOBIRUNA/system.dat")));
}

// The scene picker of `morvane --select-scene` on a display of its own, used as a scenario writer
// uses it: the list shows every scene with its title, drawn by the project's own font layer; five
// presses of Down and Enter choose act A scene 3 ("第二幕　坂道"), and the game starts there, past
// the calendar's date change, on the street with its row of trees (scene 0 shows a room).
TEST(SampleGame, TheScenePickerStartsTheGameAtTheChosenScene) {
  if (!testing_support::VirtualDisplay::Available() || !testing_support::VirtualDisplay::HaveXdotool()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  TempDir home;
  testing_support::VirtualDisplay display(home.path());
  ASSERT_FALSE(display.name().empty());
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", home.File("data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing_support::GameProcess game(home.path(), home.File("stderr.txt"), {"--install", kGame, "--select-scene"});
  ASSERT_TRUE(game.started());
  testing_support::XClient x(display.name());
  const auto wait_for = [&](const char* title) {
    unsigned long window = 0;
    for (int i = 0; i < 1500 && window == 0 && game.Running(); ++i) {
      window = x.FindWindow(title);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return window;
  };
  const unsigned long picker = wait_for("Script Select");
  ASSERT_NE(picker, 0u) << game.ErrorOutput();

  // The list's lines: inside the list box at (8, 8) and its two-pixel frame, 16 pixels apart, the
  // texts two pixels in. The first line has the focus frame around it; the next ones are plain.
  const char* const kLines[] = {nullptr,
                                "A0001_00.spt [第一幕　選択]",
                                "A0002_00.spt [第一幕　起きる]",
                                "A0002_01.spt [第一幕　寝坊]",
                                "A0003_00.spt [第二幕　坂道]",
                                "A0004_01.spt [第二幕　急ぎの選択]"};
  const int kRows[] = {0, 1, 2, 3, 4, 7};
  int32_t px = 0, py = 0, pw = 0, ph = 0, w = 0, h = 0;
  std::vector<uint32_t> screen;
  std::vector<int> mismatches;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(x.Geometry(picker, &px, &py, &pw, &ph));
    ASSERT_TRUE(testing_support::CaptureScreen(display.name(), &w, &h, &screen));
    mismatches.clear();
    for (int i = 1; i < 6; ++i) {
      mismatches.push_back(testing_support::ScreenTextMismatches(
          screen, w, h, px + 8 + 2 + 2, py + 8 + 2 + kRows[i] * 16, testing_support::Sjis(kLines[i])));
    }
    if (mismatches == std::vector<int>(5, 0)) break;
  }
  EXPECT_EQ(mismatches, std::vector<int>(5, 0)) << "the scene lines differ from the font layer's glyphs";

  // The picker has the keyboard: the sixth press would pass the scene.
  ASSERT_TRUE(testing_support::Xdotool(display.name(), "key Down Down Down Down Down"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(testing_support::Xdotool(display.name(), "key Return"));
  const unsigned long window = wait_for("Version: 1.0.0.0");
  ASSERT_NE(window, 0u) << game.ErrorOutput();

  // The street's first tree stands at (70, 240) with its trunk below, where the first scene has the
  // room's wall.
  int32_t gx = 0, gy = 0, gw = 0, gh = 0;
  const auto near = [](uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 12) return false;
    }
    return true;
  };
  // Few enough clicks that the first scene's pages and choice could not lead to the street.
  bool street = false;
  int clicks = 0;
  for (int second = 0; second < 30 && !street && clicks <= 3 && game.Running(); ++second) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(x.Geometry(window, &gx, &gy, &gw, &gh));
    ASSERT_TRUE(testing_support::CaptureScreen(display.name(), &w, &h, &screen));
    const auto at = [&](int32_t cx, int32_t cy) { return screen[static_cast<size_t>(gy + cy) * w + gx + cx]; };
    street = near(at(70, 240), 0xF0B8C8) && near(at(70, 350), 0x705030) && near(at(230, 350), 0x705030);
    if (!street && second > 0) {
      ++clicks;
      testing_support::Xdotool(display.name(),
                               "mousemove " + std::to_string(gx + 400) + " " + std::to_string(gy + 300) + " click 1");
    }
  }
  EXPECT_TRUE(street) << "the game did not start on the street of act A scene 3\n" << game.ErrorOutput();
}

}  // namespace
