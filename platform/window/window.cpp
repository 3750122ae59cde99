// The window layer. Window records, classes and the message queue are the same for both back
// ends; the SDL back end adds a native window per record and turns display events into messages,
// the headless one keeps geometry and state in the records only.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/event.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "platform/window/cursor_file.h"
#include "platform/window/display_watch.h"
#include "platform/window/native_geometry.h"

namespace plat {
namespace {

// Outer frame of a captioned window, used to turn client rectangles into window rectangles.
constexpr int32_t kFrame = 3;
constexpr int32_t kCaption = 23;
// The screen of the headless back end.
constexpr int32_t kHeadlessScreenWidth = 1920;
constexpr int32_t kHeadlessScreenHeight = 1080;
constexpr int32_t kHeadlessPanelHeight = 40;
// How long the display thread sleeps at most before it reads what the display reported, when the
// display's connection cannot be watched.
constexpr int kDisplayPollMs = 5;
// How long a window manager that offers full screen gets to carry a request out.
constexpr int kFullScreenWaitMs = 1000;

struct WindowRecord {
  WindowHandle handle = 0;
  WindowHandle parent = 0;  // set for child windows only
  int32_t child_id = 0;
  std::string class_name;
  WindowProcedure procedure = nullptr;
  bool class_arrow = true;
  void* user_data = nullptr;
  uint32_t style = 0;
  std::string title;
  Rect rect;  // outer rectangle in screen coordinates; a child's in its parent's client coordinates
  Rect restore_rect;
  bool visible = false;
  bool maximized = false;
  bool minimized = false;
  bool active = false;
  bool needs_paint = true;
  bool paint_posted = false;
  bool ime_detached = false;
  bool disabled = false;
  // Handles kept for the window's owner (icons by kind, font); the layer draws none of them.
  uintptr_t icons[2] = {0, 0};
  uintptr_t font = 0;
  SDL_Window* sdl = nullptr;
  // Display events that the layer itself caused and must not turn into messages again.
  int own_maximize = 0;
  int own_restore = 0;
};

struct CursorRecord {
  CursorImage image;
  SDL_Cursor* sdl = nullptr;
  SDL_Surface* surface = nullptr;
};

// Main-thread state, and the queue shared with other threads (guarded by the events' wait mutex
// so that one wait covers events and messages). Never destroyed: windows may still be looked up
// while other static objects are destroyed at exit.
struct State {
  std::map<std::string, WindowClass> classes;
  std::map<WindowHandle, std::unique_ptr<WindowRecord>> windows;
  WindowHandle next_window = 1;
  WindowHandle active = 0;
  WindowHandle focus = 0;
  WindowHandle box_parent = 0;
  WindowHandle capture = 0;
  std::map<CursorHandle, CursorRecord> cursors;
  CursorHandle next_cursor = 1;
  CursorHandle current_cursor = 0;
  Point headless_cursor{kHeadlessScreenWidth / 2, kHeadlessScreenHeight / 2};
  // The newest known pointer position on the screen, and the last answer of the display's global
  // pointer query (see GetCursorPos).
  Point pointer;
  std::optional<Point> global_seen;
  std::vector<std::pair<DisplayEventObserver, void*>> observers;
  bool sdl_ready = false;
  bool sdl_failed = false;
  std::deque<WindowMessage> queue;
};

State& S() {
  static State* state = new State;
  return *state;
}

constexpr WindowHandle kDesktop = 0xFFFFFFFFu;

WindowRecord* Find(WindowHandle h) {
  auto it = S().windows.find(h);
  return it == S().windows.end() ? nullptr : it->second.get();
}

// The thread that opened the display; every display-library call is made from it.
std::atomic<std::thread::id> g_display_thread{};
// Work other modules hand to the display thread, and whether some is waiting (guarded by the
// events' wait mutex, so a request made just before the display thread sleeps still wakes it).
std::atomic<void (*)()> g_display_work{nullptr};
bool g_display_work_pending = false;
// The display's connection has input to read (guarded by the events' wait mutex).
bool g_display_readable = false;

// From the thread watching the display's connection.
void OnDisplayReadable() {
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    g_display_readable = true;
  }
  WaitAccess::Wake();
}

// The display library's drivers that put nothing on any screen.
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  const std::string_view name = driver;
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// What the person who started the game can do about it.
std::string DisplayAdvice() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool has_x = x != nullptr && *x != 0;
  const bool has_wayland = wayland != nullptr && *wayland != 0;
  if (!has_x && !has_wayland) return "set DISPLAY (or WAYLAND_DISPLAY) to the display to play on";
  std::string named;
  if (has_x) named = std::string("DISPLAY=") + x;
  if (has_wayland) named += std::string(named.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
  return "cannot open " + named;
}

bool EnsureDisplay() {
  if (IsHeadless()) return false;
  if (S().sdl_ready) return true;
  if (S().sdl_failed) return false;
  // Frames are composed in memory: the window surface goes straight to the display (shared
  // memory on X11) instead of through a GL context made for it, unless the user chose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // The click that brings the window to the front is a click on the game too, as players expect;
  // the library would drop one that comes right after the window took the focus.
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
  // The program takes SIGTERM and SIGINT itself (a quit that does not ask), not as a close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  std::string answer = opened ? "" : SDL_GetError();
  if (const char* driver = opened ? SDL_GetCurrentVideoDriver() : nullptr; opened && ShowsNothing(driver)) {
    // Where no display answers, the library falls back on a driver that draws into memory: the
    // game would run unseen and wait for ever on boxes nobody can answer.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    answer = std::string(chosen != nullptr && *chosen != 0 ? "SDL_VIDEODRIVER chose" : "no display answered, only") +
             " its '" + (driver != nullptr ? driver : "") + "' driver, which shows nothing";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    opened = false;
  }
  if (!opened) {
    std::fprintf(stderr, "morvane: no display: %s (SDL: %s)\n", DisplayAdvice().c_str(), answer.c_str());
    S().sdl_failed = true;
    return false;
  }
  g_display_thread.store(std::this_thread::get_id());
  S().sdl_ready = true;
  return true;
}

void Enqueue(const WindowMessage& m) {
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    S().queue.push_back(m);
  }
  WaitAccess::Wake();
}

