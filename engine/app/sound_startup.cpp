// Sound start-up: the sound device on the main window, with hardware buffers unless the settings
// ask for emulation.
#include "engine/app/morvane.h"

// Volumes are 0..100 and reach the channels through the decibel table; every sound operation runs
// on the main thread.
bool CMorvane::InitSound() {
  return sound_.sound_device.Create(plat::GetNativeWindowHandle(main_wnd_.GetSafeHwnd()), !scenario_.ini_config.dsemu);
}
