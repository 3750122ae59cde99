// Archive-backed vorbisfile callbacks.
#include "media/sound/ogg_io.h"

#include <cstdint>
#include <limits>

#include "base/fpk.h"
#include "media/sound/ogg_lock.h"

namespace {

// The reader takes a 32-bit count, so vorbisfile's item size and count are turned into one byte
// count that fits in an int32_t.
size_t ReadMember(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  // The reader takes a 32-bit count; larger requests are cut to what it can give in one call.
  size_t bytes = count <= std::numeric_limits<int32_t>::max() / size ? size * count : 0;
  // An oversized request is cut to the most whole items that fit, e.g. size 4 gives 2147483647 / 4
  // * 4 = 2147483644 bytes.
  if (bytes == 0) bytes = static_cast<size_t>(std::numeric_limits<int32_t>::max()) / size * size;
  const int32_t got = static_cast<CFPK*>(source)->Read(ptr, static_cast<int32_t>(bytes));
  if (got < 0) return static_cast<size_t>(static_cast<long>(got));
  // Only whole items are reported: 10 bytes read with size 4 returns 2.
  return static_cast<size_t>(got) / size;
}

int SeekMember(void* source, ogg_int64_t offset, int origin) {
  // Origins 0 to 2 are the stdio set, current and end values that vorbisfile passes.
  if (origin < 0 || origin > 2) return -1;
  // Offsets outside int32_t are refused, as the reader's Seek takes 32 bits; note it takes the
  // origin first.
  if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max()) return -1;
  return static_cast<CFPK*>(source)->Seek(origin, static_cast<int32_t>(offset)) ? 0 : -1;
}

// vorbisfile calls this from ov_clear, so the reader is closed and deleted along with the decoder.
int CloseMember(void* source) {
  auto* fpk = static_cast<CFPK*>(source);
  fpk->Close();
  fpk->Delete();
  return 0;
}

long TellMember(void* source) {
  return static_cast<CFPK*>(source)->GetFilePosition();
}

// Each locked wrapper holds OGG_CriticalSection for the whole archive call, so one stream thread's
// read cannot interleave with another's.
size_t ReadMemberLocked(void* ptr, size_t size, size_t count, void* source) {
  std::lock_guard<OggCriticalSection> lock(OGG_CriticalSection);
  return ReadMember(ptr, size, count, source);
}

int SeekMemberLocked(void* source, ogg_int64_t offset, int origin) {
  std::lock_guard<OggCriticalSection> lock(OGG_CriticalSection);
  return SeekMember(source, offset, origin);
}

int CloseMemberLocked(void* source) {
  std::lock_guard<OggCriticalSection> lock(OGG_CriticalSection);
  return CloseMember(source);
}

long TellMemberLocked(void* source) {
  std::lock_guard<OggCriticalSection> lock(OGG_CriticalSection);
  return TellMember(source);
}

}  // namespace

const ov_callbacks kOggArchiveCallbacks = {ReadMember, SeekMember, CloseMember, TellMember};
const ov_callbacks kOggArchiveCallbacksLocked = {ReadMemberLocked, SeekMemberLocked, CloseMemberLocked,
                                                 TellMemberLocked};
