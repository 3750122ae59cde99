// Message numbers, commands and styles of the window layer. The numbers are the ones the engine's
// window procedures test, so they keep the values the engine was written against.
#pragma once

#include <cstdint>

namespace plat {

// Messages.
constexpr uint32_t kMsgNull = 0x0000;
constexpr uint32_t kMsgCreate = 0x0001;
constexpr uint32_t kMsgDestroy = 0x0002;
// The client area changed size; second parameter: width in the low word, height in the high word.
constexpr uint32_t kMsgSize = 0x0005;
constexpr uint32_t kMsgActivate = 0x0006;
constexpr uint32_t kMsgPaint = 0x000F;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgQuit = 0x0012;
constexpr uint32_t kMsgSetCursor = 0x0020;
constexpr uint32_t kMsgGetMinMaxInfo = 0x0024;
// A window's font: the first parameter of kMsgSetFont is the font, the answer of kMsgGetFont.
constexpr uint32_t kMsgSetFont = 0x0030;
constexpr uint32_t kMsgGetFont = 0x0031;
constexpr uint32_t kMsgNotify = 0x004E;
// A window's icons: the first parameter is the kind (kIconSmall, kIconBig), the second of
// kMsgSetIcon the icon; both answer the icon held before.
constexpr uint32_t kMsgGetIcon = 0x007F;
constexpr uint32_t kMsgSetIcon = 0x0080;
constexpr uintptr_t kIconSmall = 0;
constexpr uintptr_t kIconBig = 1;
constexpr uint32_t kMsgNcCreate = 0x0081;
constexpr uint32_t kMsgNcDestroy = 0x0082;
constexpr uint32_t kMsgInitDialog = 0x0110;
constexpr uint32_t kMsgCommand = 0x0111;
constexpr uint32_t kMsgSysCommand = 0x0112;
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgMoving = 0x0216;
constexpr uint32_t kMsgApp = 0x8000;
// Posted by the movie pipeline from its own thread.
constexpr uint32_t kMsgMovieEvent = 0x800C;

// Activation states (low word of the first parameter of kMsgActivate).
constexpr uint32_t kActivateInactive = 0;
constexpr uint32_t kActivateActive = 1;
constexpr uint32_t kActivateClick = 2;

// System commands (first parameter of kMsgSysCommand, low four bits masked off).
constexpr uint32_t kCmdMinimize = 0xF020;
constexpr uint32_t kCmdMaximize = 0xF030;
constexpr uint32_t kCmdClose = 0xF060;
constexpr uint32_t kCmdRestore = 0xF120;

// Hit-test code of the client area (low word of the second parameter of kMsgSetCursor).
constexpr uint32_t kHitClient = 1;

// Placing flags of SetWindowPos.
constexpr uint32_t kPosNoSize = 0x0001;
constexpr uint32_t kPosNoMove = 0x0002;
constexpr uint32_t kPosNoZOrder = 0x0004;
constexpr uint32_t kPosShowWindow = 0x0040;
constexpr uint32_t kPosHideWindow = 0x0080;

// Show commands.
constexpr int kShowHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kShow = 5;
constexpr int kShowMinimize = 6;
constexpr int kShowRestore = 9;
constexpr int kShowDefault = 10;

// Window styles.
constexpr uint32_t kStyleMaximizeBox = 0x00010000;
constexpr uint32_t kStyleMinimizeBox = 0x00020000;
constexpr uint32_t kStyleThickFrame = 0x00040000;  // the user can resize the window
constexpr uint32_t kStyleSysMenu = 0x00080000;
constexpr uint32_t kStyleCaption = 0x00C00000;
constexpr uint32_t kStyleVisible = 0x10000000;
// A control inside another window: no window of its own on the display, placed in the parent's
// client coordinates and destroyed with the parent.
constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStylePopup = 0x80000000;

// Dialog results of the standard buttons, which are also their control ids.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Notification codes (high word of the first parameter of kMsgCommand): a pressed button, and a
// double-click on a list box's line (unless the dialog takes it, it presses the default button).
constexpr uint32_t kButtonClicked = 0;
constexpr uint32_t kListDoubleClicked = 2;

// Input sent to a control (a list box answers them; the dialog takes Enter and Escape).
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgLButtonDown = 0x0201;  // second parameter: x in the low word, y in the high one
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgLButtonDblClk = 0x0203;
constexpr uint32_t kMsgMouseWheel = 0x020A;  // high word of the first parameter: signed, 120 a notch
constexpr uint32_t kVkPageUp = 0x21;
constexpr uint32_t kVkPageDown = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkDown = 0x28;

// List box messages and their failure answer.
constexpr uint32_t kMsgLbAddString = 0x0180;  // second parameter: the NUL-terminated text
constexpr uint32_t kMsgLbSetCurSel = 0x0186;  // -1 clears the selection
constexpr uint32_t kMsgLbGetCurSel = 0x0188;
constexpr uint32_t kMsgLbGetText = 0x0189;  // line, buffer (large enough); answers the length
constexpr uint32_t kMsgLbGetCount = 0x018B;
constexpr uint32_t kMsgLbGetTopIndex = 0x018E;
constexpr uint32_t kMsgLbGetItemData = 0x0199;
constexpr uint32_t kMsgLbSetItemData = 0x019A;
constexpr intptr_t kLbError = -1;
// Height of one list box line in pixels.
constexpr int32_t kListLineHeight = 16;

// Class styles.
constexpr uint32_t kClassVRedraw = 0x0001;
constexpr uint32_t kClassHRedraw = 0x0002;
constexpr uint32_t kClassOwnDC = 0x0020;
constexpr uint32_t kClassByteAlignClient = 0x1000;

// A width of kUseDefault lets the window layer place and size the window.
constexpr int32_t kUseDefault = static_cast<int32_t>(0x80000000u);

}  // namespace plat
