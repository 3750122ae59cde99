// Dialog windows over the window layer. Dialog state lives here, keyed by window handle, so the
// window's user data stays free for the object that owns the dialog.
#include "platform/window/dialog.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/system/message_box.h"
#include "platform/window/control_paint.h"

namespace plat {
namespace {

// Both classes are registered together when the first dialog is created. Dialogs get only a
// caption and a system menu.
constexpr const char* kDialogClass = "plat.Dialog";
constexpr const char* kControlClass = "plat.Control";
constexpr uint32_t kDialogStyle = kStyleCaption | kStyleSysMenu;

// What the dialog keeps of each control from its template, in template order. That order sets the
// Tab order and decides which control wins a hit test where rectangles overlap.
struct ControlEntry {
  WindowHandle handle = 0;
  int32_t id = 0;
  DialogControlKind kind = DialogControlKind::kButton;
  Rect rect;
  std::string text;
};

// Where a running modal loop waits for the end of its dialog; it outlives the window.
struct ModalEnd {
  // Written through DialogEntry::modal by EndDialogWindow, and read by the loop after each
  // message.
  bool ended = false;
  intptr_t result = 0;
};

// One entry per dialog window. It is made in CreateDialogWindow and erased when the dialog's
// window gets kMsgNcDestroy. `ended` and `result` record an EndDialogWindow call even when no
// modal loop is waiting.
struct DialogEntry {
  // Stays null until every control exists, so no message sent while the dialog is being built
  // reaches the procedure.
  DialogProcedure procedure = nullptr;
  std::vector<ControlEntry> controls;
  bool ended = false;
  intptr_t result = 0;
  // Points at the ModalEnd on RunModalDialog's stack while its loop runs, and is null otherwise.
  ModalEnd* modal = nullptr;
  WindowHandle owner = 0;  // the window a modal dialog disabled
  // Indexes into `controls`, -1 for none: the control with the focus, the button held down by the
  // pointer, and the list box that has the pointer while its button is down.
  int focus = -1;
  int pressed = -1;
  int captured = -1;
};

// A list box's lines, selection and first shown line, and its scroll bar, shown when the lines
// do not all fit.
constexpr int32_t kListBorder = 2;
// Width of the scroll bar on the list box's right side.
constexpr int32_t kScrollWidth = 16;
// The thumb never gets shorter than this, however many lines there are.
constexpr int32_t kThumbMin = 12;
constexpr int32_t kTextInset = 2;  // between the box's inside and its texts

// One per list-box control, kept in ListBoxes() under the control's handle. All of its rectangles
// are relative to the control's own top-left corner.
struct ListBoxState {
  struct Line {
    std::string text;
    intptr_t data = 0;
  };
  std::vector<Line> lines;
  int32_t selection = -1;
  int32_t top = 0;
  int32_t visible = 1;  // lines that fit in the box
  int32_t width = 0, height = 0;
  int32_t grab = -1;  // where in the scroll bar's thumb the pointer holds it; -1 when it does not

