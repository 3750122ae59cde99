// Every text the system shows is written once, as escaped Shift-JIS bytes in a texts header of
// its area: a string literal with raw non-ASCII bytes in the engine's sources is a text in the
// wrong encoding (it would show as garbage in a box). Comments may hold the readable form. Trace
// lines (the arguments of DebugTrace) go nowhere in this build and are left as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_dirs.h"

namespace {

// "file:line: literal" for each raw non-ASCII string or character literal outside comments.
std::vector<std::string> RawLiterals(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string s = buffer.str();
  std::vector<std::string> found;
  int trace_depth = -1;  // parenthesis depth inside a DebugTrace call, -1 outside
  int depth = 0;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? s.size() : end + 2;
      continue;
    }
    const char c = s[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      const std::string literal = s.substr(i, j + 1 - i);
      bool raw = false;
      for (unsigned char b : literal) raw = raw || b >= 0x80;
      if (raw && trace_depth < 0) {
        const auto line = std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i), '\n') + 1;
        found.push_back(file.string() + ":" + std::to_string(line) + ": " + literal);
      }
      i = j + 1;
      continue;
    }
    if (s.compare(i, 11, "DebugTrace(") == 0) {
      trace_depth = depth;
      ++depth;
      i += 11;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == trace_depth) trace_depth = -1;
    ++i;
  }
  return found;
}

TEST(SourceTexts, NoRawNonAsciiStringLiteralInTheEngine) {
  std::vector<std::string> found;
  for (const char* area : {"base", "media", "engine", "screens"}) {
    const std::filesystem::path root = std::filesystem::path(testing_support::SourceDir()) / area;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      for (std::string& f : RawLiterals(entry.path())) found.push_back(std::move(f));
    }
  }
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << "texts belong in a texts header as escaped Shift-JIS:\n" << list;
}

}  // namespace
