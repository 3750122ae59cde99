// The application object's once-a-frame use of the button manager.
#include "engine/app/morvane.h"

int32_t CMorvane::UpdateButtons() {
  const plat::Point client = mouse_.GetCursorPoint();
  const plat::GfxPoint game = d3d_.ClientToGame(client.x, client.y);
  const bool held = (input_current_ & (kInputMouse0 | kInputMesPg)) != 0;
  button_manager_.Update(GetFrameCount(), game.x, game.y, held);
  return button_manager_.GetClickedId();
}
