// The application object itself: the global, its construction, the error box and the wait for
// the render thread.
#include "engine/app/ini_config.h"
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "engine/app/version.h"
#include "platform/system/message_box.h"
#include "platform/system/trace.h"

CMorvane theApp;

CMorvane* GetMorvane() {
  return &theApp;
}

// The records whose parts report errors route them into the application's box.
GraphicsObjects::GraphicsObjects() : kg_manager{[](const char* text) { GetMorvane()->ErrorBox(text); }} {}

ScenarioState::ScenarioState()
    : script_flags{&persistent_cells, [](const char* text) { GetMorvane()->ErrorBox(text); }},
      script{[](const char* text) { GetMorvane()->ErrorBox(text); }} {}

UiObjects::UiObjects()
    : animation_reader{[](const char* text) { GetMorvane()->ErrorBox(text); },
                       [](const char* text) { GetMorvane()->DebugLog(text); }} {}

CMorvane::CMorvane() : CApp(nullptr, nullptr) {
  std::snprintf(application_name_, sizeof application_name_, "%s", texts::kApplicationName);
  std::snprintf(mutex_name_, sizeof mutex_name_, "%s", texts::kMutexName);
  product_version_ = static_cast<int32_t>((kProductVersion[0] & 0xFFu) | ((kProductVersion[1] & 0xFFu) << 8) |
                                          ((kProductVersion[2] & 0xFFu) << 16) |
                                          (static_cast<uint32_t>(kProductVersion[3] & 0xFFu) << 24));
}

// A timer still running at exit (start-up succeeded but the loop never ended) must stop before
// the event it sets goes away.
CMorvane::~CMorvane() {
  StopFrameTimer();
  // The render thread reads members that go before the thread object itself.
  StopRenderThread();
}

// A modal error box (caption kErrorCaption) owned by the main window when it exists.
int CMorvane::ErrorBox(const char* text) {
  // The box tells what failed; the file in the way, when one was, is named beside it.
  ReportPassedOverFile();
  if (main_wnd_.GetSafeHwnd() != 0) {
    return main_wnd_.MessageBox(text, texts::kErrorCaption, plat::MessageBoxType::kOk);
  }
  return plat::ShowMessageBox(text, texts::kErrorCaption, plat::MessageBoxType::kOk);
}

// Returns once the render thread has finished its frame.
void CMorvane::WaitRenderIdle() {
  // Sleeps until the render thread clears the flag, rather than taking a core it may need.
  for (uint8_t busy = handoff_.render_busy.load(); busy != 0; busy = handoff_.render_busy.load())
    handoff_.render_busy.wait(busy);
}

// Acquires or releases the input devices as the window is activated or deactivated.
void CMorvane::SetInputActive(uint32_t activation_state, plat::WindowHandle) {
  switch (activation_state & 0xFFFFu) {
    case plat::kActivateInactive:
      input_.keyboard.Unacquire();
      input_.mouse.Unacquire();
      break;
    case plat::kActivateActive:
      input_.keyboard.Acquire();
      input_.mouse.Acquire();
      break;
    default:  // a click activation leaves the devices as they are
      break;
  }
}

// The one-text log of the start-up steps and the loaders' failures: on the development trace only.
void CMorvane::DebugLog(const char* text) {
  if (text != nullptr) plat::WriteTrace(text);
}

bool CMorvane::ShowHudExtra(bool show) {
  if (show) {
    bool busy = IsHudExtraBusy(false);
    if (busy) OpenHudExtra();
    return busy;
  }
  CloseHudExtra();
  return false;
}

plat::CursorHandle CMorvane::GetCursorHandle() const {
  return input_.cursor_kind >= 0 && input_.cursor_kind < 3 ? graphics_.cursors[input_.cursor_kind] : 0;
}