  int32_t count() const { return static_cast<int32_t>(lines.size()); }
  // The largest first line that still fills the box: with 10 lines and 4 visible, this is 6.
  int32_t last_top() const { return std::max<int32_t>(0, count() - visible); }
  bool scrolls() const { return count() > visible; }
  // Rect here is left, top, right, bottom. For a 100×60 box, the inside runs from (2,2) to
  // (98,58).
  Rect inside() const { return {kListBorder, kListBorder, width - kListBorder, height - kListBorder}; }
  // Where the lines go: the inside less the scroll bar.
  Rect text_area() const {
    Rect r = inside();
    if (scrolls()) r.right -= kScrollWidth;
    return r;
  }
  Rect track() const {
    const Rect r = inside();
    return {r.right - kScrollWidth, r.top, r.right, r.bottom};
  }
  Rect thumb() const {
    const Rect t = track();
    // The thumb's height is the track height scaled by the visible share of lines, kept between
    // kThumbMin and the track height. Its position follows top/last_top. With a track 56 high and
    // 4 of 10 lines visible, the height is 22. With top 3 of last_top 6, the thumb sits
    // (56-22)*3/6 = 17 below the track's top.
    const int32_t h = std::clamp(t.Height() * visible / std::max(1, count()), kThumbMin, t.Height());
    const int32_t y = t.top + (last_top() > 0 ? (t.Height() - h) * top / last_top() : 0);
    return {t.left, y, t.right, y + h};
  }
};

// Allocated once and never destroyed, so the map stays valid even for calls made during static
// destruction.
std::map<WindowHandle, ListBoxState>& ListBoxes() {
  static auto* boxes = new std::map<WindowHandle, ListBoxState>;
  return *boxes;
}

// Right and bottom edges are outside the rectangle.
bool Inside(const Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Moves the first shown line so that the selection is in view.
void ScrollToSelection(ListBoxState& box) {
  if (box.selection < 0) return;
  if (box.selection < box.top) box.top = box.selection;
  if (box.selection >= box.top + box.visible) box.top = box.selection - box.visible + 1;
  box.top = std::clamp(box.top, 0, box.last_top());
}

void Select(ListBoxState& box, int32_t line) {
  if (box.lines.empty()) return;
  // Lines out of range are pulled to the first or last one, so Down on the last line keeps it
  // selected.
  box.selection = std::clamp(line, 0, box.count() - 1);
  ScrollToSelection(box);
}

// The line under a point of the box; -1 for none (the frame, the scroll bar, below the last line).
int32_t LineAt(const ListBoxState& box, int32_t x, int32_t y) {
  const Rect area = box.text_area();
  if (!Inside(area, x, y)) return -1;
  // Each line is kListLineHeight tall, counted down from the text area's top starting at the first
  // shown line.
  const int32_t line = box.top + (y - area.top) / kListLineHeight;
  return line < box.count() ? line : -1;
}

// Point parameters pack x in the low 16 bits and y in the high 16 bits, each read back as signed.
// A point left of a control therefore keeps its sign: 0xFFFF comes back as -1.
int32_t LowWord(intptr_t v) {
  return static_cast<int16_t>(static_cast<uintptr_t>(v) & 0xFFFFu);
}

int32_t HighWord(intptr_t v) {
  return static_cast<int16_t>((static_cast<uintptr_t>(v) >> 16) & 0xFFFFu);
}

// The pointer on the scroll bar: the thumb is taken, the track above or below it pages.
void PressScrollBar(ListBoxState& box, int32_t y) {
  const Rect thumb = box.thumb();
  // A page is one line less than the view, so one line stays in sight across a page move, and a
  // page is at least one line.
  const int32_t page = std::max(1, box.visible - 1);
  if (y >= thumb.top && y < thumb.bottom) {
    // Remembers where in the thumb the pointer took hold, so that dragging keeps that spot under
    // the pointer.
    box.grab = y - thumb.top;
  } else {
    box.top = std::clamp(box.top + (y < thumb.top ? -page : page), 0, box.last_top());
  }
}

void DragThumb(ListBoxState& box, int32_t y) {
  const Rect track = box.track();
  const int32_t range = track.Height() - box.thumb().Height();
  if (range <= 0) return;
  // Maps the thumb's top within its range of travel to a first line, rounding to the nearest. With
  // range 34, last_top 6 and offset 17, top becomes (102+17)/34 = 3.
  const int32_t offset = std::clamp(y - box.grab - track.top, 0, range);
  box.top = std::clamp((offset * box.last_top() + range / 2) / range, 0, box.last_top());
}

// Answers list-box messages from the state; 0 means the message was not handled here. Index
// messages take the line in wparam, and only 0 to count-1 are valid.
intptr_t ListBoxProc(ListBoxState& box, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  const int32_t count = box.count();
  const bool valid = static_cast<intptr_t>(wparam) >= 0 && static_cast<intptr_t>(wparam) < count;
  switch (message) {
    case kMsgLbAddString:
      // The line is added at the end, and its index is answered, which is the count before adding.
      // A zero lparam adds an empty line.
      box.lines.push_back({lparam != 0 ? reinterpret_cast<const char*>(lparam) : "", 0});
      return count;
    case kMsgLbSetCurSel:
      // A wparam of -1 clears the selection, and the answer is then kLbError.
      if (static_cast<intptr_t>(wparam) == -1) {
        box.selection = -1;
        return kLbError;
      }
      if (!valid) return kLbError;
      Select(box, static_cast<int32_t>(wparam));
      return box.selection;
    case kMsgLbGetCurSel:
      return box.selection;
    case kMsgLbGetText:
      if (!valid || lparam == 0) return kLbError;
      // Copies the text and its terminating zero into the caller's buffer, which must hold size+1
      // bytes. The answer is the length without the zero.
      std::memcpy(reinterpret_cast<char*>(lparam), box.lines[wparam].text.c_str(), box.lines[wparam].text.size() + 1);
      return static_cast<intptr_t>(box.lines[wparam].text.size());
    case kMsgLbGetCount:
      return count;
    case kMsgLbGetTopIndex:
      return box.top;
    case kMsgLbGetItemData:
      return valid ? box.lines[wparam].data : kLbError;
    case kMsgLbSetItemData:
      if (!valid) return kLbError;
      box.lines[wparam].data = lparam;
      return 0;
    case kMsgKeyDown: {
      const int32_t from = box.selection;
      const int32_t page = std::max(1, box.visible - 1);
      switch (wparam) {
        case kVkUp:
          Select(box, from < 0 ? 0 : from - 1);
          break;
        case kVkDown:
          Select(box, from + 1);
          break;
        case kVkPageUp:
          Select(box, from < 0 ? 0 : from - page);
          break;
        case kVkPageDown:
          Select(box, from + page);
          break;
        case kVkHome:
          Select(box, 0);
          break;
        case kVkEnd:
          Select(box, count - 1);
          break;
        default:
          return 0;
      }
      return 1;
    }
    case kMsgLButtonDown:
    case kMsgLButtonDblClk: {
      const int32_t x = LowWord(lparam), y = HighWord(lparam);
      // The scroll bar is hit-tested only while it is shown. Both single and double clicks are
      // handled the same way here.
      if (box.scrolls() && Inside(box.track(), x, y)) {
        PressScrollBar(box, y);
      } else if (const int32_t line = LineAt(box, x, y); line >= 0) {
        Select(box, line);
      }
      return 1;
    }
    case kMsgMouseMove:
      // Drags only while the thumb is held and bit 0 of wparam reports the left button down.
      if (box.grab >= 0 && (wparam & 0x1) != 0) DragThumb(box, HighWord(lparam));
      return 1;
    case kMsgLButtonUp:
      box.grab = -1;
      return 1;
    case kMsgMouseWheel: {
      // The wheel delta is in wparam's high word, 120 per notch. Each notch moves three lines, and
      // positive values move up: a delta of 240 moves top back 6 lines.
      const int32_t delta = static_cast<int16_t>((wparam >> 16) & 0xFFFFu);
      box.top = std::clamp(box.top - delta / 120 * 3, 0, box.last_top());
      return 1;
    }
    default:
      return 0;
  }
}

// Allocated once and never destroyed, like ListBoxes().
std::map<WindowHandle, DialogEntry>& Dialogs() {
  static auto* dialogs = new std::map<WindowHandle, DialogEntry>;
  return *dialogs;
}

DialogEntry* FindDialog(WindowHandle window) {
  auto it = Dialogs().find(window);
  return it == Dialogs().end() ? nullptr : &it->second;
}

// The command wparam: control id in the low 16 bits and notification code in the high 16. Id 1
// with code 2 gives 0x00020001.
uintptr_t CommandParam(int32_t id, uint32_t code) {
  return (static_cast<uintptr_t>(id) & 0xFFFFu) | static_cast<uintptr_t>(code) << 16;
}

intptr_t PointParam(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uintptr_t>(x) & 0xFFFFu) | (static_cast<uintptr_t>(y) & 0xFFFFu) << 16);
}

bool IsButton(DialogControlKind kind) {
  return kind == DialogControlKind::kButton || kind == DialogControlKind::kDefaultButton;
}

bool Focusable(const ControlEntry& c) {
  return c.kind != DialogControlKind::kLabel;
}

// The button Enter presses: the focused one, or the template's default button while the focus is
// elsewhere; -1 for none.
int DefaultButton(const DialogEntry& entry) {
  // A focused list box or label leaves Enter to the template's default button. Only the first
  // button marked as default counts.
  if (entry.focus >= 0 && IsButton(entry.controls[entry.focus].kind)) return entry.focus;
  for (size_t i = 0; i < entry.controls.size(); ++i) {
    if (entry.controls[i].kind == DialogControlKind::kDefaultButton) return static_cast<int>(i);
  }
  return -1;
}

// The next control after `from` (step 1) or before it (-1) that takes the focus; buttons only when
// `buttons` is set. `from` itself when there is no other.
int NextControl(const DialogEntry& entry, int from, int step, bool buttons) {
  const int n = static_cast<int>(entry.controls.size());
  // With no focus, the walk starts just before the first control going forward, or at 0 going
  // back. So Tab finds the first focusable control and Shift+Tab wraps to the last. From 3 of 4
  // controls going forward, the walk visits 0, 1, 2 and then 3 itself.
  int i = from >= 0 ? from : (step > 0 ? -1 : 0);
  for (int k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    const ControlEntry& c = entry.controls[i];
    if (Focusable(c) && (!buttons || IsButton(c.kind))) return i;
  }
  return from;
}

// Turns corners into a position and a size, shifted by dx and dy. This moves a list box's own
// rectangles into dialog coordinates.
SDL_Rect ToSdl(const Rect& r, int32_t dx = 0, int32_t dy = 0) {
  return SDL_Rect{r.left + dx, r.top + dy, r.Width(), r.Height()};
}

void PaintListBox(ControlCanvas& canvas, const ControlEntry& c, const ListBoxState& box, bool focused) {
  const int32_t x = c.rect.left, y = c.rect.top;
  // A dark outer line and a grey inner line, together filling the kListBorder margin.
  canvas.Frame(ToSdl(c.rect), 1, kControlEdge);
  canvas.Frame(ToSdl({c.rect.left + 1, c.rect.top + 1, c.rect.right - 1, c.rect.bottom - 1}), 1, 0xA0A0A0);
  const Rect area = box.text_area();
  const SDL_Rect clip = ToSdl(area, x, y);
  canvas.Fill(clip, kControlWhite);
  for (int32_t line = box.top; line < box.count(); ++line) {
    // Lines are laid out from the first shown one. A line that runs past the bottom is clipped to
    // the text area, and the loop stops at the first line that starts below it.
    const int32_t top = area.top + (line - box.top) * kListLineHeight;
    if (top >= area.bottom) break;
    const SDL_Rect row{clip.x, y + top, clip.w, kListLineHeight};
    SDL_Rect shown{};
    SDL_IntersectRect(&row, &clip, &shown);
    const bool selected = line == box.selection;
    if (selected) canvas.Fill(shown, kControlHighlight);
    size_t pos = 0;
    canvas.Text(shown, box.lines[line].text, &pos, row.x + kTextInset, row.y, selected ? kControlWhite : kControlText);
    // With the focus, the dotted frame marks the selected line, or the first shown line when
    // nothing is selected, or one empty line's space when the box has no lines.
    if (focused && (selected || (box.selection < 0 && line == box.top))) {
      canvas.DottedFrame(shown, selected ? kControlWhite : kControlText);
    }
  }
  if (focused && box.lines.empty()) canvas.DottedFrame({clip.x, clip.y, clip.w, kListLineHeight}, kControlText);
  if (box.scrolls()) {
    canvas.Fill(ToSdl(box.track(), x, y), 0xE8E6E0);
    // The thumb is painted as a plain button with no label.
    canvas.Button(ToSdl(box.thumb(), x, y), "", ButtonLook{});
  }
}

// The dialog paints its controls itself: the face, then each control with its text.
void PaintNative(WindowHandle window, const DialogEntry& entry) {
  // Repaints the whole client area on each paint: the face first, then every control in template
  // order at its template rectangle.
  ControlCanvas canvas(static_cast<SDL_Window*>(GetNativeWindowHandle(window)));
  if (!canvas.ok()) return;
  Rect client;
  GetClientRect(window, &client);
  canvas.Fill(ToSdl(client), kControlFace);
  const int default_button = DefaultButton(entry);
  for (size_t i = 0; i < entry.controls.size(); ++i) {
    const ControlEntry& c = entry.controls[i];
    const bool focused = static_cast<int>(i) == entry.focus;
    switch (c.kind) {
      case DialogControlKind::kLabel: {
        size_t pos = 0;
        canvas.Text(ToSdl(c.rect), c.text, &pos, c.rect.left, c.rect.top);
        break;
      }
      case DialogControlKind::kListBox:
        // A list box with no state is not painted.
        if (auto box = ListBoxes().find(c.handle); box != ListBoxes().end()) {
          PaintListBox(canvas, c, box->second, focused);
        }
        break;
      default:
        canvas.Button(ToSdl(c.rect), c.text,
                      ButtonLook{static_cast<int>(i) == default_button, focused, static_cast<int>(i) == entry.pressed});
        break;
    }
  }
}

// Searches every dialog for the one whose display window has this id; 0 when the event belongs to
// some other window.
WindowHandle DialogOfNative(uint32_t sdl_window_id) {
  for (auto& [handle, entry] : Dialogs()) {
    auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(handle));
    if (sdl != nullptr && SDL_GetWindowID(sdl) == sdl_window_id) return handle;
  }
  return 0;
}

