/*
 * Tests CQVString, a reference-counted string. Copies share one buffer until one of them is
 * written, and all empty strings share a single static empty text. Text is handled as Shift-JIS:
 * searching, tokenizing, trimming, case changes and replacement step over double-byte characters,
 * so a second byte that looks like ASCII is never matched on its own. The string also keeps
 * cursors for walking lines and tokens. Appending keeps the token cursor, while other changing
 * operations restart it. WalkLines and WalkTokens turn those walks into vectors, and the last test
 * churns copies on two threads to exercise the reference count.
 */
#include "base/qv_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shift-JIS characters whose second byte is also an ASCII character.
constexpr const char* kHyou = "\x95\x5C";             // second byte is '\'
constexpr const char* kFullWidthSpace = "\x81\x40";   // second byte is '@'
constexpr const char* kFullWidthB = "\x82\x61";       // second byte is 'a'
constexpr const char* kFullWidthLowerB = "\x82\x82";  // the full-width lower-case b

// The first line is fetched before the loop, and IsEndOfLines is checked before each push. A fetch
// that reaches the end is therefore never recorded.
std::vector<std::string> WalkLines(CQVString& text) {
  std::vector<std::string> lines;
  CQVString line = text.GetFirstLine();
  while (!text.IsEndOfLines()) {
    lines.emplace_back(line.GetString());
    line = text.GetNextLine();
  }
  return lines;
}

// GetNextToken signals the end with an empty token. The cap of 100 keeps a walk that never ends
// from hanging the test.
std::vector<std::string> WalkTokens(CQVString& text, const char* delimiters) {
  std::vector<std::string> tokens;
  for (CQVString token = text.GetFirstToken(delimiters); !token.IsEmpty(); token = text.GetNextToken(delimiters)) {
    tokens.emplace_back(token.GetString());
    if (tokens.size() > 100) break;
  }
  return tokens;
}

TEST(QVString, EmptyStringsShareTheStaticEmptyText) {
  CQVString from_null(static_cast<const char*>(nullptr));
  CQVString from_empty("");
  CQVString by_default;
  for (CQVString* s : {&from_null, &from_empty, &by_default}) {
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(s->GetLength(), 0);
    ASSERT_NE(s->GetString(), nullptr);
    EXPECT_STREQ(s->GetString(), "");
  }
  // These compare pointers, not just text: null, "" and default construction all point at the same
  // static empty buffer, and AllocBuffer(0) keeps it too.
  EXPECT_EQ(from_null.GetString(), by_default.GetString());
  EXPECT_EQ(from_empty.GetString(), by_default.GetString());
  CQVString allocated;
  allocated.AllocBuffer(0);
  EXPECT_EQ(allocated.GetString(), by_default.GetString());
}

// Empty strings share one buffer: whatever way a string leaves the empty text, the others stay empty.
TEST(QVString, WritingOneEmptyStringLeavesTheOthersEmpty) {
  // All three strings start on the shared empty buffer, and each leaves it by a different route:
  // AllocBuffer then a write, +=, and a terminator written through GetBuffer followed by
  // MakeUnique and Format.
  std::vector<CQVString> empties(3);
  empties[0].AllocBuffer(3);
  std::snprintf(empties[0].GetBuffer(), 4, "%s", "abc");
  empties[1] += CQVString("de");
  empties[2].GetBuffer()[0] = 0;  // the terminator, all an empty buffer takes
  empties[2].MakeUnique();
  empties[2].Format("%d", 7);
  EXPECT_STREQ(empties[0].GetString(), "abc");
  EXPECT_STREQ(empties[1].GetString(), "de");
  EXPECT_STREQ(empties[2].GetString(), "7");
  // Neither a fresh string nor one cleared with Empty may pick up any of the text written above.
  // Both must point at the same shared empty text again.
  for (int round = 0; round < 3; ++round) {
    CQVString fresh;
    CQVString emptied("gone");
    emptied.Empty();
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_TRUE(emptied.IsEmpty());
    EXPECT_EQ(fresh.GetString(), emptied.GetString());
  }
}

