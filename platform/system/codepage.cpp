// iconv behind the code page 932 helpers. The lead-byte table is asked of iconv once: a byte that
// iconv reports as an incomplete sequence on its own begins a two-byte character.
#include "platform/system/codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace plat {
namespace {

constexpr const char* kCp932 = "CP932";

bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  out->clear();
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  result.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = result.data();
  size_t dst_left = result.size();
  size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  bool ok = r != static_cast<size_t>(-1) && src_left == 0;
  if (ok) {
    ok = ::iconv(cd, nullptr, nullptr, &dst, &dst_left) != static_cast<size_t>(-1);
  }
  ::iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - dst_left);
  *out = std::move(result);
  return true;
}

std::array<bool, 256> BuildLeadTable() {
  std::array<bool, 256> table{};
  iconv_t cd = ::iconv_open("UTF-8", kCp932);
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int b = 0x80; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char outbuf[16];
    char* src = in;
    size_t src_left = 1;
    char* dst = outbuf;
    size_t dst_left = sizeof outbuf;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
    table[b] = (r == static_cast<size_t>(-1) && errno == EINVAL);
  }
  ::iconv_close(cd);
  return table;
}

}  // namespace

bool IsDBCSLeadByte(unsigned char byte) {
  static const std::array<bool, 256> table = BuildLeadTable();
  return table[byte];
}

bool Cp932ToUtf8(std::string_view in, std::string* out) {
  return Convert("UTF-8", kCp932, in, out);
}

bool Utf8ToCp932(std::string_view in, std::string* out) {
  return Convert(kCp932, "UTF-8", in, out);
}

std::string Cp932ToUtf8Lenient(std::string_view in) {
  bool ascii = true;
  for (char c : in) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(in);
  std::string out;
  if (Cp932ToUtf8(in, &out)) return out;
  return std::string(in);
}

std::string Cp932ToUtf8Replacing(std::string_view in) {
  std::string out;
  if (Cp932ToUtf8(in, &out)) return out;
  out.clear();
  constexpr char kReplacement[] = "\xEF\xBF\xBD";
  // Character by character: a lead byte takes its trail byte along unless that is ASCII, which
  // then stands on its own (a cut character must not swallow the quote or letter after it).
  std::string piece;
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    size_t length = IsDBCSLeadByte(c) && i + 1 < in.size() ? 2 : 1;
    if (Cp932ToUtf8(in.substr(i, length), &piece)) {
      out += piece;
    } else {
      out += kReplacement;
      if (length == 2 && static_cast<unsigned char>(in[i + 1]) < 0x80) length = 1;
    }
    i += length;
  }
  return out;
}

}  // namespace plat
