// The script stage: sets the message screen up, starts scenes, runs batches of commands, shows
// message pages and waits for the reader, and moves on to the next scene at a scene end.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/script/interpreter_texts.h"
#include "engine/script/message_page.h"

namespace {

// A batch that runs this many commands without reaching one that ends it loops for ever.
constexpr int kBatchLimit = 1000000;
// At most this many scenes begun without the reader are remembered.
constexpr size_t kBegunWithoutWaitLimit = 4096;

// Remembers the scene beginning with this batch (at its first command) among those begun since the
// script last waited for the reader; false when one of them began so already (a jump that would
// do so is refused before, so only successions come round to it).
bool NoteSceneBeginning(ScenarioState& scenario) {
  const SceneRecord* scene = scenario.script.GetCurrentScene();
  if (scene == nullptr || scenario.script.GetPosition() != 0) return true;
  std::vector<SceneBeginning>& begun = scenario.script_state.begun_without_wait;
  const SceneBeginning beginning{scene->act, scene->scene, scene->jump, scenario.script_flags.Digest()};
  if (std::find(begun.begin(), begun.end(), beginning) != begun.end()) return false;
  // Bounded: a run this long is no short cycle, and a long one is looked for anew.
  if (begun.size() >= kBegunWithoutWaitLimit) begun.clear();
  begun.push_back(beginning);
  return true;
}

// True once `now` is past `deadline` (frame counters wrap).
bool Passed(uint32_t now, uint32_t deadline) {
  return static_cast<int32_t>(now - deadline) > 0;
}

}  // namespace

// An error box with a formatted text.
void CMorvane::ScriptError(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ErrorBox(text);
}

bool CMorvane::GetOperand(int32_t kind, int32_t value, int32_t& out) {
  return scenario_.script_flags.GetOperand(kind, value, &out);
}

void CMorvane::ShowMessageWindow(bool show) {
  scenario_.message_window.visible = show ? 1 : 0;
  scenario_.message_window.hover_id = -1;
  if (std::strcmp(ui_.button_manager.GetContextName(), kMessageContextName) == 0) ui_.button_manager.SetEnable(show);
}

void CMorvane::BuildMessagePage(const ScriptCommand& command) {
  MessagePageContext context;
  context.script = &scenario_.script;
  context.flags = &scenario_.script_flags;
  context.backlog = &scenario_.backlog;
  context.narrator_id = scenario_.resource_tables.narrator_id;
  context.speaker_colours = scenario_.script_state.settings.speaker_colours;
  context.read_colour = scenario_.script_state.settings.read_text_colour;
  context.now = GetFrameCount();
  context.error_sink = [this](const char* text) { ErrorBox(text); };
  ::BuildMessagePage(command, scenario_.message_window, context);
}

