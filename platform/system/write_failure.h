// Why the game's last file write failed: the engine's own file calls answer only yes or no, and a
// front end that runs the game (the headless player) tells the reason once the run is over.
#pragma once

#include <string>

namespace plat {

// The system's text for the error of the last write or flush of a File that failed ("file too
// large" past the file-size limit, "no space left on device"), cleared by the call; empty when
// none failed since the last call.
std::string TakeFileWriteFailure();
// Records the error number of a failed write (the atomic writer's steps); safe in a signal handler.
void NoteFileWriteFailure(int error_number);

}  // namespace plat
