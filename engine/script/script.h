// CScript: the loaded scene table, scene text and script of the act being played. Hands out one
// command after another, answers scene-text lines by number and finds scenes and their successors.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/qv_string.h"
#include "base/string_span.h"
#include "engine/script/script_command.h"

class CScript {
 public:
  // Receives the texts of the error boxes of Jump and NextScene.
  using ErrorReporter = std::function<void(const char* text)>;

  CScript();
  explicit CScript(ErrorReporter reporter);
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  void SetArchive(const char* name);
  const CQVString& GetArchive() const { return archive_name_; }
  // Without a reporter the boxes are shown through the platform's message box.
  void SetErrorReporter(ErrorReporter reporter) { error_reporter_ = std::move(reporter); }

  bool LoadSpt(const char* member);
  bool LoadText(const char* member);
  bool LoadScene(const char* member);

  // The command at the cursor, which then advances; null at or past the end.
  const ScriptCommand* NextCommand();
  const ScriptCommand* PeekCommand() const;
  void Rewind() { cursor_ = 0; }
  // The command fetched last; null when none was fetched or the cursor stands outside the script.
  const ScriptCommand* GetCommand() const;
  int32_t GetPosition() const { return cursor_; }
  // Positions outside 0..command count are refused (false, cursor unchanged): they come from
  // script operands and save files, and fetching from them would read outside the script.
  bool SetPosition(int32_t position);
  int32_t GetCommandCount() const { return static_cast<int32_t>(commands_.size()); }

  // Line n of the scene text; empty for a line outside the text. Valid until the next call.
  const char* GetText(int32_t line);
  int32_t GetLineCount() const { return static_cast<int32_t>(lines_.size()); }

  bool Jump(int32_t act, int32_t scene, int32_t jump);
  NextSceneResult NextScene();

  const SceneRecord* GetCurrentScene() const;
  const SceneRecord* GetScene(int32_t index) const;
  int32_t GetSceneCount() const { return static_cast<int32_t>(scenes_.size()); }
  int32_t GetCurrentSceneIndex() const { return current_scene_; }
  int32_t GetSceneNumber() const;
  int32_t FindSceneNumber(int32_t scene, int32_t jump) const;

  const CQVString& GetLoadedScriptName() const { return script_name_; }
  const CQVString& GetLoadedTableName() const { return table_name_; }

  // Parsers of the three file kinds, shared with the tools and the fuzz target. Each refuses a
  // count that claims more records than the bytes hold; the table parser also refuses a record
  // whose title has no terminator or whose act is outside 'A'..'Z'.
  static bool ParseScript(const uint8_t* data, size_t size, std::vector<ScriptCommand>* out);
  static bool ParseSceneTable(const uint8_t* data, size_t size, std::vector<SceneRecord>* out);
  static void SplitLines(const char* text, int32_t length, std::vector<StringSpan>* out);

 private:
  void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ReadMember(const char* member, std::vector<uint8_t>* out) const;

  std::vector<ScriptCommand> commands_;
  int32_t cursor_ = 0;
  CQVString text_;
  std::vector<StringSpan> lines_;
  CQVString line_buffer_;
  std::vector<SceneRecord> scenes_;
  int32_t current_scene_ = 0;
  CQVString archive_name_;
  CQVString script_name_;
  CQVString table_name_;
  CQVString text_name_;
  ErrorReporter error_reporter_;
};