// The control under a point of the dialog's client area; -1 for none.
int ControlAt(const DialogEntry& entry, int32_t x, int32_t y) {
  for (size_t i = 0; i < entry.controls.size(); ++i) {
    // Labels are skipped, so a click on one lands on no control.
    if (Focusable(entry.controls[i]) && Inside(entry.controls[i].rect, x, y)) return static_cast<int>(i);
  }
  return -1;
}

uint32_t ListKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return kVkUp;
    case SDLK_DOWN:
      return kVkDown;
    case SDLK_PAGEUP:
      return kVkPageUp;
    case SDLK_PAGEDOWN:
      return kVkPageDown;
    case SDLK_HOME:
      return kVkHome;
    case SDLK_END:
      return kVkEnd;
    default:
      return 0;
  }
}

// Moves the dialog's focus index and the window layer's focus together, then asks for a repaint so
// the dotted frame follows. A negative index changes nothing.
void FocusControl(WindowHandle dialog, DialogEntry& entry, int index) {
  if (index < 0) return;
  entry.focus = index;
  SetFocus(entry.controls[index].handle);
  InvalidateWindow(dialog);
}

void Press(WindowHandle dialog, const ControlEntry& c) {
  // Posted, not sent, so the procedure sees the click only when the loop next dispatches messages.
  PostMessage(dialog, kMsgCommand, CommandParam(c.id, kButtonClicked), static_cast<intptr_t>(c.handle));
}