Rect ClientRectOf(const WindowRecord& w);

// The outer rectangle in screen coordinates; children follow their parent wherever it goes.
Rect ScreenRectOf(const WindowRecord& w) {
  Rect r = w.rect;
  if (const WindowRecord* parent = w.parent != 0 ? Find(w.parent) : nullptr) {
    Rect origin = ClientRectOf(*parent);
    r.left += origin.left;
    r.right += origin.left;
    r.top += origin.top;
    r.bottom += origin.top;
  }
  return r;
}

Rect ClientRectOf(const WindowRecord& w) {
  bool framed = (w.style & kStyleCaption) != 0;
  Rect r = ScreenRectOf(w);
  if (framed) {
    r.left += kFrame;
    r.right -= kFrame;
    r.top += kFrame + kCaption;
    r.bottom -= kFrame;
  }
  return r;
}

void PlaceNative(WindowRecord& w) {
  if (w.sdl == nullptr) return;
  Rect c = ClientRectOf(w);
  SDL_SetWindowPosition(w.sdl, c.left, c.top);
  SDL_SetWindowSize(w.sdl, std::max(1, c.Width()), std::max(1, c.Height()));
}

// Brings the record's geometry in line with where the display put the native window.
void ReadNativeGeometry(WindowRecord& w) {
  if (w.sdl == nullptr) return;
  Rect c = NativeClientRect(w.sdl);
  AdjustWindowRect(&c, w.style);
  w.rect = c;
}

intptr_t SizeParam(const Rect& client) {
  return static_cast<intptr_t>((static_cast<uint32_t>(client.Height()) & 0xFFFFu) << 16 |
                               (static_cast<uint32_t>(client.Width()) & 0xFFFFu));
}

// Reads where the window is now and tells its procedure when the client size changed.
void ReadGeometryAfterResize(WindowRecord& w) {
  const Rect before = ClientRectOf(w);
  ReadNativeGeometry(w);
  const Rect after = ClientRectOf(w);
  if (before.Width() != after.Width() || before.Height() != after.Height())
    Enqueue({w.handle, kMsgSize, 0, SizeParam(after)});
}

void PostPaint(WindowRecord& w) {
  w.needs_paint = true;
  if (w.paint_posted) return;
  w.paint_posted = true;
  Enqueue({w.handle, kMsgPaint, 0, 0});
}

void Activate(WindowRecord& w, uint32_t state) {
  bool now_active = state != kActivateInactive;
  if (now_active == w.active) return;
  w.active = now_active;
  if (now_active) {
    S().active = w.handle;
    S().focus = w.handle;
  } else if (S().active == w.handle) {
    S().active = 0;
    S().focus = 0;
  }
  Enqueue({w.handle, kMsgActivate, state, 0});
}

void ApplyCursor() {
  if (!S().sdl_ready) return;
  auto it = S().cursors.find(S().current_cursor);
  if (it == S().cursors.end()) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  CursorRecord& c = it->second;
  if (c.sdl == nullptr) {
    c.surface = SDL_CreateRGBSurfaceWithFormatFrom(c.image.pixels.data(), c.image.width, c.image.height, 32,
                                                   c.image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (c.surface != nullptr) c.sdl = SDL_CreateColorCursor(c.surface, c.image.hotspot_x, c.image.hotspot_y);
  }
  if (c.sdl != nullptr) SDL_SetCursor(c.sdl);
  SDL_ShowCursor(SDL_ENABLE);
}

WindowRecord* RecordOfSdl(uint32_t sdl_window_id) {
  for (auto& [h, w] : S().windows) {
    if (w->sdl != nullptr && SDL_GetWindowID(w->sdl) == sdl_window_id) return w.get();
  }
  return nullptr;
}

WindowRecord* MainRecord() {
  if (WindowRecord* w = Find(S().box_parent)) return w;
  return S().windows.empty() ? nullptr : S().windows.begin()->second.get();
}

void MouseMoved(WindowRecord& w, int32_t x, int32_t y, uint32_t buttons) {
  intptr_t pos =
      static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFFu) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu));
  Enqueue({w.handle, kMsgSetCursor, w.handle, static_cast<intptr_t>(kHitClient | (kMsgMouseMove << 16))});
  Enqueue({w.handle, kMsgMouseMove, buttons, pos});
}

