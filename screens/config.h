// The configuration screen's pieces that its tests reach.
#pragma once

#include <cstdint>

// An offset along a slider within 0..280 (0..200 for a short one).
int32_t ClampSliderOffset(int32_t offset, bool short_slider);
// Lists the installed fixed-pitch Japanese faces; the current one (else the default face, else the
// first) is selected. The number of faces.
int32_t EnumConfigFonts(const char* current_face);
// Reads the hints from "hint.txt"; false when there are none (the screen works without them).
bool LoadConfigHints();
void FreeConfigHintSprites();
