// The read-only text control. Its state lives here, keyed by window handle. On the display it
// draws into its parent's window surface; headless it only keeps the text.
#include "platform/window/text_view.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

#include "platform/font/font.h"
#include "platform/window/surface_text.h"

namespace plat {
namespace {

constexpr const char* kTextViewClass = "plat.TextView";
constexpr int32_t kDefaultCharHeight = 16;
constexpr int32_t kMargin = 2;

// selection_start and selection_end are byte offsets into text. first_line is the index of the top
// line shown; kMsgSize and TextViewScrollPages keep it within 0 to LineCount minus PageLines.
struct TextViewState {
  std::string text;
  size_t selection_start = 0;
  size_t selection_end = 0;
  int32_t first_line = 0;
  int32_t char_height = kDefaultCharHeight;
  std::unique_ptr<Font> font;  // made when first drawn, again after a height change
  // The height the current font was made for; Paint rebuilds the font when this differs from
  // char_height.
  int32_t font_height = 0;
};

// Never destroyed, like the window records it is keyed by.
std::map<WindowHandle, TextViewState>& Views() {
  static auto* views = new std::map<WindowHandle, TextViewState>;
  return *views;
}

TextViewState* Find(WindowHandle view) {
  auto it = Views().find(view);
  return it == Views().end() ? nullptr : &it->second;
}

// One more than the number of newlines, so empty text counts as one line and "a\nb\n" counts as
// three, the last one empty.
int32_t LineCount(const TextViewState& s) {
  return 1 + static_cast<int32_t>(std::count(s.text.begin(), s.text.end(), '\n'));
}

// The client height less both margins, in whole lines. For example, a height of 100 with 16-pixel
// lines gives (100 - 4) / 16 = 6. It returns 1 for a window that is gone or too short.
int32_t PageLines(WindowHandle view, const TextViewState& s) {
  Rect client;
  if (!GetClientRect(view, &client)) return 1;
  return std::max(1, (client.Height() - 2 * kMargin) / s.char_height);
}

// Draws onto the parent's SDL window surface, at the view's screen rectangle converted into the
// parent's client coordinates. A parent without a native window (headless, or a child of a child)
// has no surface, and nothing is drawn.
void Paint(WindowHandle view, TextViewState& s) {
  const WindowHandle parent = GetParentWindow(view);
  auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(parent));
  SDL_Surface* surface = sdl != nullptr ? SDL_GetWindowSurface(sdl) : nullptr;
  if (surface == nullptr) return;
  Rect outer;
  if (!GetWindowRect(view, &outer)) return;
  Point origin{outer.left, outer.top};
  ScreenToClient(parent, &origin);
  SDL_Rect area{origin.x, origin.y, outer.Width(), outer.Height()};
  SDL_Rect whole{0, 0, surface->w, surface->h};
  SDL_Rect clip;
  // A view lying wholly outside the surface is neither filled nor pushed to the display.
  if (!SDL_IntersectRect(&area, &whole, &clip)) return;
  SDL_FillRect(surface, &clip, SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF));

  if (s.font == nullptr || s.font_height != s.char_height) {
    FontRequest request;
    request.face = kSurfaceTextFace;
    request.height = s.char_height;
    s.font = Font::Create(request);
    s.font_height = s.char_height;
  }
  // Text needs a face and a 32-bit window surface; without them the view stays blank.
  if (s.font != nullptr && surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
    const std::string_view text = s.text;
    size_t pos = 0;
    // Skips first_line lines by their '\n' bytes. If the text has fewer lines, pos reaches the end
    // and only the white background shows.
    for (int32_t line = 0; line < s.first_line && pos < text.size(); ++line) {
      const size_t next = text.find('\n', pos);
      pos = next == std::string_view::npos ? text.size() : next + 1;
    }
    int32_t top = area.y + kMargin;
    // Drawing stops once a line's top reaches the bottom edge of the clip, so no line is started
    // below the visible area.
    while (pos < text.size() && top < clip.y + clip.h) {
      DrawSjisLine(surface, clip, *s.font, text, &pos, area.x + kMargin, top);
      top += s.char_height;
    }
    SDL_UnlockSurface(surface);
  }
  // This runs even when no text could be drawn, so the white fill still reaches the display. Only
  // the clipped area is updated.
  SDL_UpdateWindowSurfaceRects(sdl, &clip, 1);
}