// Input aimed at a disabled window, which nobody sees; what ends a key press or a click still
// passes, so no key or button stays held.
bool IsDisabledInput(const SDL_Event& e) {
  uint32_t id = 0;
  switch (e.type) {
    case SDL_KEYDOWN:
      id = e.key.windowID;
      break;
    case SDL_TEXTINPUT:
      id = e.text.windowID;
      break;
    case SDL_TEXTEDITING:
      id = e.edit.windowID;
      break;
    case SDL_MOUSEMOTION:
      id = e.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
      id = e.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      id = e.wheel.windowID;
      break;
    default:
      return false;
  }
  const WindowRecord* w = RecordOfSdl(id);
  return w != nullptr && w->disabled;
}

void TranslateDisplayEvent(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    if (const WindowRecord* w = RecordOfSdl(e.motion.windowID)) {
      Point p{e.motion.x, e.motion.y};
      if (ClientToScreen(w->handle, &p)) S().pointer = p;
    }
  }
  if (IsDisabledInput(e)) return;
  for (auto& [observer, context] : S().observers) observer(&e, context);
  if (e.type == SDL_QUIT) {
    if (WindowRecord* w = MainRecord()) Enqueue({w->handle, kMsgClose, 0, 0});
    return;
  }
  if (e.type == SDL_MOUSEMOTION) {
    if (WindowRecord* w = RecordOfSdl(e.motion.windowID)) {
      uint32_t buttons = 0;
      if (e.motion.state & SDL_BUTTON_LMASK) buttons |= 0x1;
      if (e.motion.state & SDL_BUTTON_RMASK) buttons |= 0x2;
      if (e.motion.state & SDL_BUTTON_MMASK) buttons |= 0x10;
      MouseMoved(*w, e.motion.x, e.motion.y, buttons);
    }
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  WindowRecord* w = RecordOfSdl(e.window.windowID);
  if (w == nullptr) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (!w->disabled) Enqueue({w->handle, kMsgClose, 0, 0});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // A window manager that grants a full-screen request later grows the window without a size
      // event from the display library (it counted the size as changed when asking).
      ReadGeometryAfterResize(*w);
      PostPaint(*w);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!w->disabled) Activate(*w, kActivateActive);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Activate(*w, kActivateInactive);
      break;
    case SDL_WINDOWEVENT_MOVED: {
      Rect before = w->rect;
      // The window may have its new size by now too (a mode change places and sizes it at once);
      // the picture must then be drawn anew for it.
      ReadGeometryAfterResize(*w);
      if (!(before == w->rect)) {
        Rect proposed = w->rect;
        InjectMove(w->handle, proposed);
      }
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ReadGeometryAfterResize(*w);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (w->own_maximize > 0) {
        --w->own_maximize;
        w->maximized = true;
      } else {
        // The user asked; the window stays as it was until the engine's handler decides.
        ++w->own_restore;
        SDL_RestoreWindow(w->sdl);
        Enqueue({w->handle, kMsgSysCommand, kCmdMaximize, 0});
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      w->minimized = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (w->own_restore > 0) {
        --w->own_restore;
      } else {
        Enqueue({w->handle, kMsgSysCommand, kCmdRestore, 0});
      }
      w->minimized = false;
      w->maximized = false;
      break;
    default:
      break;
  }
}

void RunDisplayWork() {
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    if (!g_display_work_pending) return;
    g_display_work_pending = false;
  }
  if (void (*work)() = g_display_work.load()) work();
}

void PumpDisplay() {
  if (!S().sdl_ready) return;
  RunDisplayWork();
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateDisplayEvent(e);
  // Everything sent so far is read: the watch reports what comes next.
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    g_display_readable = false;
  }
  ArmDisplayWatch();
}

}  // namespace

RegisterClassResult RegisterWindowClass(const WindowClass& window_class) {
  if (window_class.name.empty() || window_class.procedure == nullptr) return RegisterClassResult::kFailed;
  if (S().classes.count(window_class.name) != 0) return RegisterClassResult::kAlreadyExists;
  S().classes.emplace(window_class.name, window_class);
  return RegisterClassResult::kRegistered;
}

WindowHandle GetDesktopWindow() {
  return kDesktop;
}

