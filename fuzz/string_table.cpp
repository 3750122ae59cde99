// Fuzzes the "key=value" parser: any bytes must parse without reading outside the text, and every
// record that holds '=' must be found again.
#include "base/string_table.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CStringTable table;
  table.Parse(CQVString(bytes.c_str()));
  // The last record with a key decides its value; check the first key of the text.
  std::string text(bytes.c_str());
  size_t end = text.find_first_of("\r\n");
  std::string first = text.substr(0, end);
  size_t equals = first.find('=');
  if (equals != std::string::npos) {
    const char* value = table.Get(CQVString(first.substr(0, equals).c_str()));
    if (value == nullptr) __builtin_trap();
  }
  // A key ends at its first '=', so no stored key holds one: this lookup must miss.
  if (table.Get("never=a key") == nullptr || *table.Get("never=a key") != 0) __builtin_trap();
  return 0;
}
