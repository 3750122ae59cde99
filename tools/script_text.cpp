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

const char kFormSummary[] =
    "  act L [crlf]                      start act L (A..Z); crlf ends text lines with CR LF\n"
    "  text: LINE | text NAME: LINE      append a scene-text line (%NAME gives its number)\n"
    "  scene S/J [type=normal|choice|pass|map|N] [param=N] [next=L/S|end] [jumps=J,J,...]\n"
    "        [title=\"...\"] [noscript]      a scene record; the commands after it are its script\n"
    "  script S/J                        a script without a scene record\n"
    "  NAME:                             a label; @NAME gives the index of the next command\n"
    "  OP [VALUE...] [aN=VALUE...]       a command: mes speaker voice line count, flag flag value,\n"
    "                                    goto cond pos-if-set pos-if-zero, wait ms, ... (see the doc);\n"
    "                                    op N [aN=VALUE...] for any opcode number\n"
    "  # comment";

namespace {

struct OpcodeForm {
  int32_t opcode;
  const char* name;
  const char* operands;  // positional operand numbers, e.g. "1245" for a1 a2 a4 a5
};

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

int32_t& Operand(ScriptCommand& c, int n) {
  return (&c.opcode)[n];
}
int32_t Operand(const ScriptCommand& c, int n) {
  return (&c.opcode)[n];
}

void PutInt32(std::string* out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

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
    if (value > 0x100000000LL) return std::nullopt;
  }
  if (negative) value = -value;
  // Hex may spell any 32-bit pattern; decimal must fit a signed 32-bit value.
  if (base == 16 && value >= 0 && value <= 0xFFFFFFFFLL) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Splits a line into words at blanks; a double-quoted part (with \" and \\) stays inside its word.
// A '#' outside quotes starts a comment.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        word.push_back('"');
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size()) {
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

struct LabelUse {
  size_t command;
  int operand;
  std::string label;
  int line;
};

struct Block {
  int32_t scene = 0;
  int32_t jump = 0;
  bool active = false;
  std::vector<ScriptCommand> commands;
  std::map<std::string, int32_t> labels;
  std::vector<LabelUse> uses;
};

struct TextUse {
  char act;
  std::string file;  // script member
  size_t command;
  int operand;
  std::string label;
  int line;
};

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
  bool Fail(const std::string& message) {
    error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }
  bool Line(std::string_view line);
  bool Act(const std::vector<std::string>& words);
  bool Text(std::string_view line);
  bool Scene(const std::vector<std::string>& words, bool record);
  bool Command(const std::vector<std::string>& words);
  bool Value(const std::string& word, size_t command, int operand, int32_t* out);
  bool CloseBlock();
  std::string ScriptName(int32_t scene, int32_t jump) const {
    char name[64];
    std::snprintf(name, sizeof name, "%c%04d_%02d.spt", act_->letter, scene, jump);
    return name;
  }

  int line_ = 0;
  std::string error_;
  std::map<char, ActState> acts_;
  ActState* act_ = nullptr;
  Block block_;
  std::vector<TextUse> text_uses_;
};

bool Assembler::Run(std::string_view source, std::vector<OutputFile>* files, std::string* error) {
  size_t start = 0;
  bool ok = true;
  while (ok && start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    ok = Line(line);
    start = end + 1;
  }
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
    PutInt32(&table.bytes, static_cast<int32_t>(act.scenes.size()));
    for (const SceneRecord& r : act.scenes) {
      table.bytes.append(r.title, kSceneTitleSize);
      for (const int32_t* w = &r.act; w < &r.act + 17; ++w) PutInt32(&table.bytes, *w);
    }
    files->push_back(std::move(table));
    OutputFile text{std::string("ACT_") + letter + ".TXT", {}};
    for (size_t i = 0; i < act.text.size(); ++i) {
      if (i > 0) text.bytes += act.crlf ? "\r\n" : "\n";
      text.bytes += act.text[i];
    }
    files->push_back(std::move(text));
    for (const auto& [name, commands] : act.scripts) {
      OutputFile spt{name, {}};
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
  if (body.substr(0, 4) == "text" && (body.size() == 4 || body[4] == ':' || body[4] == ' ' || body[4] == '\t')) {
    return Text(body);
  }
  std::vector<std::string> words;
  std::string split_error;
  if (!SplitWords(body, &words, &split_error)) return Fail(split_error);
  if (words.empty()) return true;
  const std::string& head = words[0];
  if (head == "act") return Act(words);
  if (head == "scene") return Scene(words, true);
  if (head == "script") return Scene(words, false);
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
  act_ = &acts_[words[1][0]];
  act_->letter = words[1][0];
  act_->crlf = act_->crlf || crlf;
  return true;
}

bool Assembler::Text(std::string_view body) {
  if (act_ == nullptr) return Fail("text before any act");
  size_t colon = body.find(':');
  if (colon == std::string_view::npos) return Fail("text needs ':' before the line");
  std::string_view name = body.substr(4, colon - 4);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string_view content = body.substr(colon + 1);
  if (!content.empty() && content[0] == ' ') content.remove_prefix(1);
  std::string sjis;
  if (!plat::Utf8ToCp932(content, &sjis) && !content.empty()) return Fail("text is not representable in Shift-JIS");
  if (!name.empty()) {
    if (!IsIdentifier(name)) return Fail("bad text label '" + std::string(name) + "'");
    if (!act_->text_labels.emplace(std::string(name), static_cast<int32_t>(act_->text.size())).second) {
      return Fail("text label '" + std::string(name) + "' defined twice");
    }
  }
  act_->text.push_back(sjis);
  return true;
}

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
  if (!CloseBlock()) return false;
  if (act_ == nullptr) return Fail("scene before any act");
  int32_t scene = 0, jump = 0;
  if (words.size() < 2 || !ParseSceneJump(words[1], &scene, &jump)) return Fail("expected SCENE/JUMP");
  bool with_script = true;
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
      if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'Z')
        act_number = a[0] - 'A';
      else
        act_number = ParseInt(a);
      if (!act_number || !s) return Fail("bad next '" + value + "'");
      r.nextAct = *act_number;
      r.nextScene = *s;
    } else if (key == "jumps") {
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
      std::string sjis;
      std::string_view inner = std::string_view(value).substr(1, value.size() - 2);
      if (!plat::Utf8ToCp932(inner, &sjis) && !inner.empty()) return Fail("title is not representable in Shift-JIS");
      if (sjis.size() >= static_cast<size_t>(kSceneTitleSize)) return Fail("title longer than 87 bytes");
      if (sjis.find('\0') != std::string::npos) return Fail("title holds a NUL");
      std::memcpy(r.title, sjis.data(), sjis.size());
    } else {
      return Fail("unknown scene option '" + key + "'");
    }
  }
  if (record) act_->scenes.push_back(r);
  if (with_script) {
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
  std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return static_cast<char>(std::tolower(ch)); });
  if (name.rfind("sc_", 0) == 0) name = name.substr(3);
  size_t next = 1;
  const char* positional = "";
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
    if (w.size() > 3 && w[0] == 'a' && w[1] >= '1' && w[1] <= '7' && w[2] == '=') {
      operand = w[1] - '0';
      value = w.substr(3);
    } else {
      if (positional[p] == 0) return Fail("too many operands for '" + words[0] + "'");
      operand = positional[p++] - '0';
      value = w;
    }
    if (!given.insert(operand).second) return Fail("operand a" + std::to_string(operand) + " given twice");
    if (!Value(value, index, operand, &Operand(c, operand))) return false;
  }
  block_.commands.push_back(c);
  return true;
}

