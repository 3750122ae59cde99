// Still frames: a frame whose snapshot would be drawn exactly as the last composed one is neither
// composed nor presented again, so a page waiting for the reader costs next to nothing. The
// comparison is exact: the draw lists as a whole, the message window and the standing characters
// by what their layers read, the values the render thread reads beside them, and the platform's
// count of changes to the pictures. Frames that change by themselves (a moving or shaking
// character, a movie drawn as a picture) are always composed, and frames drawn over what the one
// before left until drawing one again changes no pixel; the movie screen's frame is composed when
// the player has brought a new picture.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/app/morvane.h"
#include "engine/render/character_layer.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/picture_changes.h"
#include "platform/gfx/pixel_format.h"

FrameLook CMorvane::FrameLookNow() {
  FrameLook look;
  look.picture_changes = plat::PictureChangeCount();
  const RenderSwitches on = handoff_.Switches();
  const bool switches[6] = {on.background,     on.lower_sprites, on.characters,
                            on.message_window, on.upper_sprites, on.cut_in};
  std::memcpy(look.switches, switches, sizeof switches);
  look.movie_frame = handoff_.render_movie_playing.load() && scene_.movie_screen.load();
  look.window_kind = handoff_.render_window_kind;
  look.window_opacity = handoff_.render_window_opacity;
  look.scroll_x = handoff_.render_stage_record.effect_words[0];
  look.scroll_y = handoff_.render_stage_record.effect_words[1];
  for (int i = 0; i < 3; ++i) look.order[i] = handoff_.render_stage_record.order[i];
  look.viewport_active = handoff_.render_viewport.IsActive() ? 1 : 0;
  if (look.viewport_active != 0) look.viewport = handoff_.render_viewport.GetRect();
  for (int i = 0; i < 3; ++i) {
    const CharacterSlot& k = handoff_.render_character_slots[i];
    if (k.used == 0) continue;
    CharacterLook& c = look.characters[i];
    c.used = 1;
    std::memcpy(c.name, k.name, sizeof c.name);
    c.position = k.position;
    c.flag_x = k.position_flags[0];
    c.flag_y = k.position_flags[1];
  }
  return look;
}

// Main thread with the render thread idle: whether the frame just snapshotted would look exactly as
// the last one composed (RememberFrameLook keeps what the next one is compared with).
bool CMorvane::IsStillFrame(const FrameLook& look) {
  if (!handoff_.still_frame_skipping) return false;
  // A request is taken by the frame it makes composed.
  if (handoff_.redraw_requested.exchange(false)) return false;
  // A frame drawn over the one before is drawn again unless drawing it changed nothing.
  if (!handoff_.looked_valid || (handoff_.composed_over_previous.load() && !handoff_.composed_unchanged.load())) {
    return false;
  }
  // The movie screen's frame is the grabbed picture alone: it changes when a new one has come. The
  // player's clock decides which that is, so a frame without one shows the last picture on.
  if (handoff_.render_movie_playing.load() && scene_.movie_screen.load()) {
    const CVMRVideo& video = graphics_.videos[0];
    CGrabRenderer* grabber = video.GetGrabRenderer();
    if (video.GetRenderMode() != VIDEO_RENDER_GRABBER || grabber == nullptr || grabber->HasNewSample()) return false;
  }
  for (const DrawList& list : handoff_.draw_lists) {
    for (const DrawCommand& command : list) {
      if (command.kind == DRAW_MOVIE) return false;
    }
  }
  for (const CharacterSlot& k : handoff_.render_character_slots) {
    if (k.used != 0 && CharacterChangesByItself(k)) return false;
  }
  return look == handoff_.looked && handoff_.draw_lists[0] == handoff_.looked_lists[0] &&
         handoff_.draw_lists[1] == handoff_.looked_lists[1] &&
         SameMessageWindowLook(handoff_.render_message_window, handoff_.looked_window);
}

namespace {

// Runs `use` on the back buffer's pixels, under the device's lock; false without a back buffer.
template <typename Use>
bool WithBackBuffer(CD3D9& d3d, Use use) {
  plat::Device* device = d3d.GetDevice();
  plat::Surface* back = nullptr;
  if (device == nullptr || device->GetBackBuffer(0, 0, 0, &back) != plat::kGfxOk || back == nullptr) return false;
  bool result;
  {
    plat::GraphicsLock lock(plat::GraphicsMutex());
    const plat::PixelView v = back->Pixels();
    result = use(v, static_cast<size_t>(v.width) * plat::FormatBytesPerPixel(v.format));
  }
  back->Release();
  return result;
}

}  // namespace

bool CMorvane::KeepBackBufferPicture(std::vector<uint8_t>* out) {
  return WithBackBuffer(graphics_.d3d, [out](const plat::PixelView& v, size_t row) {
    out->resize(row * static_cast<size_t>(v.height));
    for (int32_t y = 0; y < v.height; ++y) {
      std::memcpy(out->data() + row * static_cast<size_t>(y), v.bits + static_cast<ptrdiff_t>(y) * v.pitch, row);
    }
    return !out->empty();
  });
}

bool CMorvane::BackBufferHoldsPicture(const std::vector<uint8_t>& picture) {
  return WithBackBuffer(graphics_.d3d, [&picture](const plat::PixelView& v, size_t row) {
    if (picture.size() != row * static_cast<size_t>(v.height)) return false;
    for (int32_t y = 0; y < v.height; ++y) {
      if (std::memcmp(picture.data() + row * static_cast<size_t>(y), v.bits + static_cast<ptrdiff_t>(y) * v.pitch,
                      row) != 0) {
        return false;
      }
    }
    return true;
  });
}

void CMorvane::RememberFrameLook(const FrameLook& look) {
  handoff_.looked = look;
  handoff_.looked_lists[0] = handoff_.draw_lists[0];
  handoff_.looked_lists[1] = handoff_.draw_lists[1];
  handoff_.looked_window = handoff_.render_message_window;
  handoff_.looked_valid = true;
}

bool RenderHandoff::StillFrameSkippingAtStart() {
  const char* every = std::getenv("MORVANE_DRAW_EVERY_FRAME");
  return every == nullptr || every[0] == '\0' || every[0] == '0';
}