WindowHandle CreateWindow(const WindowCreateParams& params) {
  auto cls = S().classes.find(params.class_name);
  if (cls == S().classes.end()) return 0;
  const bool child = (params.style & kStyleChild) != 0;
  if (child && Find(params.parent) == nullptr) return 0;
  const bool real = !IsHeadless() && !child;
  if (real && !EnsureDisplay()) return 0;

  auto record = std::make_unique<WindowRecord>();
  WindowRecord& w = *record;
  w.handle = S().next_window++;
  w.class_name = params.class_name;
  w.procedure = cls->second.procedure;
  w.class_arrow = cls->second.arrow_cursor;
  w.style = params.style;
  w.title = params.title;
  if (child) {
    w.parent = params.parent;
    w.child_id = params.child_id;
    w.visible = (params.style & kStyleVisible) != 0;
  }
  if (params.width == kUseDefault) {
    w.rect = {64, 64, 64 + 640, 64 + 480};
  } else {
    int32_t x = params.x == kUseDefault ? 64 : params.x;
    w.rect = {x, params.y, x + params.width, params.y + params.height};
  }
  S().windows.emplace(w.handle, std::move(record));

  WindowCreateParams copy = params;
  SendMessage(w.handle, kMsgGetMinMaxInfo, 0, 0);
  if (SendMessage(w.handle, kMsgNcCreate, 0, reinterpret_cast<intptr_t>(&copy)) == 0) {
    S().windows.erase(w.handle);
    return 0;
  }
  if (real) {
    Rect c = ClientRectOf(w);
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (w.style & kStyleMaximizeBox) flags |= SDL_WINDOW_RESIZABLE;
    if (!(w.style & kStyleCaption)) flags |= SDL_WINDOW_BORDERLESS;
    std::string title8 = Cp932ToUtf8Lenient(w.title);
    w.sdl = SDL_CreateWindow(title8.c_str(), c.left, c.top, std::max(1, c.Width()), std::max(1, c.Height()), flags);
    if (w.sdl == nullptr) {
      std::fprintf(stderr, "morvane: cannot create the window: %s\n", SDL_GetError());
      S().windows.erase(w.handle);
      return 0;
    }
    StartDisplayWatch(w.sdl, OnDisplayReadable);
  }
  WindowHandle handle = w.handle;
  if (SendMessage(handle, kMsgCreate, 0, reinterpret_cast<intptr_t>(&copy)) == -1) {
    DestroyWindow(handle);
    return 0;
  }
  if (S().box_parent == 0 && !child && Find(handle) != nullptr) {
    S().box_parent = handle;
    if (w.sdl != nullptr) {
      SetMessageBoxParent(w.sdl);
    }
  }
  return handle;
}

bool DestroyWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  SendMessage(window, kMsgDestroy, 0, 0);
  std::vector<WindowHandle> children;
  for (auto& [h, record] : S().windows) {
    if (record->parent == window) children.push_back(h);
  }
  for (WindowHandle c : children) DestroyWindow(c);
  SendMessage(window, kMsgNcDestroy, 0, 0);
  w = Find(window);
  if (w == nullptr) return true;
  if (S().box_parent == window) {
    S().box_parent = 0;
    SetMessageBoxParent(nullptr);
  }
  if (S().active == window) S().active = 0;
  if (S().focus == window) S().focus = 0;
  if (S().capture == window) ReleaseCapture();
  if (w->sdl != nullptr) SDL_DestroyWindow(w->sdl);
  S().windows.erase(window);
  return true;
}

bool IsWindow(WindowHandle window) {
  return Find(window) != nullptr;
}

WindowHandle GetParentWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? w->parent : 0;
}

int32_t GetWindowId(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? w->child_id : 0;
}

WindowHandle FindChildWindow(WindowHandle parent, int32_t child_id) {
  if (parent == 0) return 0;
  for (auto& [h, w] : S().windows) {
    if (w->parent == parent && w->child_id == child_id) return h;
  }
  return 0;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  WindowRecord* w = Find(window);
  if (w == nullptr || w->procedure == nullptr) return 0;
  return w->procedure(window, message, wparam, lparam);
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Enqueue({window, message, wparam, lparam});
  return true;
}

void PostQuitMessage(int exit_code) {
  Enqueue({0, kMsgQuit, static_cast<uintptr_t>(exit_code), 0});
}

bool PeekMessage(WindowMessage* out, bool remove) {
  PumpDisplay();
  std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
  if (S().queue.empty()) return false;
  if (out != nullptr) *out = S().queue.front();
  if (remove) S().queue.pop_front();
  return true;
}

bool GetMessage(WindowMessage* out) {
  WindowMessage m;
  while (!PeekMessage(&m, true)) MsgWaitForEvent(nullptr, kInfinite);
  if (out != nullptr) *out = m;
  return m.message != kMsgQuit;
}

intptr_t DispatchMessage(const WindowMessage& message) {
  WindowRecord* w = Find(message.window);
  if (w == nullptr) return 0;
  if (message.message == kMsgPaint) w->paint_posted = false;
  return SendMessage(message.window, message.message, message.wparam, message.lparam);
}

