// The main window's handlers.
#include "engine/app/main_wnd.h"

#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/app/texts.h"
#include "platform/gfx/presenter.h"

namespace {

// Fills a rectangle of the window's client area black: one black pixel stretched over it.
void FillBlack(plat::WindowHandle window, const plat::GfxRect& rect) {
  uint32_t black = 0;
  const plat::PixelView pixel{reinterpret_cast<uint8_t*>(&black), 4, 1, 1, plat::kFmtX8R8G8B8};
  plat::PresentToWindow(plat::GetNativeWindowHandle(window), pixel, plat::GfxRect{0, 0, 1, 1}, &rect, false);
}

}  // namespace

CMainWnd::CMainWnd() = default;

CMainWnd::~CMainWnd() = default;

void CMainWnd::PreRegisterClass(plat::WindowClass& window_class) {
  // The engine sets the pointer itself every frame; a class pointer would replace it on each move.
  window_class.arrow_cursor = false;
}

void CMainWnd::PreCreateWindow(plat::WindowCreateParams& params) {
  params.style |= plat::kStyleMinimizeBox | plat::kStyleMaximizeBox;
  params.parent = plat::GetDesktopWindow();
}

intptr_t CMainWnd::OnCreate(intptr_t create_params) {
  CQVWnd::OnCreate(create_params);
  // The program has no icon resource on this system; the window keeps the desktop's default.
  const int32_t v = GetMorvane()->GetVersion();
  SetWindowText(texts::kTitleFormat, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF);
  return 0;
}

void CMainWnd::OnPaint(uintptr_t) {
  CMorvane* app = GetMorvane();
  const CD3D9& d3d = app->Graphics().d3d;
  if (d3d.GetAdapter() < 0) return;
  if (d3d.IsLetterboxed()) {
    const plat::GfxRect monitor = d3d.GetMonitorRect();
    plat::Point origin{monitor.left, monitor.top};
    plat::ScreenToClient(window_, &origin);
    const plat::GfxRect m{origin.x, origin.y, origin.x + monitor.Width(), origin.y + monitor.Height()};
    const plat::GfxRect l = d3d.GetLetterboxRect();
    if (l.left > 0) {
      FillBlack(window_, {m.left, m.top, l.left, m.bottom});
      FillBlack(window_, {l.right, m.top, m.right, m.bottom});
    } else if (l.top > 0) {
      FillBlack(window_, {m.left, m.top, m.right, l.top});
      FillBlack(window_, {m.left, l.bottom, m.right, m.bottom});
    }
  }
  app->PresentLastFrame();
}

// Puts the last drawn frame on the window again (a paint of the uncovered window).
void CMorvane::PresentLastFrame() {
  // The back buffer is kept across presents, so it still holds the last frame; a frame being
  // drawn now presents itself when it is done. The next frame is composed anew all the same.
  handoff_.redraw_requested.store(true);
  if (IsRendering()) return;
  graphics_.d3d.Present();
}

void CMainWnd::OnMoving(plat::Rect* rect) {
  if (!move_limit_ || rect == nullptr) return;
  const plat::Rect m = plat::GetMonitorRect(window_);
  int32_t dx = 0, dy = 0;
  if (rect->left < m.left) dx = m.left - rect->left;
  if (rect->right > m.right) dx = m.right - rect->right;
  if (rect->top < m.top) dy = m.top - rect->top;
  if (rect->bottom > m.bottom) dy = m.bottom - rect->bottom;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

intptr_t CMainWnd::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  CMorvane* app = GetMorvane();
  switch (message) {
    case plat::kMsgActivate:
      app->SetInputActive(static_cast<uint32_t>(wparam & 0xFFFF), static_cast<plat::WindowHandle>(lparam));
      return 0;
    case plat::kMsgMoving:
      OnMoving(reinterpret_cast<plat::Rect*>(lparam));
      return 0;
    case plat::kMsgClose:
      app->RequestQuit();
      return 0;
    case plat::kMsgDestroy:
      app->DestroyObjects();
      CQVWnd::OnDestroy();
      return 0;
    case plat::kMsgSysCommand: {
      const uint32_t command = static_cast<uint32_t>(wparam) & 0xFFF0u;
      const int32_t stage = app->Stages().stage_record.stage;
      const bool locked = stage == GAMESTAGE_CONFIG || stage == GAMESTAGE_CONFIRM || stage == GAMESTAGE_MOVIE;
      if (command == plat::kCmdMaximize) {
        if (locked) return 0;
        const bool stretch = app->Scenario().settings.stretched_window != 0;
        app->ChangeScreenMode(stretch, stretch, -1, false);
        SetForegroundWindow();
        app->Scenario().ini_config.window = false;
        app->Scenario().settings.screen_mode = 1;
        return 0;
      }
      if (command == plat::kCmdRestore) {
        ShowWindow(plat::kShowRestore);
        app->ChangeScreenMode(app->Scenario().ini_config.window, app->Scenario().settings.stretched_window != 0, -1,
                              false);
        return 0;
      }
      return CQVWnd::WindowProc(message, wparam, lparam);
    }
    case plat::kMsgMouseMove:
      plat::SetCursor(app->GetCursorHandle());
      return 0;
    case plat::kMsgMovieEvent:
      (app->*Screens().on_movie_event)();
      return 0;
    case plat::kMsgSize:
      // The picture is scaled anew into the changed window.
      app->Handoff().redraw_requested.store(true);
      return CQVWnd::WindowProc(message, wparam, lparam);
    default:
      return CQVWnd::WindowProc(message, wparam, lparam);
  }
}
