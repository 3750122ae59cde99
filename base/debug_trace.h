// The trace sink every layer writes its "情報：", "警告：", "失敗：" lines to, and the debug byte.
#pragma once

// Accepts a printf-style line. The lines go to standard error when the development trace is on
// (MORVANE_TRACE), else nowhere; nothing depends on them.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flips the global debug byte and returns its new value (0 or 1).
int ToggleDebugFlag();
