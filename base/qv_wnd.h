// CQVWnd: a thin object over one window of the window layer. It registers its class, creates the
// window with a client area of a given size centred on the screen, binds itself to the window and
// routes the messages the engine cares about to virtual handlers of their own.
#pragma once

#include <cstdint>

#include "platform/system/message_box.h"
#include "platform/window/window.h"

class CQVWnd {
 public:
  CQVWnd();
  // Does not destroy the window: the object and its window live apart.
  virtual ~CQVWnd();
  CQVWnd(const CQVWnd&) = delete;
  CQVWnd& operator=(const CQVWnd&) = delete;

  // Creates from the caller's parameters; an already registered class counts as failure.
  virtual plat::WindowHandle CreateEx(plat::WindowCreateParams& params);
  // Creates a top-level window whose client area is width x height, centred on the screen
  // (plat::kUseDefault as width lets the window layer choose). With a window already bound,
  // answers it and creates nothing.
  virtual plat::WindowHandle Create(uintptr_t instance, int32_t width, int32_t height);
  virtual bool Attach(plat::WindowHandle window);
  virtual bool DestroyWindow();
  virtual plat::WindowHandle GetSafeHwnd() const { return window_; }

  // The window's icons by kind (plat::kIconSmall, plat::kIconBig); SetIcon answers the one before.
  virtual uintptr_t GetIcon(uintptr_t kind);
  virtual uintptr_t SetIcon(uintptr_t icon, uintptr_t kind);
  // The layer's windows have no menus: these answer none (SetMenu false).
  virtual uintptr_t GetMenu() const;
  virtual uintptr_t GetSystemMenu(bool revert) const;
  virtual bool SetMenu(uintptr_t menu);
  virtual uintptr_t GetFont();
  // Posted, so the font arrives with the window's later messages; answers true.
  virtual bool SetFont(uintptr_t font, bool redraw);
  virtual bool SetWindowPos(plat::WindowHandle insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint32_t flags);
  virtual bool MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
  virtual bool ShowWindow(int show_command);
  virtual bool UpdateWindow();
  virtual bool InvalidateRect();
  virtual plat::WindowHandle SetActiveWindow();
  virtual bool SetForegroundWindow();
  virtual plat::WindowHandle SetFocus();
  // Centres the window in the screen's work area.
  virtual bool CenterWindow();
  virtual bool GetWindowRect(plat::Rect* rect) const;
  virtual bool GetClientRect(plat::Rect* rect) const;
  virtual bool ClientToScreen(plat::Point* point) const;
  virtual bool ClientToScreen(plat::Rect* rect) const;
  virtual bool ScreenToClient(plat::Point* point) const;
  virtual bool ScreenToClient(plat::Rect* rect) const;
  // Drawing contexts: answered without a window test, as the layer answers 0 for no window.
  virtual uintptr_t GetDC();
  virtual uintptr_t GetWindowDC();
  virtual bool ReleaseDC(uintptr_t context);
  virtual bool PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  virtual intptr_t SendMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  virtual int GetWindowTextLength() const;
  virtual int GetWindowText(char* buffer, int size) const;
  // printf-style, into a 1024-byte text; a null format clears the title.
  virtual void SetWindowText(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Pointer capture for drags that leave the window. Without a window SetCapture answers the
  // window that holds the capture.
  virtual bool ReleaseCapture();
  virtual plat::WindowHandle SetCapture();

  virtual intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
  virtual intptr_t OnCreate(intptr_t create_params);
  // Ends the message loop (posts the quit message).
  virtual void OnDestroy();
  virtual void OnPaint(uintptr_t paint_context);
  virtual intptr_t OnSetCursor(uint32_t hit_test);
  virtual void OnNotify(uintptr_t wparam, intptr_t lparam);
  virtual void PreCreateWindow(plat::WindowCreateParams& params);
  virtual void PreRegisterClass(plat::WindowClass& window_class);
  // A message box owned by the window.
  virtual int MessageBox(const char* text, const char* caption, plat::MessageBoxType type);

 protected:
  static intptr_t StaticWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  plat::WindowHandle window_ = 0;
  uintptr_t instance_ = 0;
  uintptr_t last_wparam_ = 0;
  intptr_t last_lparam_ = 0;
  char class_name_[80] = "QVWndClass";
  char title_[80] = "";
};
