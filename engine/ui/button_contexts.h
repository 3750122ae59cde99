// The screens' button contexts: their names, their hit maps and the tables their buttons come
// from, as one catalogue for the builders, the hit-map tool and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/ui/button_manager.h"
#include "engine/ui/button_tables.h"

inline constexpr char kMessageContextName[] = "Message";
inline constexpr char kPopupContextName[] = "Popup";
inline constexpr char kTitleContextName[] = "Title";
inline constexpr char kOmakeContextName[] = "Omake";
inline constexpr char kInitContextName[] = "Init";
inline constexpr char kQueryContextName[] = "Query";
inline constexpr char kSelectContextName[] = "SELECT";
inline constexpr char kBacklogContextName[] = "BACKLOG";
inline constexpr char kSaveLoadContextName[] = "SAVELOAD";
inline constexpr char kSongContextName[] = "SONG";
inline constexpr char kCGModeContextName[] = "CGMode";
inline constexpr char kReminiscenceContextName[] = "ReminiscenceMode";
inline constexpr char kMapContextName[] = "MAP";
inline constexpr char kMap2ContextName[] = "MAP2";
inline constexpr char kEndListContextName[] = "ENDLIST";
inline constexpr char kStatusContextName[] = "STATUS";
inline constexpr char kVoiceMessageContextName[] = "VoiceMessage";
// Contexts without buttons, which silence the buttons beneath them.
inline constexpr char kDummyContextName[] = "DUMMY";
inline constexpr char kMessageHideContextName[] = "Message Hide";

// Every hit map lives in this archive.
inline constexpr char kButtonMapArchive[] = "data.fpk";

struct ButtonContextTables {
  const char* name;
  // Null: the context is hit-tested by rectangle.
  const char* map_file;
  // Every button the context can hold, in the order its builder adds them.
  std::array<std::span<const ButtonDef>, 3> tables;
};

inline constexpr std::array<ButtonContextTables, 17> kButtonContexts = {{
    // The side button's second face (id 11) shares the option button's place; the map keeps it for
    // the option button, which the window shows far more often.
    {kMessageContextName,
     "meswindow.hmp",
     {std::span<const ButtonDef>(button_tables::kMessageButtons).first(10),
      std::span<const ButtonDef>(button_tables::kMessageButtons).subspan(11)}},
    {kPopupContextName, "popup.hmp", {button_tables::kPopupButtons}},
    {kTitleContextName, nullptr, {button_tables::kTitleButtons}},
    {kOmakeContextName, nullptr, {button_tables::kOmakeButtons}},
    {kInitContextName, nullptr, {button_tables::kInitButtons}},
    {kQueryContextName, nullptr, {button_tables::kQueryButtons}},
    {kSelectContextName, nullptr, {button_tables::kSelectButtons}},
    {kBacklogContextName,
     nullptr,
     {button_tables::kBacklogButtons, std::span<const ButtonDef>(&button_tables::kBacklogVoiceButton, 1)}},
    {kSaveLoadContextName,
     "slmask.hmp",
     {button_tables::kSaveLoadPageButtons, std::span<const ButtonDef>(&button_tables::kSaveLoadModeSave, 1),
      button_tables::kSaveSlotButtons}},
    {kSongContextName,
     "song.hmp",
     {button_tables::kSongButtons, button_tables::kSongLoopButtons,
      std::span<const ButtonDef>(&button_tables::kSongExtraButton, 1)}},
    {kCGModeContextName, "cgmode.hmp", {button_tables::kCGModeButtons}},
    {kReminiscenceContextName, "cgmode.hmp", {button_tables::kReminiscenceButtons}},
    {kMapContextName, "map.hmp", {std::span<const ButtonDef>(button_tables::kMapButtons).first(6)}},
    {kMap2ContextName, "mapmask.hmp", {button_tables::kMapButtons}},
    {kEndListContextName, "ed.hmp", {button_tables::kEndListButtons}},
    {kStatusContextName, "status.hmp", {button_tables::kStatusButtons}},
    {kVoiceMessageContextName, nullptr, {button_tables::kVoiceMessageButtons}},
}};

// The catalogue entry of a context name (exact), or null.
const ButtonContextTables* FindButtonContextTables(const char* name);

// The destinations of a map scene, as the interpreter hands them to the map screen: the scene's
// parameter, then ten entries whose jump / 10 names the destination button (1..7: ids 4..10).
struct MapDestination {
  uint8_t active = 0;
  int32_t act = 0;
  int32_t scene = 0;
  int32_t jump = 0;
};
struct MapDestinations {
  int32_t parameter = 0;
  MapDestination entries[10];
};
