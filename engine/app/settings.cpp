// The [general] section of "Morvane.ini", read once at start-up and never written.
#include <strings.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/system/file.h"
#include "platform/system/profile_file.h"

namespace {

constexpr char kSettingsFile[] = "Morvane.ini";
constexpr char kGeneral[] = "general";

}  // namespace

// Drains the platform's queue of read faults and prints each path and reason pair to stderr only
// the first time the process sees it. The set and its mutex are static, so callers on several
// threads share one record. The count of files too many to name is printed every time a fault
// carries one, and this count is not de-duplicated.
void ReportPassedOverFile() {
  // A file read more than once (the settings file is read for its sections and its keys) is
  // named the first time.
  static std::mutex named_mutex;
  static std::set<std::pair<std::string, std::string>> named;
  plat::ReadFault fault;
  while (plat::TakeReadFault(&fault)) {
    std::lock_guard<std::mutex> lock(named_mutex);
    if (named.emplace(fault.path, fault.reason).second) {
      std::fprintf(stderr, "morvane: %s passed over: %s\n", fault.path.c_str(), fault.reason.c_str());
    }
    if (fault.more > 0) {
      std::fprintf(stderr, "morvane: %zu more file%s passed over, too many to name\n", fault.more,
                   fault.more == 1 ? "" : "s");
    }
  }
}

// The default is passed in as its own text, so a missing key reads back as the default. Any value
// other than "true" in some letter case, including "1" or "yes", reads as false.
bool ReadIniBool(const char* section, const char* key, bool default_value, const char* file) {
  char text[256] = {};
  plat::GetPrivateProfileString(section, key, default_value ? "true" : "false", text, sizeof text, file);
  return ::strcasecmp(text, "true") == 0;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the whole text as base-16 digits, most significant first: "1A" gives 1*16+10 = 26. Any
// other character answers -1, and null or empty text answers 0.
int32_t ParseHex(const char* text) {
  uint32_t value = 0;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    int digit = HexDigitValue(*p);
    if (digit < 0) return -1;
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

// Expects five dash-separated hex fields. The first three fill data1 to data3, the fourth gives
// two bytes and the fifth gives six, two characters each. Fields wider than their target are cast
// down, so extra leading digits are dropped rather than rejected. Answers `out` only when every
// field parses; otherwise answers null and leaves `out` unchanged.
Guid* ParseGuid(const char* text, Guid* out) {
  if (text == nullptr || out == nullptr) return nullptr;
  std::vector<std::string> fields(1);
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '-') {
      fields.emplace_back();
    } else {
      fields.back() += *p;
    }
  }
  if (fields.size() != 5) return nullptr;
  // Pairs of characters taken from a field; a field that is too short gives empty pairs (0).
  auto pair = [](const std::string& field, size_t index) {
    return index * 2 < field.size() ? field.substr(index * 2, 2) : std::string();
  };
  Guid g;
  int32_t v = ParseHex(fields[0].c_str());
  if (v == -1) return nullptr;
  g.data1 = static_cast<uint32_t>(v);
  if ((v = ParseHex(fields[1].c_str())) == -1) return nullptr;
  g.data2 = static_cast<uint16_t>(v);
  if ((v = ParseHex(fields[2].c_str())) == -1) return nullptr;
  g.data3 = static_cast<uint16_t>(v);
  // Field "1234" gives data4[0] = 0x12 and data4[1] = 0x34.
  for (size_t i = 0; i < 2; ++i) {
    if ((v = ParseHex(pair(fields[3], i).c_str())) == -1) return nullptr;
    g.data4[i] = static_cast<uint8_t>(v);
  }
  for (size_t i = 0; i < 6; ++i) {
    if ((v = ParseHex(pair(fields[4], i).c_str())) == -1) return nullptr;
    g.data4[2 + i] = static_cast<uint8_t>(v);
  }
  *out = g;
  return out;
}

// Starts from a default IniConfig, keeping only the install and save folders set before it, so
// every key the file lacks takes its default. The file is looked up in the install folder, or by
// its bare name when no folder is set. Always answers true.
bool CMorvane::LoadSettings() {
  IniConfig& c = scenario_.ini_config;
  const std::string install = c.install_folder;
  const std::string save = c.save_folder;
  c = IniConfig();
  c.install_folder = install;
  c.save_folder = save;

  const std::string path = install.empty() ? std::string(kSettingsFile) : install + "/" + kSettingsFile;
  const char* file = path.c_str();
  c.window = ReadIniBool(kGeneral, "window", c.window, file);
  // The key names emulation, the opposite of hardware_device, so both the default and the answer
  // are negated.
  c.hardware_device = !ReadIniBool(kGeneral, "ddemu", !c.hardware_device, file);
  c.use3d = ReadIniBool(kGeneral, "use3d", c.use3d, file);
  c.hicolor = ReadIniBool(kGeneral, "hicolor", c.hicolor, file);
  c.singletex = ReadIniBool(kGeneral, "singletex", c.singletex, file);
  c.singlelayer = ReadIniBool(kGeneral, "singlelayer", c.singlelayer, file);
  c.dsemu = ReadIniBool(kGeneral, "dsemu", c.dsemu, file);
  c.economy = ReadIniBool(kGeneral, "economy", c.economy, file);
  c.pool = ReadIniBool(kGeneral, "pool", c.pool, file);
  c.movelimit = ReadIniBool(kGeneral, "movelimit", c.movelimit, file);
  c.d3dxfont = ReadIniBool(kGeneral, "d3dxfont", c.d3dxfont, file);
  c.vmr9 = ReadIniBool(kGeneral, "vmr9", c.vmr9, file);
  c.useima = ReadIniBool(kGeneral, "useima", c.useima, file);
  c.quenlis = ReadIniBool(kGeneral, "quenlis", c.quenlis, file);
  c.copymethod = static_cast<int32_t>(plat::GetPrivateProfileInt(kGeneral, "copymethod", 0, file));

  char guid[64] = {};
  // "!" marks a missing key. Only a key that is present and parses as a GUID sets adapter_given; a
  // malformed one keeps the default adapter.
  plat::GetPrivateProfileString(kGeneral, "ddguid", "!", guid, sizeof guid, file);
  if (guid[0] != '!' && ParseGuid(guid, &c.adapter_identifier) != nullptr) c.adapter_given = true;
  // Faults from all the reads above are reported together, after the last read.
  ReportPassedOverFile();
  return true;
}