TEST(QVString, CopiesShareUntilOneIsWritten) {
  CQVString original("hello");
  CQVString copy(original);
  EXPECT_EQ(copy.GetString(), original.GetString());

  // GetBuffer on a shared buffer copies it first, so the original keeps "hello" and the two
  // pointers now differ.
  copy.GetBuffer()[0] = 'j';
  EXPECT_STREQ(original.GetString(), "hello");
  EXPECT_STREQ(copy.GetString(), "jello");
  EXPECT_NE(copy.GetString(), original.GetString());

  // An unshared buffer is written in place.
  const char* before = copy.GetString();
  copy.GetBuffer()[1] = 'a';
  EXPECT_EQ(copy.GetString(), before);
  EXPECT_STREQ(copy.GetString(), "jallo");

  CQVString assigned;
  // Assignment shares the buffer as copying does. AssignCopy and MakeUnique instead give a private
  // buffer with the same text, and MakeUnique returns true here, where the buffer was shared.
  assigned = original;
  EXPECT_EQ(assigned.GetString(), original.GetString());
  CQVString deep;
  deep.AssignCopy(original);
  EXPECT_NE(deep.GetString(), original.GetString());
  EXPECT_STREQ(deep.GetString(), "hello");
  CQVString unique(original);
  EXPECT_TRUE(unique.MakeUnique());
  EXPECT_NE(unique.GetString(), original.GetString());
  EXPECT_STREQ(unique.GetString(), "hello");
}

TEST(QVString, SelfAssignmentKeepsTheText) {
  CQVString s("keep me");
  CQVString& alias = s;
  // Self-assignment, and assignment between two strings sharing one buffer, must keep the text. +=
  // with itself appends the text as it stood before the call, doubling it.
  s = alias;
  EXPECT_STREQ(s.GetString(), "keep me");
  CQVString copy(s);
  s = copy;
  copy = s;
  EXPECT_STREQ(s.GetString(), "keep me");
  s.AssignCopy(alias);
  EXPECT_STREQ(s.GetString(), "keep me");
  s += alias;
  EXPECT_STREQ(s.GetString(), "keep mekeep me");
}

TEST(QVString, TextWrittenThroughGetBufferCountsFromTheNextQuery) {
  CQVString s;
  ASSERT_TRUE(s.AllocBuffer(16));
  EXPECT_TRUE(s.IsEmpty());
  // AllocBuffer(16) leaves room for 16 characters plus the terminator, hence the 17 passed to
  // snprintf. The string reads as empty until then, and its length is taken from the terminator at
  // the next query, so a NUL written at index 4 makes the length 4.
  std::snprintf(s.GetBuffer(), 17, "%s", "0123456789abcdef");
  EXPECT_EQ(s.GetLength(), 16);
  EXPECT_EQ(s.GetAt(15), 'f');
  // GetAt returns 0 for any index outside 0 to length minus 1, including the terminator position
  // and negative indexes.
  EXPECT_EQ(s.GetAt(16), 0);
  EXPECT_EQ(s.GetAt(17), 0);
  EXPECT_EQ(s.GetAt(-1), 0);
  s.GetBuffer()[4] = 0;
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.Left(10), CQVString("0123"));
}

