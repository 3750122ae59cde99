// CApp: the base of the application object. It remembers the instance, guards against a second
// running copy with a named lock, and offers the message pumps and two ready-made run loops.
#pragma once

#include <cstdint>

#include "platform/system/instance_lock.h"

class CApp {
 public:
  // Null names take the defaults.
  explicit CApp(const char* application_name = nullptr, const char* mutex_name = nullptr);
  virtual ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  virtual uintptr_t GetInstance() const { return instance_; }
  virtual int Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command);
  virtual int RunPeek(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command);
  // Takes the single-instance lock; a second copy is told so and refused.
  virtual bool InitInstance(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command);
  // Gives the lock back; answers 0.
  virtual int ExitInstance();
  // Waits for one message and dispatches it; false (and the quit flag set) on the quit message.
  virtual bool PumpMessage();
  // Dispatches one waiting message; false when none waits. The quit message sets the quit flag
  // and answers true without being dispatched.
  virtual bool PeekPumpMessage();
  virtual void OnIdle();

  bool IsQuitting() const { return quit_ != 0; }

 protected:
  uintptr_t instance_ = 0;
  plat::InstanceLock mutex_;
  char application_name_[256];
  char mutex_name_[256];
  uint8_t quit_ = 0;  // main thread only
  uint8_t allow_multiple_instances_ = 0;
};
