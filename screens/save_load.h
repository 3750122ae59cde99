// The save/load screen's pieces that its tests reach.
#pragma once

#include <cstdint>

#include "engine/ui/button_manager.h"

// The play-time icon (0..5) for the stored seconds plus the time since the run started.
int32_t GetPlayTimeButtonIndex(int32_t stored_seconds, uint32_t run_start);

// The play-time icon's button, which the screen adds beside its table's (a click plays the icon's
// voice); its normal picture is set by the icon shown. The sample's hit map gives it its area.
ButtonDef SaveLoadPlayTimeIcon();
