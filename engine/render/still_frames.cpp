// Still frames: a frame whose snapshot would be drawn exactly as the last composed one is neither
// composed nor presented again, so a page waiting for the reader costs next to nothing. The
// comparison is exact: the draw lists as a whole, the message window and the standing characters
// by what their layers read, the values the render thread reads beside them, and the platform's
// count of changes to the pictures. Frames that change by themselves (a moving or shaking
// character, a movie) and frames drawn over what the one before left are always composed.
#include <cstdlib>
#include <cstring>

#include "engine/app/morvane.h"
#include "engine/render/character_layer.h"
#include "platform/gfx/picture_changes.h"

FrameLook CMorvane::FrameLookNow() {
  FrameLook look;
  look.picture_changes = plat::PictureChangeCount();
  const RenderSwitches on = GetRenderSwitches();
  const bool switches[6] = {on.background,     on.lower_sprites, on.characters,
                            on.message_window, on.upper_sprites, on.cut_in};
  std::memcpy(look.switches, switches, sizeof switches);
  look.window_kind = render_window_kind_;
  look.window_opacity = render_window_opacity_;
  look.scroll_x = render_stage_record_.effect_words[0];
  look.scroll_y = render_stage_record_.effect_words[1];
  for (int i = 0; i < 3; ++i) look.order[i] = render_stage_record_.order[i];
  look.viewport_active = render_viewport_.IsActive() ? 1 : 0;
  if (look.viewport_active != 0) look.viewport = render_viewport_.GetRect();
  for (int i = 0; i < 3; ++i) {
    const CharacterSlot& k = render_character_slots_[i];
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

bool CMorvane::IsStillFrame(const FrameLook& look) {
  if (!still_frame_skipping_) return false;
  // A request is taken by the frame it makes composed.
  if (redraw_requested_.exchange(false)) return false;
  if (!looked_valid_ || composed_over_previous_.load()) return false;
  if (render_movie_playing_.load() && movie_screen_.load()) return false;
  for (const DrawList& list : draw_lists_) {
    for (const DrawCommand& command : list) {
      if (command.kind == DRAW_MOVIE) return false;
    }
  }
  for (const CharacterSlot& k : render_character_slots_) {
    if (k.used != 0 && CharacterChangesByItself(k)) return false;
  }
  return look == looked_ && draw_lists_[0] == looked_lists_[0] && draw_lists_[1] == looked_lists_[1] &&
         SameMessageWindowLook(render_message_window_, looked_window_);
}

void CMorvane::RememberFrameLook(const FrameLook& look) {
  looked_ = look;
  looked_lists_[0] = draw_lists_[0];
  looked_lists_[1] = draw_lists_[1];
  looked_window_ = render_message_window_;
  looked_valid_ = true;
}

bool CMorvane::StillFrameSkippingAtStart() {
  const char* every = std::getenv("MORVANE_DRAW_EVERY_FRAME");
  return every == nullptr || every[0] == '\0' || every[0] == '0';
}