int MsgWaitForEvent(Event* event, uint32_t timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  Event* const events[1] = {event};
  for (;;) {
    PumpDisplay();
    std::unique_lock<std::mutex> lock(WaitAccess::Mutex());
    if (event != nullptr && WaitAccess::Consume(*event)) return 0;
    if (!S().queue.empty()) return 1;
    if (g_display_work_pending || g_display_readable) continue;
    // Events, messages, display work and the watch of the display's connection are changed under
    // the mutex and wake this waiter, so none is lost between the checks above and the wait. A
    // display whose connection cannot be watched has no such signal: the wait is then cut into
    // short slices and the display is read between them.
    auto until = timeout_ms == kInfinite ? Clock::time_point::max() : deadline;
    if (S().sdl_ready && !IsDisplayWatched()) {
      until = std::min(until, Clock::now() + std::chrono::milliseconds(kDisplayPollMs));
    }
    const bool timed_out = !WaitAccess::Waiter(lock, events, event != nullptr ? 1 : 0, true).WaitUntil(until);
    if (timed_out && timeout_ms != kInfinite && Clock::now() >= deadline) {
      if (event != nullptr && WaitAccess::Consume(*event)) return 0;
      if (!S().queue.empty()) return 1;
      lock.unlock();
      PumpDisplay();
      lock.lock();
      return S().queue.empty() ? kWaitTimeout : 1;
    }
  }
}

bool OpenDisplay() {
  return EnsureDisplay();
}

void ForwardDisplayEvent(const void* sdl_event) {
  if (sdl_event != nullptr) TranslateDisplayEvent(*static_cast<const SDL_Event*>(sdl_event));
}

bool IsDisplayThread() {
  const std::thread::id display = g_display_thread.load();
  return display == std::thread::id() || display == std::this_thread::get_id();
}

void SetDisplayWork(void (*work)()) {
  g_display_work.store(work);
}

void RequestDisplayWork() {
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    g_display_work_pending = true;
  }
  WaitAccess::Wake();
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  (void)lparam;
  switch (message) {
    case kMsgNcCreate:
      return 1;
    case kMsgClose:
      DestroyWindow(window);
      return 0;
    case kMsgSysCommand:
      switch (wparam & 0xFFF0u) {
        case kCmdMaximize:
          ShowWindow(window, kShowMaximized);
          break;
        case kCmdRestore:
          ShowWindow(window, kShowRestore);
          break;
        case kCmdMinimize:
          ShowWindow(window, kShowMinimize);
          break;
        case kCmdClose:
          PostMessage(window, kMsgClose, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    case kMsgGetIcon:
    case kMsgSetIcon: {
      WindowRecord* w = Find(window);
      if (w == nullptr) return 0;
      uintptr_t& icon = w->icons[wparam == kIconBig ? 1 : 0];
      const uintptr_t previous = icon;
      if (message == kMsgSetIcon) icon = static_cast<uintptr_t>(lparam);
      return static_cast<intptr_t>(previous);
    }
    case kMsgSetFont:
      if (WindowRecord* w = Find(window)) w->font = wparam;
      return 0;
    case kMsgGetFont: {
      const WindowRecord* w = Find(window);
      return w != nullptr ? static_cast<intptr_t>(w->font) : 0;
    }
    case kMsgSetCursor: {
      WindowRecord* w = Find(window);
      if (w != nullptr && w->class_arrow && S().sdl_ready) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
      }
      return 0;
    }
    default:
      return 0;
  }
}

void SetWindowUserData(WindowHandle window, void* data) {
  if (WindowRecord* w = Find(window)) w->user_data = data;
}

void* GetWindowUserData(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? w->user_data : nullptr;
}

bool EnableWindow(WindowHandle window, bool enable) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  const bool was_disabled = w->disabled;
  w->disabled = !enable;
  if (w->disabled && w->active) Activate(*w, kActivateInactive);
  return was_disabled;
}

bool IsWindowEnabled(WindowHandle window) {
  const WindowRecord* w = Find(window);
  return w != nullptr && !w->disabled;
}

bool ShowWindow(WindowHandle window, int show_command) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  const bool was_visible = w->visible;
  switch (show_command) {
    case kShowHide:
      w->visible = false;
      if (w->sdl) SDL_HideWindow(w->sdl);
      break;
    case kShowMinimize:
    case kShowMinimized:
      w->visible = true;
      w->minimized = true;
      if (w->sdl) SDL_MinimizeWindow(w->sdl);
      break;
    case kShowMaximized:
      if (!w->maximized) w->restore_rect = w->rect;
      w->visible = true;
      w->maximized = true;
      w->minimized = false;
      if (w->sdl) {
        ++w->own_maximize;
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
      } else {
        w->rect = GetWorkArea();
      }
      break;
    case kShowRestore:
      w->visible = true;
      if (w->maximized || w->minimized) {
        if (w->sdl) {
          ++w->own_restore;
          SDL_RestoreWindow(w->sdl);
        } else if (w->maximized) {
          w->rect = w->restore_rect;
        }
      }
      w->maximized = false;
      w->minimized = false;
      break;
    default:
      w->visible = true;
      if (w->sdl) SDL_ShowWindow(w->sdl);
      break;
  }
  if (!was_visible && w->visible) {
    PostPaint(*w);
    if (w->parent == 0 && show_command != kShowMinimize && show_command != kShowMinimized)
      Activate(*w, kActivateActive);
  }
  return was_visible;
}

