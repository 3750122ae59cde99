/*
 * Shared cursor stepping and pointer moves for the screens: the step wraps at both ends, and the
 * move converts a game point to client coordinates before warping the pointer.
 */
#include "screens/screen_helpers.h"

#include "engine/app/morvane.h"
#include "platform/input/input.h"

namespace screens {

int32_t StepKeyboardCursor(int32_t cursor, int32_t count, bool up) {
  if (count <= 0) return -1;
  // With count 5: up from 0 or from -1 gives 4, and down from 4 gives 0.
  if (up) return cursor <= 0 || cursor > count ? count - 1 : cursor - 1;
  return cursor < 0 || cursor + 1 >= count ? 0 : cursor + 1;
}

void MovePointerToGamePoint(CMorvane& app, int32_t x, int32_t y) {
  const plat::GfxPoint client = app.GetD3D().GameToClient(x, y);
  plat::WarpInputCursor(app.GetMainWnd().GetSafeHwnd(), client.x, client.y);
}

}  // namespace screens
