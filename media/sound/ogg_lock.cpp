// The process-wide lock of the streamed Ogg players.
#include "media/sound/ogg_lock.h"

#include "base/debug_trace.h"

OggCriticalSection OGG_CriticalSection;

void OggCriticalSection::AddUser() {
  ++users_;
  DebugTrace("OGG_CriticalSection++ : %d\n", users_);
}

void OggCriticalSection::RemoveUser() {
  --users_;
  DebugTrace("OGG_CriticalSection-- : %d\n", users_);
}
