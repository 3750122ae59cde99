// The scenario text form: assembling, disassembling back to the same files, the errors the assembler
// reports, and `morvane-tool script`.
#include "tools/script_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/script/script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace {

// Fails the test with the assembler's message on error, and returns the files keyed by name, so a
// repeated name keeps its last bytes.
std::map<std::string, std::string> AssembleOk(const std::string& source) {
  std::vector<scripttext::OutputFile> files;
  std::string error;
  EXPECT_TRUE(scripttext::Assemble(source, &files, &error)) << error;
  std::map<std::string, std::string> out;
  for (auto& f : files) out[f.name] = f.bytes;
  return out;
}

// Parses one .spt image with the engine's own reader, so the bytes are checked as the game would
// load them.
std::vector<ScriptCommand> Commands(const std::string& bytes) {
  std::vector<ScriptCommand> out;
  EXPECT_TRUE(CScript::ParseScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &out));
  return out;
}

// Text lines are numbered from 0 per act: the full-width-space line is 0 and greeting is 1, so
// %greeting becomes 1. The empty third text: line is why ACT_A.TXT ends in CR LF when lines are
// joined by crlf. Scene 2/1 noscript writes no script, and script 9/3 writes one with no table
// record.
constexpr char kSource[] = R"(# two acts
act A crlf
text: 　ミナ
text greeting: 「おはよう」
text:
scene 1/0 type=normal next=A/2 jumps=0 title="第一話 \"朝\""
  mes 5 12 0 %greeting      # speaker voice line count
top:
  flag 100 1
  func 1 a2=0 a4=100 a3=1 a5=2
  goto 100 @top @done
  op 16 a7=3
  misc 90 4
done:
scene 2/0 type=choice param=1 next=B/0 jumps=0,1
  mes 0 0 0 1
  mes 0 0 1 1
scene 2/1 noscript
script 9/3
  wait -500
act B
text: B
scene 0/0 next=end
)";

TEST(ScriptText, AssemblesEveryPart) {
  auto files = AssembleOk(kSource);
  // ACT_A.DAT, ACT_B.DAT, ACT_A.TXT, ACT_B.TXT, and A0001_00, A0002_00, A0009_03, B0000_00.
  ASSERT_EQ(files.size(), 8u);  // 2 tables, 2 texts, 4 scripts
  EXPECT_EQ(files["ACT_A.TXT"],
            std::string("\x81\x40\x83\x7E\x83\x69\r\n\x81u\x82\xA8\x82\xCD\x82\xE6\x82\xA4\x81v\r\n"));
  auto a1 = Commands(files["A0001_00.spt"]);
  // mes, flag, func, goto, op and misc. Label top falls at index 1, after mes, and done at 6, one
  // past the last command.
  ASSERT_EQ(a1.size(), 6u);
  EXPECT_EQ(a1[0].opcode, SC_MES);
  EXPECT_EQ(a1[0].a1, 5);
  EXPECT_EQ(a1[0].a2, 12);
  EXPECT_EQ(a1[0].a5, 1);  // the text label's line number
  EXPECT_EQ(a1[2].opcode, SC_FUNC);
  // func's first bare operand goes to a7, and named operands may come in any order.
  EXPECT_EQ(a1[2].a7, 1);
  EXPECT_EQ(a1[2].a5, 2);
  EXPECT_EQ(a1[3].opcode, SC_GOTO);
  EXPECT_EQ(a1[3].a4, 1);  // @top
  EXPECT_EQ(a1[3].a5, 6);  // @done: the end of the script
  EXPECT_EQ(a1[4].opcode, 16);
  EXPECT_EQ(a1[4].a7, 3);
  EXPECT_EQ(Commands(files["A0009_03.spt"])[0].a7, -500);
  EXPECT_EQ(files.count("A0002_01.spt"), 0u);

  std::vector<SceneRecord> scenes;
  const std::string& table = files["ACT_A.DAT"];
  ASSERT_TRUE(CScript::ParseSceneTable(reinterpret_cast<const uint8_t*>(table.data()), table.size(), &scenes));
  // Act A has records 1/0, 2/0 and 2/1. Here jumps=0,1 fills two slots and leaves the rest -1.
  // next=B/0 gives nextAct 1, and the record with no next= is expected to hold 25/9999.
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[1].type, SCENE_CHOICE);
  EXPECT_EQ(scenes[1].param, 1);
  EXPECT_EQ(scenes[1].nextAct, 1);
  EXPECT_EQ(scenes[1].jumps[1], 1);
  EXPECT_EQ(scenes[1].jumps[2], -1);
  EXPECT_EQ(scenes[2].nextAct, 25);
  EXPECT_EQ(scenes[2].nextScene, 9999);
}

