// Watches the display connection for input, so the display thread can sleep until the display
// has something to say instead of waking every few milliseconds to ask. A thread of its own waits
// on the connection's socket (it makes no display call); once armed it reports the first input
// and waits to be armed again, which the display thread does after it has read everything.
#pragma once

namespace plat {

// Starts watching the connection of the display that `sdl_window` is on; `readable` is called
// from the watching thread. False when the display's kind gives no connection to watch (then the
// display must be polled).
bool StartDisplayWatch(void* sdl_window, void (*readable)());
bool IsDisplayWatched();
// After the display thread read what the display sent: report the next input.
void ArmDisplayWatch();
// Before the display closes: the watcher of its connection ends (at once when it waits to be
// armed, else when the connection's socket next stirs, without reporting it).
void StopDisplayWatch();

}  // namespace plat
