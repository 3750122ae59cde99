// A read-only text control: a child window holding Shift-JIS text in lines (CR LF or LF apart),
// shown from a first visible line down, black on white, in the installed Japanese face. Text is
// put in by replacing the selection, which after each insertion is the empty place just behind
// the inserted text; the user cannot edit it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace plat {

// A visible child of `parent` at `rect` (in the parent's client coordinates) with control id `id`;
// 0 when the parent is no window.
WindowHandle CreateTextView(WindowHandle parent, const Rect& rect, int32_t id);
bool IsTextView(WindowHandle window);

// Replaces the selection with the text; false for a window that is no text view.
bool TextViewReplaceSelection(WindowHandle view, const char* text);
// Scrolls by whole pages (positive: down), never past the page that shows the last line.
bool TextViewScrollPages(WindowHandle view, int32_t pages);
// Line height of the whole text, in pixels (1..1024).
bool TextViewSetCharHeight(WindowHandle view, int32_t pixels);

std::string TextViewGetText(WindowHandle view);
int32_t TextViewGetLineCount(WindowHandle view);
int32_t TextViewGetFirstVisibleLine(WindowHandle view);
// Lines that fit in the view's client area (at least 1).
int32_t TextViewGetPageLines(WindowHandle view);

}  // namespace plat
