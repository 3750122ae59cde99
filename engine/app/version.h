// The product version shown in the window title: major, minor, build, revision.
#pragma once

#include <cstdint>

inline constexpr uint16_t kProductVersion[4] = {1, 0, 0, 0};
