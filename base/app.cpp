#include "base/app.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/codepage.h"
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

// "多重起動を確かめるファイルが使えません\nファイル: %s\n理由: %s\nこのファイルを削除してから起動し直してください"
constexpr char kLockFileUnusable[] =
    "\x91\xBD\x8F"
    "d\x8BN\x93\xAE\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xE9\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1\n\x83t\x83@\x83"
    "C\x83\x8B: %s\n\x97\x9D\x97R: %s\n\x82\xB1\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x8BN\x93\xAE\x82\xB5\x92\xBC\x82\xB5\x82\xC4\x82"
    "\xAD\x82\xBE\x82\xB3\x82\xA2";
// "起動エラー"
constexpr char kLockFileCaption[] = "\x8BN\x93\xAE\x83G\x83\x89\x81[";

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
    case plat::InstanceLock::Result::kFailed: {
      // Something in the lock file's place (a folder, a link to nowhere): the person is told which
      // file to remove; the reasons of the lock are plain ASCII.
      std::string file;
      if (!plat::Utf8ToCp932(mutex_.FailedFile(), &file)) file = mutex_.FailedFile();
      std::string text(sizeof kLockFileUnusable + file.size() + mutex_.FailureReason().size(), '\0');
      const int n =
          std::snprintf(text.data(), text.size(), kLockFileUnusable, file.c_str(), mutex_.FailureReason().c_str());
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
      plat::ShowMessageBox(text.c_str(), kLockFileCaption, plat::MessageBoxType::kOk);
      return false;
    }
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
