// Sound start-up: the sound device on the main window, with hardware buffers unless the settings
// ask for emulation.
#include "engine/app/morvane.h"

bool CMorvane::InitSound() {
  return sound_.sound_device.Create(plat::GetNativeWindowHandle(main_wnd_.GetSafeHwnd()), !scenario_.ini_config.dsemu);
}
