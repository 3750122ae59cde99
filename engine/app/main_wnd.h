// CMainWnd: the engine's one window. It turns the window system's requests (close, destroy,
// activate, maximise, restore, move, paint, mouse move, movie events) into calls on the
// application object.
#pragma once

#include "base/qv_wnd.h"

class CMainWnd : public CQVWnd {
 public:
  CMainWnd();
  ~CMainWnd() override;

  intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  intptr_t OnCreate(intptr_t create_params) override;
  void OnPaint(uintptr_t paint_context) override;
  // Keeps a dragged window inside its monitor while the move limit is on.
  void OnMoving(plat::Rect* rect);
  void PreCreateWindow(plat::WindowCreateParams& params) override;
  void PreRegisterClass(plat::WindowClass& window_class) override;

  void SetMoveLimit(bool on) { move_limit_ = on; }
  bool GetMoveLimit() const { return move_limit_; }

 private:
  bool move_limit_ = false;
};
