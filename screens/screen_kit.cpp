// The mechanics the screens share.
#include "screens/screen_kit.h"

#include "engine/app/morvane.h"

namespace screen_kit {

int32_t AllocSpriteSlot(CMorvane& app, int32_t bank) {
  return app.AllocSprite(bank, 0);
}

void FreeSpriteSlot(CMorvane& app, int32_t bank, int32_t index) {
  app.FreeSprite(index, bank);
}

SpriteSlot* SpriteOf(CMorvane& app, int32_t bank, int32_t index) {
  return app.GetSprite(bank, index);
}

void StartAlphaFade(SpriteSlot* sprite, int32_t from, int32_t to, uint32_t start, uint32_t frames) {
  if (sprite == nullptr) return;
  if (frames == 0) {
    sprite->alpha = sprite->alpha_end = to;
    sprite->motion_flags &= ~kMotionAlpha;
    return;
  }
  sprite->alpha = from;
  sprite->alpha_end = to;
  sprite->motion_flags |= kMotionAlpha;
  sprite->motion_start = start;
  sprite->motion_end = start + frames;
}

int32_t FadeValue(int32_t from, int32_t to, uint32_t start, uint32_t frames, uint32_t now) {
  const uint32_t elapsed = now - start;
  if (frames == 0 || static_cast<int32_t>(elapsed) >= static_cast<int32_t>(frames)) return to;
  if (static_cast<int32_t>(elapsed) <= 0) return from;
  return from + static_cast<int32_t>(static_cast<int64_t>(to - from) * elapsed / frames);
}

void WarpPointer(CMorvane& app, int32_t x, int32_t y) {
  const plat::GfxPoint client = app.GetD3D().GameToClient(x, y);
  plat::Point p{client.x, client.y};
  app.GetMainWnd().ClientToScreen(&p);
  plat::SetCursorPos(p.x + 2, p.y + 2);
}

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

void EnterSubScreen(CMorvane& app, int32_t stage) {
  app.WaitRenderIdle();
  app.SetRenderSuspended(true);
  app.PushStage(stage);
}

void ResumeDrawing(CMorvane& app) {
  app.SetRenderSuspended(false);
}

}  // namespace screen_kit
