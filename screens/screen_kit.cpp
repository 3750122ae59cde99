// The mechanics the screens share.
#include "screens/screen_kit.h"

#include "engine/app/morvane.h"

namespace screen_kit {

// The game point is converted to client and then to screen coordinates, because the system cursor
// is placed in screen space. The (2, 2) offset keeps the pointer inside the button at that point.
void WarpPointer(CMorvane& app, int32_t x, int32_t y) {
  const plat::GfxPoint client = app.Graphics().d3d.GameToClient(x, y);
  plat::Point p{client.x, client.y};
  app.GetMainWnd().ClientToScreen(&p);
  plat::SetCursorPos(p.x + 2, p.y + 2);
}

// While the window holds the capture, the mouse events still reach it with the pointer outside.
// Each hold needs a matching release.
void HoldPointer(CMorvane& app, bool hold) {
  if (hold) {
    app.GetMainWnd().SetCapture();
  } else {
    app.GetMainWnd().ReleaseCapture();
  }
}

bool KeyboardCursor::Update(CMorvane& app, std::span<const ScreenPoint> points) {
  if (points.empty()) return false;
  int32_t i = index_;
  if (app.IsPressed(INPUT_UP)) --i;
  if (app.IsPressed(INPUT_DOWN)) ++i;
  // With no key pressed, or up and down together, the cursor and the pointer stay put. From -1, up
  // gives the last point and down gives the first.
  if (i == index_) return false;
  const int32_t last = static_cast<int32_t>(points.size()) - 1;
  if (i < 0) i = last;
  if (i > last) i = 0;
  index_ = i;
  WarpPointer(app, points[i].x, points[i].y);
  return true;
}

void Ask(CMorvane& app, int32_t prompt) {
  app.StartConfirm(prompt);
}

bool AnsweredYes(const CMorvane& app) {
  return app.GetConfirmResult() == 1;
}

void LeaveScreen(CMorvane& app, SpriteHandleTable& handles, std::initializer_list<int32_t> textures, int32_t& sub_state,
                 int32_t next_stage) {
  app.WaitRenderIdle();
  app.SetRenderSuspended(true);
  handles.FreeAll();
  app.Ui().button_manager.Pop();
  for (int32_t slot : textures) {
    if (CDD9Texture* texture = app.GetTexture(slot)) texture->Release();
  }
  // 0 is every screen's set-up sub-state, so the next entry starts over.
  sub_state = 0;
  if (next_stage != kBackToCaller) {
    app.SetStage(next_stage);
  } else {
    app.PopStage();
  }
}

}  // namespace screen_kit
