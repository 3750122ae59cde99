// Assembler and disassembler of the scenario text form.
#include "tools/script_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "engine/script/script.h"
#include "engine/script/script_command.h"
#include "platform/system/codepage.h"

namespace scripttext {

// A usage summary of the source form, one line per construct, in the notation that Assembler::Line
// and its helpers accept.
const char kFormSummary[] =
    "  act L [crlf]                      start act L (A..Z); crlf ends text lines with CR LF\n"
    "  text: LINE | text NAME: LINE      append a scene-text line (%NAME gives its number)\n"
    "  etext: LINE | etext NAME: LINE    the same with \\\\, \\\" and \\xHH (a raw byte) escapes\n"
    "  scene S/J [type=normal|choice|pass|map|N] [param=N] [next=L/S|end] [jumps=J,J,...]\n"
    "        [title=\"...\"] [noscript]      a scene record; the commands after it are its script\n"
    "  script S/J                        a script without a scene record (S 0..9999, J 0..99)\n"
    "  NAME:                             a label; @NAME gives the index of the next command\n"
    "  OP [VALUE...] [aN=VALUE...]       a command: mes speaker voice line count, flag flag value,\n"
    "                                    goto cond pos-if-set pos-if-zero, wait ms, ... (see the doc);\n"
    "                                    op N [aN=VALUE...] for any opcode number\n"
    "  # comment";

namespace {

// Both limits are checked when assembling scene lines and again when Disassemble accepts script
// file names or table records.
constexpr int32_t kMaxScene = 9999;
constexpr int32_t kMaxJump = 99;

// Ties an opcode to its mnemonic and to the order in which bare words fill operand slots: with
// "745", goto 3 @a @b sets a7 to 3 and a4, a5 to the label indexes.
struct OpcodeForm {
  int32_t opcode;
  const char* name;
  const char* operands;  // positional operand numbers, e.g. "1245" for a1 a2 a4 a5
};

// Searched linearly in both directions; an opcode missing here is written and read as op N with
// aN= operands only.
constexpr OpcodeForm kOpcodes[] = {
    {SC_MES, "mes", "1245"},
    {SC_CG, "cg", "73"},
    {SC_CGOFF, "cgoff", "73"},
    {SC_CHARA, "chara", "347"},
    {SC_BGMCHANGE, "bgmchange", "7"},
    {SC_BGM, "bgm", "7"},
    {SC_BGMFADE, "bgmfade", ""},
    {SC_BGMSTOP, "bgmstop", ""},
    {SC_SE, "se", "7"},
    {SC_SELOOP, "seloop", "7"},
    {SC_SE2, "se2", "7"},
    {SC_SESTOP, "sestop", ""},
    {SC_SESTOP2, "sestop2", ""},
    {SC_MOVIE, "movie", "73"},
    {SC_LOGO, "logo", ""},
    {SC_EFFECT, "effect", "7"},
    {SC_TRANS, "trans", "75"},
    {SC_MISC, "misc", "754"},
    {SC_WHITE, "white", ""},
    {SC_BLACK, "black", ""},
    {SC_FADE, "fade", "7"},
    {SC_FADEWHITE, "fadewhite", ""},
    {SC_FADE2, "fade2", "7"},
    {SC_FADEBLACK, "fadeblack", ""},
    {SC_CUTIN, "cutin", "745"},
    {SC_WAIT, "wait", "7"},
    {SC_PICTURES, "pictures", ""},
    {SC_FLAG, "flag", "74"},
    {SC_JUMP, "jump", "72435"},
    {SC_GOTO, "goto", "745"},
    {SC_END, "end", ""},
    {SC_WAITCHARA, "waitchara", ""},
    {SC_NOP, "nop", ""},
    {SC_FUNC, "func", "72435"},
    {SC_COMP, "comp", "72435"},
};

// Exact, case-sensitive match, so Command lowercases the word and strips any sc_ prefix first;
// null when no entry has the name.
const OpcodeForm* FindOpcode(std::string_view name) {
  for (const OpcodeForm& f : kOpcodes) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

const OpcodeForm* FindOpcode(int32_t opcode) {
  for (const OpcodeForm& f : kOpcodes) {
    if (opcode == f.opcode) return &f;
  }
  return nullptr;
}

// Slot 0 is the opcode and 1..7 are a1..a7, addressed as consecutive int32 fields starting at
// opcode; operand numbers from kOpcodes, aN= words and label uses all reach a field this way.
int32_t& Operand(ScriptCommand& c, int n) {
  return (&c.opcode)[n];
}
int32_t Operand(const ScriptCommand& c, int n) {
  return (&c.opcode)[n];
}

// Little-endian two's complement: 0x01020304 becomes 04 03 02 01, and -1 becomes FF FF FF FF.
void PutInt32(std::string* out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A letter or underscore, then letters, digits or underscores; the empty string fails.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Takes an optional sign and an optional 0x prefix, which needs at least one digit after it, so
// "0x" alone is read as decimal and fails on the x; empty input fails.
std::optional<int32_t> ParseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    i = 1;
  }
  int base = 10;
  if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    int d;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return std::nullopt;
    value = value * base + d;
    // Capping the running value just above 32 bits keeps the int64 from overflowing on long digit
    // strings; anything above the cap is out of range for both bases anyway.
    if (value > 0x100000000LL) return std::nullopt;
  }
  if (negative) value = -value;
  // Hex may spell any 32-bit pattern; decimal must fit a signed 32-bit value.
  if (base == 16 && value >= 0 && value <= 0xFFFFFFFFLL) return static_cast<int32_t>(static_cast<uint32_t>(value));
  // A negative hex value lands here: "-0x1" gives -1, while "0xFFFFFFFF" already gave -1 above,
  // and "2147483648" fails.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Decodes escaped text: UTF-8 with \\ (a backslash), \" (a quote) and \xHH (one byte as it stands);
// the result is Shift-JIS.
bool Unescape(std::string_view text, std::string* sjis, std::string* error) {
  // UTF-8 is gathered in run and converted as one piece by flush. The flush has to happen before
  // each \xHH byte, so the raw byte keeps its place and skips conversion.
  sjis->clear();
  std::string run;
  auto flush = [&]() {
    std::string converted;
    // An empty run is not converted, so adjacent \xHH escapes add nothing between them.
    if (!run.empty() && !plat::Utf8ToCp932(run, &converted)) return false;
    *sjis += converted;
    run.clear();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      run.push_back(text[i]);
      continue;
    }
    if (i + 1 >= text.size()) {
      *error = "a '\\' ends the text (write \\\\ for a backslash)";
      return false;
    }
    const char c = text[++i];
    if (c == '\\' || c == '"') {
      run.push_back(c);
      continue;
    }
    auto hex = [](char h) {
      return h >= '0' && h <= '9'   ? h - '0'
             : h >= 'a' && h <= 'f' ? h - 'a' + 10
             : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                    : -1;
    };
    // The x must be followed by two hex digits inside the text; \x4 at the end, or \q, fails with
    // the escape named.
    if (c != 'x' || i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) {
      *error = std::string("unknown escape '\\") + c + "' (\\\\, \\\" or \\xHH)";
      return false;
    }
    if (!flush()) {
      *error = "text is not representable in Shift-JIS";
      return false;
    }
    sjis->push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
    i += 2;
  }
  if (!flush()) {
    *error = "text is not representable in Shift-JIS";
    return false;
  }
  return true;
}

// Shift-JIS text in the source form. `plain` is the UTF-8 text itself; `escaped` is the same with
// every byte that would not come back unchanged (control characters other than tab, bytes that are
// not Shift-JIS, characters whose UTF-8 turns back into other bytes) as \xHH, and backslashes (and,
// when `quoted`, quotes) escaped. Answers whether the plain form would lose anything.
bool EscapeText(std::string_view sjis, bool quoted, std::string* plain, std::string* escaped) {
  plain->clear();
  escaped->clear();
  bool lossy = false;
  // Tab counts as printable, so it survives in plain text; DEL and the other C0 bytes always go
  // out as \xHH.
  auto control = [](unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; };
  // The common case in one conversion: every byte printable and the whole text coming back as it was.
  if (std::none_of(sjis.begin(), sjis.end(), [&](char c) { return control(static_cast<unsigned char>(c)); })) {
    std::string back;
    if (plat::Cp932ToUtf8(sjis, plain) && plat::Utf8ToCp932(*plain, &back) && back == sjis) {
      for (char c : *plain) {
        if (c == '\\' || (quoted && c == '"')) escaped->push_back('\\');
        escaped->push_back(c);
      }
      return false;
    }
  }
  // The fast path may have left a plain text that did not round-trip, so both forms are rebuilt
  // byte by byte.
  plain->clear();
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto byte = [&](unsigned char b) {
    *escaped += "\\x";
    escaped->push_back(kHex[b >> 4]);
    escaped->push_back(kHex[b & 15]);
    lossy = true;
  };
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x80) {
      if (control(b)) {
        byte(b);
      } else {
        if (b == '\\' || (quoted && b == '"')) escaped->push_back('\\');
        escaped->push_back(static_cast<char>(b));
        plain->push_back(static_cast<char>(b));
      }
      ++i;
      continue;
    }
    // A lead byte with a byte after it is taken as a two-byte character and round-tripped on its
    // own; a lead byte at the very end is tried as a single byte.
    const size_t length = plat::IsDBCSLeadByte(b) && i + 1 < sjis.size() ? 2 : 1;
    std::string_view ch = sjis.substr(i, length);
    std::string utf8, back;
    if (plat::Cp932ToUtf8(ch, &utf8) && plat::Utf8ToCp932(utf8, &back) && back == ch) {
      *escaped += utf8;
      *plain += utf8;
    } else {
      // Each byte of a character that does not come back unchanged goes out as \xHH and is left
      // out of plain, which is what makes the result lossy.
      for (char c : ch) byte(static_cast<unsigned char>(c));
    }
    i += length;
  }
  return lossy;
}