void CMorvane::RunScript() {
  ScriptState& s = scenario_.script_state;
  MessageWindow& w = scenario_.message_window;
  const uint32_t now = GetFrameCount();
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  // Scene set-ups, starts, batches and ends, and the waits for time, an effect, the characters or a
  // cut-in, one frame after another, leave the reader no say in what comes next: any other state
  // (a page, the message window's functions), or a frame on another stage, ends the run of scenes
  // begun without the reader.
  const bool unwaited = sub == SCRIPT_SETUP || sub == SCRIPT_SCENE_START || sub == SCRIPT_BATCH ||
                        sub == SCRIPT_SCENE_END || sub == SCRIPT_TIMED_WAIT || sub == SCRIPT_WAIT_EFFECT ||
                        sub == SCRIPT_WAIT_CHARACTERS || sub == SCRIPT_CUT_IN;
  if (!unwaited || now != s.unwaited_frame + 1) s.begun_without_wait.clear();
  if (unwaited) s.unwaited_frame = now;
  switch (sub) {
    case SCRIPT_SETUP:
      ScriptSetUp();
      break;
    case SCRIPT_SCENE_START:
      ScriptSceneStart();
      break;
    case SCRIPT_BATCH:
      ScriptBatch();
      break;
    case SCRIPT_WAIT_EFFECT:
      if (IsHeld(INPUT_MOUSE0 | INPUT_MESPG)) s.auto_mode = s.skip_mode = false;
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) StopEffect();
      if (!IsEffectActive()) sub = SCRIPT_BATCH;
      break;
    case SCRIPT_WAIT_CHARACTERS: {
      bool moving = false;
      for (int i = 0; i < 3; ++i) {
        const CharacterSlot& slot = Scene().character_slots[i];
        moving = moving || (slot.used != 0 && slot.target_position != -1);
      }
      if (!moving) sub = SCRIPT_BATCH;
      break;
    }
    case SCRIPT_PAGE_BUILD: {
      if (const ScriptCommand* command = scenario_.script.GetCommand()) BuildMessagePage(*command);
      const bool read_or_unread_skipped = w.page_read != 0 || s.settings.skip_unread;
      if (s.settings.text_speed <= 0) w.page_complete = 1;
      if (read_or_unread_skipped && (s.skip_mode || IsHeld(INPUT_SKIP))) w.page_complete = 1;
      sub = SCRIPT_PAGE_VOICE;
      break;
    }
    case SCRIPT_PAGE_VOICE:
      if (const BacklogEntry* entry = scenario_.backlog.GetEntry(0)) {
        if (s.settings.stop_voice_on_page) StopVoice();
        if (!s.skip_mode && !IsHeld(INPUT_SKIP) && entry->voice_character != scenario_.resource_tables.narrator_id &&
            entry->voice_number != 0) {
          PlayVoice(entry->voice_character, entry->voice_number);
        }
      }
      sub = SCRIPT_PAGE_TYPING;
      break;
    case SCRIPT_PAGE_TYPING: {
      const int32_t speed = s.settings.text_speed;
      if ((w.page_read != 0 || s.settings.skip_unread) && (IsHeld(INPUT_SKIP) || speed <= 0 || s.skip_mode)) {
        w.page_complete = 1;
      }
      if (IsReleased(INPUT_MOUSE0 | INPUT_MOUSE1) || IsPressed(INPUT_MESPG)) w.page_complete = 1;
      if (IsHeld(INPUT_MOUSE0 | INPUT_MOUSE1 | INPUT_MESPG)) s.auto_mode = s.skip_mode = false;
      if (w.page_complete == 0) {
        if (speed <= 0) {
          w.page_complete = 1;  // the speed was set to "at once" while the page typed
        } else {
          const int64_t elapsed = Passed(now, w.typing_start) ? static_cast<int64_t>(now - w.typing_start) : 0;
          const int64_t shown = elapsed / speed;
          w.characters_shown = static_cast<int32_t>(shown < w.total_characters ? shown : w.total_characters);
          if (shown >= w.total_characters) w.page_complete = 1;
        }
      }
      if (w.page_complete != 0) {
        w.press_on_page = 0;
        w.characters_shown = w.total_characters;
        w.cursor_frame = now;
        s.auto_deadline = now + static_cast<uint32_t>(s.settings.auto_wait);
        sub = SCRIPT_PAGE_WAIT;
      }
      break;
    }
    case SCRIPT_PAGE_WAIT:
      ScriptPageWait();
      break;
    case SCRIPT_SCENE_END:
      ScriptSceneEnd();
      break;
    case SCRIPT_TIMED_WAIT: {
      const bool reader =
          IsReleased(INPUT_MOUSE0) || IsPressed(INPUT_MESPG) || IsHeld(INPUT_SKIP) || s.skip_mode || s.auto_mode;
      if (s.wait_skippable && reader) {
        sub = SCRIPT_BATCH;
      } else if (s.wait_timed && Passed(now, s.wait_deadline)) {
        sub = SCRIPT_BATCH;
      }
      break;
    }
    case SCRIPT_CUT_IN:
      if (UpdateCutIn()) {
        StopCutIn();
        sub = SCRIPT_BATCH;
      }
      break;
    case SCRIPT_CALENDAR_SLIDE:
    case SCRIPT_CALENDAR_SLIDING:
    case SCRIPT_HIDE:
    case SCRIPT_HIDDEN:
    case SCRIPT_SHOW:
    case SCRIPT_BACK_FROM_SCREEN:
    case SCRIPT_BACK_FROM_BACKLOG:
    case SCRIPT_QUICK_SAVE_ASKED:
    case SCRIPT_QUICK_SAVE:
    case SCRIPT_QUICK_LOAD_ASKED:
    case SCRIPT_QUICK_LOAD:
    case SCRIPT_BACK_FROM_MENU:
      RunMessageFunctionState();
      break;
    default:
      // Any other value does nothing.
      break;
  }
}

void CMorvane::ScriptSetUp() {
  SetDrawBackground(true);
  SetDrawCharacters(true);
  SetDrawMessageWindow(true);
  SetDrawUpperSprites(true);
  SetDrawLowerSprites(true);
  SetDrawCutIn(true);
  ApplyViewportFromFlags();
  scenario_.script_state.overlay_kind = SPTGetFlagValue(FLAG_OVERLAY_KIND);
  scenario_.script_state.overlay_parameter = SPTGetFlagValue(FLAG_OVERLAY_PARAMETER);
  SaveSysSave(nullptr);
  PushMessageContext();
  ClearMessageWindow();
  ShowMessageWindow(true);
  ui_.button_manager.SetEnable(true);
  scenario_.message_window.page_complete = 1;
  scenario_.message_window.cursor_frame = GetFrameCount();
  scenario_.message_window.chip_source = {0, 0, 800, 208};
  ShowCalendar(true);
  SetRenderSuspended(true);
  stages_.stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_SCENE_START;
}

