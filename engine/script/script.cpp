// CScript: reading the scenario files and walking the scenes of an act.
#include "engine/script/script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/debug_trace.h"
#include "base/fpk.h"
#include "engine/script/script_texts.h"
#include "platform/system/message_box.h"

namespace {

constexpr char kDefaultArchive[] = "data.fpk";

// Reads four bytes as a little-endian 32-bit word, whatever the host's byte order.
int32_t ReadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The count word and the number of whole records of `record_size` that follow it; false when the
// count is negative or claims more records than the bytes hold.
bool CheckCount(const uint8_t* data, size_t size, size_t record_size, int32_t* count) {
  if (data == nullptr || size < 4) return false;
  int32_t n = ReadInt32(data);
  // The division bounds the count without overflow; 68 bytes with 32-byte records leave (68-4)/32
  // = 2, so a count of 3 is refused.
  if (n < 0 || static_cast<size_t>(n) > (size - 4) / record_size) return false;
  *count = n;
  return true;
}

}  // namespace

CScript::CScript() : archive_name_(kDefaultArchive) {}

CScript::CScript(ErrorReporter reporter) : archive_name_(kDefaultArchive), error_reporter_(std::move(reporter)) {}

CScript::~CScript() = default;

void CScript::SetArchive(const char* name) {
  // A null name becomes an empty archive name.
  archive_name_ = CQVString(name != nullptr ? name : "");
}

void CScript::ReportError(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer texts are cut to fit the 512-byte buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (error_reporter_) {
    error_reporter_(text);
  } else {
    plat::ShowMessageBox(text, script_texts::kErrorCaption, plat::MessageBoxType::kOk);
  }
}

bool CScript::ReadMember(const char* member, std::vector<uint8_t>* out) const {
  out->clear();
  CFPK archive;
  // A failed Create returns false with `out` already emptied.
  if (!archive.Create(archive_name_.GetString())) return false;
  bool read = false;
  if (archive.Open(member)) {
    int32_t size = archive.GetFileSize();
    // A negative size fails the read; a size of zero succeeds with an empty buffer.
    read = size >= 0;
    // In pieces, so a member that claims more than it holds costs only what it really holds.
    constexpr int32_t kPiece = 1 << 16;
    int32_t total = 0;
    while (read && total < size) {
      // For a size of 150000 the pieces are 65536, 65536 and 18928 bytes.
      int32_t want = std::min(kPiece, size - total);
      out->resize(static_cast<size_t>(total) + static_cast<size_t>(want));
      int32_t got = archive.Read(out->data() + total, want);
      // A read that returns nothing, or more than was asked for, ends the loop as a failure.
      if (got <= 0 || got > want)
        read = false;
      else
        total += got;
    }
    // On failure the caller gets an empty buffer, never a partial one.
    out->resize(read ? static_cast<size_t>(total) : 0);
    archive.Close();
  }
  // Runs whether or not Open succeeded.
  archive.Delete();
  return read;
}

bool CScript::ParseScript(const uint8_t* data, size_t size, std::vector<ScriptCommand>* out) {
  out->clear();
  int32_t count = 0;
  if (!CheckCount(data, size, sizeof(ScriptCommand), &count)) return false;
  out->resize(static_cast<size_t>(count));
  const uint8_t* p = data + 4;
  for (ScriptCommand& c : *out) {
    int32_t* words = &c.opcode;
    // Fills the eight words opcode..a7 in field order, 4 bytes each, so the struct's fields must
    // stay eight consecutive int32 values.
    for (int i = 0; i < 8; ++i, p += 4) words[i] = ReadInt32(p);
  }
  return true;
}

bool CScript::ParseSceneTable(const uint8_t* data, size_t size, std::vector<SceneRecord>* out) {
  out->clear();
  int32_t count = 0;
  if (!CheckCount(data, size, sizeof(SceneRecord), &count)) return false;
  out->resize(static_cast<size_t>(count));
  const uint8_t* p = data + 4;
  for (SceneRecord& r : *out) {
    std::memcpy(r.title, p, kSceneTitleSize);
    int32_t* words = &r.act;
    // The 17 words after the title are act through nextScene (7) and the 10 jumps, all read from
    // their packed offsets.
    for (int i = 0; i < 17; ++i) words[i] = ReadInt32(p + kSceneTitleSize + 4 * i);
    // Each record spans 156 bytes: an 88-byte title and 17 words.
    p += sizeof(SceneRecord);
    // The title becomes a save slot's name and the act a file-name letter: both must be sound.
    if (std::memchr(r.title, 0, kSceneTitleSize) == nullptr || r.act < 0 || r.act >= kActCount) {
      out->clear();
      return false;
    }
  }
  return true;
}