// Splits a line into words at blanks; a double-quoted part (escapes and all) stays inside its word.
// A '#' outside quotes starts a comment.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      // A quote may open in the middle of a word, so title="a b" stays one word, quotes included.
      if (line[i] == '"') {
        word.push_back('"');
        ++i;
        bool closed = false;
        while (i < line.size()) {
          // The pair is copied whole, so an escaped quote does not close the quoted part.
          if (line[i] == '\\' && i + 1 < line.size()) {
            // Kept as written; the quoted text is decoded by whoever takes it (Unescape).
            word.push_back(line[i]);
            word.push_back(line[i + 1]);
            i += 2;
          } else if (line[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            word.push_back(line[i++]);
          }
        }
        if (!closed) {
          *error = "unterminated quote";
          return false;
        }
        word.push_back('"');
      } else {
        word.push_back(line[i++]);
      }
    }
    words->push_back(word);
  }
  return true;
}

// An @label operand that waits for its block to close: the command index, the operand slot, the
// label name, and the source line to report if the label never appears.
struct LabelUse {
  size_t command;
  int operand;
  std::string label;
  int line;
};

// The script under construction. It is active only from a scene or script line that opens one
// until the next act, scene or script line or the end of input; labels maps a name to the index of
// the command that follows it.
struct Block {
  int32_t scene = 0;
  int32_t jump = 0;
  bool active = false;
  std::vector<ScriptCommand> commands;
  std::map<std::string, int32_t> labels;
  std::vector<LabelUse> uses;
};

