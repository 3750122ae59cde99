// The frame harness: starts the application object headless against a data set in a temporary
// install folder, with temporary HOME, XDG and system folders, so a test never touches a real
// user's files. It steps frames (the frame step, then the wait for the render thread, then the
// message queue as the run loop empties it), sends the window what a user would, answers message
// boxes, sets the clock and the date, and exposes the stage record and the recorded boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/system/clock.h"
#include "platform/system/message_box.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// Shift-JIS form of a UTF-8 text, for comparing with what the engine shows.
std::string Sjis(const char* utf8);

class FrameHarness {
 public:
  FrameHarness();
  ~FrameHarness();
  FrameHarness(const FrameHarness&) = delete;
  FrameHarness& operator=(const FrameHarness&) = delete;

  // Folders (host paths).
  const std::string& Root() const { return root_.path(); }
  const std::string& InstallFolder() const { return install_; }
  std::string HomeFolder() const { return root_.File("home"); }
  std::string DataHome() const { return root_.File("data"); }
  std::string ConfigHome() const { return root_.File("config"); }
  std::string SystemConfig() const { return root_.File("system"); }
  // The folder the program is started in (the current folder before start-up).
  std::string StartFolder() const { return root_.File("start"); }

  // The data set.
  std::string WriteInstallFile(const std::string& name, const std::string& bytes) const;
  void WriteSettings(const std::string& ini_text) const { WriteInstallFile("Morvane.ini", ini_text); }
  // Registers the install folder for this user, or for every user (HKEY_USERS\.DEFAULT).
  void RegisterInstall(const std::string& folder) const;
  void RegisterInstallForAllUsers(const std::string& folder) const;

  // Runs the start-up; without a registration made by the test, the install folder is registered
  // for this user first. StartUnregistered leaves the registry as the test left it.
  bool Start();
  bool StartUnregistered();
  CMorvane& App() { return *GetMorvane(); }
  plat::WindowHandle Window() { return App().GetMainWnd().GetSafeHwnd(); }

  // Frames: each runs the frame step, waits for the render thread and empties the queue.
  void Step(int frames = 1);
  // Dispatches every waiting message (as the run loop does between frames).
  void PumpMessages();
  // What the user does to the window.
  void Close() { plat::InjectClose(Window()); }
  void Activate(uint32_t state) { plat::InjectActivate(Window(), state); }
  void Maximize() { plat::InjectSysCommand(Window(), plat::kCmdMaximize); }
  void Restore() { plat::InjectSysCommand(Window(), plat::kCmdRestore); }
  void Drag(const plat::Rect& proposed) { plat::InjectMove(Window(), proposed); }
  void MouseMove(int32_t x, int32_t y) { plat::InjectMouseMove(Window(), x, y); }

  // Message boxes: answered by `answer` (plat::kAnswerOk or kAnswerCancel for OK/Cancel boxes);
  // OK by default.
  void AnswerBoxes(std::function<int(const plat::MessageBoxRecord&)> answer);
  void AnswerBoxesWith(int answer);
  std::vector<plat::MessageBoxRecord> Boxes() const { return plat::RecordedMessageBoxes(); }
  void ClearBoxes() { plat::ClearRecordedMessageBoxes(); }

  // Holds the keys and buttons that make up an input word until the next call (through the
  // platform's input injection, so the frame step's input poll sees them): mouse buttons 0..3,
  // wheel notches, and each bound action's default key. Movement bits are not produced.
  void HoldInput(uint32_t word);

  // Clock and date.
  void SetClock(uint32_t milliseconds) { plat::SetClockOverride(true, milliseconds); }
  void AdvanceClock(uint32_t milliseconds) { plat::AdvanceClock(milliseconds); }
  void SetDate(int year, int month, int day, int hour = 12, int minute = 0);

  StageRecord& Stages() { return App().Stages().stage_record; }
  int32_t Stage() { return App().Stages().stage_record.stage; }
  int32_t SubState(int32_t stage) { return App().GetSubState(stage); }

 private:
  TempDir root_;
  std::string install_;
  mutable bool registered_ = false;
  uint32_t held_input_ = 0;
};

}  // namespace testing_support
