/*
 * Runs a private virtual X server and helpers for display tests. XvfbServer forks the server,
 * reads the display number it writes back through a pipe under a guard counting the server's own
 * time, then points DISPLAY and SDL_VIDEODRIVER at it; its destructor resets process state,
 * restores both and stops the server. The other functions capture the screen from an xwd dump,
 * make an SDL test window, start a window manager, drive xdotool, and run a test body in a forked
 * child.
 */
#include "tests/support/x_display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/process_reset.h"
#include "tests/support/program_starts.h"
#include "tests/support/watched_run.h"
#include "tests/support/x_client.h"

namespace testing_support {

namespace {

// Far above the second or so a start takes.
constexpr int kStartGuardS = 60;

std::optional<std::string> VariableValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void RestoreVariable(const char* name, const std::optional<std::string>& value) {
  // An absent value unsets the variable, so one that did not exist before does not come back
  // empty.
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

bool XvfbServer::Installed() {
  return OnPath("Xvfb");
}

bool XvfbServer::Start(int32_t w, int32_t h) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    // The read end stays with the parent; the write end's number is passed as -displayfd.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    std::freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  // Closing the parent's write end lets read return 0 once the server exits, which ends the wait.
  close(fds[1]);
  // Xvfb writes the display number it chose once it accepts connections: about a second on an
  // idle machine, many on a busy one. The guard against a server that hangs counts its own time.
  OwnClock clock(pid);
  std::string number;
  bool named = false, ended = false;
  int poll_error = 0;
  pollfd p{fds[0], POLLIN, 0};
  // Collects one byte at a time until the newline that ends the number: "99\n" gives ":99".
  while (!named && !ended && clock.Seconds() < kStartGuardS) {
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno != EINTR) {
      poll_error = errno;
      break;
    }
    // A 100 ms timeout with no data loops back to recheck the guard.
    if (ready <= 0) continue;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n == 1 && c != '\n') number += c;
    named = n == 1 && c == '\n';
    ended = n == 0 || (n < 0 && errno != EINTR);
  }
  close(fds[0]);
  // A bare newline also fails, since number stays empty.
  if (!named || number.empty()) {
    const std::string why = poll_error != 0 ? std::string("could not be waited for: ") + std::strerror(poll_error)
                            : ended         ? "ended before it named its display"
                                    : "named no display within " + std::to_string(kStartGuardS) + " s of its own time";
    std::fprintf(stderr, "Xvfb %s\n", why.c_str());
    return false;
  }
  display_ = ":" + number;
  // Saved before being overwritten, for the destructor to put back.
  display_before_ = VariableValue("DISPLAY");
  driver_before_ = VariableValue("SDL_VIDEODRIVER");
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return true;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    // What was opened on this display (the game, the window layer's connection) ends while the
    // server still answers, and the next test finds the display it names itself.
    ResetProcessState();
    RestoreVariable("DISPLAY", display_before_);
    RestoreVariable("SDL_VIDEODRIVER", driver_before_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool CaptureScreen(const std::string& display, int32_t* w, int32_t* h, std::vector<uint32_t>* pixels) {
  const std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string data;
  char buffer[65536];
  // Signals (the window system's timers) may interrupt the reads; carry on after them.
  for (;;) {
    const ssize_t n = read(fileno(pipe), buffer, sizeof(buffer));
    if (n > 0) {
      data.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  const int rc = pclose(pipe);
  // The header fields read below all lie within the first 80 bytes, so shorter data is refused.
  if (rc != 0 || data.size() < 100) {
    std::fprintf(stderr, "xwd failed: status %d, %zu bytes\n", rc, data.size());
    return false;
  }
  // Header fields are read as 32-bit big-endian words by index: field(4) reads bytes 16 to 19 as
  // the width.
  auto field = [&](int i) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + i * 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  };
  const uint32_t header = field(0), width = field(4), height = field(5), byte_order = field(7);
  const uint32_t bits_per_pixel = field(11), bytes_per_line = field(12), colours = field(19);
  // Pixels start after the header and its 12-byte colour entries: a header size of 100 with 2
  // colours puts the first pixel at 124.
  const size_t start = header + size_t{colours} * 12;
  const uint32_t pixel_bytes = bits_per_pixel / 8;
  // Only 3- and 4-byte pixels are accepted, and the data must hold every row at its full stride.
  if ((pixel_bytes != 3 && pixel_bytes != 4) || data.size() < start + size_t{bytes_per_line} * height) {
    std::fprintf(stderr, "xwd: %u bits per pixel, %zu bytes\n", bits_per_pixel, data.size());
    return false;
  }
  pixels->resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p =
          reinterpret_cast<const uint8_t*>(data.data()) + start + size_t{y} * bytes_per_line + x * pixel_bytes;
      const uint8_t* last = p + pixel_bytes - 1;
      // Byte order 0 takes the first three bytes, least significant first, otherwise the last
      // three, most significant first: pixel bytes 11 22 33 44 give 0x332211 and 0x223344.
      const uint32_t v =
          byte_order == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16)) : (last[0] | (last[-1] << 8) | (last[-2] << 16));
      (*pixels)[size_t{y} * width + x] = 0xFF000000u | v;
    }
  }
  *w = static_cast<int32_t>(width);
  *h = static_cast<int32_t>(height);
  return true;
}

void* CreateTestWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The private server has no session bus; without one SDL's video keeps no bus state behind
  // (the leak checker would report it).
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_Window* window = SDL_CreateWindow("test", x, y, w, h, SDL_WINDOW_SHOWN);
  // Waits up to 500 ms for the window to reach the asked size.
  if (window != nullptr) WaitForWindowSize(window, w, h, 500);
  return window;
}

void DestroyTestWindow(void* window) {
  if (window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
  // SDL_Quit, not only the subsystem: it also closes the session-bus connection video opened.
  SDL_Quit();
}

void WaitForWindowSize(void* window, int32_t w, int32_t h, int ms) {
  const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
  for (;;) {
    SDL_Event e;
    // Drains pending events so size changes are processed before the size is read.
    while (SDL_PollEvent(&e)) {
    }
    int cw = 0, ch = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &cw, &ch);
    // Stops at the deadline, or on a matching size once at most 400 ms remain: with ms = 500, a
    // match counts from about 100 ms on, and an earlier one keeps polling.
    if ((cw == w && ch == h && SDL_GetTicks() + 400 >= end) || SDL_GetTicks() >= end) break;
    SDL_Delay(10);
  }
}

void GetTestWindowPosition(void* window, int32_t* x, int32_t* y) {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &wx, &wy);
  *x = wx;
  *y = wy;
}

bool HaveXdotool() {
  return OnPath("xdotool");
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool WindowManager::Available() {
  return OnPath("evilwm");
}

bool WindowManager::Start(const std::string& display) {
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stderr);
    ::setenv("DISPLAY", display.c_str(), 1);
    // Xvfb has the built-in "fixed" font only.
    execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
    _exit(127);
  }
  XClient x(display);
  // Polls for the check window up to 100 times 20 ms, about 2 s, then asks once more for the
  // answer.
  for (int i = 0; i < 100 && !x.WindowManagerRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return x.WindowManagerRunning();
}

bool Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool RunInChildProcess(void (*body)()) {
  // Flushes first so buffered output is not written twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the child's exit handlers and static destructors; any test failure in the body
    // becomes exit status 1.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // True only when the child exited normally with 0; a crash or a signal gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
