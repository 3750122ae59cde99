// The scenario's picture commands: backgrounds, standing characters and their motions.
#pragma once

#include "engine/script/script_command.h"

class CMorvane;

namespace picture_opcodes {

// Background or character picture (2), taking one off (3), moving a character (4). Each lets the
// batch go on, also after its error box.
bool Picture(CMorvane& app, const ScriptCommand& c);
bool PictureOff(CMorvane& app, const ScriptCommand& c);
bool Character(CMorvane& app, const ScriptCommand& c);

// The character sub-operations of the miscellaneous command: all three taken off (30), shake on or
// off (40, 41), sway or collapse (42, 45), aura on and off (46, 47). None lets the batch go on.
bool ClearCharacters(CMorvane& app, const ScriptCommand& c);
bool Shake(CMorvane& app, const ScriptCommand& c);
bool Motion(CMorvane& app, const ScriptCommand& c);
bool Aura(CMorvane& app, const ScriptCommand& c);
bool AuraOff(CMorvane& app, const ScriptCommand& c);

}  // namespace picture_opcodes
