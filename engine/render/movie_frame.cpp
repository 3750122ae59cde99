// The movie on the render thread: the movie screen's frame (only the movie is drawn while it
// plays), and the draw lists' movie kind, a player's texture drawn like a picture.
#include "engine/app/morvane.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_lock.h"

namespace {

// The grabbed picture straight into the render target, when both have one format: one copy on the
// way from the decoder to the frame instead of three (into the frame bitmap, into the frame
// surface, into the render target). False when the picture must take the long way.
bool DrawGrabbedPicture(CD3D9& d3d, CGrabRenderer& grabber) {
  plat::Device* device = d3d.GetDevice();
  plat::Surface* target = nullptr;
  if (device == nullptr || device->GetRenderTarget(0, &target) != plat::kGfxOk) return false;
  bool drawn = false;
  {
    plat::GraphicsLock lock(plat::GraphicsMutex());
    if (!target->locked()) drawn = grabber.DrawHeldSample(target->Pixels());
  }
  target->Release();
  return drawn;
}

}  // namespace

// The movie frame; true when it drew the frame. *covering tells whether the frame covers all the
// frame before showed.
bool CMorvane::RenderMovieFrame(bool* covering) {
  *covering = false;
  CVMRVideo& video = graphics_.videos[0];
  const int32_t w = video.GetVideoWidth(), h = video.GetVideoHeight();
  switch (video.GetRenderMode()) {
    case VIDEO_RENDER_GRABBER: {
      CGrabRenderer* grabber = video.GetGrabRenderer();
      CDD9Surface& frame = graphics_.surfaces[4];
      if (grabber == nullptr || frame.GetSurface() == nullptr) return true;
      // The picture, scaled to the whole render target, is all the frame shows.
      *covering = true;
      if (graphics_.d3d.BeginScene()) {
        if (!DrawGrabbedPicture(graphics_.d3d, *grabber)) {
          // Another format, or no picture yet: through the frame bitmap and the frame surface, which
          // convert it.
          grabber->CopyHeldSample();
          if (plat::DeviceContext* dc = frame.GetDC()) {
            plat::BitBlt(dc, 0, 0, w, h, grabber->GetMemoryDC(), 0, 0);
            frame.ReleaseDC();
          }
          const plat::GfxRect source{0, 0, frame.GetWidth(), frame.GetHeight()};
          frame.StretchToRenderTarget(nullptr, &source, plat::TextureFilter::kNone);
        }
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
