/*
 * Implements the application object's start-up, message loop and shut-down. InitInstance stores
 * the instance and, unless multiple instances are allowed, takes a named instance lock. When that
 * lock fails or is already held, it builds a message box text from the lock's failure kind and
 * refuses to start. Run and RunPeek both call InitInstance, then repeat one pump and one OnIdle
 * until quit_ is set, and finish with ExitInstance, which releases the lock. Run waits for each
 * message, while RunPeek returns at once when none waits, so its OnIdle turns keep running with no
 * input.
 */
#include "base/app.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_texts.h"
#include "base/error_reasons.h"
#include "base/reason_texts.h"
#include "platform/system/codepage.h"
#include "platform/system/instance_lock.h"
#include "platform/system/message_box.h"
#include "platform/window/window.h"

namespace {

constexpr char kDefaultApplicationName[] = "TallowmereDefaultAPP";
constexpr char kDefaultMutexName[] = "TallowmereDefaultMutex";

// Why the lock's file cannot serve, in the boxes' language; a name the system gives (a link's
// target) is shown as the system names it when Shift-JIS cannot hold it.
std::string LockFailureReason(const plat::InstanceLock& lock) {
  // 4200 bytes hold a reason format with a link target or error text inserted; snprintf truncates
  // a longer result instead of overrunning.
  char text[4200];
  switch (lock.failure()) {
    case plat::InstanceLock::Failure::kFolder:
      return reason_texts::kFolder;
    case plat::InstanceLock::Failure::kLink: {
      std::string target;
      if (!plat::Utf8ToCp932(lock.link_target(), &target)) target = lock.link_target();
      std::snprintf(text, sizeof text, reason_texts::kLink, target.c_str());
      return text;
    }
    case plat::InstanceLock::Failure::kCannotLock:
      std::snprintf(text, sizeof text, reason_texts::kCannotLock,
                    reason_texts::ErrorReason(lock.failure_error()).c_str());
      return text;
    case plat::InstanceLock::Failure::kCannotOpen:
      // A cannot-open failure with error 0 carries no system reason, so it falls through to the
      // unknown text, the same as kNone.
      if (lock.failure_error() != 0) return reason_texts::ErrorReason(lock.failure_error());
      break;
    case plat::InstanceLock::Failure::kNoOwnFolder:
      return reason_texts::kNotInOwnFolder;
    case plat::InstanceLock::Failure::kNone:
      break;
  }
  return reason_texts::kUnknown;
}

// What the person can do: remove what stands in the lock file's place, or, where the folder is at
// fault (locks refused, no room, a folder others control), name one that serves.
const char* LockFailureAdvice(const plat::InstanceLock& lock) {
  switch (lock.failure()) {
    case plat::InstanceLock::Failure::kFolder:
    case plat::InstanceLock::Failure::kLink:
      return app_texts::kLockFileRemove;
    case plat::InstanceLock::Failure::kCannotOpen:
      // A cannot-open failure blames the file only when the lock reports something standing in its
      // place; otherwise the person is asked to pick another folder.
      return lock.in_the_way() ? app_texts::kLockFileRemove : app_texts::kLockFolderChoose;
    case plat::InstanceLock::Failure::kCannotLock:
    case plat::InstanceLock::Failure::kNoOwnFolder:
    case plat::InstanceLock::Failure::kNone:
      break;
  }
  return app_texts::kLockFolderChoose;
}

// A null src takes the fallback; the result is always terminated and cut to 255 characters.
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
  // With multiple instances allowed, no lock is taken and no box can appear; start-up always
  // succeeds.
  if (allow_multiple_instances_) return true;
  switch (mutex_.Acquire(mutex_name_)) {
    case plat::InstanceLock::Result::kAcquired:
      return true;
    case plat::InstanceLock::Result::kFailed: {
      // The person is told which file, why it cannot serve, and what would help.
      std::string file;
      if (!plat::Utf8ToCp932(mutex_.FailedFile(), &file)) file = mutex_.FailedFile();
      const std::string reason = LockFailureReason(mutex_);
      const char* advice = LockFailureAdvice(mutex_);
      std::string text(sizeof app_texts::kLockFileUnusable + file.size() + reason.size() + std::strlen(advice), '\0');
      const int n =
          std::snprintf(text.data(), text.size(), app_texts::kLockFileUnusable, file.c_str(), reason.c_str(), advice);
      // A negative snprintf result (a format error) leaves an empty text instead of a wrapped huge
      // size.
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
      plat::ShowMessageBox(text.c_str(), app_texts::kLockFileCaption, plat::MessageBoxType::kOk);
      return false;
    }
    // A lock held by another running copy falls through to the already-running box below.
    case plat::InstanceLock::Result::kAlreadyHeld:
      break;
  }
  char text[1024];
  // application_name_ is always terminated by CopyName, and the 1024-byte buffer truncates a
  // longer message.
  std::snprintf(text, sizeof text, app_texts::kAlreadyRunning, application_name_);
  plat::ShowMessageBox(text, app_texts::kAlreadyRunningCaption, plat::MessageBoxType::kOk);
  return false;
}

int CApp::ExitInstance() {
  mutex_.Release();
  return 0;
}

bool CApp::PumpMessage() {
  plat::WindowMessage m;
  // A false answer marks the quit message, which is not dispatched; the flag ends Run's loop after
  // one more OnIdle.
  if (!plat::GetMessage(&m)) {
    quit_ = 1;
    return false;
  }
  plat::DispatchMessage(m);
  return true;
}

bool CApp::PeekPumpMessage() {
  plat::WindowMessage m;
  // When no message waits this returns at once, so RunPeek's loop goes straight on to OnIdle
  // without blocking.
  if (!plat::PeekMessage(&m, true)) return false;
  if (m.message == plat::kMsgQuit) {
    quit_ = 1;
    return true;
  }
  plat::DispatchMessage(m);
  return true;
}

// Does nothing here; RunPeek calls it on every turn, so an override runs repeatedly even when no
// message arrives.
void CApp::OnIdle() {}

int CApp::Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) {
  // A refused start answers -1 before any loop, and ExitInstance is skipped.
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
