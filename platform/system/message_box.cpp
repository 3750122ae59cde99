// Message boxes: a recorded, scripted answer headless; the window layer's own box otherwise.
#include "platform/system/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/system/codepage.h"
#include "platform/system/headless.h"
#include "platform/window/box_window.h"

namespace plat {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;
std::vector<MessageBoxRecord> g_records;
// The parent and the cancel flag are atomics, read and written without g_mutex.
std::atomic<NativeWindowHandle> g_parent{nullptr};

std::atomic<bool> g_cancelled{false};

}  // namespace

int ShowMessageBox(const char* text, const char* caption, MessageBoxType type) {
  MessageBoxRecord record{text ? text : "", caption ? caption : "", type, kAnswerOk};
  if (IsHeadless()) {
    // The responder is copied under the lock and called outside it, so a responder that sets a
    // responder or reads the records does not deadlock on the non-recursive mutex.
    MessageBoxResponder responder;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      responder = g_responder;
    }
    if (responder) record.answer = responder(record);
    // An OK box is answered OK whatever the responder returned; the responder still sees it.
    if (type == MessageBoxType::kOk) record.answer = kAnswerOk;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(record);
    return record.answer;
  }
  const std::string text8 = Cp932ToUtf8Replacing(record.text);
  const std::string caption8 = Cp932ToUtf8Replacing(record.caption);
  // The echo to standard error comes first, so it happens even when the box is then skipped.
  std::fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
  const int declined = type == MessageBoxType::kOkCancel ? kAnswerCancel : kAnswerOk;
  // After CancelMessageBoxes no window opens: an OK/Cancel box gets Cancel, an OK box gets OK.
  if (g_cancelled.load()) return declined;
  const int answer = ShowBoxWindow(record.text.c_str(), record.caption.c_str(), type, g_parent.load());
  // A zero from the window layer is turned into OK, so callers only see the two answers.
  return answer == 0 ? kAnswerOk : answer;
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_responder = std::move(responder);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_records;
}

void ClearRecordedMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_records.clear();
}

void SetMessageBoxParent(NativeWindowHandle parent) {
  g_parent.store(parent);
}

void CancelMessageBoxes() {
  g_cancelled.store(true);
}

bool MessageBoxesCancelled() {
  return g_cancelled.load();
}

}  // namespace plat
