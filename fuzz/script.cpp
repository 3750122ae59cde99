// Fuzz target for the scenario file readers: the script and scene-table parsers, the scene-text line
// splitter and the resource-table line reader. The first byte picks the reader.
#include "engine/script/script.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/data/resource_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Any byte selects a reader: 7 % 4 is 3, which goes to the default case.
  const uint8_t kind = data[0] % 4;
  ++data;
  --size;
  switch (kind) {
    case 0: {
      std::vector<ScriptCommand> commands;
      // Besides 4 leading bytes, each command must be backed by sizeof(ScriptCommand) input bytes,
      // so parsing more commands than the input could hold traps.
      if (CScript::ParseScript(data, size, &commands) && 4 + commands.size() * sizeof(ScriptCommand) > size) {
        __builtin_trap();
      }
      break;
    }
    case 1: {
      std::vector<SceneRecord> scenes;
      if (CScript::ParseSceneTable(data, size, &scenes)) {
        if (4 + scenes.size() * sizeof(SceneRecord) > size) __builtin_trap();
        for (const SceneRecord& r : scenes) {
          // Each title must end inside its array, and each act must be an index below kActCount.
          if (std::memchr(r.title, 0, sizeof r.title) == nullptr || r.act < 0 || r.act >= kActCount) __builtin_trap();
        }
      }
      break;
    }
    case 2: {
      std::vector<StringSpan> lines;
      CScript::SplitLines(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &lines);
      for (const StringSpan& s : lines) {
        // Casting the offset to size_t before adding keeps the sum from overflowing int32_t.
        if (s.offset < 0 || s.length < 0 || static_cast<size_t>(s.offset) + s.length > size) __builtin_trap();
      }
      break;
    }
    default: {
      // The tables are kept across inputs, so the narrator check also covers state left by earlier
      // runs.
      static auto tables = std::make_unique<ResourceTables>();
      std::string_view text(reinterpret_cast<const char*>(data), size);
      tables->ParseCharacters(text);
      tables->ParsePictures(text);
      tables->ParseSounds(text);
      tables->ParseMovies(text);
      if (tables->narrator_id < 0 || tables->narrator_id >= kCharacterTableSize) __builtin_trap();
      break;
    }
  }
  return 0;
}
