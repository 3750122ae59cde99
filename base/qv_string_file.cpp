// CQVString::LoadFromFile: a whole archive member (or plain file) as text. Kept apart from the string
// operations so that code using strings does not pull in the archive reader.
#include <algorithm>
#include <string>

#include "base/fpk.h"
#include "base/qv_string.h"
#include "platform/system/file.h"

namespace {

// The longest text the engine loads whole (a scene text, a table, the hit rectangles): far above
// any real one; a file or member past it is damaged, and reading it would hold gigabytes.
constexpr int32_t kMaxTextSize = 32 << 20;

// Reads exactly `size` bytes in pieces, so a member that claims more than it holds costs only the
// memory of what it really holds.
bool ReadExactly(CFPK& archive, int32_t size, std::string* out) {
  constexpr int32_t kPiece = 1 << 16;
  int32_t total = 0;
  while (total < size) {
    int32_t want = std::min(kPiece, size - total);
    out->resize(static_cast<size_t>(total) + static_cast<size_t>(want));
    int32_t got = archive.Read(out->data() + total, want);
    if (got <= 0 || got > want) return false;
    total += got;
  }
  out->resize(static_cast<size_t>(total));
  return true;
}

}  // namespace

bool CQVString::LoadFromFile(const char* member_name, const char* archive_name) {
  Empty();
  if (member_name == nullptr) return false;
  CFPK archive;
  if (!archive.Create(archive_name != nullptr ? archive_name : "")) return false;
  std::string bytes;
  bool read = false;
  if (archive.Open(member_name)) {
    int32_t size = archive.GetFileSize();
    if (size > kMaxTextSize) {
      plat::NoteReadFault(plat::MapPath(member_name), plat::HostReadReason(plat::HostRead::kTooLarge, kMaxTextSize));
    } else {
      read = size >= 0 && ReadExactly(archive, size, &bytes);
    }
    archive.Close();
  }
  archive.Delete();
  if (!read) return false;
  auto size = static_cast<int32_t>(bytes.size());
  TakeBuffer(NewBufferFrom(bytes.data(), size, size));
  ResetCursors();
  return true;
}