// A %label operand, resolved only after all input because text labels belong to the act and may be
// defined after the command that uses them.
struct TextUse {
  char act;
  std::string file;  // script member
  size_t command;
  int operand;
  std::string label;
  int line;
};

// Everything gathered for one act letter; keeping scripts in a std::map makes the script files
// come out sorted by name.
struct ActState {
  char letter = 0;
  bool crlf = false;
  std::vector<std::string> text;
  std::map<std::string, int32_t> text_labels;
  std::vector<SceneRecord> scenes;
  std::map<std::string, std::vector<ScriptCommand>> scripts;  // member name -> commands
};

class Assembler {
 public:
  bool Run(std::string_view source, std::vector<OutputFile>* files, std::string* error);

 private:
  // Prefixes the message with line_; label resolution first resets line_ to the line that referred
  // to the label.
  bool Fail(const std::string& message) {
    error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }
  bool Line(std::string_view line);
  bool Act(const std::vector<std::string>& words);
  bool Text(std::string_view rest, bool escaped);
  bool Scene(const std::vector<std::string>& words, bool record);
  bool Command(const std::vector<std::string>& words);
  bool Value(const std::string& word, size_t command, int operand, int32_t* out);
  bool CloseBlock();
  std::string ScriptName(int32_t scene, int32_t jump) const {
    char name[64];
    // Act B, scene 12, jump 3 gives B0012_03.spt; act_ must be set, which Scene and the block
    // rules ensure before any call.
    std::snprintf(name, sizeof name, "%c%04d_%02d.spt", act_->letter, scene, jump);
    return name;
  }

  int line_ = 0;
  std::string error_;
  std::map<char, ActState> acts_;
  // Points into acts_; std::map nodes do not move on insertion, so the pointer survives acts added
  // later.
  ActState* act_ = nullptr;
  Block block_;
  std::vector<TextUse> text_uses_;
};

bool Assembler::Run(std::string_view source, std::vector<OutputFile>* files, std::string* error) {
  size_t start = 0;
  bool ok = true;
  // The condition start <= size also reads a last line that has no newline; after a final newline
  // it reads one empty line, which Line ignores.
  while (ok && start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    ok = Line(line);
    start = end + 1;
  }
  // The last block is closed before text labels are resolved, because a script's commands reach
  // act.scripts only in CloseBlock and the text uses index into them.
  if (ok) ok = CloseBlock();
  if (ok) {
    for (const TextUse& use : text_uses_) {
      const ActState& act = acts_[use.act];
      auto it = act.text_labels.find(use.label);
      if (it == act.text_labels.end()) {
        line_ = use.line;
        ok = Fail("unknown text line %" + use.label);
        break;
      }
      Operand(acts_[use.act].scripts[use.file][use.command], use.operand) = it->second;
    }
  }
  if (!ok) {
    *error = error_;
    return false;
  }
  files->clear();
  for (const auto& [letter, act] : acts_) {
    OutputFile table{std::string("ACT_") + letter + ".DAT", {}};
    // ACT_L.DAT holds a record count, then for each record its title bytes and the 17 int32 words
    // that start at r.act.
    PutInt32(&table.bytes, static_cast<int32_t>(act.scenes.size()));
    for (const SceneRecord& r : act.scenes) {
      table.bytes.append(r.title, kSceneTitleSize);
      for (const int32_t* w = &r.act; w < &r.act + 17; ++w) PutInt32(&table.bytes, *w);
    }
    files->push_back(std::move(table));
    OutputFile text{std::string("ACT_") + letter + ".TXT", {}};
    for (size_t i = 0; i < act.text.size(); ++i) {
      // Lines are joined, not terminated: "a" and "b" with crlf give a\r\nb, and a trailing empty
      // line yields a final separator.
      if (i > 0) text.bytes += act.crlf ? "\r\n" : "\n";
      text.bytes += act.text[i];
    }
    files->push_back(std::move(text));
    for (const auto& [name, commands] : act.scripts) {
      OutputFile spt{name, {}};
      // A command count, then 8 words per command (the opcode and a1..a7), so two commands make 4
      // + 64 = 68 bytes.
      PutInt32(&spt.bytes, static_cast<int32_t>(commands.size()));
      for (const ScriptCommand& c : commands) {
        for (int i = 0; i < 8; ++i) PutInt32(&spt.bytes, Operand(c, i));
      }
      files->push_back(std::move(spt));
    }
  }
  return true;
}

