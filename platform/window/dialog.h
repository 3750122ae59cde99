// Dialog windows built from templates that are constant data of the program: a titled window with
// child control windows, a dialog procedure beside the window's user data, and a modal loop that
// pumps the one message queue until the dialog is ended. On the display the dialog draws its
// controls with their texts and takes the keyboard (Tab between controls, the list box's arrows,
// Page Up/Down, Home and End, Enter for the default button, Space for the focused one, Escape for
// Cancel) and the pointer (clicks, a double-click on a list line, the wheel, the scroll bar).
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/window.h"

namespace plat {

enum class DialogControlKind : uint8_t { kButton, kDefaultButton, kListBox, kLabel };

struct DialogControl {
  int32_t id = 0;
  DialogControlKind kind = DialogControlKind::kButton;
  Rect rect;  // in the dialog's client coordinates
  const char* text = "";
};

struct DialogTemplate {
  const char* title = "";
  int32_t width = 0, height = 0;  // client size
  std::span<const DialogControl> controls;
};

// A dialog procedure answers non-zero for a message it handled; unhandled messages get the
// dialog's default handling (closing the window presses Cancel).
using DialogProcedure = WindowProcedure;

// Creates the dialog centred on its parent (or the work area) with its controls, sends
// kMsgInitDialog (first parameter the first control, second `param`) and shows it unless it was
// ended meanwhile. Answers 0 without a template or procedure, or when a window cannot be made.
WindowHandle CreateDialogWindow(const DialogTemplate* dialog_template, WindowHandle parent, DialogProcedure procedure,
                                intptr_t param);
// Creates the dialog and dispatches messages until it is ended, then destroys it and answers the
// result given to EndDialogWindow. The parent is disabled meanwhile (it still paints), and active
// again afterwards; the program ending without asking ends the dialog with kIdCancel. Answers -1 when it cannot be
// created, and 0 when the dialog is destroyed without being ended or the quit message arrives (which is queued again
// for the caller's loop).
intptr_t RunModalDialog(const DialogTemplate* dialog_template, WindowHandle parent, DialogProcedure procedure,
                        intptr_t param);
// Ends a dialog with a result: a modal loop returns it; a modeless dialog is only hidden.
// False for a window that is not a dialog.
bool EndDialogWindow(WindowHandle dialog, intptr_t result);
// The control of a dialog with the given id; 0 when none.
WindowHandle GetDialogItem(WindowHandle dialog, int32_t id);

}  // namespace plat
