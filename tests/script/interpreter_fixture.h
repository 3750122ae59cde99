// The application object started headless on an assembled scenario, with the script stage entered
// at a scene, frames stepped with an input word, and the error boxes read back in UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/codepage.h"
#include "tests/support/frame_harness.h"
#include "tests/support/scenario_data.h"

namespace script_test {

// Character 0 is the narrator, 1 a speaker.
inline constexpr char kCharacterTable[] = "\x83i\x83\x8C\x81[\x83V\x83\x87\x83\x93\nmina\n";

// One scene of three one-line pages ("いち", "に", "さん"), then the end of the scene.
inline constexpr char kThreePages[] = R"(
act A
text: いち
text: に
text: さん
scene 1/0 next=A/1 jumps=0
  mes 0 0 0 1
  mes 0 0 1 1
  mes 0 0 2 1
  end
)";

class InterpreterTest : public ::testing::Test {
 protected:
  // Starts the program on the source's scenario and enters act A's scene 1 (jump 0); `extra`
  // members go into "data.fpk" too.
  void Begin(const std::string& source, int scene = 1, int jump = 0, const std::vector<fpk::MemberInput>& extra = {}) {
    auto members = testing_support::ScenarioMembers(source);
    testing_support::PutMember(&members, "charaid.tbl", kCharacterTable);
    for (const char* table : {"bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl"}) {
      testing_support::PutMember(&members, table, "");
    }
    for (const fpk::MemberInput& m : extra) testing_support::PutMember(&members, m.name, m.data);
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    ASSERT_TRUE(h_.Start());
    ASSERT_TRUE(App().Scenario().script.Jump(0, scene, jump));
    App().SetStage(GAMESTAGE_SCRIPT);
    App().SetSubState(GAMESTAGE_SCRIPT, 0);
  }
  CMorvane& App() { return h_.App(); }
  // One frame with `input` as this frame's input word.
  void Frame(uint32_t input = 0) {
    h_.HoldInput(input);
    h_.Step();
  }
  // A click: button 0 down in one frame, released in the next.
  void Click() {
    Frame(kInputMouse0);
    Frame(0);
  }
  int32_t Sub() { return h_.SubState(GAMESTAGE_SCRIPT); }
  // Frames until the sub-state is `sub` (at most `limit`); the number of frames, or -1.
  int FramesUntil(int32_t sub, int limit = 1000, uint32_t input = 0) {
    for (int n = 0; n <= limit; ++n) {
      if (Sub() == sub && h_.Stage() == GAMESTAGE_SCRIPT) return n;
      Frame(input);
    }
    return -1;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : h_.Boxes()) out.push_back(plat::Cp932ToUtf8Lenient(b.text));
    return out;
  }
  std::string Line(int i) { return plat::Cp932ToUtf8Lenient(App().Scenario().message_window.line[i].GetString()); }

  testing_support::FrameHarness h_;
};

}  // namespace script_test
