// A system error's reason for the boxes; the system's own English words go to the trace only.
#include "base/error_reasons.h"

#include <cerrno>
#include <cstdio>

#include "base/reason_texts.h"
#include "platform/system/trace.h"
#include "platform/system/write_failure.h"

namespace reason_texts {

std::string ErrorReason(int error_number) {
  plat::WriteTrace("system error " + std::to_string(error_number) + ": " + plat::ErrorText(error_number));
  if (error_number == 0) return kUnknown;
  if (error_number == EISDIR) return kFolder;
  for (const ErrorReasonRow& row : kErrorReasons) {
    if (row.error_number == error_number) return row.text;
  }
  char text[64];
  std::snprintf(text, sizeof text, kUnknownError, error_number);
  return text;
}

}  // namespace reason_texts
