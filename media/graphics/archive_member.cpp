/*
 * Loads one archive member whole into a byte vector through CFPK, closing the member and the
 * archive before returning.
 */
#include "media/graphics/archive_member.h"

#include "base/fpk.h"

bool ReadArchiveMember(const char* member, const char* archive, std::vector<uint8_t>* out) {
  if (member == nullptr || out == nullptr) return false;
  out->clear();
  CFPK fpk;
  if (!fpk.Create(archive)) return false;
  bool ok = false;
  if (fpk.Open(member)) {
    const int32_t size = fpk.GetFileSize();
    if (size > 0 && size <= kMaxPictureFileBytes) {
      out->resize(static_cast<size_t>(size));
      ok = fpk.Read(out->data(), size) == size;
    }
    fpk.Close();
  }
  fpk.Delete();
  // A failed or short read leaves out empty, never partly filled.
  if (!ok) out->clear();
  return ok;
}