bool Assembler::Line(std::string_view line) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return true;
  std::string_view body = line.substr(first);
  // text and etext are recognised before word splitting, so their line keeps its blanks, quotes
  // and '#'. The keyword must be followed by ':', a blank or nothing, so a word such as textx is a
  // command; n == 5 picks etext.
  for (std::string_view keyword : {"text", "etext"}) {
    const size_t n = keyword.size();
    if (body.substr(0, n) == keyword && (body.size() == n || body[n] == ':' || body[n] == ' ' || body[n] == '\t')) {
      return Text(body.substr(n), n == 5);
    }
  }
  std::vector<std::string> words;
  std::string split_error;
  if (!SplitWords(body, &words, &split_error)) return Fail(split_error);
  if (words.empty()) return true;
  const std::string& head = words[0];
  if (head == "act") return Act(words);
  if (head == "scene") return Scene(words, true);
  if (head == "script") return Scene(words, false);
  // A lone word ending in ':' is a label whose value is the index the next command will take, so
  // after three commands loop: means 3.
  if (words.size() == 1 && head.size() > 1 && head.back() == ':') {
    std::string label = head.substr(0, head.size() - 1);
    if (!IsIdentifier(label)) return Fail("bad label '" + label + "'");
    if (!block_.active) return Fail("label outside a script");
    if (!block_.labels.emplace(label, static_cast<int32_t>(block_.commands.size())).second) {
      return Fail("label '" + label + "' defined twice");
    }
    return true;
  }
  return Command(words);
}

bool Assembler::Act(const std::vector<std::string>& words) {
  // Any open script is closed first, so its commands do not spill into the new act.
  if (!CloseBlock()) return false;
  if (words.size() < 2 || words[1].size() != 1 || words[1][0] < 'A' || words[1][0] > 'Z') {
    return Fail("act needs a letter A..Z");
  }
  bool crlf = false;
  for (size_t i = 2; i < words.size(); ++i) {
    if (words[i] == "crlf")
      crlf = true;
    else
      return Fail("unknown act option '" + words[i] + "'");
  }
  // Naming an act again reopens the same ActState, and crlf, once given, stays on.
  act_ = &acts_[words[1][0]];
  act_->letter = words[1][0];
  act_->crlf = act_->crlf || crlf;
  return true;
}

// `rest` is what follows the keyword: [NAME]: LINE.
bool Assembler::Text(std::string_view rest, bool escaped) {
  if (act_ == nullptr) return Fail("text before any act");
  // The first colon ends the name, so text: a:b stores a:b without a label.
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return Fail("text needs ':' before the line");
  std::string_view name = rest.substr(0, colon);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string_view content = rest.substr(colon + 1);
  // Only one space after the colon is dropped; TextLine writes exactly one, so lines that start
  // with blanks keep them.
  if (!content.empty() && content[0] == ' ') content.remove_prefix(1);
  std::string sjis, unescape_error;
  if (escaped) {
    if (!Unescape(content, &sjis, &unescape_error)) return Fail(unescape_error);
  } else if (!plat::Utf8ToCp932(content, &sjis) && !content.empty()) {
    return Fail("text is not representable in Shift-JIS");
  }
  if (!name.empty()) {
    if (!IsIdentifier(name)) return Fail("bad text label '" + std::string(name) + "'");
    // A text label's value is the line's 0-based index in the act, so the third text line of an
    // act is 2.
    if (!act_->text_labels.emplace(std::string(name), static_cast<int32_t>(act_->text.size())).second) {
      return Fail("text label '" + std::string(name) + "' defined twice");
    }
  }
  act_->text.push_back(sjis);
  return true;
}

// Splits at the first '/' and parses both halves with ParseInt, so signs and hex pass; the caller
// checks the ranges.
bool ParseSceneJump(const std::string& word, int32_t* scene, int32_t* jump) {
  size_t slash = word.find('/');
  if (slash == std::string::npos) return false;
  auto s = ParseInt(std::string_view(word).substr(0, slash));
  auto j = ParseInt(std::string_view(word).substr(slash + 1));
  if (!s || !j) return false;
  *scene = *s;
  *jump = *j;
  return true;
}

