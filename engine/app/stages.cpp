// The stage stack and the reset of the stage machine.
#include <vector>

#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "platform/system/atomic_file.h"

namespace {

struct DisplayState {
  bool background = true;
  bool characters = false;
  bool message_window = false;
  bool cut_in = false;
  int32_t calendar_shown = 0;
};
// Saved states nest: a sub-screen opened over another one that saved its own (the boss key over
// the save screen) restores its own and leaves the one below for the screen below. A save whose
// screen never restores (a game loaded from it) is dropped with the stage machine's reset.
std::vector<DisplayState> g_saved_displays;
constexpr size_t kMaxSavedDisplays = 16;

}  // namespace

// The sprite banks' cover from the screens on the stack and the current one: every screen that
// lies over another raises the depth, and the last that fills the picture sets the floor.
void CMorvane::UpdateSpriteCover() {
  const StageRecord& r = stages_.stage_record;
  int32_t depth = 0, floor = 0;
  auto cover = [&](int32_t stage) {
    const StageCover c = CoverOf(stage);
    if (c == StageCover::kNone) return;
    ++depth;
    if (c == StageCover::kWhole) floor = depth;
  };
  for (int32_t stage : r.stage_stack) cover(stage);
  cover(r.stage);
  scene_.sprite_banks.SetCover(depth, floor);
}

void CMorvane::PushStage(int32_t stage) {
  stages_.stage_record.stage_stack.push_back(stages_.stage_record.stage);
  stages_.stage_record.stage = stage;
  UpdateSpriteCover();
}

int32_t CMorvane::PopStage() {
  const int32_t stage = GetStackedStage(0);
  stages_.stage_record.stage = stage;
  if (!stages_.stage_record.stage_stack.empty()) stages_.stage_record.stage_stack.pop_back();
  UpdateSpriteCover();
  return stage;
}

void CMorvane::SetStage(int32_t stage) {
  stages_.stage_record.stage = stage;
  UpdateSpriteCover();
}

void CMorvane::ClearStageStack() {
  stages_.stage_record.stage_stack.clear();
  UpdateSpriteCover();
}

int32_t CMorvane::GetStackedStage(int32_t depth) {
  const auto& stack = stages_.stage_record.stage_stack;
  if (depth < 0 || stack.size() <= static_cast<size_t>(depth)) {
    ErrorBox(texts::kStageStackBroken);
    return 0;
  }
  return stack[stack.size() - static_cast<size_t>(depth) - 1];
}

int32_t CMorvane::GetSubState(int32_t stage) const {
  return stage >= 0 && stage < kStageWords ? stages_.stage_record.sub_states[stage] : 0;
}

void CMorvane::SetSubState(int32_t stage, int32_t value) {
  if (stage >= 0 && stage < kStageWords) stages_.stage_record.sub_states[stage] = value;
}

void CMorvane::ResetStageState() {
  StageRecord& r = stages_.stage_record;
  r.stage = GAMESTAGE_BOOT;
  for (int32_t& s : r.sub_states) s = 0;
  r.stage_stack.clear();
  r.background = kBackgroundBlack;
  r.music = -1;
  r.shown_cg = -1;
  for (int i = 0; i < 3; ++i) {
    r.character_ids[i] = -1;
    r.slot_words[i] = -1;
    r.order[i] = -1;
    r.positions[i] = -1;
  }
  r.movie = -1;
  r.movie_skippable = true;
  g_saved_displays.clear();
  UpdateSpriteCover();
  SetDrawBackground(true);
  SetDrawCharacters(false);
  SetDrawMessageWindow(false);
  SetDrawUpperSprites(true);
  SetDrawLowerSprites(true);
  SetDrawCutIn(false);
}

// From any thread: the system asks the game to end (SIGTERM, SIGINT, SIGHUP). The run loop then
// quits as after a confirmed quit, without asking. Before it runs the request is kept for it, but
// start-up may be waiting on anything (a slow or endless file), so the answer tells the caller to
// end the program itself should the loop not come.
bool CMorvane::RequestTermination() {
  stages_.termination_requested.store(true);
  plat::CancelMessageBoxes();  // a question on screen is not waited for
  if (!stages_.run_loop_started.load()) return false;
  plat::PostMessage(0, plat::kMsgNull, 0, 0);  // wakes the run loop
  return true;
}

bool CMorvane::TakeTerminationRequest() {
  if (!stages_.termination_requested.exchange(false)) return false;
  if (stages_.request_taken_frame < 0) {
    stages_.request_taken_frame = frame_counter_.load();
    stages_.writes_at_request = plat::WritesBegun();
  }
  QuitWithoutAsking();
  return true;
}

void CMorvane::RequestQuit() {
  if (stages_.quit_running || stages_.stage_record.stage == GAMESTAGE_CONFIRM) return;
  stages_.quit_running = true;
  PushStage(GAMESTAGE_QUIT);
  SetSubState(GAMESTAGE_QUIT, 0);
}

// Around a full-screen sub-screen: the background, characters, message-window and cut-in switches
// and whether the calendar is shown.
void CMorvane::SaveDisplayState() {
  const RenderSwitches on = handoff_.Switches();
  if (g_saved_displays.size() == kMaxSavedDisplays) g_saved_displays.erase(g_saved_displays.begin());
  g_saved_displays.push_back(
      {on.background, on.characters, on.message_window, on.cut_in, SPTGetFlagValue(FLAG_CALENDAR_SHOWN)});
}

void CMorvane::RestoreDisplayState() {
  // Without a save the state of a fresh stage machine comes back.
  const DisplayState saved = g_saved_displays.empty() ? DisplayState{} : g_saved_displays.back();
  if (!g_saved_displays.empty()) g_saved_displays.pop_back();
  SetDrawBackground(saved.background);
  SetDrawCharacters(saved.characters);
  SetDrawMessageWindow(saved.message_window);
  SetDrawCutIn(saved.cut_in);
  ShowCalendar(saved.calendar_shown != 0);
}
