/*
 * Wraps one Xlib connection, held as void* and cast back by D, to find windows by title, inspect
 * them and send them input. Every method does nothing, or returns false or 0, when the connection
 * did not open. A process-wide handler that ignores X errors is installed before connecting.
 * Titles come from _NET_WM_NAME as UTF-8, falling back to WM_NAME.
 */
#include "tests/support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace testing_support {
namespace {

Display* D(void* d) {
  return static_cast<Display*>(d);
}

// A window can go away between the look-up and the use (the game closes, a box is answered):
// the request then fails, and the test carries on instead of being ended by Xlib.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

std::string TitleOf(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // Reads up to 1024 32-bit units typed UTF8_STRING; for 8-bit data count is the length in bytes.
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  // Only an empty result falls back to the older WM_NAME.
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
  }
  return title;
}

}  // namespace

XClient::XClient(const std::string& display) {
  // The handler is process-wide and stays installed after this object is gone.
  XSetErrorHandler(IgnoreError);
  display_ = XOpenDisplay(display.c_str());
}

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(D(display_));
}

unsigned long XClient::FindWindow(const std::string& part) {
  if (display_ == nullptr) return 0;
  Display* d = D(display_);
  Window root_return = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) {
    // XQueryTree lists children bottom first, so walking backwards makes the topmost match win;
    // unmapped windows are skipped.
    for (unsigned int i = n; i-- > 0 && found == 0;) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      if (TitleOf(d, children[i]).find(part) != std::string::npos) {
        found = children[i];
        continue;
      }
      // A window manager puts each window into a frame of its own.
      Window frame_root = 0, frame_parent = 0, *inside = nullptr;
      unsigned int m = 0;
      // Looks only one level into a frame's children.
      if (XQueryTree(d, children[i], &frame_root, &frame_parent, &inside, &m)) {
        for (unsigned int j = 0; j < m && found == 0; ++j) {
          if (TitleOf(d, inside[j]).find(part) != std::string::npos) found = inside[j];
        }
      }
      if (inside != nullptr) XFree(inside);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool XClient::WindowManagerRunning() {
  if (display_ == nullptr) return false;
  Display* d = D(display_);
  // With only_if_exists True, an atom nobody created gives None and no manager can have set it.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for exactly one window id on the root; the check window itself is not inspected.
  const bool named = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &after, &data) == Success &&
                     data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return named;
}

void XClient::MovePointer(unsigned long window, int32_t x, int32_t y) {
  if (display_ == nullptr) return;
  // A None source moves the pointer wherever it is; x and y are relative to the window's origin.
  XWarpPointer(D(display_), None, window, 0, 0, 0, 0, x, y);
  XFlush(D(display_));
}

void XClient::PressKey(unsigned long window, const char* keysym_name) {
  if (display_ == nullptr) return;
  Display* d = D(display_);
  XKeyEvent e{};
  e.display = d;
  e.window = window;
  e.root = DefaultRootWindow(d);
  e.subwindow = None;
  e.time = CurrentTime;
  e.same_screen = True;
  // An unknown keysym name gives NoSymbol and so keycode 0.
  e.keycode = XKeysymToKeycode(d, XStringToKeysym(keysym_name));
  e.type = KeyPress;
  // XSendEvent marks these as sent events; a client that ignores synthetic input will not react.
  XSendEvent(d, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  e.type = KeyRelease;
  XSendEvent(d, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  XFlush(d);
}

void XClient::RequestClose(unsigned long window) {
  if (display_ == nullptr) return;
  Display* d = D(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XFlush(d);
}

bool XClient::Geometry(unsigned long window, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  if (display_ == nullptr) return false;
  Display* d = D(display_);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return false;
  Window child = 0;
  int rx = 0, ry = 0;
  // Translating the origin to the root gives screen coordinates, where the attributes' x and y are
  // relative to the parent, such as a frame.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
  *x = rx;
  *y = ry;
  *w = a.width;
  *h = a.height;
  return true;
}

bool XClient::CaptureRoot(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint32_t>* pixels) {
  if (display_ == nullptr) return false;
  Display* d = D(display_);
  XImage* image =
      XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // Rows are packed without padding: pixel (col, row) lands at row * w + col, so w = 4 puts (1, 2)
  // at 9.
  pixels->resize(static_cast<size_t>(w) * h);
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t col = 0; col < w; ++col) {
      (*pixels)[static_cast<size_t>(row) * w + col] = 0xFF000000u | (XGetPixel(image, col, row) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace testing_support