bool Assembler::Scene(const std::vector<std::string>& words, bool record) {
  // Closing first resolves the previous block's labels against its own commands before block_ is
  // replaced.
  if (!CloseBlock()) return false;
  if (act_ == nullptr) return Fail("scene before any act");
  int32_t scene = 0, jump = 0;
  if (words.size() < 2 || !ParseSceneJump(words[1], &scene, &jump)) return Fail("expected SCENE/JUMP");
  // Script names hold four digits of scene and two of jump.
  if (scene < 0 || scene > kMaxScene) return Fail("scene " + std::to_string(scene) + " is outside 0..9999");
  if (jump < 0 || jump > kMaxJump) return Fail("jump " + std::to_string(jump) + " is outside 0..99");
  bool with_script = true;
  // Zero-initialised, so the title is all NULs and stays terminated after a shorter copy; jumps
  // default to -1 and next to the end of the game.
  SceneRecord r{};
  r.act = act_->letter - 'A';
  r.scene = scene;
  r.jump = jump;
  r.type = SCENE_NORMAL;
  r.nextAct = kEndOfGameAct;
  r.nextScene = kEndOfGameScene;
  std::fill(std::begin(r.jumps), std::end(r.jumps), -1);
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    // A script line fails on any word after S/J.
    if (!record) return Fail("script takes no options");
    if (w == "noscript") {
      with_script = false;
      continue;
    }
    size_t eq = w.find('=');
    if (eq == std::string::npos) return Fail("unknown scene option '" + w + "'");
    std::string key = w.substr(0, eq);
    std::string value = w.substr(eq + 1);
    if (key == "type") {
      static constexpr const char* kTypes[] = {"normal", "choice", "pass", "map"};
      auto it = std::find(std::begin(kTypes), std::end(kTypes), value);
      if (it != std::end(kTypes)) {
        // A named type becomes its position (normal 0, choice 1, pass 2, map 3); a plain number is
        // also accepted.
        r.type = static_cast<int32_t>(it - std::begin(kTypes));
      } else if (auto n = ParseInt(value)) {
        r.type = *n;
      } else {
        return Fail("bad scene type '" + value + "'");
      }
    } else if (key == "param") {
      auto n = ParseInt(value);
      if (!n) return Fail("bad param '" + value + "'");
      r.param = *n;
    } else if (key == "next") {
      if (value == "end") {
        r.nextAct = kEndOfGameAct;
        r.nextScene = kEndOfGameScene;
        continue;
      }
      size_t slash = value.find('/');
      if (slash == std::string::npos) return Fail("next needs ACT/SCENE or end");
      std::string a = value.substr(0, slash);
      auto s = ParseInt(std::string_view(value).substr(slash + 1));
      std::optional<int32_t> act_number;
      // The act is a letter or a number: next=B/12 gives nextAct 1 and nextScene 12.
      if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'Z')
        act_number = a[0] - 'A';
      else
        act_number = ParseInt(a);
      if (!act_number || !s) return Fail("bad next '" + value + "'");
      r.nextAct = *act_number;
      r.nextScene = *s;
    } else if (key == "jumps") {
      // A later jumps= replaces an earlier one. Every comma-separated item must parse, so an empty
      // list, an empty item or a trailing comma fails, as do more than kSceneJumps items; unset
      // slots stay -1.
      std::fill(std::begin(r.jumps), std::end(r.jumps), -1);
      size_t n = 0, start = 0;
      while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        auto j = ParseInt(std::string_view(value).substr(start, comma - start));
        if (!j || n >= static_cast<size_t>(kSceneJumps)) return Fail("bad jumps '" + value + "' (at most 10 numbers)");
        r.jumps[n++] = *j;
        start = comma + 1;
      }
    } else if (key == "title") {
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') return Fail("title needs quotes");
      std::string sjis, unescape_error;
      std::string_view inner = std::string_view(value).substr(1, value.size() - 2);
      if (!Unescape(inner, &sjis, &unescape_error)) return Fail("title: " + unescape_error);
      // One byte is kept free for the terminating NUL, and an inner NUL is refused because
      // Disassemble reads the title only up to the first one.
      if (sjis.size() >= static_cast<size_t>(kSceneTitleSize)) return Fail("title longer than 87 bytes");
      if (sjis.find('\0') != std::string::npos) return Fail("title holds a NUL");
      std::memcpy(r.title, sjis.data(), sjis.size());
    } else {
      return Fail("unknown scene option '" + key + "'");
    }
  }
  // The record is kept even with noscript; no block opens then, and a following command fails as
  // outside a script.
  if (record) act_->scenes.push_back(r);
  if (with_script) {
    // An act holds one script per scene/jump, so a second record for the same pair needs noscript.
    if (act_->scripts.count(ScriptName(scene, jump)) != 0) {
      return Fail("script " + ScriptName(scene, jump) + " written twice (use noscript)");
    }
    act_->scripts[ScriptName(scene, jump)];  // an empty script is a script too
    block_ = Block();
    block_.active = true;
    block_.scene = scene;
    block_.jump = jump;
  }
  return true;
}

bool Assembler::Value(const std::string& word, size_t command, int operand, int32_t* out) {
  // Labels and text labels go in as 0 and are patched later: @ names at CloseBlock, and % names
  // after all input in Run.
  if (!word.empty() && word[0] == '@') {
    std::string label = word.substr(1);
    if (!IsIdentifier(label)) return Fail("bad label '" + word + "'");
    block_.uses.push_back({command, operand, label, line_});
    *out = 0;
    return true;
  }
  if (!word.empty() && word[0] == '%') {
    std::string label = word.substr(1);
    if (!IsIdentifier(label)) return Fail("bad text label '" + word + "'");
    // The use records the current block's file name, which is where the operand will be patched.
    text_uses_.push_back({act_->letter, ScriptName(block_.scene, block_.jump), command, operand, label, line_});
    *out = 0;
    return true;
  }
  auto n = ParseInt(word);
  if (!n) return Fail("bad value '" + word + "'");
  *out = *n;
  return true;
}

