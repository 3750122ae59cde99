// Dialog windows over the window layer. Dialog state lives here, keyed by window handle, so the
// window's user data stays free for the object that owns the dialog.
#include "platform/window/dialog.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr const char* kDialogClass = "plat.Dialog";
constexpr const char* kControlClass = "plat.Control";
constexpr uint32_t kDialogStyle = kStyleCaption | kStyleSysMenu;

struct ControlEntry {
  WindowHandle handle = 0;
  int32_t id = 0;
  DialogControlKind kind = DialogControlKind::kButton;
  Rect rect;
};

// Where a running modal loop waits for the end of its dialog; it outlives the window.
struct ModalEnd {
  bool ended = false;
  intptr_t result = 0;
};

struct DialogEntry {
  DialogProcedure procedure = nullptr;
  std::vector<ControlEntry> controls;
  bool ended = false;
  intptr_t result = 0;
  ModalEnd* modal = nullptr;
};

// A list box's lines, selection and first shown line.
struct ListBoxState {
  struct Line {
    std::string text;
    intptr_t data = 0;
  };
  std::vector<Line> lines;
  int32_t selection = -1;
  int32_t top = 0;
  int32_t visible = 1;  // lines that fit in the box
};

std::map<WindowHandle, ListBoxState>& ListBoxes() {
  static auto* boxes = new std::map<WindowHandle, ListBoxState>;
  return *boxes;
}

// Moves the first shown line so that the selection is in view.
void ScrollToSelection(ListBoxState& box) {
  if (box.selection < 0) return;
  if (box.selection < box.top) box.top = box.selection;
  if (box.selection >= box.top + box.visible) box.top = box.selection - box.visible + 1;
  const int32_t last_top = std::max<int32_t>(0, static_cast<int32_t>(box.lines.size()) - box.visible);
  box.top = std::clamp(box.top, 0, last_top);
}

void Select(ListBoxState& box, int32_t line) {
  if (box.lines.empty()) return;
  box.selection = std::clamp(line, 0, static_cast<int32_t>(box.lines.size()) - 1);
  ScrollToSelection(box);
}

intptr_t ListBoxProc(ListBoxState& box, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  const auto count = static_cast<int32_t>(box.lines.size());
  const bool valid = static_cast<intptr_t>(wparam) >= 0 && static_cast<intptr_t>(wparam) < count;
  switch (message) {
    case kMsgLbAddString:
      box.lines.push_back({lparam != 0 ? reinterpret_cast<const char*>(lparam) : "", 0});
      return count;
    case kMsgLbSetCurSel:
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
      switch (wparam) {
        case kVkUp: Select(box, from < 0 ? 0 : from - 1); break;
        case kVkDown: Select(box, from + 1); break;
        case kVkPageUp: Select(box, from < 0 ? 0 : from - std::max(1, box.visible - 1)); break;
        case kVkPageDown: Select(box, from + std::max(1, box.visible - 1)); break;
        case kVkHome: Select(box, 0); break;
        case kVkEnd: Select(box, count - 1); break;
        default: return 0;
      }
      return 1;
    }
    case kMsgLButtonDown: {
      const int32_t y = static_cast<int16_t>((static_cast<uintptr_t>(lparam) >> 16) & 0xFFFFu);
      const int32_t line = box.top + y / kListLineHeight;
      if (y >= 0 && line < count) Select(box, line);
      return 1;
    }
    case kMsgMouseWheel: {
      const int32_t delta = static_cast<int16_t>((wparam >> 16) & 0xFFFFu);
      const int32_t last_top = std::max<int32_t>(0, count - box.visible);
      box.top = std::clamp(box.top - delta / 120 * 3, 0, last_top);
      return 1;
    }
    default:
      return 0;
  }
}

std::map<WindowHandle, DialogEntry>& Dialogs() {
  static auto* dialogs = new std::map<WindowHandle, DialogEntry>;
  return *dialogs;
}

DialogEntry* FindDialog(WindowHandle window) {
  auto it = Dialogs().find(window);
  return it == Dialogs().end() ? nullptr : &it->second;
}

