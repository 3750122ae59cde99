// Modal message boxes. Texts are Shift-JIS. On the display, the box is drawn by the window layer
// (platform/window/box_window) on the display thread; its caption and text also go to standard
// error as UTF-8, so a person who started the game from a terminal always sees them, and that is
// all a box asked for off the display thread or without a display gets (answered OK). Headless,
// each box is recorded and answered by a responder that a test can script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/native_handle.h"

namespace plat {

enum class MessageBoxType { kOk = 0, kOkCancel = 1 };
enum MessageBoxAnswer { kAnswerOk = 1, kAnswerCancel = 2 };

struct MessageBoxRecord {
  std::string text;     // Shift-JIS, as given
  std::string caption;  // Shift-JIS, as given
  MessageBoxType type;
  int answer;
};

// Shows the box and returns kAnswerOk or kAnswerCancel.
int ShowMessageBox(const char* text, const char* caption, MessageBoxType type);

// Headless answering: the responder sees each box and returns the answer; without one every box
// is answered OK. Every box shown headless is recorded.
using MessageBoxResponder = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// The window boxes belong to (the main window, set by the window module); null for none.
void SetMessageBoxParent(NativeWindowHandle parent);

// From any thread: the program is ending without asking (SIGTERM); a box on screen closes with
// Cancel (OK for an OK box), and later boxes only reach standard error, answered the same way.
void CancelMessageBoxes();
bool MessageBoxesCancelled();

}  // namespace plat
