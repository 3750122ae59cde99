// The box is a window of its own with a modal loop on the display thread: it reads the display
// itself while it is up, answers the parent window's own events (so the game window is not
// reported closed or moved behind its back) and drops the parent's input.
#include "platform/window/box_window.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/system/codepage.h"
#include "platform/window/control_paint.h"
#include "platform/window/window.h"

namespace plat {
namespace {

constexpr int32_t kLineHeight = 20;
constexpr int32_t kMargin = 16;
constexpr int32_t kButtonWidth = 88;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 10;
constexpr int32_t kMinWidth = 240;

struct Button {
  SDL_Rect rect;
  const char* label;
  int answer;
};

struct Box {
  std::string_view text;
  Button buttons[2];
  int count = 1;
  int focus = 0;
  int text_width = 0;
  int lines = 1;
};

void Measure(Box& box) {
  size_t pos = 0;
  box.lines = 0;
  while (pos < box.text.size() || box.lines == 0) {
    const size_t end = std::min(box.text.find('\n', pos), box.text.size());
    box.text_width = std::max(box.text_width, ControlTextWidth(box.text.substr(pos, end - pos)));
    ++box.lines;
    pos = end + 1;
    if (pos >= box.text.size()) break;
  }
}

void Draw(SDL_Window* window, const Box& box) {
  ControlCanvas canvas(window);
  if (!canvas.ok()) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const SDL_Rect whole{0, 0, w, h};
  canvas.Fill(whole, kControlWhite);
  size_t pos = 0;
  for (int line = 0; line < box.lines; ++line)
    canvas.Text(whole, box.text, &pos, kMargin, kMargin + line * kLineHeight);
  // The focused button is the one Enter presses.
  for (int i = 0; i < box.count; ++i) {
    canvas.Button(box.buttons[i].rect, box.buttons[i].label, ButtonLook{i == box.focus, i == box.focus, false});
  }
}

int ButtonAt(const Box& box, int32_t x, int32_t y) {
  const SDL_Point p{x, y};
  for (int i = 0; i < box.count; ++i) {
    if (SDL_PointInRect(&p, &box.buttons[i].rect)) return i;
  }
  return -1;
}

}  // namespace

int ShowBoxWindow(const char* text, const char* caption, MessageBoxType type, NativeWindowHandle parent) {
  if (!IsDisplayThread() || !OpenDisplay()) return 0;
  // A drag in progress would keep the box's clicks in the game's window.
  ReleaseCapture();
  Box box;
  box.text = text != nullptr ? text : "";
  if (ControlFont() == nullptr) return 0;
  Measure(box);

  const bool ok_cancel = type == MessageBoxType::kOkCancel;
  box.count = ok_cancel ? 2 : 1;
  const int32_t buttons_width = box.count * kButtonWidth + (box.count - 1) * kButtonGap;
  const int32_t width = std::max({kMinWidth, box.text_width + 2 * kMargin, buttons_width + 2 * kMargin});
  const int32_t height = kMargin + box.lines * kLineHeight + kMargin + kButtonHeight + kMargin;
  int32_t x = width - kMargin - buttons_width;
  box.buttons[0] = Button{SDL_Rect{x, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight}, "OK", kAnswerOk};
  x += kButtonWidth + kButtonGap;
  box.buttons[1] =
      Button{SDL_Rect{x, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight}, "Cancel", kAnswerCancel};
  const int escape_answer = ok_cancel ? kAnswerCancel : kAnswerOk;

  // Centred on the parent window, or on the screen.
  auto* owner = static_cast<SDL_Window*>(parent);
  SDL_Rect area{};
  if (owner != nullptr) {
    SDL_GetWindowPosition(owner, &area.x, &area.y);
    SDL_GetWindowSize(owner, &area.w, &area.h);
  } else if (SDL_GetDisplayBounds(0, &area) != 0) {
    area = SDL_Rect{0, 0, width, height};
  }
  const std::string title = Cp932ToUtf8Lenient(caption != nullptr ? caption : "");
  SDL_Window* window = SDL_CreateWindow(title.c_str(), area.x + (area.w - width) / 2, area.y + (area.h - height) / 2,
                                        width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_SKIP_TASKBAR);
  if (window == nullptr) return 0;
  if (owner != nullptr) SDL_SetWindowModalFor(window, owner);
  SDL_RaiseWindow(window);
  const uint32_t id = SDL_GetWindowID(window);
  Draw(window, box);

  int answer = 0;
  while (answer == 0) {
    if (MessageBoxesCancelled()) {
      answer = escape_answer;
      break;
    }
    // Polled, not waited for: the display library's timed wait arms a wake-up that other threads'
    // events send to whichever window it chose, and a box window may already be gone by then.
    SDL_Event e;
    if (!SDL_PollEvent(&e)) {
      SDL_Delay(10);
      continue;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.windowID != id) {
      ForwardDisplayEvent(&e);  // the parent's own state (size, focus, exposure) stays right
      continue;
    }
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.windowID != id) break;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            answer = box.buttons[box.focus].answer;
            break;
          case SDLK_ESCAPE:
            answer = escape_answer;
            break;
          case SDLK_TAB:
          case SDLK_LEFT:
          case SDLK_RIGHT:
            box.focus = (box.focus + 1) % box.count;
            Draw(window, box);
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
          const int i = ButtonAt(box, e.button.x, e.button.y);
          if (i >= 0) answer = box.buttons[i].answer;
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) answer = escape_answer;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Draw(window, box);
        }
        break;
      case SDL_QUIT:
        answer = escape_answer;
        break;
      default:
        break;
    }
  }
  SDL_DestroyWindow(window);
  // The box had the keyboard focus; without a window manager nothing would hand it back, and the
  // game, never told it is active again, would take no key or click.
  if (owner != nullptr && (SDL_GetWindowFlags(owner) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MINIMIZED)) == SDL_WINDOW_SHOWN) {
    SDL_RaiseWindow(owner);
    SDL_SetWindowInputFocus(owner);
  }
  return answer;
}

}  // namespace plat
