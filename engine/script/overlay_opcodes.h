// The scenario's commands for the overlays, cut-ins, the calendar and the date change.
#pragma once

#include "engine/script/script_command.h"

class CMorvane;

namespace overlay_opcodes {

// The picture cut-in (26): -1 removes the picture, any other id pushes the cut-in stage. Ends the
// batch.
bool CutIn(CMorvane& app, const ScriptCommand& c);

// Music change, play, fade and stop (5..8) with the music caption; each lets the batch go on.
bool Music(CMorvane& app, const ScriptCommand& c);

// What setting flag 20 (calendar enabled) or 23 (calendar shown) does to the calendar.
void FlagSet(CMorvane& app, int32_t flag, int32_t value);

// Sub-operations of the miscellaneous command: stars on and off (21, 22), petals on and off
// (50, 51), the character cut-in (55), the date change to a date or by days (70, 71), place and
// time of day (72, 73). None lets the batch go on.
bool Stars(CMorvane& app, const ScriptCommand& c);
bool Petals(CMorvane& app, const ScriptCommand& c);
bool CharacterCutIn(CMorvane& app, const ScriptCommand& c);
bool DateChange(CMorvane& app, const ScriptCommand& c);
bool Place(CMorvane& app, const ScriptCommand& c);
bool TimeOfDay(CMorvane& app, const ScriptCommand& c);

}  // namespace overlay_opcodes