bool Assembler::Command(const std::vector<std::string>& words) {
  if (!block_.active) return Fail("command outside a scene or script: '" + words[0] + "'");
  ScriptCommand c{};
  size_t index = block_.commands.size();
  std::string name = words[0];
  // Names are case-insensitive and may carry an sc_ prefix, so SC_MES, Mes and mes are the same
  // command.
  std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return static_cast<char>(std::tolower(ch)); });
  if (name.rfind("sc_", 0) == 0) name = name.substr(3);
  size_t next = 1;
  const char* positional = "";
  // op N takes its opcode from the next word and has no positional slots, so every operand must be
  // written as aN=.
  if (name == "op") {
    if (words.size() < 2) return Fail("op needs a number");
    auto n = ParseInt(words[1]);
    if (!n) return Fail("bad opcode '" + words[1] + "'");
    c.opcode = *n;
    next = 2;
  } else if (const OpcodeForm* f = FindOpcode(name)) {
    c.opcode = f->opcode;
    positional = f->operands;
  } else {
    return Fail("unknown command '" + words[0] + "'");
  }
  size_t p = 0;
  std::set<int> given;
  for (size_t i = next; i < words.size(); ++i) {
    const std::string& w = words[i];
    int operand;
    std::string value;
    // aN= names a slot directly and does not use up a positional one. A word like a1= with nothing
    // after it is taken as a bare word and fails; goto a7=1 2 fails because the first bare word
    // also targets a7.
    if (w.size() > 3 && w[0] == 'a' && w[1] >= '1' && w[1] <= '7' && w[2] == '=') {
      operand = w[1] - '0';
      value = w.substr(3);
    } else {
      if (positional[p] == 0) return Fail("too many operands for '" + words[0] + "'");
      operand = positional[p++] - '0';
      value = w;
    }
    if (!given.insert(operand).second) return Fail("operand a" + std::to_string(operand) + " given twice");
    // index is the position the command will take, so label uses recorded here patch the right
    // entry; slots that are not given stay 0.
    if (!Value(value, index, operand, &Operand(c, operand))) return false;
  }
  block_.commands.push_back(c);
  return true;
}

bool Assembler::CloseBlock() {
  if (!block_.active) return true;
  // A label may be defined after its use, and one at the end of the script equals the command
  // count.
  for (const LabelUse& use : block_.uses) {
    auto it = block_.labels.find(use.label);
    if (it == block_.labels.end()) {
      line_ = use.line;
      return Fail("unknown label @" + use.label);
    }
    Operand(block_.commands[use.command], use.operand) = it->second;
  }
  // Overwrites the empty entry that Scene created for this name.
  act_->scripts[ScriptName(block_.scene, block_.jump)] = block_.commands;
  block_ = Block();
  return true;
}

// --- Disassembly.

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool IsScriptLike(const std::string& name) {
  const std::string upper = Upper(name);
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".SPT") == 0;
}

// A text line: the plain form when it comes back unchanged, else the escaped one.
std::string TextLine(std::string_view sjis) {
  std::string plain, escaped;
  const bool lossy = EscapeText(sjis, false, &plain, &escaped);
  const std::string& line = lossy ? escaped : plain;
  // An empty line is written as a bare text:, so reassembly gives the empty line back; otherwise
  // the single space matches the one Text drops.
  return std::string(lossy ? "etext:" : "text:") + (line.empty() ? "" : " " + line) + "\n";
}

// Known opcodes write every positional slot, zeros included, and any other nonzero slot follows as
// aN=. Zero slots are left out because the assembler defaults them to 0, and unknown opcodes
// become op N with aN= operands only.
std::string FormatCommand(const ScriptCommand& c, const std::map<int32_t, std::string>& labels) {
  const OpcodeForm* f = FindOpcode(c.opcode);
  std::string out;
  std::set<int> written;
  if (f != nullptr) {
    out = f->name;
    for (const char* p = f->operands; *p != 0; ++p) {
      int n = *p - '0';
      int32_t v = Operand(c, n);
      out += ' ';
      auto it = labels.find(v);
      // Only goto's a4 and a5 become labels; another operand whose value happens to match a label
      // index stays a number.
      if (c.opcode == SC_GOTO && (n == 4 || n == 5) && it != labels.end())
        out += "@" + it->second;
      else
        out += std::to_string(v);
      written.insert(n);
    }
  } else {
    out = "op " + std::to_string(c.opcode);
  }
  for (int n = 1; n <= 7; ++n) {
    if (written.count(n) == 0 && Operand(c, n) != 0)
      out += " a" + std::to_string(n) + "=" + std::to_string(Operand(c, n));
  }
  return out;
}

