/*
 * Handles the scenario commands for overlays (picture cut-ins, music captions, stars, petals), the
 * calendar flags, character cut-ins, the date, place and time of day. Each handler reads its
 * operands from the command's fields, calls into the application object, and returns whether the
 * batch goes on; all but Music return false. Date changes pass through one helper, which hands the
 * new and current dates to the screen table's date-change callback before pushing the date-change
 * stage at sub-state 0.
 */
#include "engine/script/overlay_opcodes.h"

#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/render/calendar_date.h"

namespace overlay_opcodes {

namespace {

constexpr int32_t kPictureIdCount = 8000;

int32_t CurrentDate(CMorvane& app) {
  // Packs the flags as month*100+day; month 4, day 17 gives 417, the same form that DateChange
  // passes on and that calendar_date::AddDays takes.
  return app.GetMonthFlag() * 100 + app.GetDayFlag();
}

void StartDateChange(CMorvane& app, int32_t new_date) {
  (app.*Screens().set_date_change)(new_date, CurrentDate(app));
  app.PushStage(GAMESTAGE_DATECHANGE);
  app.SetSubState(GAMESTAGE_DATECHANGE, 0);
}

}  // namespace

bool CutIn(CMorvane& app, const ScriptCommand& c) {
  StageRecord& record = app.Stages().stage_record;
  // An id of -1 only clears the shown-picture record and the scene's flag; no stage is pushed.
  if (c.a7 == -1) {
    record.shown_cg = -1;
    app.Scene().cg_shown = 0;
    return false;
  }
  // The seen mark is set only for ids inside the picture table; other ids still reach
  // PrepareCutInStage.
  if (c.a7 >= 0 && c.a7 < kPictureIdCount) app.Scenario().persistent_cells.Set(PersistentCells::kSeenBase + c.a7, 1);
  app.PrepareCutInStage(c.a7, c.a4, c.a5);
  record.shown_cg = c.a7;
  app.PushStage(GAMESTAGE_CUTIN);
  app.SetSubState(GAMESTAGE_CUTIN, 0);
  return false;
}

bool Music(CMorvane& app, const ScriptCommand& c) {
  // The sound call decides whether the batch goes on, and it may record in batch_sound_played that
  // a sound already played in this batch.
  const bool continues = app.RunSoundCommand(c.opcode, c.a7, &app.Scenario().script_state.batch_sound_played);
  // Only a music change or play shows the caption for id a7; fade and stop hide it.
  if (c.opcode == SC_BGMCHANGE || c.opcode == SC_BGM) {
    app.ShowCaption(c.a7);
  } else {
    app.HideCaption();
  }
  return continues;
}

void FlagSet(CMorvane& app, int32_t flag, int32_t value) {
  if (flag == FLAG_CALENDAR_SHOWN) {
    app.ShowCalendar(value == 1);
  } else if (flag == FLAG_CALENDAR_ENABLED) {
    // A zero value hides the calendar only when it is shown.
    if (value != 0) {
      app.ShowCalendar(true);
    } else if (app.IsCalendarShown()) {
      app.ShowCalendar(false);
    }
  }
}

bool Stars(CMorvane& app, const ScriptCommand& c) {
  if (c.a7 == 21) {
    app.StartStars(c.a5);
  } else if (app.IsStarsRunning()) {
    // Stopping what does not run would release the picture and the record of what does.
    app.StopStars();
  }
  return false;
}

bool Petals(CMorvane& app, const ScriptCommand& c) {
  if (c.a7 == 50) {
    app.StartPetals(0);
  } else if (app.IsPetalsRunning()) {
    app.StopPetals();
  }
  return false;
}

bool CharacterCutIn(CMorvane& app, const ScriptCommand& c) {
  app.StartCutIn(c.a5, c.a4);
  app.UpdateCutIn();
  app.Stages().stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_CUT_IN;
  return false;
}

bool DateChange(CMorvane& app, const ScriptCommand& c) {
  // 71: a day count carried over month ends in either direction, never into the month digits.
  StartDateChange(app, c.a7 == 70 ? c.a5 : calendar_date::AddDays(CurrentDate(app), c.a5));
  return false;
}

bool Place(CMorvane& app, const ScriptCommand& c) {
  app.SetPlace(c.a5);
  return false;
}

bool TimeOfDay(CMorvane& app, const ScriptCommand& c) {
  app.SetTimeOfDay(c.a5);
  return false;
}

}  // namespace overlay_opcodes
