// The message box on the display, drawn by this layer with the project's own fonts (the display
// library's own box draws with the X server's core fonts, which have no Japanese). Modal to the
// parent window when there is one, centred on it or on the screen.
#pragma once

#include "platform/system/message_box.h"
#include "platform/window/native_handle.h"

namespace plat {

// Shows the box on the display thread and waits for the answer: Enter or the OK button answers
// kAnswerOk, Escape, the Cancel button or closing the box kAnswerCancel (kAnswerOk for an OK box).
// Answers 0 when no box can be shown here (no display, another thread): the caller decides.
int ShowBoxWindow(const char* text, const char* caption, MessageBoxType type, NativeWindowHandle parent);

}  // namespace plat