void WriteScript(const std::vector<ScriptCommand>& commands, std::string* out) {
  // Goto targets inside the script (the end included) become labels.
  std::map<int32_t, std::string> labels;
  for (const ScriptCommand& c : commands) {
    if (c.opcode != SC_GOTO) continue;
    // Targets from 0 up to the command count are kept, so in a four-command script a5 = 9 stays a
    // number.
    for (int32_t v : {c.a4, c.a5}) {
      if (v >= 0 && v <= static_cast<int32_t>(commands.size())) labels[v] = "L" + std::to_string(v);
    }
  }
  // One pass past the last command places a label that points at the end. Each label prints before
  // the command it indexes, and reassembly turns it into the same index.
  for (size_t i = 0; i <= commands.size(); ++i) {
    auto it = labels.find(static_cast<int32_t>(i));
    if (it != labels.end()) *out += it->second + ":\n";
    if (i < commands.size()) *out += "  " + FormatCommand(commands[i], labels) + "\n";
  }
}

}  // namespace

bool Assemble(std::string_view source, std::vector<OutputFile>* files, std::string* error) {
  Assembler assembler;
  return assembler.Run(source, files, error);
}

bool Disassemble(const std::map<std::string, std::string>& files, std::string* source, std::string* error,
                 std::vector<std::string>* notes) {
  // Per act: its table and text if present, and its scripts keyed by scene and jump, each with the
  // name as given for messages.
  struct ActFiles {
    const std::string* table = nullptr;
    const std::string* text = nullptr;
    std::map<std::pair<int32_t, int32_t>, std::pair<std::string, const std::string*>> scripts;
  };
  auto note = [&](std::string message) {
    if (notes != nullptr) notes->push_back(std::move(message));
  };
  std::map<char, ActFiles> acts;
  for (const auto& [name, bytes] : files) {
    std::string upper = Upper(name);
    char letter = 0;
    int scene = 0, jump = 0;
    // Names are matched case-insensitively; other files are skipped without a note.
    if (upper.size() == 9 && upper.compare(0, 4, "ACT_") == 0 && upper[4] >= 'A' && upper[4] <= 'Z') {
      letter = upper[4];
      if (upper.compare(5, 4, ".DAT") == 0)
        acts[letter].table = &bytes;
      else if (upper.compare(5, 4, ".TXT") == 0)
        acts[letter].text = &bytes;
    } else if (IsScriptLike(name)) {
      char tail[8] = {};
      char canonical[64] = {};
      // sscanf accepts unpadded numbers, so the name is rebuilt in canonical form and must match.
      // A12_3.SPT reads as scene 12 jump 3 but differs from A0012_03.SPT, so it is left out with a
      // note.
      if (upper[0] >= 'A' && upper[0] <= 'Z' && std::sscanf(upper.c_str() + 1, "%d_%d%7s", &scene, &jump, tail) == 3 &&
          std::strcmp(tail, ".SPT") == 0 && scene >= 0 && scene <= kMaxScene && jump >= 0 && jump <= kMaxJump) {
        std::snprintf(canonical, sizeof canonical, "%c%04d_%02d.SPT", upper[0], scene, jump);
      }
      if (upper == canonical) {
        acts[upper[0]].scripts[{scene, jump}] = {name, &bytes};
      } else {
        note(name + ": not a script name of the form A0001_00.spt (scene 0..9999, jump 0..99); left out");
      }
    }
  }
  if (acts.empty()) {
    *error = "no scenario files (ACT_%c.DAT, ACT_%c.TXT, %c%04d_%02d.spt)";
    return false;
  }
  std::string out;
  for (const auto& entry : acts) {
    const auto& letter = entry.first;
    const auto& act = entry.second;
    // Lines end with CR LF when every one does; otherwise a CR before a line end is part of its line.
    const std::string_view text = act.text != nullptr ? std::string_view(*act.text) : std::string_view();
    size_t breaks = 0, crlf_breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      ++breaks;
      if (i > 0 && text[i - 1] == '\r') ++crlf_breaks;
    }
    // A text with no newline counts as LF-only. "a\r\nb\n" is mixed, so its first line keeps the
    // CR and comes out as etext with \x0D.
    const bool crlf = breaks > 0 && crlf_breaks == breaks;
    out += std::string("act ") + letter + (crlf ? " crlf" : "") + "\n";
    if (act.text != nullptr) {
      size_t start = 0;
      for (;;) {
        size_t end = text.find('\n', start);
        // The piece after the last newline is always written, even when empty, so a text ending in
        // a newline gets its final separator back on reassembly.
        if (end == std::string_view::npos) {
          out += TextLine(text.substr(start));
          break;
        }
        out += TextLine(text.substr(start, end - start - (crlf ? 1 : 0)));
        start = end + 1;
      }
    }
    std::set<std::pair<int32_t, int32_t>> written;
    // Callers check that the key is present before the call; written makes sure each script is
    // output once.
    auto write_script = [&](std::pair<int32_t, int32_t> key) -> bool {
      auto it = act.scripts.find(key);
      std::vector<ScriptCommand> commands;
      const std::string& bytes = *it->second.second;
      if (!CScript::ParseScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &commands)) {
        *error = it->second.first + ": damaged script (its count claims more commands than it holds)";
        return false;
      }
      WriteScript(commands, &out);
      written.insert(key);
      return true;
    };
    if (act.table != nullptr) {
      std::vector<SceneRecord> scenes;
      const std::string& bytes = *act.table;
      if (!CScript::ParseSceneTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &scenes)) {
        *error = std::string("ACT_") + letter + ".DAT: damaged scene table";
        return false;
      }
      for (const SceneRecord& r : scenes) {
        static constexpr const char* kTypes[] = {"normal", "choice", "pass", "map"};
        // Records must fit ScriptName's digits, because the assembler would reject them otherwise.
        if (r.scene < 0 || r.scene > kMaxScene || r.jump < 0 || r.jump > kMaxJump) {
          *error = std::string("ACT_") + letter + ".DAT: a record has scene " + std::to_string(r.scene) + " jump " +
                   std::to_string(r.jump) + ", outside 0..9999 and 0..99";
          return false;
        }
        out += "\nscene " + std::to_string(r.scene) + "/" + std::to_string(r.jump);
        // r.act must match the file's letter because the assembler derives it from the act line;
        // the partly built text is dropped on failure, since source is set only at the end.
        if (r.act != letter - 'A') {
          *error = std::string("ACT_") + letter + ".DAT: a record names act " + std::to_string(r.act);
          return false;
        }
        out += " type=";
        out += (r.type >= 0 && r.type <= 3) ? kTypes[r.type] : std::to_string(r.type);
        if (r.param != 0) out += " param=" + std::to_string(r.param);
        if (r.nextAct == kEndOfGameAct && r.nextScene == kEndOfGameScene) {
          out += " next=end";
        } else {
          out += " next=";
          out += (r.nextAct >= 0 && r.nextAct < kActCount) ? std::string(1, static_cast<char>('A' + r.nextAct))
                                                           : std::to_string(r.nextAct);
          out += "/" + std::to_string(r.nextScene);
        }
        // Trailing -1 entries are trimmed because the assembler fills unset slots with -1, so {4,
        // -1, 7, -1, ...} prints as jumps=4,-1,7.
        int last = kSceneJumps - 1;
        while (last >= 0 && r.jumps[last] == -1) --last;
        if (last >= 0) {
          out += " jumps=";
          for (int i = 0; i <= last; ++i) out += (i > 0 ? "," : "") + std::to_string(r.jumps[i]);
        }
        // The title ends at its first NUL or at kSceneTitleSize; bytes after a NUL cannot be
        // rebuilt, hence the note.
        const size_t title_size = strnlen(r.title, kSceneTitleSize);
        if (std::any_of(r.title + title_size, r.title + kSceneTitleSize, [](char c) { return c != 0; })) {
          note(std::string("ACT_") + letter + ".DAT: scene " + std::to_string(r.scene) + "/" + std::to_string(r.jump) +
               " has bytes after the end of its title; they are left out");
        }
        std::string plain, title;
        // The escaped form, with quotes escaped, is always used because the assembler unescapes
        // titles, so the lossy flag is not needed here.
        EscapeText(std::string_view(r.title, title_size), true, &plain, &title);
        if (title_size > 0) out += " title=\"" + title + "\"";
        std::pair<int32_t, int32_t> key{r.scene, r.jump};
        // A second record for a scene/jump whose script is already out gets noscript, which
        // matches the assembler's one-script rule.
        bool has_script = act.scripts.count(key) != 0 && written.count(key) == 0;
        out += has_script ? "\n" : " noscript\n";
        if (has_script && !write_script(key)) return false;
      }
    }
    // Scripts that no record claimed go out as script S/J, ordered by scene and then by jump.
    for (const auto& [key, script] : act.scripts) {
      if (written.count(key) != 0) continue;
      out += "\nscript " + std::to_string(key.first) + "/" + std::to_string(key.second) + "\n";
      if (!write_script(key)) return false;
    }
    out += "\n";
  }
  *source = out;
  return true;
}

