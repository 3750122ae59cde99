/*
 * Binds a CQVDlg object to the dialog window made from its template. CreateModeless and DoModal
 * pass `this` as the creation parameter. StaticDialogProc stores it in window_ and in the window's
 * user data on the init message, then forwards each later message to the virtual DialogProc. On
 * the final non-client destroy message both links are cleared, so the object can make a new
 * dialog.
 */
#include "base/qv_dlg.h"

CQVDlg::CQVDlg() = default;

// The base destructor unbinds the object from a window that outlives it.
CQVDlg::~CQVDlg() = default;

intptr_t CQVDlg::StaticDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // The init message goes straight to OnInitDialog, so an override of DialogProc never sees it
  // from here.
  if (message == plat::kMsgInitDialog) {
    auto* self = reinterpret_cast<CQVDlg*>(lparam);
    if (self == nullptr) return 0;
    self->window_ = window;
    plat::SetWindowUserData(window, self);
    return self->OnInitDialog();
  }
  auto* self = static_cast<CQVDlg*>(plat::GetWindowUserData(window));
  // Messages that arrive before the init message, or after unbinding, find no object and answer 0.
  if (self == nullptr) return 0;
  intptr_t answer = self->DialogProc(message, wparam, lparam);
  // The window is gone after its last message; the object stays and may make another.
  if (message == plat::kMsgNcDestroy && self->window_ == window) {
    plat::SetWindowUserData(window, nullptr);
    self->window_ = 0;
  }
  return answer;
}

plat::WindowHandle CQVDlg::GetDlgItem(int id) const {
  return window_ != 0 ? plat::GetDialogItem(window_, id) : 0;
}

plat::WindowHandle CQVDlg::CreateModeless(uintptr_t instance, const plat::DialogTemplate* dialog_template,
                                          plat::WindowHandle parent) {
  // A non-zero window_ means a dialog is still bound, so a second one is refused until the first
  // is destroyed.
  if (window_ != 0 || dialog_template == nullptr) return 0;
  instance_ = instance;
  return plat::CreateDialogWindow(dialog_template, parent, &CQVDlg::StaticDialogProc, reinterpret_cast<intptr_t>(this));
}

intptr_t CQVDlg::DoModal(uintptr_t instance, const plat::DialogTemplate* dialog_template, plat::WindowHandle parent) {
  if (window_ != 0 || dialog_template == nullptr) return -1;
  instance_ = instance;
  return plat::RunModalDialog(dialog_template, parent, &CQVDlg::StaticDialogProc, reinterpret_cast<intptr_t>(this));
}

bool CQVDlg::EndDialog(intptr_t result) {
  // Answers false when no window is bound.
  return window_ != 0 && plat::EndDialogWindow(window_, result);
}

intptr_t CQVDlg::DialogProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case plat::kMsgInitDialog:
      return OnInitDialog();
    case plat::kMsgCommand:
      // The low 16 bits of wparam are the control id and the high 16 bits the notification code.
      // For example, wparam 0x00010002 gives id 2 and notification 1.
      return OnCommand(static_cast<int>(wparam & 0xFFFFu), static_cast<int>((wparam >> 16) & 0xFFFFu),
                       static_cast<plat::WindowHandle>(lparam));
    default:
      return 0;
  }
}

intptr_t CQVDlg::OnInitDialog() {
  return 1;
}

// An override of OnOK or OnCancel may decide not to call EndDialog, which keeps the dialog open.
// The command is still answered as handled.
intptr_t CQVDlg::OnCommand(int id, int, plat::WindowHandle) {
  switch (id) {
    case plat::kIdOk:
      OnOK();
      return 1;
    case plat::kIdCancel:
      OnCancel();
      return 1;
    default:
      return 0;
  }
}

void CQVDlg::OnOK() {
  EndDialog(plat::kIdOk);
}

void CQVDlg::OnCancel() {
  EndDialog(plat::kIdCancel);
}