void CMorvane::ScriptSceneStart() {
  const SceneRecord* scene = scenario_.script.GetCurrentScene();
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  if (scene == nullptr) {
    sub = SCRIPT_SCENE_END;
  } else if (scene->type == SCENE_CHOICE) {
    ScriptChoiceSetUp();
  } else if (scene->type == SCENE_MAP) {
    ScriptMapSetUp();
  } else {
    sub = SCRIPT_BATCH;
  }
}

void CMorvane::ScriptBatch() {
  ScriptState& s = scenario_.script_state;
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  SetRenderSuspended(false);
  s.pending_background = -1;
  s.batch_continue = s.batch_wait_effect = s.batch_viewport_set = s.batch_sound_played = false;
  // Scenes that succeed each other round to one as it began would do so for ever, each end writing
  // the system data: stopped as a cycle of pass-through scenes is.
  if (!NoteSceneBeginning(scenario_)) {
    ScriptError(interpreter_texts::kPassCycle, scenario_.script.GetLoadedTableName().GetString());
    ScriptReturnToBoot();
    return;
  }
  for (int executed = 0;; ++executed) {
    if (executed == kBatchLimit) {
      ScriptError(interpreter_texts::kBatchLoop, scenario_.script.GetLoadedScriptName().GetString());
      sub = SCRIPT_SCENE_END;
      break;
    }
    const ScriptCommand* command = scenario_.script.NextCommand();
    if (command == nullptr) {
      sub = SCRIPT_SCENE_END;
      break;
    }
    if (!ExecuteScriptCommand(*command)) break;
  }
  if (s.pending_background != -1) {
    stages_.stage_record.background = s.pending_background;
    // Loading a picture resets the viewport; one the batch set is meant for the new picture.
    const Viewport kept = scene_.viewport;
    LoadCG(s.pending_background, 0);
    if (s.batch_viewport_set) {
      scene_.viewport = kept;
    } else {
      SPTSetFlagValue(FLAG_VIEWPORT, 0);
    }
  }
  if (s.batch_wait_effect) sub = SCRIPT_WAIT_EFFECT;
}

void CMorvane::ScriptPageWait() {
  ScriptState& s = scenario_.script_state;
  MessageWindow& w = scenario_.message_window;
  const uint32_t now = GetFrameCount();
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  const BacklogEntry* entry = scenario_.backlog.GetEntry(0);
  if (IsHeld(INPUT_MOUSE0 | INPUT_MESPG)) s.auto_mode = s.skip_mode = false;
  if ((IsHeld(INPUT_SKIP) || s.skip_mode) && (s.settings.skip_unread || w.page_read != 0)) {
    sub = SCRIPT_BATCH;
    return;
  }
  if (entry != nullptr) {
    // A page whose speaker's voice is switched off has no voice, like narration.
    const bool silent = s.settings.voices_muted || entry->voice_character == scenario_.resource_tables.narrator_id ||
                        entry->voice_number == 0 || IsVoiceOff(entry->voice_character);
    const bool voice_playing = sound_.voice_channel.IsPlaying();
    if (SPTGetFlagValue(FLAG_PAGE_NO_WAIT) == 1) {
      if (silent || !voice_playing) {
        SPTSetFlagValue(FLAG_PAGE_NO_WAIT, 0);
        sub = SCRIPT_BATCH;
        return;
      }
    } else if (s.auto_mode) {
      if (silent ? Passed(now, s.auto_deadline) : !voice_playing) {
        sub = SCRIPT_BATCH;
        return;
      }
    }
  }
  RunMessageFunctions();
}

