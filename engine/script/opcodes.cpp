// The script opcodes: one table, one entry per opcode. An entry without an operation belongs to an
// area that has not joined yet (cut-ins); its command
// does nothing and ends or continues the batch as the opcode does.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"
#include "engine/render/viewport_texts.h"
#include "engine/script/effect_opcodes.h"
#include "engine/script/interpreter_texts.h"
#include "engine/script/overlay_opcodes.h"
#include "engine/script/picture_opcodes.h"

namespace {

using OpcodeRun = bool (*)(CMorvane& app, const ScriptCommand& c);

struct OpcodeEntry {
  OpcodeRun run;   // null: not joined yet
  bool continues;  // for an entry not joined yet: does the batch go on after it
  bool defined = true;
};

int32_t& SubState(CMorvane& app) {
  return app.Stages().stage_record.sub_states[GAMESTAGE_SCRIPT];
}

// Two's-complement arithmetic, defined for every pair of 32-bit operands.
int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

bool Mes(CMorvane& app, const ScriptCommand&) {
  SubState(app) = SCRIPT_PAGE_BUILD;
  return false;
}

bool Logo(CMorvane& app, const ScriptCommand&) {
  // The game ends here as at a last scene's end: nothing of the message window (its buttons are
  // drawn while their context is current) stays over the logo, which must look as at start-up.
  ScriptState& s = app.Scenario().script_state;
  s.auto_mode = s.skip_mode = false;
  app.ShowMessageWindow(false);
  app.Ui().button_manager.ClearAllContext();
  app.PushStage(GAMESTAGE_LOGO);
  app.SetSubState(GAMESTAGE_LOGO, 0);
  return false;
}

bool White(CMorvane& app, const ScriptCommand&) {
  app.Scenario().script_state.pending_background = kBackgroundWhite;
  return true;
}

bool Black(CMorvane& app, const ScriptCommand&) {
  app.Scenario().script_state.pending_background = kBackgroundBlack;
  return true;
}

// SC_MISC 74 and 76: a5 (0 or 1) goes into `flag`; any other value shows `bad_value` with it and
// changes nothing.
bool SetSwitchFlag(CMorvane& app, const ScriptCommand& c, int32_t flag, const char* bad_value) {
  if (c.a5 != 0 && c.a5 != 1) {
    app.ScriptError(bad_value, c.a5);
    return false;
  }
  app.SPTSetFlagValue(flag, c.a5);
  return true;
}

// SC_MISC 85 (at once) and 86 (moving): a5 below 100 is the whole screen, 100..996 the first of
// the four flags holding the rectangle.
bool ScriptViewport(CMorvane& app, const ScriptCommand& c) {
  if (c.a5 < 0 || c.a5 > 996) {
    app.ScriptError("%s", viewport_texts::kBadViewport);
    return false;
  }
  int32_t rect[4] = {0, 0, Viewport::kScreenWidth, Viewport::kScreenHeight};
  if (c.a5 >= 100) {
    for (int i = 0; i < 4; ++i) rect[i] = app.SPTGetFlagValue(c.a5 + i);
  }
  if (c.a7 == 85) {
    if (c.a5 < 100) {
      app.ResetViewport();
    } else {
      app.SetViewport(rect[0], rect[1], rect[2], rect[3]);
    }
  } else {
    const int32_t frames = static_cast<int32_t>(int64_t{std::max(c.a4, 0)} * 60 / 1000);
    app.MoveViewport(rect[0], rect[1], rect[2], rect[3], frames);
  }
  app.SPTSetFlagValue(FLAG_VIEWPORT, c.a5);
  app.Scenario().script_state.batch_viewport_set = true;
  return false;
}

bool RandomDraw(CMorvane& app, const ScriptCommand& c) {
  int32_t value = Random() & 0xFFFF;
  if (c.a5 > 0) value %= c.a5;
  app.Scenario().script_flags.SetResultRegister(value);
  return false;
}

bool MessageWindowSwitch(CMorvane& app, const ScriptCommand& c) {
  const bool on = c.a7 == 61;
  app.ClearMessageWindow();
  app.SetDrawMessageWindow(on);
  app.Ui().button_manager.SetEnable(on);
  return false;
}

bool WindowKind(CMorvane& app, const ScriptCommand& c) {
  // The calendar plate takes the new window's look.
  if (SetSwitchFlag(app, c, FLAG_WINDOW_KIND, interpreter_texts::kWindowKind)) {
    app.ShowCalendar(app.SPTGetFlagValue(FLAG_CALENDAR_SHOWN) != 0);
  }
  return false;
}

bool OptionNotice(CMorvane& app, const ScriptCommand&) {
  app.StartOptionNotice();
  return false;
}

bool StatusButton(CMorvane& app, const ScriptCommand& c) {
  if (SetSwitchFlag(app, c, FLAG_STATUS_BUTTON, interpreter_texts::kStatusButton)) {
    app.SetMessageOptionButton(c.a5 == 1);
  }
  return false;
}

bool EndingMark(CMorvane& app, const ScriptCommand& c) {
  app.Scenario().script_flags.SetEndingMark(c.a5, 1);
  return false;
}

bool ReplayEnd(CMorvane& app, const ScriptCommand&) {
  ScriptState& s = app.Scenario().script_state;
  if (!s.replay) return true;
  SubState(app) = SCRIPT_SETUP;
  app.Ui().button_manager.Pop();
  app.PopStage();
  app.SetRenderSuspended(true);
  s.replay = s.auto_mode = s.skip_mode = false;
  return false;
}

bool AutoChoice(CMorvane& app, const ScriptCommand& c) {
  app.Scenario().script_flags.SetAutoChoice(c.a5, c.a4);
  return false;
}

bool AllEndings(CMorvane& app, const ScriptCommand&) {
  app.Scenario().script_flags.CheckAllEndings();
  return true;
}

struct MiscEntry {
  int32_t first, last;  // the sub-operations a7 = first..last
  OpcodeRun run;
};

// SC_MISC by its sub-operation a7, in rising order; any other a7 does nothing and ends the batch.
// The sample game's coverage check reads this same table.
constexpr MiscEntry kMiscOperations[] = {
    {10, 10, &RandomDraw},
    {21, 22, &overlay_opcodes::Stars},
    {30, 30, &picture_opcodes::ClearCharacters},
    {40, 41, &picture_opcodes::Shake},
    {42, 42, &picture_opcodes::Motion},
    {43, 44, &effect_opcodes::FixedIris},
    {45, 45, &picture_opcodes::Motion},
    {46, 46, &picture_opcodes::Aura},
    {47, 47, &picture_opcodes::AuraOff},
    {50, 51, &overlay_opcodes::Petals},
    {52, 52, &effect_opcodes::Wave},
    {53, 53, &effect_opcodes::CancelEffect},
    {55, 55, &overlay_opcodes::CharacterCutIn},
    {60, 61, &MessageWindowSwitch},
    {70, 71, &overlay_opcodes::DateChange},
    {72, 72, &overlay_opcodes::Place},
    {73, 73, &overlay_opcodes::TimeOfDay},
    {74, 74, &WindowKind},
    {75, 75, &OptionNotice},
    {76, 76, &StatusButton},
    {80, 83, &effect_opcodes::Iris},
    {85, 86, &ScriptViewport},
    {90, 90, &EndingMark},
    {91, 91, &ReplayEnd},
    {92, 92, &AutoChoice},
    {100, 100, &AllEndings},
    {110, 117, &effect_opcodes::Iris},
};

constexpr bool RisingWithoutOverlap() {
  int32_t last = INT32_MIN;
  for (const MiscEntry& e : kMiscOperations) {
    if (e.first <= last || e.last < e.first) return false;
    last = e.last;
  }
  return true;
}
static_assert(RisingWithoutOverlap());

const MiscEntry* FindMisc(int32_t operation) {
  for (const MiscEntry& e : kMiscOperations) {
    if (operation >= e.first && operation <= e.last) return &e;
  }
  return nullptr;
}

bool Misc(CMorvane& app, const ScriptCommand& c) {
  const MiscEntry* entry = FindMisc(c.a7);
  return entry != nullptr && entry->run(app, c);
}

bool Wait(CMorvane& app, const ScriptCommand& c) {
  ScriptState& s = app.Scenario().script_state;
  if (c.a7 == 0) {
    SubState(app) = SCRIPT_PAGE_WAIT;
    return false;
  }
  const int64_t ms = c.a7 < 0 ? -static_cast<int64_t>(c.a7) : c.a7;
  // Bounded so the deadline stays comparable with the wrapping frame counter.
  const int64_t frames = std::min<int64_t>(ms * 6 / 100, INT32_MAX / 2);
  s.wait_skippable = c.a7 < 0;
  s.wait_timed = true;
  s.wait_deadline = app.GetFrameCount() + static_cast<uint32_t>(frames);
  SubState(app) = SCRIPT_TIMED_WAIT;
  return false;
}

bool Pictures(CMorvane& app, const ScriptCommand&) {
  app.PushStage(GAMESTAGE_PICTURES);
  app.SetSubState(GAMESTAGE_PICTURES, 0);
  SubState(app) = SCRIPT_SETUP;
  return false;
}

bool Flag(CMorvane& app, const ScriptCommand& c) {
  app.SPTSetFlagValue(c.a7, c.a4);
  overlay_opcodes::FlagSet(app, c.a7, c.a4);
  return true;
}

// Whether a jump within the running act to (`scene`, `jump`) would begin a scene again as it began
// since the script last waited for the reader (the same scene, the same flags): it would take the
// same course again, for ever.
bool BeginsAgain(CMorvane& app, int32_t act, int32_t scene, int32_t jump) {
  ScenarioState& scenario = app.Scenario();
  const std::vector<SceneBeginning>& begun = scenario.script_state.begun_without_wait;
  if (begun.empty()) return false;
  const SceneBeginning next{act, scene, jump, scenario.script_flags.Digest()};
  return std::find(begun.begin(), begun.end(), next) != begun.end();
}

bool Jump(CMorvane& app, const ScriptCommand& c) {
  int32_t condition = 0;
  int32_t jump = 0;
  if (!app.GetOperand(0, c.a7, condition)) return false;
  if (!(condition != 0 ? app.GetOperand(c.a2, c.a4, jump) : app.GetOperand(c.a3, c.a5, jump))) return false;
  if (jump == -1) return false;
  const SceneRecord* scene = app.Scenario().script.GetCurrentScene();
  if (scene == nullptr) return false;
  const int32_t act = scene->act;
  const int32_t number = scene->scene;
  // Refused as a jump to a scene that is not there is, and the script goes on after it: taken,
  // it would begin that scene again and again, each time writing the system data.
  if (BeginsAgain(app, act, number, jump)) {
    app.ScriptError(interpreter_texts::kJumpCycle, app.Scenario().script.GetLoadedScriptName().GetString(),
                    static_cast<char>('A' + act), number, jump);
    return false;
  }
  if (app.Scenario().script.Jump(act, number, jump)) SubState(app) = SCRIPT_SETUP;
  return false;
}

bool Goto(CMorvane& app, const ScriptCommand& c) {
  int32_t condition = 0;
  if (!app.GetOperand(0, c.a7, condition)) return false;
  const int32_t target = condition != 0 ? c.a4 : c.a5;
  if (target != -1 && !app.Scenario().script.SetPosition(target)) {
    app.ScriptError(interpreter_texts::kPositionOutside, app.Scenario().script.GetLoadedScriptName().GetString(),
                    target);
  }
  return true;
}

bool End(CMorvane& app, const ScriptCommand&) {
  SubState(app) = SCRIPT_SCENE_END;
  return false;
}

bool WaitChara(CMorvane& app, const ScriptCommand&) {
  SubState(app) = SCRIPT_WAIT_CHARACTERS;
  return false;
}

bool Nop(CMorvane&, const ScriptCommand&) {
  return true;
}

bool Func(CMorvane& app, const ScriptCommand& c) {
  int32_t a = 0;
  int32_t b = 0;
  if (!app.GetOperand(c.a2, c.a4, a) || !app.GetOperand(c.a3, c.a5, b)) return false;
  switch (c.a7) {
    case 0:  // FN_MOV
      if (c.a2 != 0) {
        app.ScriptError("%s", interpreter_texts::kFnMovImmediate);
      } else if (c.a4 == -1) {
        app.SetResultRegister(b);
      } else {
        app.SPTSetFlagValue(c.a4, b);
      }
      break;
    case 1:  // FN_ADD
      app.SetResultRegister(Wrap(static_cast<int64_t>(a) + b));
      break;
    case 2:  // FN_SUB
      app.SetResultRegister(Wrap(static_cast<int64_t>(a) - b));
      break;
    case 3:  // FN_MUL
      app.SetResultRegister(Wrap(static_cast<int64_t>(a) * b));
      break;
    case 4:  // FN_DIV
      if (b == 0) {
        app.ScriptError("%s", interpreter_texts::kFnDivZero);
      } else {
        app.SetResultRegister(Wrap(static_cast<int64_t>(a) / b));  // INT_MIN / -1 wraps to INT_MIN
      }
      break;
    default:
      app.ScriptError(interpreter_texts::kFuncUndefined, c.a7);
      break;
  }
  return false;
}

bool Comp(CMorvane& app, const ScriptCommand& c) {
  int32_t a = 0;
  int32_t b = 0;
  if (!app.GetOperand(c.a2, c.a4, a) || !app.GetOperand(c.a3, c.a5, b)) return false;
  bool holds;
  switch (c.a7) {
    case 0:
      holds = a == b;
      break;
    case 1:
      holds = a < b;
      break;
    case 2:
      holds = a > b;
      break;
    case 3:
      holds = a <= b;
      break;
    case 4:
      holds = a >= b;
      break;
    case 5:
      holds = a != b;
      break;
    default:
      app.ScriptError(interpreter_texts::kCompUndefined, c.a7);
      return false;
  }
  app.SetResultRegister(holds ? 1 : 0);
  return false;
}

// Music and sound effects; every one of them lets the batch go on.
bool Sound(CMorvane& app, const ScriptCommand& c) {
  return app.RunSoundCommand(c.opcode, c.a7, &app.Scenario().script_state.batch_sound_played);
}

// The movie stage plays the movie; the script goes on when it has left. Flag 1 makes every movie
// skippable.
bool Movie(CMorvane& app, const ScriptCommand& c) {
  StageRecord& r = app.Stages().stage_record;
  r.movie = c.a7;
  r.movie_skippable = c.a3 == 0 || app.SPTGetFlagValue(FLAG_MOVIE_SKIPPABLE) == 1;
  (app.*Screens().set_movie_voice)(0, 0, 0);
  app.PushStage(GAMESTAGE_MOVIE);
  app.ClearMessageWindow();
  return false;
}

constexpr OpcodeEntry kUndefined = {nullptr, false, false};

// Indexed by opcode, 0..39.
constexpr OpcodeEntry kOpcodes[kOpcodeMax + 1] = {
    kUndefined,                            // 0
    {&Mes, false},                         // 1 SC_MES
    {&picture_opcodes::Picture, true},     // 2 SC_CG
    {&picture_opcodes::PictureOff, true},  // 3 SC_CGOFF
    {&picture_opcodes::Character, true},   // 4 SC_CHARA
    {&overlay_opcodes::Music, true},       // 5 SC_BGMCHANGE
    {&overlay_opcodes::Music, true},       // 6 SC_BGM
    {&overlay_opcodes::Music, true},       // 7 SC_BGMFADE
    {&overlay_opcodes::Music, true},       // 8 SC_BGMSTOP
    {&Sound, true},                        // 9 SC_SE
    {&Sound, true},                        // 10 SC_SELOOP
    {&Sound, true},                        // 11 SC_SE
    {&Sound, true},                        // 12 SC_SESTOP
    {&Sound, true},                        // 13 SC_SESTOP
    {&Movie, false},                       // 14 SC_MOVIE
    {&Logo, false},                        // 15 SC_LOGO
    kUndefined,                            // 16
    {&effect_opcodes::Effect, false},      // 17 SC_EFFECT
    {&effect_opcodes::Transition, false},  // 18 SC_TRANS
    {&Misc, false},                        // 19 SC_MISC: by its own table of sub-operations
    {&White, true},                        // 20 SC_WHITE
    {&Black, true},                        // 21 SC_BLACK
    {&effect_opcodes::Fade, false},        // 22 SC_FADE
    {&effect_opcodes::Fade, false},        // 23 SC_FADE white
    {&effect_opcodes::Fade, false},        // 24 SC_FADE
    {&effect_opcodes::Fade, false},        // 25 SC_FADE black
    {&overlay_opcodes::CutIn, false},      // 26 SC_CUTIN
    kUndefined,                            // 27
    {&Wait, false},                        // 28 SC_WAIT
    {&Pictures, false},                    // 29 SC_PICTURES
    kUndefined,                            // 30
    kUndefined,                            // 31
    {&Flag, true},                         // 32 SC_FLAG
    {&Jump, false},                        // 33 SC_JUMP
    {&Goto, true},                         // 34 SC_GOTO (not after a failed operand read)
    {&End, false},                         // 35 SC_END
    {&WaitChara, false},                   // 36 SC_WAITCHARA
    {&Nop, true},                          // 37 SC_NOP
    {&Func, false},                        // 38 SC_FUNC
    {&Comp, false},                        // 39 SC_COMP
};

}  // namespace

bool IsScriptOpcodeDefined(int32_t opcode) {
  return opcode >= 0 && opcode <= kOpcodeMax && kOpcodes[opcode].defined;
}

std::vector<int32_t> DefinedScriptMiscOperations() {
  std::vector<int32_t> out;
  for (const MiscEntry& e : kMiscOperations) {
    for (int32_t op = e.first; op <= e.last; ++op) out.push_back(op);
  }
  return out;
}

// Executes one command of the batch; false when the batch ends after it.
bool CMorvane::ExecuteScriptCommand(const ScriptCommand& command) {
  if (command.opcode < 0 || command.opcode > kOpcodeMax || !kOpcodes[command.opcode].defined) {
    ScriptError(interpreter_texts::kUndefinedCommand, command.opcode);
    return false;
  }
  const OpcodeEntry& entry = kOpcodes[command.opcode];
  return entry.run != nullptr ? entry.run(*this, command) : entry.continues;
}