uintptr_t CommandParam(int32_t id, uint32_t code) {
  return (static_cast<uintptr_t>(id) & 0xFFFFu) | static_cast<uintptr_t>(code) << 16;
}

bool IsButton(DialogControlKind kind) {
  return kind == DialogControlKind::kButton || kind == DialogControlKind::kDefaultButton;
}

// On the display the dialog shows its controls as plain boxes (texts are not drawn): buttons
// raised grey, list boxes white, labels not at all.
void PaintNative(WindowHandle window, const DialogEntry& entry) {
  auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(window));
  SDL_Surface* surface = sdl != nullptr ? SDL_GetWindowSurface(sdl) : nullptr;
  if (surface == nullptr) return;
  const uint32_t face = SDL_MapRGB(surface->format, 0xD4, 0xD0, 0xC8);
  const uint32_t edge = SDL_MapRGB(surface->format, 0x40, 0x40, 0x40);
  const uint32_t white = SDL_MapRGB(surface->format, 0xFF, 0xFF, 0xFF);
  SDL_FillRect(surface, nullptr, face);
  for (const ControlEntry& c : entry.controls) {
    if (c.kind == DialogControlKind::kLabel) continue;
    const int border = c.kind == DialogControlKind::kDefaultButton ? 2 : 1;
    SDL_Rect outer{c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height()};
    SDL_Rect inner{outer.x + border, outer.y + border, outer.w - 2 * border, outer.h - 2 * border};
    SDL_FillRect(surface, &outer, edge);
    if (inner.w > 0 && inner.h > 0) SDL_FillRect(surface, &inner, IsButton(c.kind) ? face : white);
  }
  SDL_UpdateWindowSurface(sdl);
}

WindowHandle DialogOfNative(uint32_t sdl_window_id) {
  for (auto& [handle, entry] : Dialogs()) {
    auto* sdl = static_cast<SDL_Window*>(GetNativeWindowHandle(handle));
    if (sdl != nullptr && SDL_GetWindowID(sdl) == sdl_window_id) return handle;
  }
  return 0;
}

bool Inside(const Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The dialog's list box (the first one); null when it has none.
const ControlEntry* ListBoxOf(WindowHandle dialog) {
  const DialogEntry* entry = FindDialog(dialog);
  if (entry == nullptr || entry->procedure == nullptr) return nullptr;
  for (const ControlEntry& c : entry->controls) {
    if (c.kind == DialogControlKind::kListBox) return &c;
  }
  return nullptr;
}

uint32_t ListKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return kVkUp;
    case SDLK_DOWN: return kVkDown;
    case SDLK_PAGEUP: return kVkPageUp;
    case SDLK_PAGEDOWN: return kVkPageDown;
    case SDLK_HOME: return kVkHome;
    case SDLK_END: return kVkEnd;
    default: return 0;
  }
}

// On the display a click on a button presses it; Return presses the default button (OK when
// there is none) and Escape presses Cancel.
void ObserveDisplay(const void* sdl_event, void*) {
  const auto& e = *static_cast<const SDL_Event*>(sdl_event);
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
    const WindowHandle dialog = DialogOfNative(e.button.windowID);
    const ControlEntry* list = ListBoxOf(dialog);
    if (list != nullptr && Inside(list->rect, e.button.x, e.button.y)) {
      const auto x = static_cast<uintptr_t>(e.button.x - list->rect.left) & 0xFFFFu;
      const auto y = static_cast<uintptr_t>(e.button.y - list->rect.top) & 0xFFFFu;
      SendMessage(list->handle, kMsgLButtonDown, 0, static_cast<intptr_t>(x | y << 16));
      InvalidateWindow(dialog);
    }
  } else if (e.type == SDL_MOUSEWHEEL) {
    const WindowHandle dialog = DialogOfNative(e.wheel.windowID);
    if (const ControlEntry* list = ListBoxOf(dialog)) {
      const auto delta = static_cast<uintptr_t>(static_cast<uint16_t>(e.wheel.y * 120));
      SendMessage(list->handle, kMsgMouseWheel, delta << 16, 0);
      InvalidateWindow(dialog);
    }
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
    const WindowHandle dialog = DialogOfNative(e.button.windowID);
    DialogEntry* entry = FindDialog(dialog);
    if (entry == nullptr || entry->procedure == nullptr) return;
    for (const ControlEntry& c : entry->controls) {
      if (IsButton(c.kind) && Inside(c.rect, e.button.x, e.button.y)) {
        PostMessage(dialog, kMsgCommand, CommandParam(c.id, kButtonClicked), static_cast<intptr_t>(c.handle));
        return;
      }
    }
  } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
    const WindowHandle dialog = DialogOfNative(e.key.windowID);
    DialogEntry* entry = FindDialog(dialog);
    if (entry == nullptr || entry->procedure == nullptr) return;
    if (const uint32_t key = ListKey(e.key.keysym.sym); key != 0) {
      if (const ControlEntry* list = ListBoxOf(dialog)) {
        SendMessage(list->handle, kMsgKeyDown, key, 0);
        InvalidateWindow(dialog);
      }
      return;
    }
    int32_t id = 0;
    if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
      id = kIdOk;
      for (const ControlEntry& c : entry->controls) {
        if (c.kind == DialogControlKind::kDefaultButton) id = c.id;
      }
    } else if (e.key.keysym.sym == SDLK_ESCAPE) {
      id = kIdCancel;
    }
    if (id != 0) PostMessage(dialog, kMsgCommand, CommandParam(id, kButtonClicked), FindChildWindow(dialog, id));
  }
}