void CMorvane::ScriptSceneEnd() {
  ScriptState& s = scenario_.script_state;
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  const int32_t scene = scenario_.script.GetSceneNumber();
  const int32_t position = scenario_.script.GetPosition();
  if (scene >= 0 && scene < PersistentCells::kReadMarkCount && scenario_.script_flags.GetReadMark(scene) < position) {
    scenario_.script_flags.SetReadMark(scene, position);
  }
  // Not again for each pass-through scene that follows.
  if (s.pass_through_run == 0) SaveSysSave(nullptr);
  const CQVString table = scenario_.script.GetLoadedTableName();
  switch (scenario_.script.NextScene()) {
    case NEXTSCENE_ERROR:
      ScriptReturnToBoot();
      break;
    case NEXTSCENE_END:
      s.pass_through_run = 0;
      sub = SCRIPT_SETUP;
      s.auto_mode = s.skip_mode = false;
      StopBGM();
      if (s.replay) {
        WaitRenderIdle();
        ui_.button_manager.Pop();
        PopStage();
        s.replay = false;
      } else {
        ScriptReturnToBoot();
      }
      break;
    case NEXTSCENE_NORMAL:
      s.pass_through_run = 0;
      sub = SCRIPT_BATCH;
      break;
    case NEXTSCENE_CHOICE:
      s.pass_through_run = 0;
      ScriptChoiceSetUp();
      break;
    case NEXTSCENE_MAP:
      s.pass_through_run = 0;
      ScriptMapSetUp();
      break;
    case NEXTSCENE_PASS:
      // Moves on to this scene's successor next frame. More passes in a row than the table has
      // scenes can only be a cycle, which would otherwise run for ever.
      if (++s.pass_through_run > scenario_.script.GetSceneCount()) {
        ScriptError(interpreter_texts::kPassCycle, table.GetString());
        ScriptReturnToBoot();
      }
      break;
  }
}

void CMorvane::ScriptChoiceSetUp() {
  int32_t& sub = stages_.stage_record.sub_states[GAMESTAGE_SCRIPT];
  scenario_.script.Rewind();
  const ScriptCommand* question = scenario_.script.NextCommand();
  const SceneRecord* scene = scenario_.script.GetCurrentScene();
  if (question == nullptr || scene == nullptr) {
    // Without a question there is nothing to ask: waiting would keep the game here for ever.
    ScriptError(interpreter_texts::kChoiceWithoutQuestion, scenario_.script.GetLoadedScriptName().GetString());
    ScriptReturnToBoot();
    return;
  }
  ChoiceSet& c = scenario_.choice_set;
  c.act = scene->nextAct;
  c.scene = scene->nextScene;
  c.timed = scene->param;
  c.chosen = 0;
  const ScriptCommand question_copy = *question;
  BuildMessagePage(question_copy);
  scenario_.message_window.page_complete = 1;
  c.count = 0;
  for (int32_t& j : c.jumps) j = -1;
  for (CQVString& t : c.texts) t.Empty();
  for (int i = 0; i < 5; ++i) {
    c.jumps[i] = scene->jumps[i];
    if (c.jumps[i] == -1) break;
    ++c.count;
    if (const ScriptCommand* next = scenario_.script.NextCommand())
      c.texts[i] = CQVString(scenario_.script.GetText(next->a4));
  }
  if (c.timed != 0) --c.count;
  // The overlay the choice is asked over: a screen opened from it stops the overlay, and a save
  // made there records this one. The scene before may have changed it since the last page.
  scenario_.script_state.overlay_kind = SPTGetFlagValue(FLAG_OVERLAY_KIND);
  scenario_.script_state.overlay_parameter = SPTGetFlagValue(FLAG_OVERLAY_PARAMETER);
  ShowMessageWindow(false);
  SetStage(GAMESTAGE_SELECT);
  sub = SCRIPT_SETUP;
}

void CMorvane::ScriptMapSetUp() {
  MapDestinations destinations;
  if (const SceneRecord* scene = scenario_.script.GetCurrentScene()) {
    destinations.parameter = scene->param;
    for (int i = 0; i < 10; ++i) {
      if (scene->jumps[i] == -1) continue;
      destinations.entries[i] = {1, scene->nextAct, scene->nextScene, scene->jumps[i]};
    }
  }
  (this->*Screens().set_map_destinations)(&destinations);
  stages_.stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_SETUP;
  SetStage(GAMESTAGE_MAP);
}

void CMorvane::ScriptReturnToBoot() {
  ScriptState& s = scenario_.script_state;
  SetDrawBackground(true);
  SetDrawCharacters(false);
  SetDrawMessageWindow(false);
  SetDrawUpperSprites(false);
  SetDrawLowerSprites(false);
  SetDrawCutIn(false);
  s.auto_mode = s.skip_mode = false;
  s.pass_through_run = 0;
  StopBGM();
  ui_.button_manager.ClearAllContext();
  ShowMessageWindow(false);
  ShowCalendar(false);
  stages_.stage_record.sub_states[GAMESTAGE_SCRIPT] = SCRIPT_SETUP;
  SetStage(GAMESTAGE_BOOT);
  stages_.stage_record.sub_states[GAMESTAGE_TITLE] = 0;
}