bool IsWindowVisible(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr && w->visible;
}

bool IsMaximized(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr && w->maximized;
}

bool IsMinimized(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr && w->minimized;
}

bool UpdateWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  if (w->needs_paint && w->visible) SendMessage(window, kMsgPaint, 0, 0);
  return true;
}

bool InvalidateWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  PostPaint(*w);
  return true;
}

uintptr_t BeginPaint(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return 0;
  w->needs_paint = false;
  return window;
}

void EndPaint(WindowHandle) {}

bool SetForegroundWindow(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  if (w->sdl) SDL_RaiseWindow(w->sdl);
  return true;
}

WindowHandle SetActiveWindow(WindowHandle window) {
  WindowHandle previous = S().active;
  WindowRecord* w = Find(window);
  if (w == nullptr) return 0;
  if (WindowRecord* old = Find(S().active); old != nullptr && old != w) Activate(*old, kActivateInactive);
  Activate(*w, kActivateActive);
  return previous;
}

WindowHandle GetActiveWindow() {
  return S().active;
}

WindowHandle SetFocus(WindowHandle window) {
  WindowHandle previous = S().focus;
  if (Find(window) != nullptr) S().focus = window;
  return previous;
}

WindowHandle GetFocus() {
  return S().focus;
}

bool GetWindowRect(WindowHandle window, Rect* out) {
  WindowRecord* w = Find(window);
  if (w == nullptr || out == nullptr) return false;
  *out = ScreenRectOf(*w);
  return true;
}

bool GetClientRect(WindowHandle window, Rect* out) {
  WindowRecord* w = Find(window);
  if (w == nullptr || out == nullptr) return false;
  Rect c = ClientRectOf(*w);
  *out = {0, 0, c.Width(), c.Height()};
  return true;
}

bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  const Rect before = ClientRectOf(*w);
  w->rect = {x, y, x + width, y + height};
  PlaceNative(*w);
  const Rect after = ClientRectOf(*w);
  if (before.Width() != after.Width() || before.Height() != after.Height())
    SendMessage(window, kMsgSize, 0, SizeParam(after));
  return true;
}

bool SetWindowPos(WindowHandle window, WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  const Rect now = ScreenRectOf(*w);
  if (flags & kPosNoMove) {
    x = now.left;
    y = now.top;
  }
  if (flags & kPosNoSize) {
    width = now.Width();
    height = now.Height();
  }
  if (!(flags & kPosNoMove) || !(flags & kPosNoSize)) MoveWindow(window, x, y, width, height);
  if (flags & kPosShowWindow) ShowWindow(window, kShow);
  if (flags & kPosHideWindow) ShowWindow(window, kShowHide);
  return true;
}

bool ClientToScreen(WindowHandle window, Point* point) {
  WindowRecord* w = Find(window);
  if (w == nullptr || point == nullptr) return false;
  Rect c = ClientRectOf(*w);
  point->x += c.left;
  point->y += c.top;
  return true;
}

bool ScreenToClient(WindowHandle window, Point* point) {
  WindowRecord* w = Find(window);
  if (w == nullptr || point == nullptr) return false;
  Rect c = ClientRectOf(*w);
  point->x -= c.left;
  point->y -= c.top;
  return true;
}

void AdjustWindowRect(Rect* rect, uint32_t style) {
  if (rect == nullptr || !(style & kStyleCaption)) return;
  rect->left -= kFrame;
  rect->right += kFrame;
  rect->top -= kFrame + kCaption;
  rect->bottom += kFrame;
}

bool SetWindowTitle(WindowHandle window, const char* title) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return false;
  w->title = title != nullptr ? title : "";
  if (w->sdl) SDL_SetWindowTitle(w->sdl, Cp932ToUtf8Lenient(w->title).c_str());
  return true;
}

std::string GetWindowTitle(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? w->title : std::string();
}

Point GetScreenSize() {
  if (EnsureDisplay()) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) == 0) return {r.w, r.h};
  }
  return {kHeadlessScreenWidth, kHeadlessScreenHeight};
}

Rect GetWorkArea() {
  if (EnsureDisplay()) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) return {r.x, r.y, r.x + r.w, r.y + r.h};
  }
  return {0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight - kHeadlessPanelHeight};
}

Rect GetMonitorRect(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w != nullptr && w->sdl != nullptr) {
    int index = SDL_GetWindowDisplayIndex(w->sdl);
    SDL_Rect r;
    if (index >= 0 && SDL_GetDisplayBounds(index, &r) == 0) return {r.x, r.y, r.x + r.w, r.y + r.h};
  }
  Point size = GetScreenSize();
  return {0, 0, size.x, size.y};
}

