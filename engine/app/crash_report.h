// The crash report: on a fatal fault the processor state, the top of the stack and the chain of
// stack frames are appended to "tobidump.txt", the user is told in a box shown by a separate
// process, and the program ends. Everything here runs inside the signal handler, so it formats
// its own text and calls only async-signal-safe operations.
#pragma once

#include "platform/system/crash_signals.h"

// Opens (or creates) the report and writes the header line.
void OpenCrashDump(const char* product);
void WriteCrashDump(const plat::CrashContext& context);
// Nothing when the report is not open.
void WriteDumpText(const char* text);
void CloseCrashDump();

// Installs the fatal-signal handler that writes the report; box_argv is the program that shows
// the box (kept by the caller for the life of the process).
bool InstallCrashReport(const char* const* box_argv);
// The folder the report goes to (the working folder when null or empty) and the one it goes to
// when that cannot take it; system paths.
void SetCrashDumpFolders(const char* current, const char* fallback);

// The box the helper process shows; answers the exit status of the helper.
int ShowCrashBox();

// The report's file name, in the working folder or the save folder.
inline constexpr char kCrashReportName[] = "tobidump.txt";

// The helper's command-line switch.
inline constexpr char kCrashBoxSwitch[] = "--crash-box";
