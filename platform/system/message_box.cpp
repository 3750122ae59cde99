// Message boxes: a recorded, scripted answer headless; SDL's message box otherwise.
#include "platform/system/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/system/codepage.h"
#include "platform/system/headless.h"

namespace plat {
namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;
std::vector<MessageBoxRecord> g_records;
std::atomic<SDL_Window*> g_parent{nullptr};

int SdlMessageBox(const char* text, const char* caption, MessageBoxType type) {
  const SDL_MessageBoxButtonData ok_cancel[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerOk, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerCancel, "Cancel"},
  };
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerOk, "OK"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR;
  data.window = g_parent.load();
  data.title = caption;
  data.message = text;
  data.buttons = type == MessageBoxType::kOkCancel ? ok_cancel : ok;
  data.numbuttons = type == MessageBoxType::kOkCancel ? 2 : 1;
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    data.window = nullptr;  // a parent on another display connection can be refused; try alone
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      // No display to show it on: the text still reaches the user on the terminal.
      std::fprintf(stderr, "%s: %s\n", caption, text);
      return kAnswerOk;
    }
  }
  return pressed == kAnswerCancel ? kAnswerCancel : kAnswerOk;
}

}  // namespace

int ShowMessageBox(const char* text, const char* caption, MessageBoxType type) {
  MessageBoxRecord record{text ? text : "", caption ? caption : "", type, kAnswerOk};
  if (IsHeadless()) {
    MessageBoxResponder responder;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      responder = g_responder;
    }
    if (responder) record.answer = responder(record);
    if (type == MessageBoxType::kOk) record.answer = kAnswerOk;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(record);
    return record.answer;
  }
  std::string text8 = Cp932ToUtf8Lenient(record.text);
  std::string caption8 = Cp932ToUtf8Lenient(record.caption);
  return SdlMessageBox(text8.c_str(), caption8.c_str(), type);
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

void SetMessageBoxParent(NativeWindowHandle parent) { g_parent.store(static_cast<SDL_Window*>(parent)); }

}  // namespace plat