void OnKey(WindowHandle dialog, DialogEntry& entry, const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  // Enter, Space and Escape act only on the first press and not on key repeat, so holding a key
  // down presses a button once.
  const bool first = key.repeat == 0;
  const ControlEntry* focused = entry.focus >= 0 ? &entry.controls[entry.focus] : nullptr;
  // Arrow, page and Home/End keys go to a focused list box. On any other focused control, Up and
  // Down step between buttons and the remaining keys here are dropped.
  if (const uint32_t vk = ListKey(sym); vk != 0) {
    if (focused != nullptr && focused->kind == DialogControlKind::kListBox) {
      SendMessage(focused->handle, kMsgKeyDown, vk, 0);
      InvalidateWindow(dialog);
    } else if (focused != nullptr && (vk == kVkUp || vk == kVkDown)) {
      FocusControl(dialog, entry, NextControl(entry, entry.focus, vk == kVkUp ? -1 : 1, true));
    }
    return;
  }
  switch (sym) {
    case SDLK_LEFT:
    case SDLK_RIGHT:
      // Between buttons; a list box has no columns.
      if (focused != nullptr && IsButton(focused->kind)) {
        FocusControl(dialog, entry, NextControl(entry, entry.focus, sym == SDLK_LEFT ? -1 : 1, true));
      }
      break;
    case SDLK_TAB:
      FocusControl(dialog, entry, NextControl(entry, entry.focus, (key.keysym.mod & KMOD_SHIFT) ? -1 : 1, false));
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!first) break;
      if (const int button = DefaultButton(entry); button >= 0) {
        Press(dialog, entry.controls[button]);
      } else {
        // With no button to press, the command for kIdOk is posted anyway, so the procedure can
        // still accept the dialog.
        PostMessage(dialog, kMsgCommand, CommandParam(kIdOk, kButtonClicked), FindChildWindow(dialog, kIdOk));
      }
      break;
    case SDLK_SPACE:
      if (first && focused != nullptr && IsButton(focused->kind)) Press(dialog, *focused);
      break;
    case SDLK_ESCAPE:
      if (first) {
        // Escape posts kIdCancel whether or not the dialog has a button with that id.
        PostMessage(dialog, kMsgCommand, CommandParam(kIdCancel, kButtonClicked), FindChildWindow(dialog, kIdCancel));
      }
      break;
    default:
      break;
  }
}

