// A test's own connection to an X server, to do to another process's windows what a person
// does: move the pointer, press keys, close a window through its close button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  // A top-level window (or one a window manager framed) whose title (UTF-8) contains `part`; 0
  // when none.
  unsigned long FindWindow(const std::string& part);
  // Moves the pointer to a point of the window (the server reports the motion as real).
  void MovePointer(unsigned long window, int32_t x, int32_t y);
  // Presses and releases a key (an X keysym name such as "Return", "Escape", "space", "Down").
  void PressKey(unsigned long window, const char* keysym_name);
  // Asks the window to close, as its title bar's close button does.
  void RequestClose(unsigned long window);
  // Where the window's client area is on the screen, and its size.
  bool Geometry(unsigned long window, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
  // Whether a window manager has named itself on the root window (its check window).
  bool WindowManagerRunning();
  // The screen's pixels in a rectangle, 0xFFRRGGBB (faster than a whole-screen dump).
  bool CaptureRoot(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint32_t>* pixels);

 private:
  void* display_ = nullptr;
};

}  // namespace testing_support