TEST(QVString, Concatenation) {
  CQVString a("ab");
  CQVString b("cd");
  CQVString empty;
  EXPECT_STREQ((a + b).GetString(), "abcd");
  EXPECT_STREQ(a.GetString(), "ab");
  EXPECT_STREQ(b.GetString(), "cd");
  // Adding an empty operand returns the other operand's buffer itself, not a copy.
  EXPECT_EQ((a + empty).GetString(), a.GetString());
  EXPECT_EQ((empty + b).GetString(), b.GetString());

  CQVString target;
  target += b;  // an empty string becomes a shared copy
  EXPECT_EQ(target.GetString(), b.GetString());
  target += empty;
  EXPECT_EQ(target.GetString(), b.GetString());
  // target shares b's buffer here, so appending gives target a new buffer and b keeps "cd".
  target += a;
  EXPECT_STREQ(target.GetString(), "cdab");
  EXPECT_STREQ(b.GetString(), "cd");

  // Length counts bytes: the two-byte character plus the appended backslash gives 3.
  CQVString text(kHyou);
  text += "\\";
  EXPECT_EQ(text.GetLength(), 3);
}

TEST(QVString, AppendingKeepsTheTokenCursor) {
  CQVString s("a b");
  EXPECT_STREQ(s.GetFirstToken(" ").GetString(), "a");
  // The cursor stays just after "a", so the walk goes on to "b" and then reaches the newly
  // appended "c".
  s += " c";
  EXPECT_STREQ(s.GetNextToken(" ").GetString(), "b");
  EXPECT_STREQ(s.GetNextToken(" ").GetString(), "c");
  EXPECT_TRUE(s.GetNextToken(" ").IsEmpty());
}

TEST(QVString, ChangingOperationsResetTheCursors) {
  CQVString s("a b c");
  EXPECT_STREQ(s.GetFirstToken(" ").GetString(), "a");
  // MakeUpper, Format and Replace each restart the token cursor. GetNextToken then returns the
  // first token of the changed text, not the second.
  s.MakeUpper();
  EXPECT_STREQ(s.GetNextToken(" ").GetString(), "A");
  s.Format("%s", "x y");
  EXPECT_STREQ(s.GetNextToken(" ").GetString(), "x");
  s.Replace("x", "z");
  EXPECT_STREQ(s.GetNextToken(" ").GetString(), "z");
}

TEST(QVString, Comparisons) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;
    bool less;
  };
  // Each row gives the expected == and <, and >= must be the negation of <. Comparison is
  // byte-wise and case-sensitive, so 'A' sorts before 'a', and a prefix sorts before the longer
  // string.
  const Case cases[] = {
      {"", "", true, false},           {"", "A", false, true},         {"A", "", false, false},
      {"A", "a", false, true},         {"a", "A", false, false},       {"ab", "abc", false, true},
      {"abc", "abc", true, false},     {"z", "\x81\x40", false, true},  // bytes compare unsigned: 0x81 sorts after 'z'
      {"\x81\x40", "z", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    CQVString left(c.left);
    CQVString right(c.right);
    EXPECT_EQ(left == right, c.equal);
    EXPECT_EQ(left < right, c.less);
    EXPECT_EQ(left >= right, !c.less);
  }
  CQVString shared("same");
  CQVString copy(shared);
  EXPECT_TRUE(shared == copy);
}

TEST(QVString, EqualsNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(CQVString("BGM.FPK").EqualsNoCase("bgm.fpk"));
  EXPECT_TRUE(CQVString("").EqualsNoCase(""));
  EXPECT_FALSE(CQVString("bgm.fpk").EqualsNoCase("bgm2.fpk"));
  // Only single-byte ASCII letters fold, so the two double-byte letters stay different.
  EXPECT_FALSE(CQVString(kFullWidthB).EqualsNoCase(kFullWidthLowerB));
  // The second byte of a double-byte character is not a letter to fold.
  EXPECT_FALSE(CQVString("\x82\x61").EqualsNoCase("\x82\x41"));
  CQVString original("MiXeD");
  EXPECT_TRUE(original.EqualsNoCase("mixed"));
  // EqualsNoCase leaves the stored text unchanged.
  EXPECT_STREQ(original.GetString(), "MiXeD");
}

