// The backlog's text clean-up, shared with its tests.
#pragma once

#include "base/qv_string.h"

// The text without its "$" control pairs (the "$" and the byte after it).
CQVString StripMessageCodes(const char* text);
