// CQVDlg: a window object whose window is a dialog made from a template, with a dialog procedure
// that routes initialisation and commands to virtual handlers and ends on OK and Cancel.
#pragma once

#include <cstdint>

#include "base/qv_wnd.h"
#include "platform/window/dialog.h"

class CQVDlg : public CQVWnd {
 public:
  CQVDlg();
  ~CQVDlg() override;

  // The dialog's control with that id; 0 without a window or such a control.
  virtual plat::WindowHandle GetDlgItem(int id) const;
  // Refused (0) when the object already has a window or no template is given.
  virtual plat::WindowHandle CreateModeless(uintptr_t instance, const plat::DialogTemplate* dialog_template,
                                            plat::WindowHandle parent);
  // Runs the dialog until it ends and answers its result; -1 when it cannot be made (refused as
  // CreateModeless is), 0 when it goes without being ended.
  virtual intptr_t DoModal(uintptr_t instance, const plat::DialogTemplate* dialog_template, plat::WindowHandle parent);
  virtual bool EndDialog(intptr_t result);
  // Non-zero for a handled message.
  virtual intptr_t DialogProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Answers 1: the first control takes the focus.
  virtual intptr_t OnInitDialog();
  // OK and Cancel are handled (answer 1); other ids are not (0).
  virtual intptr_t OnCommand(int id, int notification, plat::WindowHandle control);
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  static intptr_t StaticDialogProc(plat::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
};
