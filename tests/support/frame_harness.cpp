#include "tests/support/frame_harness.h"

#include <cstdlib>
#include <filesystem>

#include "base/reg_profile.h"
#include "engine/app/input_action.h"
#include "media/graphics/kg_encoder.h"
#include "platform/input/input.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "tests/support/scenario_data.h"

namespace testing_support {

std::string Sjis(const char* utf8) {
  std::string out;
  if (!plat::Utf8ToCp932(utf8, &out)) return "<not Shift-JIS>";
  return out;
}

FrameHarness::FrameHarness() {
  install_ = root_.File("install");
  for (const char* sub : {"install", "home", "data", "config", "system", "runtime", "start"}) {
    std::filesystem::create_directories(root_.File(sub));
  }
  // Start-up loads the message window's chip sheet from "chip.fpk": every data set starts with one
  // holding a plain sheet, which a test may replace.
  const std::vector<uint32_t> sheet(800 * 416, 0xC0203048);
  WriteInstallFile("chip.fpk", ArchiveBytes({{"MesChip.kg", EncodeKG(800, 416, sheet.data())}}));
  ::setenv("HOME", HomeFolder().c_str(), 1);
  ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", root_.File("runtime").c_str(), 1);
  ::setenv("MORVANE_SYSTEM_CONFIG", SystemConfig().c_str(), 1);
  // Tests that leave headless mode open a real sound device; the machines that run them have no
  // sound card, and SDL's dummy driver stands in for one unless a test chose a driver itself.
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  plat::SetHeadless(true);
  plat::SetCurrentFolder(StartFolder().c_str());
  plat::ClearRecordedMessageBoxes();
  plat::SetMessageBoxResponder(nullptr);
  // Start-up reads the resource tables from "data.fpk": empty ones by default; tests that need a
  // scenario write their own archive over it.
  WriteInstallFile("data.fpk", ArchiveBytes({{"charaid.tbl", "", fpk::Packing::kStored},
                                             {"bmp.tbl", "", fpk::Packing::kStored},
                                             {"se.tbl", "", fpk::Packing::kStored},
                                             {"bgm.tbl", "", fpk::Packing::kStored},
                                             {"movie.tbl", "", fpk::Packing::kStored},
                                             {"se2.tbl", "", fpk::Packing::kStored},
                                             {"bgm2.tbl", "", fpk::Packing::kStored}}));
}

FrameHarness::~FrameHarness() {
  plat::SetMessageBoxResponder(nullptr);
  plat::SetClockOverride(false);
  plat::SetLocalTimeOverride(nullptr);
  plat::SetCurrentFolder(nullptr);
}

std::string FrameHarness::WriteInstallFile(const std::string& name, const std::string& bytes) const {
  return root_.Write("install/" + name, bytes);
}

void FrameHarness::RegisterInstall(const std::string& folder) const {
  registered_ = true;
  CRegProfile profile;
  profile.Create("HOLLYWICK\\TOBIRUNA");
  profile.SetString("Install folder", folder.c_str());
  profile.Close();
}

void FrameHarness::RegisterInstallForAllUsers(const std::string& folder) const {
  registered_ = true;
  CRegProfile profile;
  profile.SetRoot(plat::RegistryRoot::kUsers, ".DEFAULT\\Software");
  profile.Create("HOLLYWICK\\TOBIRUNA");
  profile.SetString("Install folder", folder.c_str());
  profile.Close();
}

bool FrameHarness::Start() {
  if (!registered_) RegisterInstall(install_);
  return StartUnregistered();
}

bool FrameHarness::StartUnregistered() {
  return App().Init(0, 0, "", plat::kShowDefault);
}

void FrameHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    App().OnFrameTimer();
    App().WaitRenderIdle();
    PumpMessages();
  }
}

void FrameHarness::PumpMessages() {
  while (App().PeekPumpMessage()) {
  }
}

void FrameHarness::AnswerBoxes(std::function<int(const plat::MessageBoxRecord&)> answer) {
  plat::SetMessageBoxResponder(std::move(answer));
}

void FrameHarness::AnswerBoxesWith(int answer) {
  plat::SetMessageBoxResponder([answer](const plat::MessageBoxRecord&) { return answer; });
}

void FrameHarness::SetDate(int year, int month, int day, int hour, int minute) {
  // Day of the week by Zeller's rule, so tests need not work it out.
  int y = year, m = month;
  if (m < 3) {
    m += 12;
    --y;
  }
  int h = (day + 13 * (m + 1) / 5 + y % 100 + (y % 100) / 4 + (y / 100) / 4 + 5 * (y / 100)) % 7;
  int day_of_week = (h + 6) % 7;  // 0 Sunday
  plat::LocalTime t{year, month, day, day_of_week, hour, minute, 0, 0};
  plat::SetLocalTimeOverride(&t);
}

void FrameHarness::HoldInput(uint32_t word) {
  constexpr uint32_t kButtons[4] = {INPUT_MOUSE0, INPUT_MOUSE1, INPUT_MOUSE2, INPUT_MOUSE3};
  for (int i = 0; i < 4; ++i) {
    const bool want = (word & kButtons[i]) != 0;
    if (want != ((held_input_ & kButtons[i]) != 0)) plat::InjectMouseButton(i, want);
  }
  if (word & INPUT_WHEEL_UP) plat::InjectMouseWheel(1);
  if (word & INPUT_WHEEL_DOWN) plat::InjectMouseWheel(-1);
  // Several actions share a default key (Enter is ok and mespg): a key is down when any of its
  // actions is asked for.
  for (const KeyAction& a : kKeyActions) {
    bool want = false, had = false;
    for (const KeyAction& b : kKeyActions) {
      if (b.default_code != a.default_code) continue;
      want = want || (word & b.bit) != 0;
      had = had || (held_input_ & b.bit) != 0;
    }
    if (want != had) plat::InjectKey(a.default_code, want);
  }
  held_input_ = word;
}

}  // namespace testing_support

// The display library's session-bus connection (input methods, screen saver) keeps a buffer that
// libdbus never frees; it is not the engine's. Presenting to a real window makes the display
// library build the window's frame buffer, three small blocks of which it never frees; the
// engine only borrows that surface and frees nothing of it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}
