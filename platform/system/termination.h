// The requests to end that the system sends a program (SIGTERM at logout or from `kill`, SIGINT
// from a terminal's Ctrl+C, SIGHUP when its terminal closes), turned into a call on an ordinary
// thread; and the file-size limit's signal, which must not end it.
#pragma once

namespace plat {

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread (and so in every thread it starts later:
// call it before any other thread exists) and starts a thread that waits for them and calls
// `on_request`. `on_request` answers whether the request was taken; while it is not (the program
// is still starting and may be waiting on anything), it is asked again. A request must have ended
// the program within 2 s of the main thread's own time after it came, its writes of the player's
// data left out: one still running then, taken or not (held up in a file or a library that never
// answers), is ended by the signal, as it would have been without the watcher, and standard error
// says so. A write of the player's data under way when the request comes, and the exit write
// (NoteExitWriteBegun to NoteExitWritten), run to their end however slow the disk, up to a guard
// of 60 s of them in all (MORVANE_WRITE_GUARD_MS may shorten it) that ends one that never returns.
// A request after one was made, or one while a crash report's box is up, ends the process so at
// once (the box too); standard error says when that gives up the exit write. False when the
// thread cannot be started.
bool WatchTerminationRequests(bool (*on_request)());

// The signal of the first request, once one came; 0 before.
int TerminationSignal();

// A write of the player's data (a save, the system data, the saves' deletion; a wait for the save
// folder's turn included) begins and has ended, called on the main thread (other threads' are not
// counted); one may hold another. The time between does not count against a request's limit: a
// save under way when it comes is made, then the exit write.
void NoteDataWriteBegun();
void NoteDataWriteEnded();
class DataWriteSpan {
 public:
  DataWriteSpan() { NoteDataWriteBegun(); }
  ~DataWriteSpan() { NoteDataWriteEnded(); }
  DataWriteSpan(const DataWriteSpan&) = delete;
  DataWriteSpan& operator=(const DataWriteSpan&) = delete;
};

// The program's way out begins its exit write (what it writes at the end, a wait for the save
// folder's turn included) and has made it, called on the main thread. The time between does not
// count against the request's limit: a disk that takes seconds to flush still gets the data.
void NoteExitWriteBegun();
// After this, an end by the signal gives up nothing (for what standard error says).
void NoteExitWritten();

// A write past the process's file-size limit (`ulimit -f`) then fails with an error, as on a full
// disk, instead of ending the program with SIGXFSZ: the writer reports it and keeps its old file.
void IgnoreFileSizeLimitSignal();

}  // namespace plat
