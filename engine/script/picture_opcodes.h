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

// The character sub-operations of the miscellaneous command (30, 40..42, 45..47); false when `c`
// is another sub-operation. None of them lets the batch go on.
bool CharacterMisc(CMorvane& app, const ScriptCommand& c);

}  // namespace picture_opcodes