intptr_t TextViewProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kMsgPaint:
      // BeginPaint clears the record's pending paint even for a window that has no state.
      BeginPaint(window);
      if (TextViewState* s = Find(window)) Paint(window, *s);
      EndPaint(window);
      return 0;
    case kMsgSize:
      if (TextViewState* s = Find(window)) {
        // A taller view may now show the end of the text from an earlier line.
        s->first_line = std::min(s->first_line, std::max(0, LineCount(*s) - PageLines(window, *s)));
        InvalidateWindow(window);
      }
      return 0;
    case kMsgNcDestroy:
      // After this, Find returns null, and every TextView function reports false or 0 for the
      // handle.
      Views().erase(window);
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}

// A parent window the display uncovered has lost what its text views drew.
void ObserveDisplay(const void* sdl_event, void*) {
  const auto& e = *static_cast<const SDL_Event*>(sdl_event);
  if (e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_EXPOSED) return;
  for (auto& [view, state] : Views()) {
    auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(GetParentWindow(view)));
    // Matches views to the exposed window by their parent's SDL window id.
    if (sdl != nullptr && SDL_GetWindowID(sdl) == e.window.windowID) InvalidateWindow(view);
  }
}

}  // namespace

WindowHandle CreateTextView(WindowHandle parent, const Rect& rect, int32_t id) {
  if (!IsWindow(parent)) return 0;
  // Registers the class and the display observer once per process, on the first call that has a
  // valid parent.
  static const bool registered = [] {
    WindowClass wc;
    wc.procedure = &TextViewProc;
    wc.name = kTextViewClass;
    RegisterWindowClass(wc);
    AddDisplayEventObserver(&ObserveDisplay, nullptr);
    return true;
  }();
  (void)registered;
  WindowCreateParams params;
  params.parent = parent;
  params.x = rect.left;
  params.y = rect.top;
  params.width = rect.Width();
  params.height = rect.Height();
  params.style = kStyleChild | kStyleVisible;
  params.class_name = kTextViewClass;
  params.child_id = id;
  const WindowHandle view = CreateWindow(params);
  if (view == 0) return 0;
  // Assigning here replaces any state left under a handle number that is reused.
  Views()[view] = TextViewState{};
  InvalidateWindow(view);
  return view;
}

bool IsTextView(WindowHandle window) {
  return Find(window) != nullptr;
}

bool TextViewReplaceSelection(WindowHandle view, const char* text) {
  TextViewState* s = Find(view);
  if (s == nullptr) return false;
  const std::string_view insert = text != nullptr ? text : "";
  // Example: text "ab" with selection 2..2 and insert "cd" gives "abcd" with selection 4..4. A
  // null text inserts nothing, so it deletes the selected range and leaves the caret at its start.
  s->text.replace(s->selection_start, s->selection_end - s->selection_start, insert);
  s->selection_start += insert.size();
  s->selection_end = s->selection_start;
  InvalidateWindow(view);
  return true;
}

bool TextViewScrollPages(WindowHandle view, int32_t pages) {
  TextViewState* s = Find(view);
  if (s == nullptr) return false;
  const int32_t page = PageLines(view, *s);
  const int32_t last_first = std::max(0, LineCount(*s) - page);
  const int64_t wanted = int64_t{s->first_line} + int64_t{pages} * page;
  s->first_line = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, last_first));
  InvalidateWindow(view);
  return true;
}

bool TextViewSetCharHeight(WindowHandle view, int32_t pixels) {
  TextViewState* s = Find(view);
  // The new height is used at the next paint, which rebuilds the font. first_line is not
  // re-clamped here.
  if (s == nullptr || pixels < 1 || pixels > kMaxFontHeight) return false;
  s->char_height = pixels;
  InvalidateWindow(view);
  return true;
}

std::string TextViewGetText(WindowHandle view) {
  const TextViewState* s = Find(view);
  return s != nullptr ? s->text : std::string();
}

int32_t TextViewGetLineCount(WindowHandle view) {
  const TextViewState* s = Find(view);
  // 0 marks an unknown window, since a real view always has at least one line.
  return s != nullptr ? LineCount(*s) : 0;
}

int32_t TextViewGetFirstVisibleLine(WindowHandle view) {
  const TextViewState* s = Find(view);
  return s != nullptr ? s->first_line : 0;
}

int32_t TextViewGetPageLines(WindowHandle view) {
  const TextViewState* s = Find(view);
  return s != nullptr ? PageLines(view, *s) : 0;
}

}  // namespace plat
