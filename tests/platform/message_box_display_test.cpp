// The message box on a real display (an X server of its own): Japanese text legible, drawn by the
// project's own font layer, Enter answering OK and Escape Cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "tests/support/frame_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/x_client.h"
#include "tests/support/x_display.h"

namespace {

std::string g_display;
constexpr char kCaption[] = "\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // "確認テスト"
// Where the box draws its first line: its margin, in the client area.
constexpr int kMargin = 16;

// Pixels of the first line that differ from the same text drawn by the font layer, black on
// white, at the box's margin; -1 when nothing could be compared.
int FirstLineMismatches(unsigned long box, testing_support::XClient& x, const std::string& line) {
  int32_t bx = 0, by = 0, bw = 0, bh = 0;
  if (!x.Geometry(box, &bx, &by, &bw, &bh)) return -1;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> screen;
  if (!testing_support::CaptureScreen(g_display, &w, &h, &screen)) return -1;
  return testing_support::ScreenTextMismatches(screen, w, h, bx + kMargin, by + kMargin, line);
}

// Shows a box and, from another thread, reads it back and presses `key`; answers the box's answer.
int ShowAndAnswer(const std::string& text, const char* key, int* mismatches) {
  std::thread helper([&] {
    testing_support::XClient x(g_display);
    unsigned long box = 0;
    for (int i = 0; i < 500 && box == 0; ++i) {
      box = x.FindWindow(kCaption);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (box == 0) {
      ADD_FAILURE() << "no box on the screen";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn and mapped
    *mismatches = FirstLineMismatches(box, x, text.substr(0, text.find('\n')));
    x.PressKey(box, key);
  });
  const int answer =
      plat::ShowMessageBox(text.c_str(), testing_support::Sjis(kCaption).c_str(), plat::MessageBoxType::kOkCancel);
  helper.join();
  return answer;
}

void RunBoxScenario() {
  ::setenv("DISPLAY", g_display.c_str(), 1);
  plat::SetHeadless(false);
  const std::string text = testing_support::Sjis("セーブデータが開けませんでした\n二行目の説明");
  int mismatches = -1;
  EXPECT_EQ(ShowAndAnswer(text, "Return", &mismatches), plat::kAnswerOk);
  EXPECT_EQ(mismatches, 0) << "the first line differs from the font layer's glyphs";
  EXPECT_EQ(ShowAndAnswer(text, "Escape", &mismatches), plat::kAnswerCancel);
}

TEST(MessageBoxDisplay, JapaneseTextIsLegibleAndEnterAndEscapeAnswer) {
  if (!testing_support::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.Start(1024, 768));
  g_display = server.display();
  EXPECT_TRUE(testing_support::RunInChildProcess(RunBoxScenario)) << "the box scenario failed (see above)";
}

}  // namespace