void CScript::SplitLines(const char* text, int32_t length, std::vector<StringSpan>* out) {
  out->clear();
  int32_t start = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] != '\n') continue;
    // A CR before the LF is dropped, so "ab\r\n" yields the span {0,2}.
    int32_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
    out->push_back({start, end - start});
    start = i + 1;
  }
  // The part after the last newline is always added, so "a\nb\n" yields {0,1}, {2,1} and an empty
  // {4,0}.
  out->push_back({start, length - start});
}

bool CScript::LoadSpt(const char* member) {
  DebugTrace(script_texts::kTraceLoadSpt, member);
  // The same member, compared without case, is not read again; only the cursor goes back to 0.
  if (!script_name_.IsEmpty() && script_name_.EqualsNoCase(CQVString(member))) {
    cursor_ = 0;
    DebugTrace("%s", script_texts::kTraceAlreadyLoaded);
    return true;
  }
  // The old script and its name are dropped first, so a failed load leaves an empty script and the
  // next call tries again.
  commands_.clear();
  cursor_ = 0;
  script_name_.Empty();
  std::vector<uint8_t> bytes;
  bool ok = ReadMember(member, &bytes) && ParseScript(bytes.data(), bytes.size(), &commands_);
  if (ok) script_name_ = CQVString(member);
  DebugTrace("%s", ok ? script_texts::kTraceSucceeded : script_texts::kTraceFailed);
  return ok;
}

bool CScript::LoadText(const char* member) {
  DebugTrace(script_texts::kTraceLoadText, member);
  if (!text_name_.IsEmpty() && text_name_.EqualsNoCase(CQVString(member))) {
    DebugTrace("%s", script_texts::kTraceAlreadyLoaded);
    return true;
  }
  // On a failed load the text, its lines and its name stay empty, so the next call reads the
  // member again.
  text_.Empty();
  lines_.clear();
  text_name_.Empty();
  bool ok = text_.LoadFromFile(member, archive_name_.GetString());
  if (ok) {
    // The text ends at its first NUL byte, as every string operation sees it.
    SplitLines(text_.GetString(), text_.GetLength(), &lines_);
    text_name_ = CQVString(member);
  } else {
    text_.Empty();
  }
  DebugTrace("%s", ok ? script_texts::kTraceSucceeded : script_texts::kTraceFailed);
  return ok;
}

bool CScript::LoadScene(const char* member) {
  DebugTrace(script_texts::kTraceLoadScene, member);
  if (!table_name_.IsEmpty() && table_name_.EqualsNoCase(CQVString(member))) {
    DebugTrace("%s", script_texts::kTraceAlreadyLoaded);
    return true;
  }
  scenes_.clear();
  table_name_.Empty();
  std::vector<uint8_t> bytes;
  bool ok = ReadMember(member, &bytes) && ParseSceneTable(bytes.data(), bytes.size(), &scenes_);
  if (ok) table_name_ = CQVString(member);
  DebugTrace("%s", ok ? script_texts::kTraceSucceeded : script_texts::kTraceFailed);
  return ok;
}

const ScriptCommand* CScript::NextCommand() {
  // A negative cursor or one at the end yields null, and the cursor does not move.
  if (cursor_ < 0 || cursor_ >= GetCommandCount()) return nullptr;
  return &commands_[cursor_++];
}

const ScriptCommand* CScript::PeekCommand() const {
  if (cursor_ < 0 || cursor_ >= GetCommandCount()) return nullptr;
  return &commands_[cursor_];
}

const ScriptCommand* CScript::GetCommand() const {
  // With cursor 0 nothing has been fetched yet, so there is no previous command.
  if (cursor_ < 1 || cursor_ > GetCommandCount()) return nullptr;
  return &commands_[cursor_ - 1];
}

bool CScript::SetPosition(int32_t position) {
  // A position equal to the command count is accepted; NextCommand then returns null.
  if (position < 0 || position > GetCommandCount()) return false;
  cursor_ = position;
  return true;
}

const char* CScript::GetText(int32_t line) {
  if (line < 0 || line >= GetLineCount()) {
    line_buffer_.Empty();
  } else {
    // The span comes from SplitLines, so the copy excludes the newline and any CR.
    line_buffer_ = text_.Mid(lines_[line].offset, lines_[line].length);
  }
  return line_buffer_.GetString();
}

