/*
 * Implements the debug output window. The constructor sets its class name, and PreCreateWindow
 * makes it a captioned, sizable popup owned by owner_. OnCreate fills the client area with a
 * single text view sized to it. The window procedure refits that view on each size message and
 * turns closing into hiding.
 */
#include "base/dbg_wnd.h"

#include <cstdio>
#include <string>

#include "platform/window/text_view.h"

namespace {

// "デバッグ情報"
constexpr char kTitle[] =
    "\x83"
    "f\x83o\x83"
    "b\x83O\x8F\xEE\x95\xF1";
constexpr char kClassName[] = "DbgWnd";
constexpr int32_t kEditId = 1;
// Line height of the text. The classic setting of 20 twips is a single point, too small to read;
// 20 pixels keeps the number and makes the window useful.
constexpr int32_t kCharHeight = 20;

}  // namespace

CDbgWnd::CDbgWnd() {
  std::snprintf(class_name_, sizeof class_name_, "%s", kClassName);
}

void CDbgWnd::PreCreateWindow(plat::WindowCreateParams& params) {
  params.parent = owner_;
  params.style = plat::kStylePopup | plat::kStyleCaption | plat::kStyleSysMenu | plat::kStyleThickFrame;
  params.title = kTitle;
}

intptr_t CDbgWnd::OnCreate(intptr_t create_params) {
  CQVWnd::OnCreate(create_params);
  plat::Rect client;
  GetClientRect(&client);
  const plat::WindowHandle edit = plat::CreateTextView(window_, client, kEditId);
  // If the text view cannot be made, creation still succeeds; the view's handle stays 0, so
  // AddLine and ResizeEdit then do nothing.
  if (edit == 0) return 0;
  edit_.Attach(edit);
  plat::TextViewSetCharHeight(edit, kCharHeight);
  ResizeEdit();
  return 0;
}

void CDbgWnd::ResizeEdit() {
  // Size messages can arrive before the view exists, so a 0 handle is skipped.
  if (edit_.GetSafeHwnd() == 0) return;
  plat::Rect client;
  if (!GetClientRect(&client)) return;
  edit_.MoveWindow(0, 0, client.Width(), client.Height(), true);
}

void CDbgWnd::AddLine(const char* text) {
  const plat::WindowHandle edit = edit_.GetSafeHwnd();
  if (edit == 0) return;
  std::string line = text != nullptr ? text : "";
  line += "\r\n";
  plat::TextViewReplaceSelection(edit, line.c_str());
  plat::TextViewScrollPages(edit, 1);
}

intptr_t CDbgWnd::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case plat::kMsgSize:
      ResizeEdit();
      return 0;
    case plat::kMsgClose:
      ShowWindow(plat::kShowHide);
      return 0;
    default:
      return CQVWnd::WindowProc(message, wparam, lparam);
  }
}
