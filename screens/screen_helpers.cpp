// The screens' shared mechanics.
#include "screens/screen_helpers.h"

#include "engine/app/morvane.h"
#include "platform/input/input.h"

void MovePointerTo(CMorvane& app, ScreenPoint point) {
  const plat::GfxPoint client = app.GetD3D().GameToClient(point.x, point.y);
  plat::WarpInputCursor(app.GetMainWnd().GetSafeHwnd(), client.x, client.y);
}

bool StepKeyboardCursor(CMorvane& app, std::span<const ScreenPoint> points, int32_t* cursor) {
  const int32_t count = static_cast<int32_t>(points.size());
  if (count == 0) return false;
  int32_t next = *cursor;
  if (app.IsPressed(INPUT_UP)) {
    next = next <= 0 ? count - 1 : next - 1;
  } else if (app.IsPressed(INPUT_DOWN)) {
    next = next < 0 || next >= count - 1 ? 0 : next + 1;
  } else {
    return false;
  }
  *cursor = next;
  MovePointerTo(app, points[static_cast<size_t>(next)]);
  return true;
}
