// Fatal signals (segmentation fault, bus error, illegal instruction, floating-point exception,
// abort) caught on an alternate stack, and the few async-signal-safe operations a crash report may
// use from inside the handler: no allocation, no locks, no stdio.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The general registers of the faulting thread, in the order of kCrashRegisterNames.
inline constexpr int kCrashRegisterCount = 17;
extern const char* const kCrashRegisterNames[kCrashRegisterCount];

struct CrashContext {
  int signal = 0;
  uint64_t registers[kCrashRegisterCount] = {};
  uint64_t stack_pointer = 0;
  uint64_t frame_pointer = 0;
  uint64_t instruction_pointer = 0;
};

// Runs on the alternate stack with every fatal signal blocked, so a fault inside it ends the
// process at once.
using CrashHandler = void (*)(const CrashContext& context);

// Installs the handler for the calling thread's fatal signals (and every other thread's, which run
// it on their own stack). After the handler, box_argv (a program and its arguments, kept by the
// caller for the life of the process; null for none) is run as a separate process and waited for,
// then the process ends with status 128 + the signal number. A second fault on another thread
// while one is being reported waits for the first to end the process. The box's process ends with
// this one, however this one ends.
bool InstallCrashHandler(CrashHandler handler, const char* const* box_argv);

// From any thread, async-signal-safe: whether a crash report has begun (nothing else is served any
// more), and whether its box is up.
bool CrashReportRunning();
bool CrashBoxShowing();
// Ends the box's process, if one is up, and leaves this process to be ended by the caller: the
// reporting thread no longer ends it. For a signal that ends the program while the box is up.
void EndCrashBox();

// Copies size bytes from address into out; false, leaving out undefined, when any byte of them
// cannot be read.
bool CrashReadMemory(uint64_t address, void* out, size_t size);

// Local time without the time-zone lock: the offset from UTC is the one in force when the handler
// was installed.
struct CrashTime {
  unsigned year, month, day, hour, minute, second, millisecond;
};
void CrashLocalTime(CrashTime* out);

}  // namespace plat
