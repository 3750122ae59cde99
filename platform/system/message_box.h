// Modal message boxes, callable from any thread. Texts are Shift-JIS. Headless, each box is
// recorded and answered by a responder that a test can script.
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

}  // namespace plat
