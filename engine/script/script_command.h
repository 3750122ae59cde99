// The records of the scenario files: a 32-byte script command and a 156-byte scene record, as they
// lie in "%c%04d_%02d.spt" and "ACT_%c.DAT", and the opcode numbers.
#pragma once

#include <cstdint>
#include <vector>

struct ScriptCommand {
  int32_t opcode;
  int32_t a1;
  int32_t a2;
  int32_t a3;
  int32_t a4;
  int32_t a5;
  int32_t a6;
  int32_t a7;
};
static_assert(sizeof(ScriptCommand) == 32);

enum SceneType : int32_t {
  SCENE_NORMAL = 0,
  SCENE_CHOICE = 1,
  SCENE_PASS = 2,
  SCENE_MAP = 3,
};

inline constexpr int kSceneTitleSize = 88;
inline constexpr int kSceneJumps = 10;

struct SceneRecord {
  char title[kSceneTitleSize];  // NUL-terminated; a table whose titles lack the terminator is refused
  int32_t act;                  // 0..25 for 'A'..'Z'
  int32_t scene;
  int32_t jump;
  int32_t type;  // SceneType
  int32_t param;
  int32_t nextAct;
  int32_t nextScene;
  int32_t jumps[kSceneJumps];  // -1 ends the list
};
static_assert(sizeof(SceneRecord) == 156);

// nextAct 25 with nextScene 9999 ends the game.
inline constexpr int32_t kEndOfGameAct = 25;
inline constexpr int32_t kEndOfGameScene = 9999;
inline constexpr int kActCount = 26;

// First global scene number of each act; read marks are kept per global scene number.
inline constexpr int32_t ActBaseTable[kActCount] = {
    0,    300,  400,  500,  600,  700,  800,  900,  1600, 1600, 1600, 1600, 1600,
    1600, 1600, 1600, 1600, 1600, 1600, 1600, 1600, 1600, 1800, 2000, 2100, 2200,
};

enum NextSceneResult : int32_t {
  NEXTSCENE_ERROR = -1,
  NEXTSCENE_END = 0,
  NEXTSCENE_NORMAL = 1,
  NEXTSCENE_CHOICE = 2,
  NEXTSCENE_MAP = 3,
  NEXTSCENE_PASS = 4,
};

enum ScriptOpcode : int32_t {
  SC_MES = 1,
  SC_CG = 2,
  SC_CGOFF = 3,
  SC_CHARA = 4,
  SC_BGMCHANGE = 5,
  SC_BGM = 6,
  SC_BGMFADE = 7,
  SC_BGMSTOP = 8,
  SC_SE = 9,
  SC_SELOOP = 10,
  SC_SE2 = 11,  // plays like SC_SE
  SC_SESTOP = 12,
  SC_SESTOP2 = 13,  // stops like SC_SESTOP
  SC_MOVIE = 14,
  SC_LOGO = 15,
  SC_EFFECT = 17,
  SC_TRANS = 18,
  SC_MISC = 19,
  SC_WHITE = 20,
  SC_BLACK = 21,
  SC_FADE = 22,
  SC_FADEWHITE = 23,
  SC_FADE2 = 24,  // fades like SC_FADE
  SC_FADEBLACK = 25,
  SC_CUTIN = 26,
  SC_WAIT = 28,
  SC_PICTURES = 29,
  SC_FLAG = 32,
  SC_JUMP = 33,
  SC_GOTO = 34,
  SC_END = 35,
  SC_WAITCHARA = 36,
  SC_NOP = 37,
  SC_FUNC = 38,
  SC_COMP = 39,
};

inline constexpr int32_t kOpcodeMax = 39;

// Whether the interpreter's opcode table has an entry for `opcode` (its unnumbered gaps have none).
bool IsScriptOpcodeDefined(int32_t opcode);

// The sub-operations (a7) of SC_MISC that the interpreter's table has, in rising order.
std::vector<int32_t> DefinedScriptMiscOperations();