TEST(QVString, Substrings) {
  CQVString s("abcdef");
  struct Case {
    CQVString result;
    const char* expected;
  };
  // Left clamps its count to the range 0 to length. Mid treats a negative start as 0 and gives
  // empty for a start at or past the end or for a count of zero or less. A count past the end
  // stops at the end, so Mid(4, 10) on "abcdef" gives "ef".
  const Case cases[] = {
      {s.Left(0), ""},    {s.Left(3), "abc"},    {s.Left(6), "abcdef"}, {s.Left(99), "abcdef"},
      {s.Left(-1), ""},   {s.Mid(0), "abcdef"},  {s.Mid(4), "ef"},      {s.Mid(6), ""},
      {s.Mid(9), ""},     {s.Mid(-2), "abcdef"}, {s.Mid(1, 2), "bc"},   {s.Mid(1, 0), ""},
      {s.Mid(1, -3), ""}, {s.Mid(4, 10), "ef"},  {s.Mid(7, 2), ""},     {CQVString().Left(3), ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.result.GetString(), c.expected);
  EXPECT_EQ(s.Left(6).GetString(), s.GetString());  // the whole text is shared, not copied
}

TEST(QVString, FindStepsOverDoubleByteCharacters) {
  std::string hyou_lf = std::string(kHyou) + "\n";
  // Find returns a byte offset. The lead byte makes it step over both bytes of kHyou, so '\n' is
  // found at 2.
  EXPECT_EQ(CQVString(hyou_lf.c_str()).Find('\n'), 2);
  // '\' as the second byte of a character is not found; the real one after it is.
  std::string text = std::string("a") + kHyou + "\\b";
  CQVString s(text.c_str());
  // The bytes are a at 0, the character at 1 and 2, a real backslash at 3, and b at 4. Substring
  // search also starts only at character boundaries.
  EXPECT_EQ(s.Find('\\'), 3);
  EXPECT_EQ(s.Find("\\b"), 3);
  EXPECT_EQ(s.Find('b', 4), 4);
  EXPECT_EQ(s.Find('a', 1), -1);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(CQVString("").Find('a'), -1);
  EXPECT_EQ(CQVString("").Find("a"), -1);
  // An empty or null needle, or a needle longer than the text, gives -1. A start offset skips
  // earlier matches, so "bc" from 2 in "abcabc" is found at 4.
  EXPECT_EQ(s.Find(""), -1);
  EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(CQVString("abcabc").Find("bc", 2), 4);
  EXPECT_EQ(CQVString("abc").Find("abcd"), -1);
  std::string at_sign = std::string(kFullWidthSpace) + "@";
  EXPECT_EQ(CQVString(at_sign.c_str()).Find('@'), 2);
}

TEST(QVString, Replace) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    int32_t count;
    const char* result;
  };
  const std::string hyou_twice = std::string(kHyou) + "\\" + kHyou;
  const std::string hyou_slash = std::string(kHyou) + "/" + kHyou;
  // Replace returns how many matches it replaced. Matches do not overlap, so "aaa" gives one
  // replacement, "ba". A null or empty replacement deletes, and an empty search string changes
  // nothing. The copy taken before each call keeps the old text. In the last row only the lone
  // backslash between the two characters changes.
  const Case cases[] = {
      {"abab", "ab", "x", 2, "xx"},
      {"aaa", "aa", "b", 1, "ba"},
      {"a.b.c", ".", "", 2, "abc"},
      {"a.b.c", ".", nullptr, 2, "abc"},
      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
      {"", "a", "b", 0, ""},
      {"x", "x", "longer", 1, "longer"},
      {hyou_twice.c_str(), "\\", "/", 1, hyou_slash.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CQVString s(c.text);
    CQVString other(s);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count);
    EXPECT_STREQ(s.GetString(), c.result);
    EXPECT_STREQ(other.GetString(), c.text);
  }
}

