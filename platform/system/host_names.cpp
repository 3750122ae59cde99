/*
 * Reads the host name and the effective user's login name (falling back to the USER variable),
 * converts each from UTF-8 to CP932 or keeps its bytes when that fails, and answers false only for
 * an empty name.
 */
#include "platform/system/host_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/codepage.h"

namespace plat {
namespace {

bool ToEngineText(const std::string& host, std::string* out) {
  if (host.empty()) {
    out->clear();
    return false;
  }
  if (!Utf8ToCp932(host, out)) *out = host;
  return true;
}

}  // namespace

bool GetComputerName(std::string* out) {
  char name[256] = {};
  // The buffer is zeroed and one byte short is passed, so a cut-off name still ends in NUL.
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = 0;
  return ToEngineText(name, out);
}

bool GetUserName(std::string* out) {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return ToEngineText(entry->pw_name, out);
  }
  const char* env = std::getenv("USER");
  return ToEngineText(env != nullptr ? env : "", out);
}

}  // namespace plat