// Case-insensitive; this does not check the letter of ACT_ files or the form of a script name
// before .SPT.
bool IsScenarioName(const std::string& name) {
  const std::string upper = Upper(name);
  const bool act_file = upper.size() == 9 && upper.compare(0, 4, "ACT_") == 0 &&
                        (upper.compare(5, 4, ".DAT") == 0 || upper.compare(5, 4, ".TXT") == 0);
  return act_file || IsScriptLike(name);
}

// An exact-case match of the names Run produces: ACT_L.DAT or ACT_L.TXT, or a letter, four digits,
// '_', two digits and a lower-case .spt, as in B0012_03.spt. The size checks come first, so
// indexing stays within the name.
bool IsAssembledName(std::string_view name) {
  const auto letter = [&](size_t i) { return name[i] >= 'A' && name[i] <= 'Z'; };
  const auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
  };
  if (name.size() == 9 && name.substr(0, 4) == "ACT_" && letter(4)) {
    return name.substr(5) == ".DAT" || name.substr(5) == ".TXT";
  }
  return name.size() == 12 && letter(0) && digits(1, 4) && name[5] == '_' && digits(6, 2) && name.substr(8) == ".spt";
}

// ACT_B.TXT gives B and C0010_02.spt gives C; any other name gives 0.
char AssembledAct(std::string_view name) {
  if (!IsAssembledName(name)) return 0;
  return name.size() == 9 ? name[4] : name[0];
}

}  // namespace scripttext