TEST(QVString, LineWalk) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // The walk yields no empty line after a final break: "a\n" walks as one line, although
  // GetLineCount gives 2. A CR LF break drops both bytes, but a lone CR stays.
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\rb\nc", {"a\rb", "c"}},  // a lone CR stays in the line
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CQVString s(c.text);
    EXPECT_EQ(WalkLines(s), c.lines);
    // Once the walk is over, GetNextLine keeps returning empty and the end flag stays set.
    EXPECT_TRUE(s.GetNextLine().IsEmpty());
    EXPECT_TRUE(s.IsEndOfLines());
  }
}

TEST(QVString, LineCountAndSpans) {
  struct Case {
    std::string text;
    int32_t count;
    std::vector<std::pair<int32_t, int32_t>> spans;
  };
  // Each span is a line's offset and length without its break. For "ab\r\ncd" the second line
  // starts at 4, after the two-byte break. The count is the number of breaks plus one.
  const Case cases[] = {
      {"", 1, {}},
      {"a\n", 2, {{0, 1}, {2, 0}}},
      {"ab\r\ncd", 2, {{0, 2}, {4, 2}}},
      {"a\n\nb", 3, {{0, 1}, {2, 0}, {3, 1}}},
      {"a\rb\n", 2, {{0, 3}, {4, 0}}},  // a lone CR is one of the line's bytes
      {std::string(kHyou) + "\nx", 2, {{0, 2}, {3, 1}}},
      {"ab\x95", 1, {{0, 3}}},  // a lead byte at the very end is one byte of the last line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CQVString s(c.text.c_str());
    EXPECT_EQ(s.GetLineCount(), c.count);
    // GetLineSpans returns how many entries it filled. For the empty text it fills none, although
    // the line count is 1.
    StringSpan spans[8];
    int32_t filled = s.GetLineSpans(8, spans);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (int32_t i = 0; i < filled; ++i) got.emplace_back(spans[i].offset, spans[i].length);
    EXPECT_EQ(got, c.spans);
  }
}

