/*
 * Implements CQVWnd, the thin object over one window. Create and CreateEx register a class whose
 * procedure is StaticWindowProc, then create the window with `this` as its create parameter.
 * StaticWindowProc binds the object to the window through the window's user data on the
 * non-client-create message, and from then on sends each message to the virtual WindowProc, which
 * passes the handled ones to the On handlers. The binding is undone on the window's last message
 * and in the destructor. Most wrappers test window_ first and answer false or 0 while no window is
 * bound.
 */
#include "base/qv_wnd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Class style redraws on either resize and gives the window its own drawing context; the window
// style has a caption, system menu and minimize box but no sizing frame or maximize box.
constexpr uint32_t kClassStyle =
    plat::kClassVRedraw | plat::kClassHRedraw | plat::kClassOwnDC | plat::kClassByteAlignClient;
constexpr uint32_t kWindowStyle = plat::kStyleCaption | plat::kStyleSysMenu | plat::kStyleMinimizeBox;

}  // namespace

CQVWnd::CQVWnd() = default;

CQVWnd::~CQVWnd() {
  // The window may outlive the object; it must not call back into freed memory.
  if (window_ != 0 && plat::GetWindowUserData(window_) == this) plat::SetWindowUserData(window_, nullptr);
}

intptr_t CQVWnd::StaticWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // User data is not yet set on this message, so the object arrives through create_param. It is
  // bound before WindowProc runs, so handlers called during creation already see window_.
  if (message == plat::kMsgNcCreate) {
    auto* params = reinterpret_cast<plat::WindowCreateParams*>(lparam);
    auto* self = params != nullptr ? static_cast<CQVWnd*>(params->create_param) : nullptr;
    // A window created without an object in create_param stays unbound, and its messages go to the
    // default procedure.
    if (self == nullptr) return plat::DefWindowProc(window, message, wparam, lparam);
    self->window_ = window;
    plat::SetWindowUserData(window, self);
    return self->WindowProc(message, wparam, lparam);
  }
  // Messages before binding, or after the destructor cleared the user data, find no object here.
  auto* self = static_cast<CQVWnd*>(plat::GetWindowUserData(window));
  if (self == nullptr) return plat::DefWindowProc(window, message, wparam, lparam);
  // Recorded so that OnSetCursor, which receives only the hit-test code, can pass the original
  // parameters on to DefWindowProc.
  self->last_wparam_ = wparam;
  self->last_lparam_ = lparam;
  intptr_t result = self->WindowProc(message, wparam, lparam);
  // The window is gone after its last message; the object stays and is no longer bound.
  if (message == plat::kMsgNcDestroy && self->window_ == window) self->window_ = 0;
  return result;
}

plat::WindowHandle CQVWnd::Create(uintptr_t instance, int32_t width, int32_t height) {
  // The instance is recorded even when a window is already bound and nothing is created.
  instance_ = instance;
  if (window_ != 0) return window_;
  plat::WindowClass wc;
  wc.style = kClassStyle;
  wc.procedure = &CQVWnd::StaticWindowProc;
  wc.arrow_cursor = true;
  wc.name = class_name_;
  PreRegisterClass(wc);
  // Any result but kFailed is accepted here, so an already registered class does not stop Create;
  // CreateEx demands kRegistered.
  if (plat::RegisterWindowClass(wc) == plat::RegisterClassResult::kFailed) return 0;

  plat::WindowCreateParams cs;
  cs.style = kWindowStyle;
  if (width == plat::kUseDefault) {
    cs.x = plat::kUseDefault;
    cs.y = 0;
    cs.width = plat::kUseDefault;
    cs.height = plat::kUseDefault;
  } else {
    // The client size is grown to the outer size, then centred by integer halving: an outer
    // 646x509 on a 1920x1080 screen gives x = (1920-646)/2 = 637, y = (1080-509)/2 = 285.
    plat::Rect outer{0, 0, width, height};
    plat::AdjustWindowRect(&outer, cs.style);
    const plat::Point screen = plat::GetScreenSize();
    cs.width = outer.Width();
    cs.height = outer.Height();
    cs.x = (screen.x - cs.width) / 2;
    cs.y = (screen.y - cs.height) / 2;
  }
  cs.title = title_;
  cs.class_name = class_name_;
  cs.create_param = this;
  PreCreateWindow(cs);
  // Set again after PreCreateWindow, so an override that changes create_param cannot break the
  // binding StaticWindowProc depends on.
  cs.create_param = this;
  window_ = plat::CreateWindow(cs);
  return window_;
}

