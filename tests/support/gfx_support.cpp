/*
 * Sets the X8R8G8B8 display mode, requires at least one adapter, then creates the device on
 * adapter 0.
 */
#include "tests/support/gfx_support.h"

namespace testing_support {

bool CreateTestDevice(CD3D9* d3d, int32_t w, int32_t h, bool windowed) {
  if (d3d->SetDisplayMode(w, h, plat::kFmtX8R8G8B8) != 0) return false;
  if (d3d->EnumAdapters() < 1) return false;
  return d3d->CreateDevice(0, windowed, 1);
}

}  // namespace testing_support