WindowHandle SetCapture(WindowHandle window) {
  const WindowHandle previous = S().capture;
  WindowRecord* w = Find(window);
  if (w == nullptr) return previous;
  S().capture = window;
  // Moves and the release of a button pressed in the window already come to it while the button
  // is held; the capture also keeps them when the drag began before the button reached it.
  if (w->sdl != nullptr) SDL_CaptureMouse(SDL_TRUE);
  return previous;
}

bool ReleaseCapture() {
  if (S().capture == 0) return true;
  S().capture = 0;
  if (S().sdl_ready) SDL_CaptureMouse(SDL_FALSE);
  return true;
}

WindowHandle GetCapture() {
  return S().capture;
}

uintptr_t GetDC(WindowHandle window) {
  return Find(window) != nullptr ? window : 0;
}

bool ReleaseDC(WindowHandle window, uintptr_t context) {
  return Find(window) != nullptr && context == window;
}

uintptr_t GetMenu(WindowHandle) {
  return 0;
}

bool SetMenu(WindowHandle, uintptr_t) {
  return false;
}

uintptr_t GetSystemMenu(WindowHandle, bool) {
  return 0;
}

CursorHandle LoadCursorFromFile(const char* path) {
  // An animated cursor of many large frames stays well below this.
  constexpr uint64_t kMaxCursorFileSize = 4 << 20;
  std::string bytes;
  if (path == nullptr || ReadWholeFile(path, kMaxCursorFileSize, &bytes) != HostRead::kOk) return 0;
  CursorRecord record;
  if (!DecodeCursorFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &record.image)) return 0;
  CursorHandle handle = S().next_cursor++;
  S().cursors.emplace(handle, std::move(record));
  return handle;
}

void DestroyCursor(CursorHandle cursor) {
  auto it = S().cursors.find(cursor);
  if (it == S().cursors.end()) return;
  if (S().current_cursor == cursor) S().current_cursor = 0;
  if (it->second.sdl != nullptr) SDL_FreeCursor(it->second.sdl);
  if (it->second.surface != nullptr) SDL_FreeSurface(it->second.surface);
  S().cursors.erase(it);
}

CursorHandle SetCursor(CursorHandle cursor) {
  CursorHandle previous = S().current_cursor;
  S().current_cursor = S().cursors.count(cursor) != 0 ? cursor : 0;
  if (S().current_cursor != previous) ApplyCursor();
  return previous;
}

CursorHandle GetCursor() {
  return S().current_cursor;
}

bool GetCursorPos(Point* screen_point) {
  if (screen_point == nullptr) return false;
  if (S().sdl_ready) {
    // The global query answers from a cache that only raw device input refreshes (relative
    // motion, buttons); a pointer that reports absolute positions (tablet, touch screen, virtual
    // machine, remote desktop) moves without it. Motion events over our windows carry every kind
    // of move, so a changed query answer or a later event, whichever came last, holds.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    const Point global{x, y};
    if (S().global_seen != global) {
      S().global_seen = global;
      S().pointer = global;
    }
    *screen_point = S().pointer;
  } else {
    *screen_point = S().headless_cursor;
  }
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) {
  if (S().sdl_ready) {
    if (SDL_WarpMouseGlobal(x, y) != 0) return false;
    S().pointer = {x, y};
    return true;
  }
  S().headless_cursor = {x, y};
  return true;
}

bool GetCursorClientPos(WindowHandle window, Point* client_point) {
  Point p;
  return GetCursorPos(&p) && ScreenToClient(window, &p) &&
         (client_point != nullptr ? (*client_point = p, true) : false);
}

void DetachInputMethod(WindowHandle window) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return;
  w->ime_detached = true;
  if (S().sdl_ready) SDL_StopTextInput();
}

bool IsInputMethodDetached(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr && w->ime_detached;
}

NativeWindowHandle GetNativeWindowHandle(WindowHandle window) {
  WindowRecord* w = Find(window);
  return w != nullptr ? static_cast<NativeWindowHandle>(w->sdl) : nullptr;
}

namespace {

WindowRecord* RecordOfNative(NativeWindowHandle native) {
  for (auto& [h, w] : S().windows) {
    if (w->sdl != nullptr && w->sdl == native) return w.get();
  }
  return nullptr;
}

}  // namespace

bool IsNativeWindowOpen(NativeWindowHandle native) {
  return native != nullptr && RecordOfNative(native) != nullptr;
}

bool GetNativeClientSize(NativeWindowHandle native, int32_t* w, int32_t* h) {
  const WindowRecord* record = native != nullptr ? RecordOfNative(native) : nullptr;
  if (record == nullptr || w == nullptr || h == nullptr) return false;
  const Rect c = ClientRectOf(*record);
  *w = c.Width();
  *h = c.Height();
  return true;
}

