// Sound start-up: the sound device on the main window, with hardware buffers unless the settings
// ask for emulation.
#include "engine/app/morvane.h"

bool CMorvane::InitSound() {
  return sound_device_.Create(plat::GetNativeWindowHandle(main_wnd_.GetSafeHwnd()), !ini_config_.dsemu);
}
