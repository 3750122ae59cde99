// The start-up settings: the [general] section of the settings file, the folders, and the
// results of the screen-mode search.
#pragma once

#include <cstdint>
#include <string>

// An adapter identifier as written in the settings file (8-4-4-4-12 hexadecimal groups).
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid&) const = default;
};

struct IniConfig {
  bool window = true;
  bool hardware_device = true;  // the inverse of ddemu
  bool singletex = false;
  bool singlelayer = false;
  bool hicolor = false;
  bool adapter_given = false;
  Guid adapter_identifier;
  bool economy = false;
  bool pool = true;
  bool use3d = true;
  bool movelimit = false;
  bool dsemu = true;
  bool vmr9 = false;
  bool d3dxfont = true;
  bool useima = false;
  bool quenlis = true;
  int32_t copymethod = 0;
  int32_t screen_width = 800;
  int32_t screen_height = 600;
  bool windowed_mode_available = false;
  bool fullscreen_mode_available = false;
  int32_t windowed_adapter = -1;
  int32_t windowed_format_index = -1;
  int32_t fullscreen_adapter = -1;
  int32_t fullscreen_format_index = -1;
  std::string install_folder;
  std::string save_folder;
  int32_t narrator_character_id = 0;
};

// "true" in any letter case reads as true, every other text as false.
// Prints each file the whole-file reads passed over since the last call (a folder, a FIFO, one too
// large), once, and why, so a player learns why settings or cursors are the defaults; nothing when
// there was none.
void ReportPassedOverFile();
bool ReadIniBool(const char* section, const char* key, bool default_value, const char* file);
// 0..15 for a hexadecimal digit, else -1.
int HexDigitValue(char c);
// The text's hexadecimal value in 32 bits (empty: 0), or -1 for a character that is no digit;
// a value of FFFFFFFF cannot be told from that answer.
int32_t ParseHex(const char* text);
// The five dash-separated groups into `out`; null on any format error or a null `out`.
Guid* ParseGuid(const char* text, Guid* out);
