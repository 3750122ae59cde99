/*
 * Serves one archive member as a seekable byte stream for the movie player. Open closes any
 * earlier member, then opens the reader on the new one and records its length. The object keeps
 * its own position, clips every read to the bytes left and moves the reader with it. The lock is
 * recursive because the player's Read takes it, then calls the four-argument Read, which takes it
 * again.
 */
#include "media/video/mem_stream.h"

#include <algorithm>

// A function-local static, so it is built on first call.
CMemStream& GetMovieStream() {
  static CMemStream stream;
  return stream;
}

CMemStream::~CMemStream() {
  Close();
}

bool CMemStream::Open(const char* member, const char* archive) {
  Close();
  if (!reader_.Create(archive)) return false;
  if (!reader_.Open(member)) {
    reader_.Delete();
    return false;
  }
  length_ = reader_.GetFileSize();
  position_ = 0;
  open_ = true;
  return true;
}

void CMemStream::Close() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  reader_.Close();
  reader_.Delete();
  open_ = false;
  length_ = position_ = 0;
}

int32_t CMemStream::SetPointer(int64_t position) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A position equal to the length is accepted as the end.
  if (position < 0 || position > length_) return kStreamFalse;
  position_ = position;
  reader_.Seek(0, static_cast<int32_t>(position));
  return kStreamOk;
}

int32_t CMemStream::Read(void* buffer, int32_t wanted, bool, int32_t* read) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // E.g. length 100, position 90 and wanted 32 read 10; a negative wanted reads 0.
  const int64_t count = std::max<int64_t>(0, std::min<int64_t>(wanted, length_ - position_));
  // The count reported is the clipped count; a short read of the archive leaves the rest as it was.
  if (count > 0) reader_.Read(buffer, static_cast<int32_t>(count));
  position_ += count;
  if (read != nullptr) *read = static_cast<int32_t>(count);
  return kStreamOk;
}

int64_t CMemStream::Size(int64_t* available) {
  if (available != nullptr) *available = length_;
  return length_;
}

int32_t CMemStream::Read(uint8_t* buffer, int32_t count) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  // A closed stream answers -1 rather than 0.
  if (!open_) return -1;
  int32_t got = 0;
  Read(static_cast<void*>(buffer), count, false, &got);
  return got;
}

bool CMemStream::SetPosition(int64_t position) {
  return SetPointer(position) == kStreamOk;
}
