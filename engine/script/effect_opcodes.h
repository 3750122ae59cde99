// The scenario's commands that start screen effects and scene transitions.
#pragma once

#include "engine/script/script_command.h"

class CMorvane;

namespace effect_opcodes {

// Screen effect by a7 (17), transition by a7 to the picture a5 (18), cross-fade to a picture or to
// white or black (22..25). None of them lets the batch go on.
bool Effect(CMorvane& app, const ScriptCommand& c);
bool Transition(CMorvane& app, const ScriptCommand& c);
bool Fade(CMorvane& app, const ScriptCommand& c);

// The effect sub-operations of the miscellaneous command: the iris at the screen's upper middle
// (43, 44), the iris at (a5, a4) (80..83, 110..117), the wave (52) and the effect's cancel (53).
// None lets the batch go on.
bool FixedIris(CMorvane& app, const ScriptCommand& c);
bool Iris(CMorvane& app, const ScriptCommand& c);
bool Wave(CMorvane& app, const ScriptCommand& c);
bool CancelEffect(CMorvane& app, const ScriptCommand& c);

}  // namespace effect_opcodes
