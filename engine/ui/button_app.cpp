// The application object's once-a-frame use of the button manager.
#include "engine/app/morvane.h"

// The per-frame hit test with the mouse pointer and the left button or the page key held; answers
// the id clicked on this frame, -1 none.
int32_t CMorvane::UpdateButtons() {
  const plat::Point client = input_.mouse.GetCursorPoint();
  const plat::GfxPoint game = graphics_.d3d.ClientToGame(client.x, client.y);
  const bool held = (input_.current & (kInputMouse0 | kInputMesPg)) != 0;
  ui_.button_manager.Update(GetFrameCount(), game.x, game.y, held);
  return ui_.button_manager.GetClickedId();
}
