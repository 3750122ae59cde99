// The vorbisfile callbacks that read an Ogg member through the archive reader (the data source is
// a CFPK with the member open). The locked set holds OGG_CriticalSection around every archive call.
#pragma once

// The library's own stdio callbacks are not used.
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

extern const ov_callbacks kOggArchiveCallbacks;
extern const ov_callbacks kOggArchiveCallbacksLocked;