bool Assembler::CloseBlock() {
  if (!block_.active) return true;
  for (const LabelUse& use : block_.uses) {
    auto it = block_.labels.find(use.label);
    if (it == block_.labels.end()) {
      line_ = use.line;
      return Fail("unknown label @" + use.label);
    }
    Operand(block_.commands[use.command], use.operand) = it->second;
  }
  act_->scripts[ScriptName(block_.scene, block_.jump)] = block_.commands;
  block_ = Block();
  return true;
}

// --- Disassembly.

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Quote(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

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
    for (int32_t v : {c.a4, c.a5}) {
      if (v >= 0 && v <= static_cast<int32_t>(commands.size())) labels[v] = "L" + std::to_string(v);
    }
  }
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

bool Disassemble(const std::map<std::string, std::string>& files, std::string* source, std::string* error) {
  struct ActFiles {
    const std::string* table = nullptr;
    const std::string* text = nullptr;
    std::map<std::pair<int32_t, int32_t>, std::pair<std::string, const std::string*>> scripts;
  };
  std::map<char, ActFiles> acts;
  for (const auto& [name, bytes] : files) {
    std::string upper = Upper(name);
    char letter = 0;
    int scene = 0, jump = 0;
    if (upper.size() == 9 && upper.compare(0, 4, "ACT_") == 0 && upper[4] >= 'A' && upper[4] <= 'Z') {
      letter = upper[4];
      if (upper.compare(5, 4, ".DAT") == 0)
        acts[letter].table = &bytes;
      else if (upper.compare(5, 4, ".TXT") == 0)
        acts[letter].text = &bytes;
    } else if (upper.size() >= 12 && upper[0] >= 'A' && upper[0] <= 'Z' &&
               upper.compare(upper.size() - 4, 4, ".SPT") == 0) {
      char tail[8] = {};
      if (std::sscanf(upper.c_str() + 1, "%d_%d%7s", &scene, &jump, tail) == 3 && std::strcmp(tail, ".SPT") == 0) {
        char canonical[64];
        std::snprintf(canonical, sizeof canonical, "%c%04d_%02d.SPT", upper[0], scene, jump);
        if (upper == canonical) acts[upper[0]].scripts[{scene, jump}] = {name, &bytes};
      }
    }
  }
  std::string out;
  for (const auto& entry : acts) {
    const auto& letter = entry.first;
    const auto& act = entry.second;
    bool crlf = act.text != nullptr && act.text->find("\r\n") != std::string::npos;
    out += std::string("act ") + letter + (crlf ? " crlf" : "") + "\n";
    if (act.text != nullptr) {
      std::vector<StringSpan> lines;
      std::string_view text(*act.text);
      CScript::SplitLines(text.data(), static_cast<int32_t>(text.size()), &lines);
      for (const StringSpan& s : lines) {
        std::string line = plat::Cp932ToUtf8Lenient(text.substr(s.offset, s.length));
        out += line.empty() ? "text:\n" : "text: " + line + "\n";
      }
    }
    std::set<std::pair<int32_t, int32_t>> written;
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
        out += "\nscene " + std::to_string(r.scene) + "/" + std::to_string(r.jump);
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
        int last = kSceneJumps - 1;
        while (last >= 0 && r.jumps[last] == -1) --last;
        if (last >= 0) {
          out += " jumps=";
          for (int i = 0; i <= last; ++i) out += (i > 0 ? "," : "") + std::to_string(r.jumps[i]);
        }
        std::string title = plat::Cp932ToUtf8Lenient(r.title);
        if (!title.empty()) out += " title=" + Quote(title);
        std::pair<int32_t, int32_t> key{r.scene, r.jump};
        bool has_script = act.scripts.count(key) != 0 && written.count(key) == 0;
        out += has_script ? "\n" : " noscript\n";
        if (has_script && !write_script(key)) return false;
      }
    }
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

}  // namespace scripttext
