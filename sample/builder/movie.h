// The sample game's movie, drawn here and encoded by the engine's own movie writer.
#pragma once

#include <string>

namespace sample {

// The ending's credits rolling over a night of falling petals, with music: an MPEG-1 file, or
// empty with a reason in `error`.
std::string EndingMovie(std::string* error);

}  // namespace sample
