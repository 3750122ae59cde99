/*
 * Reads values from .ini-style settings files: FindValue loads the whole file on each call, drops
 * a UTF-8 byte-order mark and scans line by line, tracking whether the last section header
 * matched; GetPrivateProfileString and GetPrivateProfileInt both call it and fall back to their
 * defaults when it finds nothing.
 */
#include "platform/system/profile_file.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/file.h"

namespace plat {
namespace {

// A settings file holds a few hundred bytes; one far past this is damaged or no settings file.
constexpr uint64_t kMaxProfileFileSize = 256 << 10;

// Only spaces, tabs and CR are dropped; dropping CR lets lines ending in CR LF match.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first, so a key that is only a prefix of another never matches.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Finds the key's value; false when the file, the section or the key is missing.
bool FindValue(const char* section, const char* key, const char* file, std::string* value) {
  if (section == nullptr || key == nullptr || file == nullptr) return false;
  std::string text;
  if (ReadWholeFile(file, kMaxProfileFileSize, &text) != HostRead::kOk) return false;
  std::string_view all(text);
  if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
  const std::string_view want_section = Trim(section);
  const std::string_view want_key = Trim(key);
  bool in_section = false;
  while (!all.empty()) {
    size_t nl = all.find('\n');
    std::string_view line = Trim(all.substr(0, nl));
    // A last line without a newline is taken whole and ends the loop.
    all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' ends the current section, so keys after "[Main" are skipped until the
      // next valid header.
      in_section = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), want_section);
      continue;
    }
    if (!in_section) continue;
    size_t eq = line.find('=');
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    if (eq == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, eq)), want_key)) continue;
    std::string_view v = Trim(line.substr(eq + 1));
    // Quotes go only when both ends match: "'x'" becomes x, but "'x\"" stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    // The file is text: a NUL byte ends the value.
    value->assign(v.substr(0, v.find('\0')));
    return true;
  }
  return false;
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                                 uint32_t size, const char* file) {
  if (buffer == nullptr || size == 0) return 0;
  std::string value;
  if (!FindValue(section, key, file, &value)) {
    std::string_view d = default_value != nullptr ? std::string_view(default_value) : std::string_view();
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    value.assign(d);
  }
  // With size 4 and value "hello", n is 3: the buffer gets "hel" and a NUL, and 3 is returned.
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<uint32_t>(n);
}

uint32_t GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file) {
  std::string value;
  // A negative default is returned as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
  if (!FindValue(section, key, file, &value) || value.empty()) return static_cast<uint32_t>(default_value);
  size_t i = 0;
  bool negative = false;
  if (value[0] == '-' || value[0] == '+') {
    negative = value[0] == '-';
    i = 1;
  }
  uint32_t result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10u + static_cast<uint32_t>(value[i] - '0');
  }
  // Negation is done unsigned: "-5" gives 4294967291, the bit pattern of -5; "12ab" gives 12, and
  // "-" alone gives 0.
  return negative ? 0u - result : result;
}

}  // namespace plat
