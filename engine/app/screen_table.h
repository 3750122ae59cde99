// The stage handlers and the screens' entry points as the engine reaches them. The program fills
// the table once before the first frame (game/screen_table.cpp), so the engine library links
// without the screens: the dependency runs from the screens to the engine only.
#pragma once

#include <cstdint>

#include "engine/app/game_stage.h"

class CMorvane;
struct MapDestinations;

struct ScreenTable {
  using StageHandler = void (CMorvane::*)();
  // By stage number; a null entry runs nothing in that frame.
  StageHandler stages[kStageWords] = {};

  // What engine code starts or asks the screens for.
  void (CMorvane::*start_confirm)(int32_t prompt) = nullptr;
  int32_t (CMorvane::*get_confirm_result)() const = nullptr;
  void (CMorvane::*set_save_load_mode)(bool save, bool locked) = nullptr;
  void (CMorvane::*set_date_change)(int32_t new_date, int32_t old_date) = nullptr;
  void (CMorvane::*set_map_destinations)(const MapDestinations* destinations) = nullptr;
  void (CMorvane::*set_movie_voice)(int32_t character, int32_t number, int32_t delay) = nullptr;
  void (CMorvane::*replay_newest_voice)() = nullptr;
  void (CMorvane::*make_cg_table)() = nullptr;
  void (CMorvane::*on_movie_event)() = nullptr;
};

// Set before the application runs; the table outlives it.
void InstallScreenTable(const ScreenTable* table);
// The installed table. A program that installed none stops here with a message, since every
// entry point would be missing.
const ScreenTable& Screens();