TEST(ScriptText, DisassemblyAssemblesToTheSameFiles) {
  auto files = AssembleOk(kSource);
  std::string source, error;
  ASSERT_TRUE(scripttext::Disassemble(files, &source, &error)) << error;
  // Disassembly names labels by command index (top and done become L1 and L6) and escapes the
  // title's quotes.
  EXPECT_NE(source.find("goto 100 @L1 @L6"), std::string::npos) << source;
  EXPECT_NE(source.find("title=\"第一話 \\\"朝\\\"\""), std::string::npos) << source;
  EXPECT_EQ(AssembleOk(source), files) << source;
  // Names in another case and other members do not matter.
  std::map<std::string, std::string> mixed;
  // Lower-cased names and an unrelated member (bmp.tbl) must give the same text, so names match
  // without case and other members are ignored.
  for (auto& [name, bytes] : files) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    mixed[lower] = bytes;
  }
  mixed["bmp.tbl"] = "x";
  std::string again;
  ASSERT_TRUE(scripttext::Disassemble(mixed, &again, &error)) << error;
  EXPECT_EQ(again, source);
}

TEST(ScriptText, AssemblerErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Line numbers count from 1. The title case is 70 + 18 = 88 bytes, one past the limit, and the
  // jumps case has eleven numbers.
  const Case cases[] = {
      {"nop", "line 1: command outside a scene or script: 'nop'"},
      {"act A\nscene 1/0\n  frob 1", "line 3: unknown command 'frob'"},
      {"act A\nscene 1/0\n  flag 1 2 3", "line 3: too many operands for 'flag'"},
      {"act A\nscene 1/0\n  flag 1 a7=2", "line 3: operand a7 given twice"},
      {"act A\nscene 1/0\n  goto 1 @nowhere -1", "line 3: unknown label @nowhere"},
      {"act A\nscene 1/0\n  mes 0 0 %none 1", "line 3: unknown text line %none"},
      {"act A\nscene 1/0\n  wait 99999999999", "line 3: bad value '99999999999'"},
      {"act a", "line 1: act needs a letter A..Z"},
      {"act A\nscene 1/0\nscene 1/0", "line 3: script A0001_00.spt written twice (use noscript)"},
      {"act A\nscene 1/0 title=\""
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "012345678901234567\"",
       "line 2: title longer than 87 bytes"},
      {"act A\nscene 1/0 jumps=0,1,2,3,4,5,6,7,8,9,10",
       "line 2: bad jumps '0,1,2,3,4,5,6,7,8,9,10' (at most 10 numbers)"},
      {"act A\nscene 1/0 title=\"open", "line 2: unterminated quote"},
      {"text: x", "line 1: text before any act"},
      {"act A\ntext: \xF0\x9F\x98\x80", "line 2: text is not representable in Shift-JIS"},
      {"act A\netext: a\\q", "line 2: unknown escape '\\q' (\\\\, \\\" or \\xHH)"},
      {"act A\netext: a\\x4", "line 2: unknown escape '\\x' (\\\\, \\\" or \\xHH)"},
      {"act A\nscene 1/0 title=\"a\\\"", "line 2: unterminated quote"},
      {"act A\nscene -1/0", "line 2: scene -1 is outside 0..9999"},
      {"act A\nscript 0/100", "line 2: jump 100 is outside 0..99"},
  };
  for (const Case& c : cases) {
    std::vector<scripttext::OutputFile> files;
    std::string error;
    EXPECT_FALSE(scripttext::Assemble(c.source, &files, &error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

TEST(ScriptText, DisassemblerRefusesDamagedFiles) {
  auto files = AssembleOk("act A\nscene 1/0\n  nop\n");
  std::string source, error;
  // Byte 0 holds the command count; the file holds one command.
  files["A0001_00.spt"][0] = 9;  // claims nine commands
  EXPECT_FALSE(scripttext::Disassemble(files, &source, &error));
  EXPECT_EQ(error, "A0001_00.spt: damaged script (its count claims more commands than it holds)");
  files = AssembleOk("act A\nscene 1/0\n  nop\n");
  files["ACT_A.DAT"].resize(100);
  EXPECT_FALSE(scripttext::Disassemble(files, &source, &error));
  EXPECT_EQ(error, "ACT_A.DAT: damaged scene table");
}

// Bytes the plain form cannot carry (control characters, bytes that are not Shift-JIS, characters
// whose UTF-8 turns back into other bytes, mixed line ends) come back unchanged through escapes.
TEST(ScriptText, EveryTextAndTitleComesBackByteForByte) {
  // Each text replaces ACT_A.TXT as raw bytes, so disassembly has to escape whatever the plain
  // form would change for reassembly to give the same file.
  const std::string texts[] = {
      "a\rb\nc",                                  // a lone CR inside a line
      "a\r\nb\nc\r\n",                            // mixed line ends
      "a\r\nb\r\n",                               // CR LF throughout: an act with crlf
      std::string("nul\0inside", 10),             // the engine stops at the NUL; the file keeps it
      "\x80 not a lead\xFF and a cut lead \x82",  // bytes that are not Shift-JIS
      "\x87\x90 and \x81\xE0",                    // two codes for one character: only one is plain
      "esc\x1b[2J tab\t back\\slash \\x41",       // a terminal escape; backslashes stay literal
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto files = AssembleOk("act A\nscene 1/0\n  nop\n");
    files["ACT_A.TXT"] = text;
    std::string source, error;
    ASSERT_TRUE(scripttext::Disassemble(files, &source, &error)) << error;
    EXPECT_EQ(AssembleOk(source), files) << source;
  }
  const std::string titles[] = {
      "x\"\n  scene 9/9 title=\"forged",  // a line end must not start a line of its own
      "\x1b]0;title\x07 and \x80\xFF",
      "\\ and \\x41 and \"",
  };
  for (const std::string& title : titles) {
    SCOPED_TRACE(title);
    auto files = AssembleOk("act A\nscene 1/0\n  nop\n");
    // The first record's title field starts at byte 4 of the table. The first title tries to close
    // the quote and start a line of its own, which the two find checks rule out.
    files["ACT_A.DAT"].replace(4, title.size(), title);
    std::string source, error;
    ASSERT_TRUE(scripttext::Disassemble(files, &source, &error)) << error;
    EXPECT_EQ(source.find("\nscene 9/9"), std::string::npos) << source;
    EXPECT_EQ(source.find("\n  scene 9/9"), std::string::npos) << source;
    EXPECT_EQ(AssembleOk(source), files) << source;
  }
  auto files = AssembleOk("act A\ntext: ok\nscene 1/0\n  nop\n");
  files["ACT_A.TXT"] = "a\rb";
  std::string source, error;
  ASSERT_TRUE(scripttext::Disassemble(files, &source, &error)) << error;
  // A lone CR cannot be carried by a text: line, so the etext form with \x0D is used.
  EXPECT_NE(source.find("etext: a\\x0Db\n"), std::string::npos) << source;
}

TEST(ScriptText, WhatTheFormCannotCarryIsTold) {
  auto files = AssembleOk("act A\nscene 1/0 title=\"t\"\n  nop\n");
  // Names that do not match the A0001_00.spt pattern are left out with a note rather than failing.
  files["A1_0.spt"] = files["A0001_00.spt"];
  files["a0001_00x.spt"] = files["A0001_00.spt"];
  // A non-zero byte inside the title field but after the title's end is dropped with a note.
  files["ACT_A.DAT"][4 + 40] = 'z';  // a byte after the title's end
  std::string source, error;
  std::vector<std::string> notes;
  ASSERT_TRUE(scripttext::Disassemble(files, &source, &error, &notes)) << error;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "A1_0.spt: not a script name of the form A0001_00.spt (scene 0..9999, jump 0..99); left out");
  EXPECT_NE(notes[1].find("a0001_00x.spt: not a script name"), std::string::npos);
  EXPECT_EQ(notes[2], "ACT_A.DAT: scene 1/0 has bytes after the end of its title; they are left out");
  std::map<std::string, std::string> none = {{"readme.txt", "x"}};
  // A set with no scenario member at all fails.
  EXPECT_FALSE(scripttext::Disassemble(none, &source, &error));
  EXPECT_NE(error.find("no scenario files"), std::string::npos);
}

// Runs the tool through the shell with its path in single quotes and all output discarded. It
// returns system()'s status, so 0 means success.
int RunTool(const std::string& arguments) {
  std::string exe = testing_support::MorvaneToolPath();
  return std::system(("'" + exe + "' " + arguments + " >/dev/null 2>&1").c_str());
}

TEST(ScriptText, ToolAssemblesPacksAndDisassembles) {
  testing_support::TempDir dir;
  std::string source_path = dir.Write("scenario.txt", kSource);
  ASSERT_EQ(RunTool("script assemble -o " + dir.File("out") + " " + source_path), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/A0001_00.spt")));
  // The directory is packed into an archive so that disassembly is checked both from the archive
  // and from the directory, and both texts must agree.
  ASSERT_EQ(RunTool("fpk pack " + dir.File("data.fpk") + " " + dir.File("out")), 0);
  ASSERT_EQ(RunTool("script disassemble " + dir.File("data.fpk") + " " + dir.File("back.txt")), 0);
  ASSERT_EQ(RunTool("script disassemble " + dir.File("out") + " " + dir.File("back2.txt")), 0);
  std::ifstream a(dir.File("back.txt")), b(dir.File("back2.txt"));
  std::string ta((std::istreambuf_iterator<char>(a)), {}), tb((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(ta, tb);
  EXPECT_EQ(AssembleOk(ta), AssembleOk(kSource));
  // A faulty source fails and writes nothing.
  std::string bad = dir.Write("bad.txt", "act A\nscene 1/0\n  frob\n");
  EXPECT_NE(RunTool("script assemble -o " + dir.File("bad") + " " + bad), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("bad/ACT_A.DAT")));
  // Disassembling a path that does not exist fails.
  EXPECT_NE(RunTool("script disassemble " + dir.File("missing")), 0);
}

}  // namespace
