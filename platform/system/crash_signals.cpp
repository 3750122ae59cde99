// Fatal-signal handling over sigaction and sigaltstack; the process is ended with _exit so that no
// destructor or atexit handler runs in the broken state.
#include "platform/system/crash_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

extern char** environ;

namespace plat {

const char* const kCrashRegisterNames[kCrashRegisterCount] = {"rax", "rbx", "rcx", "rdx", "rsi", "rdi",
                                                              "rbp", "rsp", "rip", "r8",  "r9",  "r10",
                                                              "r11", "r12", "r13", "r14", "r15"};

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Big enough for the report writer's few hundred bytes of locals and the box start.
constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) char g_alt_stack[kAltStackSize];

CrashHandler g_handler = nullptr;
const char* const* g_box_argv = nullptr;
std::atomic<bool> g_reporting{false};
// The box's process while it is up and not yet waited for; whoever takes it out (the reporting
// thread when the box ends, EndCrashBox) owns it, so no process that took its number is signalled.
std::atomic<pid_t> g_box_pid{0};
long g_utc_offset_seconds = 0;
// Memory is probed by letting the kernel copy it into a pipe: an unreadable byte fails the write
// with EFAULT instead of faulting.
int g_probe_pipe[2] = {-1, -1};

void FillContext(int signal_number, const void* raw, CrashContext* context) {
  context->signal = signal_number;
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(raw);
  const greg_t* g = uc->uc_mcontext.gregs;
  const int order[kCrashRegisterCount] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI,
                                          REG_RBP, REG_RSP, REG_RIP, REG_R8,  REG_R9,  REG_R10,
                                          REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
  for (int i = 0; i < kCrashRegisterCount; ++i) context->registers[i] = static_cast<uint64_t>(g[order[i]]);
  context->frame_pointer = static_cast<uint64_t>(g[REG_RBP]);
  context->stack_pointer = static_cast<uint64_t>(g[REG_RSP]);
  context->instruction_pointer = static_cast<uint64_t>(g[REG_RIP]);
#else
  (void)raw;
#endif
}

void RunBox() {
  if (g_box_argv == nullptr || g_box_argv[0] == nullptr) return;
  const pid_t parent = getpid();
  // _Fork runs no atfork handlers, so it is safe here where fork is not.
  const pid_t pid = _Fork();
  if (pid < 0) return;
  if (pid == 0) {
    // The box goes with the program, whatever ends it (a signal, a kill): no orphan stays on
    // screen. The parent may already be gone before the request was made.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(g_box_argv[0], const_cast<char* const*>(g_box_argv), environ);
    _exit(127);
  }
  g_box_pid.store(pid);
  // Waited for without taking the process out, so its number stays this program's until it is
  // known who owns it.
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  if (g_box_pid.exchange(0) == 0) {
    // EndCrashBox took it: the program is being ended by a signal, not by this report.
    for (;;) pause();
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void OnFatalSignal(int signal_number, siginfo_t*, void* raw) {
  if (g_reporting.exchange(true)) {
    // Another thread is reporting; it ends the process.
    for (;;) pause();
  }
  CrashContext context;
  FillContext(signal_number, raw, &context);
  if (g_handler != nullptr) g_handler(context);
  RunBox();
  _exit(128 + signal_number);
}

}  // namespace

bool CrashReportRunning() {
  return g_reporting.load();
}

bool CrashBoxShowing() {
  return g_box_pid.load() != 0;
}

void EndCrashBox() {
  const pid_t pid = g_box_pid.exchange(0);
  if (pid > 0) kill(pid, SIGKILL);
}

bool InstallCrashHandler(CrashHandler handler, const char* const* box_argv) {
  g_handler = handler;
  g_box_argv = box_argv;
  if (g_probe_pipe[0] < 0 && pipe2(g_probe_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_probe_pipe[0] = g_probe_pipe[1] = -1;
  }
  tzset();
  time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) != nullptr) g_utc_offset_seconds = local.tm_gmtoff;

  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) sigaddset(&action.sa_mask, s);
  for (int s : kFatalSignals) {
    if (sigaction(s, &action, nullptr) != 0) return false;
  }
  return true;
}

bool CrashReadMemory(uint64_t address, void* out, size_t size) {
  if (g_probe_pipe[1] < 0 || size == 0 || size > 4096) return false;
  // The raw system call: a checking library's wrapper of write would itself read the memory.
  const auto written = static_cast<ssize_t>(syscall(SYS_write, g_probe_pipe[1], address, size));
  // Whatever reached the pipe is taken out again, so the next probe starts empty.
  size_t got = 0;
  if (written > 0) {
    while (got < static_cast<size_t>(written)) {
      const ssize_t n = read(g_probe_pipe[0], static_cast<char*>(out) + got, static_cast<size_t>(written) - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  return written == static_cast<ssize_t>(size) && got == size;
}

void CrashLocalTime(CrashTime* out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t seconds = static_cast<int64_t>(now.tv_sec) + g_utc_offset_seconds;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from a day count (proleptic Gregorian), without any library call.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  out->year = static_cast<unsigned>(year);
  out->month = static_cast<unsigned>(month);
  out->day = static_cast<unsigned>(day);
  out->hour = static_cast<unsigned>(rest / 3600);
  out->minute = static_cast<unsigned>(rest / 60 % 60);
  out->second = static_cast<unsigned>(rest % 60);
  out->millisecond = static_cast<unsigned>(now.tv_nsec / 1000000);
}

}  // namespace plat
