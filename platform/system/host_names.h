// The computer's and the user's names, in Shift-JIS as the engine stores them.
#pragma once

#include <string>

namespace plat {

// False (and an empty name) when the system gives none.
bool GetComputerName(std::string* out);
bool GetUserName(std::string* out);

}  // namespace plat