bool CScript::Jump(int32_t act, int32_t scene, int32_t jump) {
  // Cleared first, so every failure below leaves no current scene.
  current_scene_ = -1;
  if (act < 0 || act >= kActCount) {
    // No file can be named for such an act.
    ReportError(script_texts::kScriptNotFoundNumber, act, scene, jump);
    return false;
  }
  const char letter = static_cast<char>('A' + act);
  char name[64];
  // Act 0 reads "ACT_A.DAT" and "ACT_A.TXT".
  std::snprintf(name, sizeof name, "ACT_%c.DAT", letter);
  if (!LoadScene(name)) {
    ReportError(script_texts::kSceneFileFailed, name);
    return false;
  }
  std::snprintf(name, sizeof name, "ACT_%c.TXT", letter);
  if (!LoadText(name)) {
    ReportError(script_texts::kSceneTextFailed, name);
    return false;
  }
  for (size_t i = 0; i < scenes_.size(); ++i) {
    const SceneRecord& r = scenes_[i];
    // The first record matching all three numbers is taken.
    if (r.act == act && r.scene == scene && r.jump == jump) {
      current_scene_ = static_cast<int32_t>(i);
      break;
    }
  }
  if (current_scene_ < 0) {
    ReportError(script_texts::kScriptNotFoundLetter, letter, scene, jump);
    return false;
  }
  // Act 2, scene 15, jump 3 names "C0015_03.spt".
  std::snprintf(name, sizeof name, "%c%04d_%02d.spt", letter, scene, jump);
  if (!LoadSpt(name)) {
    current_scene_ = -1;
    ReportError(script_texts::kScriptFileFailed, name);
    return false;
  }
  return true;
}

NextSceneResult CScript::NextScene() {
  const SceneRecord* current = GetCurrentScene();
  if (current == nullptr) return NEXTSCENE_ERROR;
  // Only the pair nextAct 25 and nextScene 9999 ends the game.
  if (current->nextAct == kEndOfGameAct && current->nextScene == kEndOfGameScene) return NEXTSCENE_END;
  const int32_t next_act = current->nextAct;
  const int32_t next_scene = current->nextScene;
  // The successor's jump is the first entry of the current record's jump list.
  const int32_t next_jump = current->jumps[0];
  if (next_act != current->act) {
    // A move to another act loads that act's files through Jump; its failure is reported there and
    // returned as NEXTSCENE_END, not NEXTSCENE_ERROR.
    return Jump(next_act, next_scene, next_jump) ? NEXTSCENE_NORMAL : NEXTSCENE_END;
  }
  // Within the same act, only the already loaded table is searched, and only the script is loaded.
  current_scene_ = -1;
  for (size_t i = 0; i < scenes_.size(); ++i) {
    const SceneRecord& r = scenes_[i];
    if (r.act == next_act && r.scene == next_scene && r.jump == next_jump) {
      current_scene_ = static_cast<int32_t>(i);
      break;
    }
  }
  if (current_scene_ < 0) {
    ReportError(script_texts::kScriptNotFoundNumber, next_act, next_scene, next_jump);
    return NEXTSCENE_ERROR;
  }
  const SceneRecord& found = scenes_[current_scene_];
  char name[64];
  std::snprintf(name, sizeof name, "%c%04d_%02d.spt", static_cast<char>('A' + found.act), found.scene, found.jump);
  if (!LoadSpt(name)) {
    current_scene_ = -1;
    ReportError(script_texts::kScriptFileFailedCapital, name);
    return NEXTSCENE_ERROR;
  }
  switch (found.type) {
    case SCENE_NORMAL:
      return NEXTSCENE_NORMAL;
    case SCENE_CHOICE:
      return NEXTSCENE_CHOICE;
    case SCENE_PASS:
      return NEXTSCENE_PASS;
    case SCENE_MAP:
      return NEXTSCENE_MAP;
    // A type outside the four known kinds ends play.
    default:
      return NEXTSCENE_END;
  }
}

const SceneRecord* CScript::GetCurrentScene() const {
  return GetScene(current_scene_);
}

const SceneRecord* CScript::GetScene(int32_t index) const {
  if (index < 0 || index >= GetSceneCount()) return nullptr;
  return &scenes_[index];
}

int32_t CScript::GetSceneNumber() const {
  const SceneRecord* r = GetCurrentScene();
  if (r == nullptr || r->act < 0 || r->act >= kActCount) return -1;
  // Adds the act's base to the record's index in the table; act 1 at index 5 gives 300 + 5 = 305.
  return ActBaseTable[r->act] + current_scene_;
}

int32_t CScript::FindSceneNumber(int32_t scene, int32_t jump) const {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    const SceneRecord& r = scenes_[i];
    // Matches on scene and jump alone, ignoring the act, and takes the first hit in table order.
    if (r.scene == scene && r.jump == jump) {
      if (r.act < 0 || r.act >= kActCount) return -1;
      return ActBaseTable[r.act] + static_cast<int32_t>(i);
    }
  }
  return -1;
}
