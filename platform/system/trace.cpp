// The development trace on standard error.
#include "platform/system/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system/codepage.h"
#include "platform/system/env_switch.h"

namespace plat {
namespace {

std::atomic<int> g_trace{-1};  // -1: not decided yet
std::mutex g_write_mutex;

// The length of the well-formed UTF-8 sequence of two to four bytes at `p`, or 0.
size_t Utf8Length(const unsigned char* p, size_t left) {
  const unsigned char c = p[0];
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  if (n == 0 || n > left || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t n = Utf8Length(p + i, text.size() - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

bool TraceEnabled() {
  return EnvironmentSwitch("MORVANE_TRACE", g_trace);
}

void ClearTraceChoice() {
  g_trace.store(-1);
}

std::string TraceTextToUtf8(std::string_view text) {
  if (IsUtf8(text)) return std::string(text);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    // Shift-JIS names inside UTF-8 formats: the formats' characters take three bytes.
    const size_t n = Utf8Length(p + i, text.size() - i);
    if (n >= 3) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const size_t width = IsDBCSLeadByte(p[i]) && i + 1 < text.size() ? 2 : 1;
    std::string character;
    if (Cp932ToUtf8(text.substr(i, width), &character)) {
      out += character;
      i += width;
    } else {
      out += '?';
      ++i;  // a lead byte without its second byte leaves the byte after it to be read on its own
    }
  }
  return out;
}

void WriteTrace(std::string_view text) {
  if (!TraceEnabled() || text.empty()) return;
  std::string line = TraceTextToUtf8(text);
  if (line.back() != '\n') line += '\n';
  std::lock_guard<std::mutex> lock(g_write_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace plat
