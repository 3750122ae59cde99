// CDbgWnd: a debug output window. A top-level window ("デバッグ情報") whose client area is one
// read-only text control; lines are appended at its end and the view follows them. Closing it
// only hides it, so its text stays for when it is shown again.
#pragma once

#include <cstdint>
#include <string>

#include "base/qv_wnd.h"

class CDbgWnd : public CQVWnd {
 public:
  CDbgWnd();

  void PreCreateWindow(plat::WindowCreateParams& params) override;
  intptr_t OnCreate(intptr_t create_params) override;
  intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // The window that owns the debug window; 0 (none) unless set before it is created.
  void SetOwner(plat::WindowHandle owner) { owner_ = owner; }
  // Fits the text control to the client area.
  void ResizeEdit();
  // Appends the text and a line end, and scrolls one page towards the end.
  void AddLine(const char* text);

  plat::WindowHandle GetEditWindow() const { return edit_.GetSafeHwnd(); }

 private:
  CQVWnd edit_;  // the text control
  plat::WindowHandle owner_ = 0;
};