void OnButtonDown(WindowHandle dialog, DialogEntry& entry, const SDL_MouseButtonEvent& b) {
  // A click outside every control does nothing, not even moving the focus.
  const int i = ControlAt(entry, b.x, b.y);
  if (i < 0) return;
  FocusControl(dialog, entry, i);
  const ControlEntry& c = entry.controls[i];
  if (IsButton(c.kind)) {
    // A button is only remembered as held here; the repaint that FocusControl asked for shows it
    // pressed.
    entry.pressed = i;
    return;
  }
  if (c.kind != DialogControlKind::kListBox) return;
  // The list box works in its own coordinates, so the point is made relative to the control.
  const int32_t x = b.x - c.rect.left, y = b.y - c.rect.top;
  // The list box keeps the pointer until release, so moves and the release reach it even outside
  // its rectangle.
  entry.captured = i;
  const bool twice = b.clicks >= 2;
  SendMessage(c.handle, twice ? kMsgLButtonDblClk : kMsgLButtonDown, 0x1, PointParam(x, y));
  auto box = ListBoxes().find(c.handle);
  // Only a double click on a line posts kListDoubleClicked, not one on the scroll bar or below the
  // last line. DialogWindowProc turns that notification into pressing the default button unless
  // the procedure handles it.
  if (twice && box != ListBoxes().end() && LineAt(box->second, x, y) >= 0) {
    PostMessage(dialog, kMsgCommand, CommandParam(c.id, kListDoubleClicked), static_cast<intptr_t>(c.handle));
  }
}

void OnButtonUp(WindowHandle dialog, DialogEntry& entry, const SDL_MouseButtonEvent& b) {
  if (entry.pressed >= 0) {
    const ControlEntry& c = entry.controls[entry.pressed];
    // The click counts only when released over the same button, so sliding off before letting go
    // cancels it.
    if (Inside(c.rect, b.x, b.y)) Press(dialog, c);
    entry.pressed = -1;
    InvalidateWindow(dialog);
  }
  if (entry.captured >= 0) {
    const ControlEntry& c = entry.controls[entry.captured];
    SendMessage(c.handle, kMsgLButtonUp, 0, PointParam(b.x - c.rect.left, b.y - c.rect.top));
    entry.captured = -1;
  }
}

