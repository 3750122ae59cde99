// Start-up, exit and teardown of the application object. Every step of the start-up is listed in
// its place.
#include <cstdio>
#include <string>
#include <thread>

#include "base/debug_trace.h"
#include "base/random.h"
#include "engine/app/graphics_texts.h"
#include "engine/app/ini_config.h"
#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/app/texts.h"
#include "engine/data/save_texts.h"
#include "engine/sound/sound_texts.h"
#include "platform/system/atomic_file.h"
#include "platform/system/clock.h"
#include "platform/system/frame_timer.h"
#include "platform/system/message_box.h"
#include "platform/system/termination.h"

namespace {

constexpr const char* kCursorFiles[3] = {"cur_norm.cur", "cur_press.cur", "cross.cur"};
constexpr uint32_t kFramePeriodMs = 16;
constexpr uint32_t kExitRenderWaitMs = 1000;

}  // namespace

void CMorvane::LoadCursors() {
  for (int i = 0; i < 3; ++i) graphics_.cursors[i] = plat::LoadCursorFromFile(kCursorFiles[i]);
  ReportPassedOverFile();
}

bool CMorvane::StartFrameTimer() {
  frame_timer_id_ = plat::StartPeriodicTimer(kFramePeriodMs, &frame_event_);
  return frame_timer_id_ != 0;
}

void CMorvane::StopFrameTimer() {
  if (frame_timer_id_ == 0) return;
  plat::StopPeriodicTimer(frame_timer_id_);
  frame_timer_id_ = 0;
}

bool CMorvane::InitInstance(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  return Init(instance, previous, command_line, show_command);
}

// The start-up sequence; false ends the program (the failing step has shown its box).
bool CMorvane::Init(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  if (!CApp::InitInstance(instance, previous, command_line, show_command)) return false;

  // The graphics runtime: OK ends start-up, Cancel tries on all the same.
  if (!graphics_.d3d.CheckD3DXVersion() && plat::ShowMessageBox(texts::kRuntimeUnsupported, texts::kRuntimeCaption,
                                                                plat::MessageBoxType::kOkCancel) == plat::kAnswerOk) {
    return false;
  }

  // Cursors come from the folder the program was started in.
  input_.cursor_kind = 0;
  LoadCursors();

  if (!InitFolders()) {
    ErrorBox(texts::kInitFailed);
    return false;
  }
  if (!LoadSettings()) {
    ErrorBox(texts::kSettingsFailed);
    return false;
  }

  // The screen-part rectangles; without them start-up goes on.
  ui_.rect_manager.Load("data\\chip.def", nullptr);
  if (!LoadFileTables()) {
    // The box names the archive and why, whatever form its fault takes.
    const std::string reason =
        TableFileFailureReason(resource_texts::kTableArchive, scenario_.resource_tables.unread_file.c_str());
    char text[640];
    std::snprintf(text, sizeof text, save_texts::kFileFailureBox, resource_texts::kFileTablesFailed,
                  resource_texts::kTableArchive, reason.c_str());
    ErrorBox(text);
    return false;
  }

  scenario_.run_start_time = plat::GetTickCount();
  SeedRandom(plat::GetTickCount());

  // The system data: loaded (defaults when nothing good is found) and written back at once.
  LoadSysSave(nullptr);
  SaveSysSave(nullptr);

  if (main_wnd_.Create(instance, scenario_.ini_config.screen_width, scenario_.ini_config.screen_height) == 0) {
    ErrorBox(texts::kMainWindowFailed);
    return false;
  }
  main_wnd_.SetMoveLimit(scenario_.ini_config.movelimit);
  main_wnd_.ShowWindow(plat::kShowDefault);
  main_wnd_.UpdateWindow();
  main_wnd_.SetActiveWindow();
  main_wnd_.SetForegroundWindow();

  (this->*Screens().make_cg_table)();

  plat::DetachInputMethod(main_wnd_.GetSafeHwnd());

  if (!InitGraphics()) {
    ErrorBox(graphics_texts::kGraphicsFailed);
    return false;
  }

  if (!InitSound()) {
    ErrorBox(sound_texts::kSoundInitFailed);
    return false;
  }

  if (!InitInput()) {
    ErrorBox(texts::kInputFailed);
    return false;
  }

  // The scenario archive (logged as "シナリオパックファイル名: data.fpk").
  scenario_.script.SetArchive("data.fpk");

  InitEffects();

  frame_counter_.store(0);
  StartFrameTimer();  // without a timer the run loop only pumps messages
  ResetStageState();
  return true;
}

// After the run loop: writes what must be kept, stops the timer, waits (bounded) for the render
// thread. Answers 0.
int CMorvane::Exit() {
  const uint64_t writes_before_exit = plat::WritesBegun();
  // A request to end waits for this write however slow the disk (up to its guard).
  plat::NoteExitWriteBegun();
  SaveSysSave(nullptr);
  plat::NoteExitWritten();
  StopFrameTimer();
  const uint32_t deadline = plat::GetTickCount() + kExitRenderWaitMs;
  while (handoff_.render_busy.load() != 0 && static_cast<int32_t>(deadline - plat::GetTickCount()) > 0) {
    std::this_thread::yield();
  }
  // What the way out did after the system's request, counted here rather than timed by whoever
  // watches: a wait for a voice, a fade or a question shows as frames, a save as a write begun
  // before the exit write.
  if (stages_.request_taken_frame >= 0) {
    DebugTrace("INFO: ended on request: %lld frames and %llu writes after it, then the exit write (%u frames in all)\n",
               static_cast<long long>(frame_counter_.load() - stages_.request_taken_frame),
               static_cast<unsigned long long>(writes_before_exit - stages_.writes_at_request), frame_counter_.load());
  }
  return 0;
}

// Releases every device-backed object; harmless when run again.
void CMorvane::DestroyObjects() {
  DebugLog(texts::kLogTeardown);
  WaitRenderIdle();
  StopFrameTimer();
  // In this order; each release finds its object already released when the teardown runs again.
  graphics_.kg_manager.ReleaseAll();
  for (CVMRVideo& video : graphics_.videos) video.Close();
  for (CDD9Surface& surface : graphics_.surfaces) surface.Release();
  for (CDD9Texture& texture : graphics_.textures) texture.Release();
  graphics_.d3d.Release();
  sound_.music_channel.Release();
  sound_.se_channel.Release();
  sound_.voice_channel.Release();
  sound_.se2_channel.Release();
  sound_.sound_device.Delete();
  input_.mouse.Release();
  input_.keyboard.Release();
}
