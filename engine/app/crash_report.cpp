// The crash report's writer. Text is built in fixed buffers with hand-made hexadecimal output:
// sprintf may take locks or allocate, which a signal handler must not.
#include "engine/app/crash_report.h"

#include <cstddef>
#include <cstdint>

#include "engine/app/texts.h"
#include "platform/system/atomic_file.h"
#include "platform/system/message_box.h"

namespace {

constexpr char kMakerMark[] = "[morvane]";
constexpr int kStackLines = 8;
constexpr int kWordsPerStackLine = 8;
constexpr int kMaxFrames = 80;
constexpr int kWordsPerFrame = 12;
constexpr int kCodeBytes = 8;
constexpr size_t kPathCapacity = 4096;

// Reports pile up in one file; an old one past this size is no report file, and is left alone.
constexpr uint64_t kMaxOldReports = 16u << 20;

// The report is written as every other file: the old reports and the new one under a temporary
// name, renamed over the old file once complete (never into a FIFO or device put in its place).
plat::AtomicFileWriter g_dump;

bool OpenReport(const char* path) {
  return g_dump.Begin(path) && g_dump.CopyExisting(kMaxOldReports);
}
// Empty: the name alone, relative to the process's working folder.
char g_current_path[kPathCapacity] = {};
char g_fallback_path[kPathCapacity] = {};

// A line under construction; text past the capacity is dropped.
class Line {
 public:
  Line& Text(const char* s) {
    while (*s != 0) Put(*s++);
    return *this;
  }
  Line& Hex(uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Put(kDigits[(value >> shift) & 0xF]);
    return *this;
  }
  Line& Decimal(unsigned value, int digits) {
    char reversed[12];
    int n = 0;
    do {
      reversed[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && n < 12);
    for (int i = n; i < digits; ++i) Put('0');
    while (n > 0) Put(reversed[--n]);
    return *this;
  }
  void Write() {
    buffer_[length_] = 0;
    WriteDumpText(buffer_);
    length_ = 0;
  }

 private:
  void Put(char c) {
    if (length_ + 1 < sizeof buffer_) buffer_[length_++] = c;
  }
  char buffer_[512];
  size_t length_ = 0;
};

size_t Length(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

void OnCrash(const plat::CrashContext& context) {
  OpenCrashDump(texts::kCrashProduct);
  WriteCrashDump(context);
  CloseCrashDump();
}

}  // namespace

void OpenCrashDump(const char* product) {
  if (g_dump.active()) return;
  if (!OpenReport(g_current_path[0] != 0 ? g_current_path : kCrashReportName) && g_fallback_path[0] != 0) {
    OpenReport(g_fallback_path);
  }
  if (!g_dump.active()) return;
  plat::CrashTime t{};
  plat::CrashLocalTime(&t);
  Line line;
  line.Text("============================= ")
      .Decimal(t.year % 100, 2)
      .Text("/")
      .Decimal(t.month, 2)
      .Text("/")
      .Decimal(t.day, 2)
      .Text(" ")
      .Decimal(t.hour, 2)
      .Text(":")
      .Decimal(t.minute, 2)
      .Text(":")
      .Decimal(t.second, 2)
      .Text(".")
      .Decimal(t.millisecond, 3)
      .Text(" ")
      .Text(kMakerMark)
      .Text(" ")
      .Text(product)
      .Text("\r\n")
      .Write();
}

void WriteCrashDump(const plat::CrashContext& context) {
  Line line;
  for (int i = 0; i < plat::kCrashRegisterCount; ++i) {
    if (i > 0) line.Text(" ");
    line.Text(plat::kCrashRegisterNames[i]).Text("=").Hex(context.registers[i], 16);
  }
  line.Text("\r\n").Write();

  WriteDumpText("Stack Dump\r\n");
  uint64_t p = context.stack_pointer;
  for (int i = 0; i < kStackLines; ++i) {
    uint64_t words[kWordsPerStackLine];
    if (!plat::CrashReadMemory(p, words, sizeof words)) break;
    for (int w = 0; w < kWordsPerStackLine; ++w) line.Text(w > 0 ? " " : "").Hex(words[w], 16);
    line.Text("\r\n").Write();
    p += sizeof words;
  }

  WriteDumpText(
      "FramePtr ReturnAd Param#01 Param#02 Param#03 Param#04 Param#05 Param#06 Param#07 Param#08 "
      "Param#09 Param#10 MachineCode\r\n");
  uint64_t frame = context.frame_pointer;
  for (int i = 0; i < kMaxFrames; ++i) {
    uint64_t words[kWordsPerFrame];
    if (!plat::CrashReadMemory(frame, words, sizeof words)) break;
    for (uint64_t word : words) line.Hex(word, 16).Text(" ");
    uint8_t code[kCodeBytes];
    if (plat::CrashReadMemory(words[1], code, sizeof code)) {
      for (int b = 0; b < kCodeBytes; ++b) line.Text(b > 0 ? " " : "").Hex(code[b], 2);
    }
    line.Text("\r\n").Write();
    frame = words[0];
  }
  WriteDumpText("\r\n");
}

void WriteDumpText(const char* text) {
  if (!g_dump.active() || text == nullptr) return;
  g_dump.Write(text, Length(text));
}

void CloseCrashDump() {
  if (!g_dump.active()) return;
  WriteDumpText("\r\n\r\n");
  g_dump.Commit();
}

bool InstallCrashReport(const char* const* box_argv) {
  return plat::InstallCrashHandler(&OnCrash, box_argv);
}

namespace {

void SetDumpPath(char* path, const char* folder) {
  path[0] = 0;
  if (folder == nullptr || folder[0] == 0) return;
  const size_t n = Length(folder);
  if (n + 1 + sizeof kCrashReportName > kPathCapacity) return;
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) path[at++] = folder[i];
  if (folder[n - 1] != '/') path[at++] = '/';
  for (size_t i = 0; i < sizeof kCrashReportName; ++i) path[at++] = kCrashReportName[i];
}

}  // namespace

void SetCrashDumpFolders(const char* current, const char* fallback) {
  SetDumpPath(g_current_path, current);
  SetDumpPath(g_fallback_path, fallback);
}

int ShowCrashBox() {
  plat::ShowMessageBox(texts::kCrashMessage, texts::kCrashCaption, plat::MessageBoxType::kOk);
  return 0;
}