// The dialog running modally over the window with that display id; 0 for none.
WindowHandle ModalDialogOver(uint32_t sdl_window_id) {
  // Only dialogs that RunModalDialog runs with a disabled parent are found here.
  for (auto& [handle, entry] : Dialogs()) {
    if (entry.modal == nullptr || entry.owner == 0) continue;
    auto* owner = static_cast<SDL_Window*>(GetNativeWindowHandle(entry.owner));
    if (owner != nullptr && SDL_GetWindowID(owner) == sdl_window_id) return handle;
  }
  return 0;
}

// What the user does to a dialog on the display. Clicks and keys on the window a modal dialog
// disabled never reach here; when that window is brought forward, the dialog comes with it.
void ObserveDisplay(const void* sdl_event, void*) {
  const auto& e = *static_cast<const SDL_Event*>(sdl_event);
  if (e.type == SDL_WINDOWEVENT) {
    // Window events matter only for focus: when the disabled parent gains focus, the focus is
    // handed on to its modal dialog.
    if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) return;
    if (const WindowHandle dialog = ModalDialogOver(e.window.windowID)) {
      if (auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(dialog))) SDL_SetWindowInputFocus(sdl);
    }
    return;
  }
  uint32_t id = 0;
  switch (e.type) {
    case SDL_KEYDOWN:
      id = e.key.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      id = e.button.windowID;
      break;
    case SDL_MOUSEMOTION:
      id = e.motion.windowID;
      break;
    case SDL_MOUSEWHEEL:
      id = e.wheel.windowID;
      break;
    default:
      return;
  }
  const WindowHandle dialog = DialogOfNative(id);
  DialogEntry* entry = FindDialog(dialog);
  // Events for non-dialog windows, or for a dialog whose procedure is not set yet, are left alone.
  if (entry == nullptr || entry->procedure == nullptr) return;
  switch (e.type) {
    case SDL_KEYDOWN:
      OnKey(dialog, *entry, e.key);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) OnButtonDown(dialog, *entry, e.button);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) OnButtonUp(dialog, *entry, e.button);
      break;
    case SDL_MOUSEMOTION:
      if (entry->captured >= 0 && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
        const ControlEntry& c = entry->controls[entry->captured];
        SendMessage(c.handle, kMsgMouseMove, 0x1, PointParam(e.motion.x - c.rect.left, e.motion.y - c.rect.top));
        InvalidateWindow(dialog);
      }
      break;
    case SDL_MOUSEWHEEL:
      // The wheel scrolls the dialog's first list box, wherever the pointer is; the break stops
      // the loop after it.
      for (const ControlEntry& c : entry->controls) {
        if (c.kind != DialogControlKind::kListBox) continue;
        int32_t notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Notches become a delta of 120 per notch in wparam's high word, as ListBoxProc reads it.
        // A flipped wheel is turned back first.
        SendMessage(c.handle, kMsgMouseWheel, static_cast<uintptr_t>(static_cast<uint16_t>(notches * 120)) << 16, 0);
        InvalidateWindow(dialog);
        break;
      }
      break;
    default:
      break;
  }
}

// The procedure sees each message first, and a non-zero answer from it ends the handling.
// kMsgNcDestroy is the exception: after it the entry is always erased. Otherwise the dialog's own
// defaults apply: a double click presses the default button, a paint draws the controls and
// closing becomes Cancel.
intptr_t DialogWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  DialogEntry* entry = FindDialog(window);
  intptr_t answer = 0;
  if (entry != nullptr && entry->procedure != nullptr) answer = entry->procedure(window, message, wparam, lparam);
  if (message == kMsgNcDestroy) {
    Dialogs().erase(window);
    return 0;
  }
  if (answer != 0) return answer;
  if (message == kMsgCommand && (wparam >> 16 & 0xFFFFu) == kListDoubleClicked) {
    // Looked up again, because the procedure may have ended or destroyed the dialog while handling
    // the message.
    if (DialogEntry* live = FindDialog(window); live != nullptr) {
      if (const int button = DefaultButton(*live); button >= 0) Press(window, live->controls[button]);
    }
    return 0;
  }
  if (message == kMsgPaint) {
    // BeginPaint and EndPaint are called even if the dialog has gone, so the paint is still
    // closed.
    BeginPaint(window);
    if (const DialogEntry* live = FindDialog(window)) PaintNative(window, *live);
    EndPaint(window);
    return 0;
  }
  // The procedure may have destroyed the dialog: look it up again.
  if (message == kMsgClose && FindDialog(window) != nullptr) {
    // Closing a dialog is pressing its Cancel button; the dialog decides what that does.
    PostMessage(window, kMsgCommand, static_cast<uintptr_t>(kIdCancel),
                static_cast<intptr_t>(FindChildWindow(window, kIdCancel)));
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

// Controls other than list boxes get only the default procedure. A list box's state is erased on
// kMsgNcDestroy, which still goes on to DefWindowProc.
intptr_t ControlWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  auto box = ListBoxes().find(window);
  if (box != ListBoxes().end()) {
    if (message == kMsgNcDestroy) {
      ListBoxes().erase(box);
    } else if (const intptr_t answer = ListBoxProc(box->second, message, wparam, lparam); answer != 0) {
      return answer;
    } else if (message >= kMsgLbAddString && message <= kMsgLbSetItemData) {
      return 0;
    }
  }
  return DefWindowProc(window, message, wparam, lparam);
}

