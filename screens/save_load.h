// The save/load screen's pieces that its tests reach.
#pragma once

#include <cstdint>

// The play-time icon (0..5) for the stored seconds plus the time since the run started.
int32_t GetPlayTimeButtonIndex(int32_t stored_seconds, uint32_t run_start);
