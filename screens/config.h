// The configuration screen's pieces that its tests reach.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/button_manager.h"

// An offset along a slider within 0..280 (0..200 for a short one).
int32_t ClampSliderOffset(int32_t offset, bool short_slider);
// Lists the installed fixed-pitch Japanese faces; the current one (else the default face, else the
// first) is selected. The number of faces.
int32_t EnumConfigFonts(const char* current_face);
// Reads the hints from "hint.txt"; false when there are none (the screen works without them).
bool LoadConfigHints();
void FreeConfigHintSprites();
// Every control of a page (0..2) at its place, each option as a button whatever the settings: what
// the page's hit map covers.
std::vector<ButtonDef> ConfigPageControls(int32_t page);
