// The development trace: with MORVANE_TRACE set to anything but "0" or an empty text, the engine's
// trace lines, its start-up log and the codec library's log go to standard error in UTF-8; without
// it they go nowhere.
#pragma once

#include <string>
#include <string_view>

namespace plat {

bool TraceEnabled();
// Forgets the choice: the next question reads the environment again, as a new process does.
void ClearTraceChoice();

// Writes one text to standard error when the trace is on, from any thread, a line at a time. The text
// may mix UTF-8 with code page 932 (the engine's formats name Shift-JIS files); a missing final line
// feed is added.
void WriteTrace(std::string_view text);

// The text in UTF-8: kept when it is UTF-8 already, else each character that is not a UTF-8
// sequence of three or four bytes is read as code page 932 ('?' when it is neither).
std::string TraceTextToUtf8(std::string_view text);

}  // namespace plat