// Both classes are registered on every call. The display observer is added only when
// RegisterWindowClass answers kRegistered for the dialog class.
bool RegisterClasses() {
  WindowClass dialog;
  dialog.procedure = &DialogWindowProc;
  dialog.name = kDialogClass;
  WindowClass control;
  control.procedure = &ControlWindowProc;
  control.name = kControlClass;
  const RegisterClassResult result = RegisterWindowClass(dialog);
  if (result == RegisterClassResult::kFailed) return false;
  if (result == RegisterClassResult::kRegistered) AddDisplayEventObserver(&ObserveDisplay, nullptr);
  return RegisterWindowClass(control) != RegisterClassResult::kFailed;
}

}  // namespace

WindowHandle CreateDialogWindow(const DialogTemplate* dialog_template, WindowHandle parent, DialogProcedure procedure,
                                intptr_t param) {
  if (dialog_template == nullptr || procedure == nullptr || !RegisterClasses()) return 0;
  // The template's size is the client area; AdjustWindowRect grows it to the window's outer size.
  Rect outer{0, 0, dialog_template->width, dialog_template->height};
  AdjustWindowRect(&outer, kDialogStyle);
  Rect around = GetWorkArea();
  // The dialog is centred on the parent's window rectangle when there is a real parent, otherwise
  // on the work area. A 300-wide dialog over a parent spanning 100 to 900 starts at x = 100 +
  // (800-300)/2 = 350.
  if (parent != 0 && parent != GetDesktopWindow()) GetWindowRect(parent, &around);

  WindowCreateParams params;
  params.style = kDialogStyle;
  params.title = dialog_template->title != nullptr ? dialog_template->title : "";
  params.class_name = kDialogClass;
  params.width = outer.Width();
  params.height = outer.Height();
  params.x = around.left + (around.Width() - params.width) / 2;
  params.y = around.top + (around.Height() - params.height) / 2;
  const WindowHandle dialog = CreateWindow(params);
  if (dialog == 0) return 0;
  // The entry exists before any control is made, with no procedure yet.
  DialogEntry& entry = Dialogs()[dialog];

  for (const DialogControl& c : dialog_template->controls) {
    WindowCreateParams cp;
    cp.parent = dialog;
    cp.style = kStyleChild | kStyleVisible;
    cp.title = c.text != nullptr ? c.text : "";
    cp.class_name = kControlClass;
    cp.x = c.rect.left;
    cp.y = c.rect.top;
    cp.width = c.rect.Width();
    cp.height = c.rect.Height();
    cp.child_id = c.id;
    const WindowHandle control = CreateWindow(cp);
    // If any control cannot be made, the whole dialog is destroyed and 0 is answered.
    if (control == 0) {
      DestroyWindow(dialog);
      return 0;
    }
    entry.controls.push_back({control, c.id, c.kind, c.rect, c.text != nullptr ? c.text : ""});
    if (c.kind == DialogControlKind::kListBox) {
      ListBoxState& box = ListBoxes()[control];
      box.width = c.rect.Width();
      box.height = c.rect.Height();
      // The lines that fit between the borders, at least one. If lines were 16 high, a 60-high box
      // would fit (60-4)/16 = 3.
      box.visible = std::max<int32_t>(1, (box.height - 2 * kListBorder) / kListLineHeight);
    }
  }
  // Only now does the procedure see messages: the dialog is complete when it first hears of it.
  entry.procedure = procedure;
  // The first control that is not a label goes to kMsgInitDialog as wparam and is the focus
  // fallback.
  WindowHandle first = 0;
  for (const ControlEntry& c : entry.controls) {
    if (c.kind != DialogControlKind::kLabel) {
      first = c.handle;
      break;
    }
  }
  // A non-zero answer asks for the default focus on that first control. Zero means the procedure
  // placed the focus itself, which is read back with GetFocus.
  const intptr_t focus_default = SendMessage(dialog, kMsgInitDialog, first, param);
  DialogEntry* after = FindDialog(dialog);
  // The procedure may have destroyed the dialog during kMsgInitDialog, in which case 0 is
  // answered.
  if (after == nullptr) return 0;  // destroyed while starting
  // The procedure may have put the focus on a control itself.
  const WindowHandle chosen = focus_default != 0 ? first : GetFocus();
  for (size_t i = 0; i < after->controls.size(); ++i) {
    // The chosen control takes the focus index. The first control holds it until a later match
    // replaces it, and keeps it if nothing else matches.
    if (after->controls[i].handle == chosen || (after->focus < 0 && after->controls[i].handle == first)) {
      after->focus = static_cast<int>(i);
    }
  }
  auto* native = static_cast<SDL_Window*>(GetNativeWindowHandle(dialog));
  auto* owner = static_cast<SDL_Window*>(GetNativeWindowHandle(parent));
  // Marks the dialog's display window as modal for the parent's when both exist.
  if (native != nullptr && owner != nullptr) SDL_SetWindowModalFor(native, owner);
  // A dialog that was ended during kMsgInitDialog is never shown.
  if (!after->ended) {
    ShowWindow(dialog, kShow);
    if (native != nullptr) SDL_SetWindowInputFocus(native);
  }
  // After showing, which gives the focus to the dialog itself.
  if (focus_default != 0 && first != 0 && IsWindow(first)) SetFocus(first);
  return dialog;
}

