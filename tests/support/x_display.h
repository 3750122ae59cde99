// A private X server (Xvfb) for tests that need a real window, an SDL window on it, and reading
// the screen back with xwd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  static bool Installed();
  // Starts Xvfb on a free display number with one screen of w x h, 24-bit, and points DISPLAY
  // and SDL_VIDEODRIVER at it. False when it ends first, or hangs: it has not come up after a
  // minute of its own time (a busy machine's delay left out); either is said on stderr. The server's
  // end first ends what the process runs on it (see ResetProcessState) and restores both.
  bool Start(int32_t w, int32_t h);
  const std::string& display() const { return display_; }
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::optional<std::string> display_before_, driver_before_;
};

// A small window manager (evilwm: it frames windows, gives the focus and carries full-screen
// requests out) on `display`, ended with the object. Available() is false where it is not
// installed; Start() is false when it did not name itself on the display within two seconds.
class WindowManager {
 public:
  WindowManager() = default;
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  static bool Available();
  bool Start(const std::string& display);

 private:
  int pid_ = -1;
};

// The whole screen as 0xFFRRGGBB pixels; false when xwd fails.
bool CaptureScreen(const std::string& display, int32_t* w, int32_t* h, std::vector<uint32_t>* pixels);

// An SDL window at (x, y) with a client area of w x h, shown; null on failure. The handle is the
// SDL_Window*, as the window module hands it to the device.
void* CreateTestWindow(int32_t x, int32_t y, int32_t w, int32_t h);
void DestroyTestWindow(void* window);
// Processes window-system events for up to ms milliseconds, or until the client area is w x h.
void WaitForWindowSize(void* window, int32_t w, int32_t h, int ms);
void GetTestWindowPosition(void* window, int32_t* x, int32_t* y);

// What a person does on the display, through xdotool (the X server's test extension: the events
// are real ones, going to the window with the keyboard focus or under the pointer); `arguments`
// are xdotool's, e.g. "key Down" or "mousemove 10 20 click 1". True when it succeeded.
bool HaveXdotool();
bool Xdotool(const std::string& display, const std::string& arguments);

// Runs body in a child process that ends without running exit handlers, so the window system's
// libraries never leave their process-lifetime state in the test process. True when body recorded
// no test failure (its failure messages are printed as they happen).
bool RunInChildProcess(void (*body)());

}  // namespace testing_support