intptr_t DialogWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  DialogEntry* entry = FindDialog(window);
  intptr_t answer = 0;
  if (entry != nullptr && entry->procedure != nullptr) answer = entry->procedure(window, message, wparam, lparam);
  if (message == kMsgNcDestroy) {
    Dialogs().erase(window);
    return 0;
  }
  if (answer != 0) return answer;
  if (message == kMsgPaint) {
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
  Rect outer{0, 0, dialog_template->width, dialog_template->height};
  AdjustWindowRect(&outer, kDialogStyle);
  Rect around = GetWorkArea();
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
    if (control == 0) {
      DestroyWindow(dialog);
      return 0;
    }
    entry.controls.push_back({control, c.id, c.kind, c.rect});
    if (c.kind == DialogControlKind::kListBox) {
      ListBoxes()[control].visible = std::max<int32_t>(1, c.rect.Height() / kListLineHeight);
    }
  }
  // Only now does the procedure see messages: the dialog is complete when it first hears of it.
  entry.procedure = procedure;
  WindowHandle first = 0;
  for (const ControlEntry& c : entry.controls) {
    if (c.kind != DialogControlKind::kLabel) {
      first = c.handle;
      break;
    }
  }
  const intptr_t focus_default = SendMessage(dialog, kMsgInitDialog, first, param);
  DialogEntry* after = FindDialog(dialog);
  if (after == nullptr) return 0;  // destroyed while starting
  if (!after->ended) ShowWindow(dialog, kShow);
  // After showing, which gives the focus to the dialog itself.
  if (focus_default != 0 && first != 0 && IsWindow(first)) SetFocus(first);
  return dialog;
}

intptr_t RunModalDialog(const DialogTemplate* dialog_template, WindowHandle parent, DialogProcedure procedure,
                        intptr_t param) {
  const WindowHandle dialog = CreateDialogWindow(dialog_template, parent, procedure, param);
  if (dialog == 0) return -1;
  ModalEnd end;
  DialogEntry* entry = FindDialog(dialog);
  if (entry == nullptr) return 0;
  entry->modal = &end;
  if (entry->ended) {  // ended while starting
    const intptr_t result = entry->result;
    DestroyWindow(dialog);
    return result;
  }
  for (;;) {
    if (end.ended) {
      DestroyWindow(dialog);
      return end.result;
    }
    if (FindDialog(dialog) == nullptr) return 0;
    WindowMessage m;
    if (!GetMessage(&m)) {
      PostQuitMessage(static_cast<int>(m.wparam));
      if (DialogEntry* e = FindDialog(dialog)) e->modal = nullptr;
      DestroyWindow(dialog);
      return 0;
    }
    DispatchMessage(m);
  }
}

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
  return FindDialog(dialog) != nullptr ? FindChildWindow(dialog, id) : 0;
}

}  // namespace plat
