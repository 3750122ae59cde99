// The movie on the render thread: the movie screen's frame (only the movie is drawn while it
// plays), and the draw lists' movie kind, a player's texture drawn like a picture.
#include "engine/app/morvane.h"

// The movie frame; true when it drew the frame.
bool CMorvane::RenderMovieFrame() {
  CVMRVideo& video = graphics_.videos[0];
  const int32_t w = video.GetVideoWidth(), h = video.GetVideoHeight();
  switch (video.GetRenderMode()) {
    case VIDEO_RENDER_GRABBER: {
      CGrabRenderer* grabber = video.GetGrabRenderer();
      CDD9Surface& frame = graphics_.surfaces[4];
      if (grabber == nullptr || frame.GetSurface() == nullptr) return true;
      grabber->CopyHeldSample();
      if (plat::DeviceContext* dc = frame.GetDC()) {
        plat::BitBlt(dc, 0, 0, w, h, grabber->GetMemoryDC(), 0, 0);
        frame.ReleaseDC();
      }
      if (graphics_.d3d.BeginScene()) {
        const plat::GfxRect source{0, 0, frame.GetWidth(), frame.GetHeight()};
        frame.StretchToRenderTarget(nullptr, &source, plat::TextureFilter::kNone);
        graphics_.d3d.EndScene();
      }
      // Presented here: this platform's paint handler does not present.
      graphics_.d3d.Present();
      return true;
    }
    case VIDEO_RENDER_RENDERLESS: {
      CDD9Texture* texture = video.GetTexture();
      if (graphics_.d3d.BeginScene()) {
        if (texture != nullptr) {
          const plat::GfxRect dest{0, 0, w, h};
          const plat::GfxRect source{0, 0, texture->GetWidth(), texture->GetHeight()};
          texture->Draw(&dest, &source, false);
        }
        graphics_.d3d.EndScene();
      }
      graphics_.d3d.Present();
      return true;
    }
    default:
      // The platform's own window renderer draws the movie: no scene, no present.
      return true;
  }
}

void CMorvane::ExecuteMovieCommand(const DrawCommand& command) {
  // Players 0..2 only; a player without a texture draws nothing.
  if (command.slot < 0 || command.slot > 2) return;
  CDD9Texture* texture = graphics_.videos[command.slot].GetTexture();
  if (texture == nullptr) return;
  plat::GfxRect dest, source;
  // Like an image, without rotation and with the sizes as they are.
  if (!PlaceCommand(command, false, &dest, &source)) return;
  texture->SetAlpha(command.alpha);
  texture->SetTintColor(command.tint_red, command.tint_green, command.tint_blue);
  texture->SetTintAmount(command.tint_amount);
  if (command.blend_mode == 0) {
    texture->Draw(&dest, &source, true);
  } else {
    texture->DrawBlend(&dest, &source, true, command.blend_mode);
  }
}
