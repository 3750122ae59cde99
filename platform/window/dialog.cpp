// Dialog windows over the window layer. Dialog state lives here, keyed by window handle, so the
// window's user data stays free for the object that owns the dialog.
#include "platform/window/dialog.h"

#include <SDL.h>

#include <map>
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

// On the display a click on a button presses it; Return presses the default button (OK when
// there is none) and Escape presses Cancel.
void ObserveDisplay(const void* sdl_event, void*) {
  const auto& e = *static_cast<const SDL_Event*>(sdl_event);
  if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
    const WindowHandle dialog = DialogOfNative(e.button.windowID);
    DialogEntry* entry = FindDialog(dialog);
    if (entry == nullptr || entry->procedure == nullptr) return;
    for (const ControlEntry& c : entry->controls) {
      if (IsButton(c.kind) && e.button.x >= c.rect.left && e.button.x < c.rect.right && e.button.y >= c.rect.top &&
          e.button.y < c.rect.bottom) {
        PostMessage(dialog, kMsgCommand, CommandParam(c.id, kButtonClicked), static_cast<intptr_t>(c.handle));
        return;
      }
    }
  } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
    const WindowHandle dialog = DialogOfNative(e.key.windowID);
    DialogEntry* entry = FindDialog(dialog);
    if (entry == nullptr || entry->procedure == nullptr) return;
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
