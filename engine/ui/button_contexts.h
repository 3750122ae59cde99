// The names of the screens' button contexts and their static button tables.
#pragma once

#include <cstdint>

#include "engine/ui/button_manager.h"

inline constexpr char kMessageContextName[] = "Message";