void FitNativeWindowToMonitor(NativeWindowHandle native, const Rect& monitor, bool full_screen) {
  auto* sdl = static_cast<SDL_Window*>(native);
  if (sdl == nullptr) return;
  WindowRecord* w = RecordOfNative(native);
  SDL_SetWindowBordered(sdl, SDL_FALSE);
  if (w != nullptr) {
    w->style &= ~kStyleCaption;
    w->rect = monitor;
  }
  if (full_screen && NativeFullScreenCarriedOut(sdl)) {
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The window covers the monitor once the window manager has done it; until then the record
    // keeps where the window really is.
    if (WaitNativeCovers(sdl, monitor, kFullScreenWaitMs)) {
      if (w != nullptr) ReadNativeGeometry(*w);
      return;
    }
  }
  // Without anyone to carry a full-screen request out (no window manager) the caption-less window
  // covers the monitor itself, on top, as the monitor-sized window does.
  SDL_SetWindowFullscreen(sdl, 0);
  if (w != nullptr) {
    PlaceNative(*w);
  } else {
    SDL_SetWindowPosition(sdl, monitor.left, monitor.top);
    SDL_SetWindowSize(sdl, monitor.Width(), monitor.Height());
  }
  if (full_screen) SDL_RaiseWindow(sdl);
}

void FitNativeWindowCentred(NativeWindowHandle native, int32_t w, int32_t h, const Rect& monitor) {
  auto* sdl = static_cast<SDL_Window*>(native);
  if (sdl == nullptr) return;
  SDL_SetWindowFullscreen(sdl, 0);
  SDL_SetWindowBordered(sdl, SDL_TRUE);
  if (WindowRecord* record = RecordOfNative(native)) {
    record->style |= kStyleCaption;
    Rect outer{0, 0, w, h};
    AdjustWindowRect(&outer, record->style);
    const int32_t x = (monitor.Width() - outer.Width()) / 2 + monitor.left;
    const int32_t y = (monitor.Height() - outer.Height()) / 2 + monitor.top;
    record->rect = {x, y, x + outer.Width(), y + outer.Height()};
    PlaceNative(*record);
    return;
  }
  SDL_SetWindowSize(sdl, w, h);
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right);
  const int outer_w = w + left + right, outer_h = h + top + bottom;
  SDL_SetWindowPosition(sdl, (monitor.Width() - outer_w) / 2 + monitor.left + left,
                        (monitor.Height() - outer_h) / 2 + monitor.top + top);
}

void LeaveNativeFullScreen(NativeWindowHandle native) {
  if (native != nullptr) SDL_SetWindowFullscreen(static_cast<SDL_Window*>(native), 0);
}

void AddDisplayEventObserver(DisplayEventObserver observer, void* context) {
  if (observer != nullptr) S().observers.emplace_back(observer, context);
}

void InjectClose(WindowHandle window) {
  Enqueue({window, kMsgClose, 0, 0});
}

void InjectActivate(WindowHandle window, uint32_t state) {
  if (WindowRecord* w = Find(window)) {
    // A click activation of an already active window still reaches the procedure.
    if (state == kActivateClick) w->active = false;
    Activate(*w, state);
  }
}

void InjectSysCommand(WindowHandle window, uint32_t command) {
  Enqueue({window, kMsgSysCommand, command, 0});
}

void InjectMouseMove(WindowHandle window, int32_t client_x, int32_t client_y) {
  WindowRecord* w = Find(window);
  if (w == nullptr) return;
  if (!S().sdl_ready) {
    Point p{client_x, client_y};
    ClientToScreen(window, &p);
    S().headless_cursor = p;
  }
  MouseMoved(*w, client_x, client_y, 0);
}

void InjectMove(WindowHandle window, const Rect& proposed) {
  if (Find(window) == nullptr) return;
  Rect r = proposed;
  SendMessage(window, kMsgMoving, 0, reinterpret_cast<intptr_t>(&r));
  WindowRecord* w = Find(window);
  if (w == nullptr) return;
  w->rect = r;
  if (!(r == proposed)) PlaceNative(*w);
}

void ResetWindowLayer() {
  // Top-level windows first: each takes its children along.
  for (;;) {
    WindowHandle top = 0;
    for (auto& [h, w] : S().windows) {
      if (w->parent == 0 || Find(w->parent) == nullptr) {
        top = h;
        break;
      }
    }
    if (top == 0) break;
    if (!DestroyWindow(top)) S().windows.erase(top);
  }
  while (!S().cursors.empty()) DestroyCursor(S().cursors.begin()->first);
  {
    std::lock_guard<std::mutex> lock(WaitAccess::Mutex());
    S().queue.clear();
    g_display_work_pending = false;
    g_display_readable = false;
  }
  S().active = S().focus = S().capture = S().box_parent = 0;
  S().current_cursor = 0;
  S().next_window = 1;
  S().next_cursor = 1;
  S().headless_cursor = {kHeadlessScreenWidth / 2, kHeadlessScreenHeight / 2};
  S().pointer = {};
  S().global_seen.reset();
  SetMessageBoxParent(nullptr);
  if (S().sdl_ready) {
    StopDisplayWatch();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  S().sdl_ready = false;
  S().sdl_failed = false;
  g_display_thread.store(std::thread::id());
}

}  // namespace plat
