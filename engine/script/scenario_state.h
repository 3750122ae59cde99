// The application object's scenario: flags and persistent cells, the script and its state, the
// choice set, the history, the message window, the resource tables, the settings (with the run's
// start time, which the play time counts from) and the slot summaries.
#pragma once

#include <array>
#include <cstdint>

#include "engine/app/ini_config.h"
#include "engine/data/persistent_cells.h"
#include "engine/data/resource_table.h"
#include "engine/data/save_slots.h"
#include "engine/data/settings_block.h"
#include "engine/script/script.h"
#include "engine/script/script_flags.h"
#include "engine/script/script_state.h"
#include "engine/ui/backlog.h"
#include "engine/ui/message_window.h"

struct ScenarioState {
  ScenarioState();  // routes the script's and the flags' errors into the application's box

  IniConfig ini_config;
  SettingsBlock settings = {};
  uint32_t run_start_time = 0;  // tick count at start-up
  std::array<SaveSlotSummary, kSaveSlotCount> save_slot_summaries;
  PersistentCells persistent_cells;
  ScriptFlags script_flags;  // over persistent_cells
  CScript script;
  ScriptState script_state;
  ChoiceSet choice_set;
  CBacklog backlog;
  MessageWindow message_window;
  ResourceTables resource_tables;
  // The option button's notice image.
  bool option_notice_running = false;
  uint32_t option_notice_deadline = 0;
};
