// Why the game's last file write failed: the engine's own file calls answer only yes or no, and a
// front end that runs the game (the headless player) tells the reason once the run is over.
#pragma once

#include <string>

namespace plat {

// The system's text for the error of the last write or flush of a File that failed ("file too
// large" past the file-size limit, "no space left on device"), cleared by the call; empty when
// none failed since the last call. `path` (optional) gets the host path of the file it was
// written to (empty when unknown).
std::string TakeFileWriteFailure(std::string* path = nullptr);
// The system's text for an error number, starting in lower case to follow a colon in a message.
std::string ErrorText(int error_number);
// Records the error number of a failed write (the atomic writer's steps) and, when given, the file
// it was for; safe in a signal handler.
void NoteFileWriteFailure(int error_number, const char* path = nullptr);

}  // namespace plat
