// Windows, their message queue and the screen around them, over SDL2 or, headless, over nothing
// at all. Texts (titles) are Shift-JIS; coordinates are screen pixels.
//
// Threads. The display library's window, event and video calls are not safe from more than one
// thread (on X11 they share one connection), so they are all made from the display thread: the
// thread that opened the display, the main thread. Every function of this module belongs to it,
// and window procedures run on it, except these, which any thread may call:
//   PostMessage, PostQuitMessage, InjectClose, IsDisplayThread, RequestDisplayWork;
//   ShowMessageBox (off the display thread the box reaches standard error only).
// Other threads never call the display library: the render thread composes into memory and hands
// the finished frame to the display thread (platform/gfx/presenter), the frame timer only sets an
// event. The display thread never sleeps without a bound while the display may report something:
// an event set or a message posted wakes it at once, and it reads the display every few
// milliseconds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/native_handle.h"

namespace plat {

class Event;

using WindowHandle = uint32_t;  // 0: none
using CursorHandle = uint32_t;  // 0: none (the pointer is hidden)

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct WindowMessage {
  WindowHandle window = 0;
  uint32_t message = kMsgNull;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct WindowClass {
  uint32_t style = 0;
  WindowProcedure procedure = nullptr;
  bool arrow_cursor = true;  // the class shows the arrow pointer over its windows
  std::string name;
};

enum class RegisterClassResult { kRegistered, kAlreadyExists, kFailed };
RegisterClassResult RegisterWindowClass(const WindowClass& window_class);

// What a window is created from; the kMsgNcCreate and kMsgCreate messages carry its address.
struct WindowCreateParams {
  void* create_param = nullptr;
  WindowHandle parent = 0;
  int32_t height = 0, width = 0, y = 0, x = 0;
  uint32_t style = 0;
  std::string title;
  std::string class_name;
  uint32_t ex_style = 0;
  int32_t child_id = 0;  // the control id of a kStyleChild window
};

// Creates a window of a registered class: sends kMsgGetMinMaxInfo, kMsgNcCreate (a zero answer
// refuses the window) and kMsgCreate (an answer of -1 refuses it). Answers 0 on failure.
WindowHandle CreateWindow(const WindowCreateParams& params);
// Sends kMsgDestroy and kMsgNcDestroy, then removes the window. False for an unknown window.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// The parent of a kStyleChild window (0 for others), its control id, and the child of a window
// with a given control id (0 when none).
WindowHandle GetParentWindow(WindowHandle window);
int32_t GetWindowId(WindowHandle window);
WindowHandle FindChildWindow(WindowHandle parent, int32_t child_id);
// The desktop's window: a parent that changes nothing.
WindowHandle GetDesktopWindow();

// Calls the window's procedure at once (main thread); 0 for an unknown window.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Queues a message from any thread; window 0 is a message for the thread.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void PostQuitMessage(int exit_code);
// Takes the next message (after gathering what the display reported); false when none waits.
bool PeekMessage(WindowMessage* out, bool remove);
// Waits for the next message; false when it is kMsgQuit.
bool GetMessage(WindowMessage* out);
intptr_t DispatchMessage(const WindowMessage& message);
// The default handling: close destroys, maximise/restore/minimise change the window, set-cursor
// shows the class pointer, kMsgNcCreate answers 1, the icon and font messages keep and answer the
// window's handles, everything else 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Waits for the event or for a message in the queue: 0 the event (taken), 1 a message, or
// kWaitTimeout. A null event waits for messages only.
int MsgWaitForEvent(Event* event, uint32_t timeout_ms);

// True on the display thread (or on any thread while no display is open).
bool IsDisplayThread();
// Opens the display on first use (the caller becomes the display thread); false headless or when
// no display can be reached.
bool OpenDisplay();
// Work another thread hands to the display thread: `work` runs from the display thread's message
// pump (PeekMessage, GetMessage, MsgWaitForEvent) after RequestDisplayWork, which wakes it.
void SetDisplayWork(void (*work)());
void RequestDisplayWork();
// For the layer's own modal loops (the message box): an event read from the display elsewhere,
// handled as the message pump would.
void ForwardDisplayEvent(const void* sdl_event);

// Per-window storage for the owner object.
void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);

// A disabled window takes no input from the display (keys, pointer, wheel, its close button) and
// cannot be activated; disabling the active window deactivates it. EnableWindow answers whether
// the window was disabled before.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);

bool ShowWindow(WindowHandle window, int show_command);
bool IsWindowVisible(WindowHandle window);
bool IsMaximized(WindowHandle window);
bool IsMinimized(WindowHandle window);
// Sends kMsgPaint when part of the window needs painting.
bool UpdateWindow(WindowHandle window);
bool InvalidateWindow(WindowHandle window);
// Paint bracket used by a kMsgPaint handler; the answer is the paint context handed to painters.
uintptr_t BeginPaint(WindowHandle window);
void EndPaint(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
// Makes the window the active one (sending kMsgActivate); answers the previously active window.
WindowHandle SetActiveWindow(WindowHandle window);
WindowHandle GetActiveWindow();
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();

bool GetWindowRect(WindowHandle window, Rect* out);
bool GetClientRect(WindowHandle window, Rect* out);
bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
// Moves and sizes by the kPos flags (size and position in screen pixels, the outer rectangle);
// shows or hides with kPosShowWindow or kPosHideWindow. The stacking order is the window
// manager's: `insert_after` is ignored.
bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags);
bool ClientToScreen(WindowHandle window, Point* point);
bool ScreenToClient(WindowHandle window, Point* point);
// Grows a client rectangle to the outer rectangle of a window of that style.
void AdjustWindowRect(Rect* rect, uint32_t style);
bool SetWindowTitle(WindowHandle window, const char* title);
std::string GetWindowTitle(WindowHandle window);

// The primary screen's size, its work area (without panels) and the monitor holding a window.
Point GetScreenSize();
Rect GetWorkArea();
Rect GetMonitorRect(WindowHandle window);

// Pointer capture: while a window holds it, the pointer's moves and button releases come to it
// even outside it (a drag that leaves the window). SetCapture answers the window that held it
// before; a box shown takes the capture away.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// Drawing contexts for a window's painters: the same context BeginPaint gives (the window
// itself), 0 for an unknown window. Releasing one frees nothing.
uintptr_t GetDC(WindowHandle window);
bool ReleaseDC(WindowHandle window, uintptr_t context);

// Windows of this layer have no menu bar and no window menu of their own: there is no menu to
// get, and setting one fails.
uintptr_t GetMenu(WindowHandle window);
bool SetMenu(WindowHandle window, uintptr_t menu);
uintptr_t GetSystemMenu(WindowHandle window, bool revert);

// Pointer shapes from .cur files (Shift-JIS path, mapped like every engine path); 0 on failure.
CursorHandle LoadCursorFromFile(const char* path);
void DestroyCursor(CursorHandle cursor);
// Shows a pointer shape over the windows; 0 hides the pointer. Answers the previous one.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();
bool GetCursorPos(Point* screen_point);
bool SetCursorPos(int32_t x, int32_t y);
// The pointer in the window's client coordinates.
bool GetCursorClientPos(WindowHandle window, Point* client_point);

// Turns off text input through the input method for the window.
void DetachInputMethod(WindowHandle window);
bool IsInputMethodDetached(WindowHandle window);

// The handle other platform modules draw into and read input from; null headless.
NativeWindowHandle GetNativeWindowHandle(WindowHandle window);
// Whether a native handle belongs to a window of this module that is still open.
bool IsNativeWindowOpen(NativeWindowHandle native);
// The client size the window really has, as the last display event left it; false for a handle
// of no open window. Display thread only.
bool GetNativeClientSize(NativeWindowHandle native, int32_t* w, int32_t* h);

// Placing a window by its native handle, as the graphics device fits the window it presents
// into; the window's record (style, rectangle) follows, so client coordinates stay right. A
// native window the layer did not make is placed all the same. Null handles are ignored.
// Borderless over the whole monitor rectangle; full screen also makes it the screen's full-screen
// window.
void FitNativeWindowToMonitor(NativeWindowHandle native, const Rect& monitor, bool full_screen);
// Framed, with a client area of w x h, centred on the monitor rectangle.
void FitNativeWindowCentred(NativeWindowHandle native, int32_t w, int32_t h, const Rect& monitor);
void LeaveNativeFullScreen(NativeWindowHandle native);

// Other platform modules (input, video) see every display event the window layer gathers.
using DisplayEventObserver = void (*)(const void* sdl_event, void* context);
void AddDisplayEventObserver(DisplayEventObserver observer, void* context);

// What the user does to a window, for tests (and, from the display, the real back end): the
// messages go through the queue as the display would send them.
void InjectClose(WindowHandle window);
void InjectActivate(WindowHandle window, uint32_t state);
void InjectSysCommand(WindowHandle window, uint32_t command);
void InjectMouseMove(WindowHandle window, int32_t client_x, int32_t client_y);
// Dragging: the window procedure sees the proposed rectangle (kMsgMoving) and the window goes
// where it leaves it.
void InjectMove(WindowHandle window, const Rect& proposed);

// Puts the layer back as a new process finds it, for a process that runs the game more than once
// (tests): every window is destroyed (each told so), the queue emptied, the cursors freed and the
// display closed, so the next use opens the display named then. Main thread only.
void ResetWindowLayer();

}  // namespace plat
