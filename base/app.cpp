#include "base/app.h"

#include <cstdio>
#include <cstring>

#include "platform/system/message_box.h"
#include "platform/window/window.h"

namespace {

constexpr char kDefaultApplicationName[] = "TallowmereDefaultAPP";
constexpr char kDefaultMutexName[] = "TallowmereDefaultMutex";
// "%s\nは既に実行されています\n複数起動することはできません"
constexpr char kAlreadyRunning[] =
    "%s\n\x82\xCD\x8A\xF9\x82\xC9\x8E\xC0\x8Ds\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n\x95\xA1\x90\x94"
    "\x8BN\x93\xAE\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// "多重起動エラー"
constexpr char kAlreadyRunningCaption[] =
    "\x91\xBD\x8F"
    "d\x8BN\x93\xAE\x83G\x83\x89\x81[";

void CopyName(char (&dst)[256], const char* src, const char* fallback) {
  std::snprintf(dst, sizeof dst, "%s", src != nullptr ? src : fallback);
}

}  // namespace

CApp::CApp(const char* application_name, const char* mutex_name) {
  CopyName(application_name_, application_name, kDefaultApplicationName);
  CopyName(mutex_name_, mutex_name, kDefaultMutexName);
}

CApp::~CApp() = default;

bool CApp::InitInstance(uintptr_t instance, uintptr_t, const char*, int) {
  instance_ = instance;
  if (allow_multiple_instances_) return true;
  switch (mutex_.Acquire(mutex_name_)) {
    case plat::InstanceLock::Result::kAcquired:
      return true;
    case plat::InstanceLock::Result::kFailed:
      return false;
    case plat::InstanceLock::Result::kAlreadyHeld:
      break;
  }
  char text[1024];
  std::snprintf(text, sizeof text, kAlreadyRunning, application_name_);
  plat::ShowMessageBox(text, kAlreadyRunningCaption, plat::MessageBoxType::kOk);
  return false;
}

int CApp::ExitInstance() {
  mutex_.Release();
  return 0;
}

bool CApp::PumpMessage() {
  plat::WindowMessage m;
  if (!plat::GetMessage(&m)) {
    quit_ = 1;
    return false;
  }
  plat::DispatchMessage(m);
  return true;
}

bool CApp::PeekPumpMessage() {
  plat::WindowMessage m;
  if (!plat::PeekMessage(&m, true)) return false;
  if (m.message == plat::kMsgQuit) {
    quit_ = 1;
    return true;
  }
  plat::DispatchMessage(m);
  return true;
}

void CApp::OnIdle() {}

int CApp::Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  if (!InitInstance(instance, previous, command_line, show_command)) return -1;
  while (!quit_) {
    PumpMessage();
    OnIdle();
  }
  return ExitInstance();
}

int CApp::RunPeek(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  if (!InitInstance(instance, previous, command_line, show_command)) return -1;
  while (!quit_) {
    PeekPumpMessage();
    OnIdle();
  }
  return ExitInstance();
}
