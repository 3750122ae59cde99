// What the interpreter keeps between frames besides its sub-state word: modes, waits, the batch
// flags, the choice of a choice scene, and the reading settings it follows.
#pragma once

#include <cstdint>
#include <vector>

#include "base/qv_string.h"
#include "engine/data/settings_block.h"

// Sub-states of the script stage.
enum ScriptSubState : int32_t {
  SCRIPT_SETUP = 0,
  SCRIPT_SCENE_START = 50,
  SCRIPT_BATCH = 100,
  SCRIPT_WAIT_EFFECT = 105,
  SCRIPT_WAIT_CHARACTERS = 106,
  SCRIPT_PAGE_BUILD = 110,
  SCRIPT_PAGE_VOICE = 120,
  SCRIPT_PAGE_TYPING = 150,
  SCRIPT_PAGE_WAIT = 200,
  // The message window's functions.
  SCRIPT_CALENDAR_SLIDE = 250,
  SCRIPT_CALENDAR_SLIDING = 260,
  SCRIPT_HIDE = 300,
  SCRIPT_HIDDEN = 310,
  SCRIPT_SHOW = 350,
  SCRIPT_BACK_FROM_SCREEN = 400,
  SCRIPT_SCENE_END = 500,
  SCRIPT_BACK_FROM_BACKLOG = 600,
  SCRIPT_QUICK_SAVE_ASKED = 700,
  SCRIPT_QUICK_SAVE = 710,
  SCRIPT_QUICK_LOAD_ASKED = 750,
  SCRIPT_QUICK_LOAD = 760,
  SCRIPT_BACK_FROM_MENU = 800,
  SCRIPT_TIMED_WAIT = 1000,
  SCRIPT_CUT_IN = 1200,
};

// The functions of the message window, by the id of its button (1..12) or what a key or the
// right-click function stands for.
enum MessageAction : int32_t {
  MESSAGE_ACTION_NONE = -1,
  MESSAGE_ACTION_BACKLOG = 1,
  MESSAGE_ACTION_AUTO = 2,
  MESSAGE_ACTION_SKIP = 3,
  MESSAGE_ACTION_HIDE = 4,
  MESSAGE_ACTION_QUICK_SAVE = 5,
  MESSAGE_ACTION_QUICK_LOAD = 6,
  MESSAGE_ACTION_MENU = 7,
  MESSAGE_ACTION_CONFIG = 8,
  MESSAGE_ACTION_VOICE = 9,
  MESSAGE_ACTION_STATUS = 10,
  MESSAGE_ACTION_CALENDAR_RIGHT = 11,
  MESSAGE_ACTION_CALENDAR_LEFT = 12,
  MESSAGE_ACTION_SAVE_LOAD = 13,
  // The boss key as the right-click function.
  MESSAGE_ACTION_BOSS = 100,
};

struct ChoiceSet {
  int32_t chosen = 0;
  int32_t act = 0;
  int32_t scene = 0;
  int32_t jumps[5] = {-1, -1, -1, -1, -1};
  CQVString texts[5];
  int32_t timed = 0;
  int32_t count = 0;
};

// The reading options of the settings record that the interpreter follows (defaults of a fresh
// system data).
struct ReadingSettings {
  bool voices_muted = false;
  bool stop_voice_on_page = true;
  bool skip_unread = false;
  bool read_text_colour = true;
  bool speaker_colours = false;
  int32_t text_speed = 10;  // frames per character; 0 shows a page at once
  int32_t auto_wait = 100;  // frames
};

// A scene as it began: which one, and the digest of the flags then (ScriptFlags::Digest).
struct SceneBeginning {
  int32_t act = -1;
  int32_t scene = -1;
  int32_t jump = -1;
  uint64_t flags = 0;
  bool operator==(const SceneBeginning&) const = default;
};

struct ScriptState {
  bool auto_mode = false;
  bool skip_mode = false;
  bool replay = false;
  uint32_t auto_deadline = 0;
  uint32_t wait_deadline = 0;
  bool wait_skippable = false;
  bool wait_timed = false;
  int32_t overlay_kind = 0;
  int32_t overlay_parameter = 0;
  uint32_t calendar_slide_start = 0;
  // Per batch.
  bool batch_continue = false;
  bool batch_wait_effect = false;
  bool batch_viewport_set = false;
  bool batch_sound_played = false;
  int32_t pending_background = -1;
  // Pass-through scenes met one after another at scene ends; a run longer than the scene table
  // is a cycle.
  int32_t pass_through_run = 0;
  // The scenes begun since the script last waited for the reader (a page, another stage), and the
  // last frame it ran without. A scene begun again as one of them began would run the same way for
  // ever, writing the system data at each beginning.
  std::vector<SceneBeginning> begun_without_wait;
  uint32_t unwaited_frame = 0;
  ReadingSettings settings;
};