plat::WindowHandle CQVWnd::CreateEx(plat::WindowCreateParams& params) {
  plat::WindowClass wc;
  wc.style = kClassStyle;
  wc.procedure = &CQVWnd::StaticWindowProc;
  wc.arrow_cursor = true;
  wc.name = params.class_name.empty() ? class_name_ : params.class_name;
  PreRegisterClass(wc);
  if (plat::RegisterWindowClass(wc) != plat::RegisterClassResult::kRegistered) return 0;
  params.create_param = this;
  if (params.class_name.empty()) params.class_name = wc.name;
  if (params.title.empty()) params.title = title_;
  PreCreateWindow(params);
  // Restored after the hook for the same binding reason as in Create.
  params.create_param = this;
  window_ = plat::CreateWindow(params);
  return window_;
}

// Only stores the handle: no user data is set, so the window's messages do not reach this object's
// WindowProc.
bool CQVWnd::Attach(plat::WindowHandle window) {
  if (window == 0 || !plat::IsWindow(window)) return false;
  window_ = window;
  return true;
}

// window_ is not cleared here; that happens when the last message passes through StaticWindowProc.
bool CQVWnd::DestroyWindow() {
  return window_ != 0 && plat::DestroyWindow(window_);
}

bool CQVWnd::MoveWindow(int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  if (window_ == 0) return false;
  bool ok = plat::MoveWindow(window_, x, y, width, height);
  if (ok && repaint) plat::InvalidateWindow(window_);
  return ok;
}

bool CQVWnd::ShowWindow(int show_command) {
  return window_ != 0 && plat::ShowWindow(window_, show_command);
}

bool CQVWnd::UpdateWindow() {
  return window_ != 0 && plat::UpdateWindow(window_);
}

bool CQVWnd::InvalidateRect() {
  return window_ != 0 && plat::InvalidateWindow(window_);
}

plat::WindowHandle CQVWnd::SetActiveWindow() {
  return window_ != 0 ? plat::SetActiveWindow(window_) : plat::GetActiveWindow();
}

bool CQVWnd::SetForegroundWindow() {
  return window_ != 0 && plat::SetForegroundWindow(window_);
}

plat::WindowHandle CQVWnd::SetFocus() {
  return window_ != 0 ? plat::SetFocus(window_) : plat::GetFocus();
}

bool CQVWnd::CenterWindow() {
  plat::Rect r;
  if (!GetWindowRect(&r)) return false;
  const plat::Rect work = plat::GetWorkArea();
  // Centres by the sizes alone: a 800x600 window in a 1920x1040 work area moves to (560, 220).
  const int32_t x = (work.Width() - r.Width()) / 2;
  const int32_t y = (work.Height() - r.Height()) / 2;
  return MoveWindow(x, y, r.Width(), r.Height(), true);
}

uintptr_t CQVWnd::GetIcon(uintptr_t kind) {
  return static_cast<uintptr_t>(SendMessage(plat::kMsgGetIcon, kind, 0));
}

uintptr_t CQVWnd::SetIcon(uintptr_t icon, uintptr_t kind) {
  return static_cast<uintptr_t>(SendMessage(plat::kMsgSetIcon, kind, static_cast<intptr_t>(icon)));
}

uintptr_t CQVWnd::GetMenu() const {
  return window_ != 0 ? plat::GetMenu(window_) : 0;
}

uintptr_t CQVWnd::GetSystemMenu(bool revert) const {
  return window_ != 0 ? plat::GetSystemMenu(window_, revert) : 0;
}

bool CQVWnd::SetMenu(uintptr_t menu) {
  return window_ != 0 && plat::SetMenu(window_, menu);
}

uintptr_t CQVWnd::GetFont() {
  return static_cast<uintptr_t>(SendMessage(plat::kMsgGetFont, 0, 0));
}

bool CQVWnd::SetFont(uintptr_t font, bool redraw) {
  // wparam carries the font and lparam 1 or 0 for redraw. Without a window PostMessage does
  // nothing, yet true is still answered.
  PostMessage(plat::kMsgSetFont, font, redraw ? 1 : 0);
  return true;
}

bool CQVWnd::SetWindowPos(plat::WindowHandle insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t flags) {
  return window_ != 0 && plat::SetWindowPos(window_, insert_after, x, y, width, height, flags);
}

uintptr_t CQVWnd::GetDC() {
  return plat::GetDC(window_);
}

uintptr_t CQVWnd::GetWindowDC() {
  return plat::GetDC(window_);
}

bool CQVWnd::ReleaseDC(uintptr_t context) {
  return context != 0 && plat::ReleaseDC(window_, context);
}

bool CQVWnd::ReleaseCapture() {
  return window_ != 0 && plat::ReleaseCapture();
}