intptr_t RunModalDialog(const DialogTemplate* dialog_template, WindowHandle parent, DialogProcedure procedure,
                        intptr_t param) {
  const WindowHandle dialog = CreateDialogWindow(dialog_template, parent, procedure, param);
  // -1 means the dialog could not be made; 0 means it was destroyed while starting.
  if (dialog == 0) return -1;
  ModalEnd end;
  DialogEntry* entry = FindDialog(dialog);
  if (entry == nullptr) return 0;
  // The end marker lives in this stack frame, and EndDialogWindow writes to it through
  // entry->modal.
  entry->modal = &end;
  if (entry->ended) {  // ended while starting
    const intptr_t result = entry->result;
    DestroyWindow(dialog);
    return result;
  }
  // The parent takes no input until the dialog ends; it still paints what it showed.
  const WindowHandle owner = parent != 0 && parent != GetDesktopWindow() && IsWindowEnabled(parent) ? parent : 0;
  if (owner != 0) {
    entry->owner = owner;
    EnableWindow(owner, false);
  }
  intptr_t result = 0;
  for (;;) {
    // The program is ending without asking: a dialog is a question like a box.
    if (!end.ended && MessageBoxesCancelled() && FindDialog(dialog) != nullptr) EndDialogWindow(dialog, kIdCancel);
    if (end.ended) {
      result = end.result;
      break;
    }
    // A dialog destroyed without EndDialogWindow ends the loop with the result 0.
    if (FindDialog(dialog) == nullptr) break;
    WindowMessage m;
    // A quit message ends the loop and is posted again so the outer loop sees it too. The entry
    // then drops its pointer to this frame's ModalEnd.
    if (!GetMessage(&m)) {
      PostQuitMessage(static_cast<int>(m.wparam));
      if (DialogEntry* e = FindDialog(dialog)) e->modal = nullptr;
      break;
    }
    DispatchMessage(m);
  }
  // Enabled before the dialog goes, so that the parent is what becomes active again.
  if (owner != 0 && IsWindow(owner)) EnableWindow(owner, true);
  // The parent is activated again only if the dialog had the activation, or no window did.
  const bool was_active = GetActiveWindow() == dialog || GetActiveWindow() == 0;
  DestroyWindow(dialog);
  if (owner != 0 && IsWindow(owner) && was_active) {
    SetActiveWindow(owner);
    if (auto* native = static_cast<SDL_Window*>(GetNativeWindowHandle(owner))) SDL_SetWindowInputFocus(native);
    // The dialog showed the arrow; the parent's own pointer comes back.
    if (const CursorHandle cursor = GetCursor(); cursor != 0) {
      // The cursor is cleared and then set again, so that the parent's cursor is applied afresh.
      SetCursor(0);
      SetCursor(cursor);
    }
  }
  return result;
}

// Records the result and hides the dialog without destroying it; a running modal loop sees the end
// through its ModalEnd. Answers false for a window that is not a dialog.
bool EndDialogWindow(WindowHandle dialog, intptr_t result) {
  DialogEntry* entry = FindDialog(dialog);
  if (entry == nullptr) return false;
  entry->ended = true;
  entry->result = result;
  if (entry->modal != nullptr) {
    entry->modal->ended = true;
    entry->modal->result = result;
  }
  ShowWindow(dialog, kShowHide);
  return true;
}

WindowHandle GetDialogItem(WindowHandle dialog, int32_t id) {
  // Answers 0 for windows that are not dialogs.
  return FindDialog(dialog) != nullptr ? FindChildWindow(dialog, id) : 0;
}

}  // namespace plat