TEST(QVString, LineSpansStopAtTheGivenMaximum) {
  CQVString s("a\nb\nc\nd");
  // The -1 sentinels show that no entry past the given maximum is written. A maximum of zero or a
  // null array gives 0.
  StringSpan spans[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
  EXPECT_EQ(s.GetLineSpans(2, spans), 2);
  EXPECT_EQ(spans[1].offset, 2);
  EXPECT_EQ(spans[2].offset, -1);
  EXPECT_EQ(s.GetLineSpans(0, spans), 0);
  EXPECT_EQ(s.GetLineSpans(3, nullptr), 0);
}

TEST(QVString, Tokens) {
  struct Case {
    std::string text;
    std::string delimiters;
    std::vector<std::string> tokens;
  };
  const std::string hyou = kHyou;
  const std::string wide_space = kFullWidthSpace;
  // Runs of delimiters and delimiters at either end yield no empty tokens, and an empty delimiter
  // set yields no tokens at all.
  const Case cases[] = {
      {"  ab  cd ", " \t", {"ab", "cd"}},
      {"ab\tcd", " \t", {"ab", "cd"}},
      {"a,,b,", ",", {"a", "b"}},
      {"abc", ",", {"abc"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"abc", "", {}},
      // '\' as a second byte does not split, a real '\' does.
      {"a" + hyou + "b\\c", "\\", {"a" + hyou + "b", "c"}},
      // A double-byte delimiter matches only itself, not a lone '@'.
      {"x" + wide_space + "y@z", wide_space, {"x", "y@z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CQVString s(c.text.c_str());
    EXPECT_EQ(WalkTokens(s, c.delimiters.c_str()), c.tokens);
  }
}

TEST(QVString, TokensEndWithEmptyResultsForever) {
  CQVString s("  ab  cd ");
  EXPECT_STREQ(s.GetFirstToken(" \t").GetString(), "ab");
  EXPECT_STREQ(s.GetNextToken(" \t").GetString(), "cd");
  // Once the tokens are used up, every further call returns empty.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.GetNextToken(" \t").IsEmpty());
}

TEST(QVString, Format) {
  CQVString s("old");
  // Format returns the string itself, so calls can chain. An empty format gives an empty string
  // and extra arguments are ignored. Output is cut at 1023 characters, so the 3000-character
  // argument still succeeds, only shortened.
  EXPECT_STREQ(s.Format("%s%03d", "cg", 7).GetString(), "cg007");
  const char* empty_format = "";
  EXPECT_TRUE(s.Format(empty_format, 12, "x").IsEmpty());
  s = "old";
  EXPECT_TRUE(s.Format("%s", "").IsEmpty());
  std::string long_text(3000, 'x');
  s.Format("%s", long_text.c_str());
  EXPECT_EQ(s.GetLength(), 1023);
}

TEST(QVString, CaseChangesSkipDoubleByteCharacters) {
  std::string mixed = std::string("aB") + kFullWidthB + "z";
  CQVString upper(mixed.c_str());
  CQVString shared(upper);
  // shared still holds the buffer, so MakeUpper copies before changing. kFullWidthB is skipped
  // whole, even though its second byte is 'a'.
  upper.MakeUpper();
  EXPECT_EQ(std::string(upper.GetString()), std::string("AB") + kFullWidthB + "Z");
  EXPECT_EQ(std::string(shared.GetString()), mixed);
  CQVString lower(mixed.c_str());
  lower.MakeLower();
  EXPECT_EQ(std::string(lower.GetString()), std::string("ab") + kFullWidthB + "z");
  CQVString high("\xC0\xE9");  // single-byte katakana and other high bytes never change
  high.MakeLower();
  high.MakeUpper();
  EXPECT_STREQ(high.GetString(), "\xC0\xE9");
}

TEST(QVString, Trim) {
  struct Case {
    std::string text;
    std::string set;
    std::string result;
  };
  const std::string hyou = kHyou;
  const std::string wide_space = kFullWidthSpace;
  // Trim strips characters of the set from both ends, in place, and leaves the earlier copy alone.
  // A double-byte set entry matches only that whole character, and a second byte never matches a
  // single-byte entry.
  const Case cases[] = {
      {" \t\n \n", " \t\n", ""},
      {"  " + hyou + hyou + " ", " ", hyou + hyou},
      {"  a b  ", " ", "a b"},
      {"", " ", ""},
      {"abc", "", "abc"},
      {hyou, "\\", hyou},  // the second byte '\' is not a lone '\'
      {wide_space + "x" + wide_space + " ", wide_space + " ", "x"},
      {"@x@", wide_space, "@x@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CQVString s(c.text.c_str());
    CQVString copy(s);
    EXPECT_EQ(std::string(s.Trim(c.set.c_str()).GetString()), c.result);
    EXPECT_EQ(s.GetLength(), static_cast<int32_t>(c.result.size()));
    EXPECT_EQ(std::string(copy.GetString()), c.text);
  }
}

// Copies made and dropped on two threads at once must neither free the shared buffer early nor leak it
// (the sanitizer build catches both).
TEST(QVString, ReferenceCountsSurviveTwoThreads) {
  // Both the spawned thread and the test thread run churn on the same string. Each iteration takes
  // and drops two references to its buffer, so the count rises and falls from both threads at
  // once.
  CQVString shared("texture-name.kg");
  auto churn = [&shared] {
    for (int i = 0; i < 200000; ++i) {
      CQVString copy(shared);
      CQVString other;
      other = copy;
      if (other.GetAt(0) != 't') std::abort();
    }
  };
  std::thread render(churn);
  churn();
  render.join();
  CQVString last(shared);
  EXPECT_EQ(last.GetString(), shared.GetString());
  // last still shares the buffer after the churn, so this write must copy first and leave shared
  // unchanged.
  last.GetBuffer()[0] = 'T';
  EXPECT_STREQ(shared.GetString(), "texture-name.kg");
}

}  // namespace