plat::WindowHandle CQVWnd::SetCapture() {
  return window_ != 0 ? plat::SetCapture(window_) : plat::GetCapture();
}

bool CQVWnd::GetWindowRect(plat::Rect* rect) const {
  return window_ != 0 && plat::GetWindowRect(window_, rect);
}

bool CQVWnd::GetClientRect(plat::Rect* rect) const {
  return window_ != 0 && plat::GetClientRect(window_, rect);
}

bool CQVWnd::ClientToScreen(plat::Point* point) const {
  return window_ != 0 && plat::ClientToScreen(window_, point);
}

bool CQVWnd::ClientToScreen(plat::Rect* rect) const {
  if (window_ == 0 || rect == nullptr) return false;
  plat::Point a{rect->left, rect->top}, b{rect->right, rect->bottom};
  // Each corner is converted on its own; if either fails, *rect is left unchanged.
  if (!plat::ClientToScreen(window_, &a) || !plat::ClientToScreen(window_, &b)) return false;
  *rect = {a.x, a.y, b.x, b.y};
  return true;
}

bool CQVWnd::ScreenToClient(plat::Point* point) const {
  return window_ != 0 && plat::ScreenToClient(window_, point);
}

bool CQVWnd::ScreenToClient(plat::Rect* rect) const {
  if (window_ == 0 || rect == nullptr) return false;
  plat::Point a{rect->left, rect->top}, b{rect->right, rect->bottom};
  if (!plat::ScreenToClient(window_, &a) || !plat::ScreenToClient(window_, &b)) return false;
  *rect = {a.x, a.y, b.x, b.y};
  return true;
}

bool CQVWnd::PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return window_ != 0 && plat::PostMessage(window_, message, wparam, lparam);
}

intptr_t CQVWnd::SendMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return window_ != 0 ? plat::SendMessage(window_, message, wparam, lparam) : 0;
}

int CQVWnd::GetWindowTextLength() const {
  return window_ != 0 ? static_cast<int>(plat::GetWindowTitle(window_).size()) : 0;
}

int CQVWnd::GetWindowText(char* buffer, int size) const {
  if (window_ == 0 || buffer == nullptr || size <= 0) return 0;
  std::string title = plat::GetWindowTitle(window_);
  // At most size-1 bytes are copied so the terminator fits: a 10-byte title with size 8 copies 7
  // bytes, sets buffer[7] to 0 and answers 7.
  size_t n = title.size() < static_cast<size_t>(size - 1) ? title.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, title.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

void CQVWnd::SetWindowText(const char* format, ...) {
  if (window_ == 0) return;
  // Starts empty so that a null format sets an empty title; longer output is cut to 1023 bytes by
  // vsnprintf.
  char text[1024] = "";
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  plat::SetWindowTitle(window_, text);
}

intptr_t CQVWnd::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case plat::kMsgCreate:
      return OnCreate(lparam);
    case plat::kMsgDestroy:
      OnDestroy();
      return 0;
    case plat::kMsgPaint: {
      // The paint context is valid only between BeginPaint and EndPaint, so OnPaint must not keep
      // it.
      uintptr_t context = plat::BeginPaint(window_);
      OnPaint(context);
      plat::EndPaint(window_);
      return 0;
    }
    case plat::kMsgSetCursor:
      // Only the low 16 bits of lparam, the hit-test code, reach the handler.
      return OnSetCursor(static_cast<uint32_t>(lparam & 0xFFFF));
    case plat::kMsgNotify:
      OnNotify(wparam, lparam);
      return 0;
    default:
      return plat::DefWindowProc(window_, message, wparam, lparam);
  }
}

intptr_t CQVWnd::OnCreate(intptr_t) {
  return 1;
}

void CQVWnd::OnDestroy() {
  // Any window left on this base handler ends the message loop when destroyed, so a window that is
  // not the main one must override it.
  plat::PostQuitMessage(0);
}

void CQVWnd::OnPaint(uintptr_t) {}

intptr_t CQVWnd::OnSetCursor(uint32_t) {
  // Relies on the parameters StaticWindowProc recorded, so it is meaningful only while the
  // set-cursor message itself is being handled.
  return plat::DefWindowProc(window_, plat::kMsgSetCursor, last_wparam_, last_lparam_);
}

void CQVWnd::OnNotify(uintptr_t, intptr_t) {}

void CQVWnd::PreCreateWindow(plat::WindowCreateParams&) {}

void CQVWnd::PreRegisterClass(plat::WindowClass&) {}

int CQVWnd::MessageBox(const char* text, const char* caption, plat::MessageBoxType type) {
  return plat::ShowMessageBox(text, caption, type);
}
