// The hand-off of each frame to the render thread: the device check and the render snapshot on
// the main thread, then the render thread draws the layers of the frame and presents it.
#include <cstring>

#include "engine/app/morvane.h"
#include "engine/render/character_layer.h"
#include "engine/ui/button_tables.h"
#include "platform/gfx/picture_changes.h"

namespace {

// The message window's button lit while skip or auto mode runs.
constexpr int32_t kSkipButtonId = 12;
constexpr int32_t kAutoButtonId = 11;
// Flag 27 shows the message window's status button; without it the option notice is hidden.
constexpr int32_t kStatusButtonFlag = 27;

// The window draws its status button's picture itself, but the button belongs with the window's
// other buttons: it shows only while the current context offers it, as they do (a menu, question
// or timed choice over the window silences them all).
bool CurrentContextOffers(const CButtonManager& buttons, int32_t id) {
  const ButtonContext* context = buttons.GetCurrentContext();
  if (context == nullptr) return false;
  for (const ButtonRecord& b : context->buttons) {
    if (b.id == id) return true;
  }
  return false;
}
// "フォントの変更が失敗しました\n終了してください"
constexpr char kFontChangeFailed[] =
    "\x83t\x83H\x83\x93\x83g\x82\xCC\x95\xCF\x8DX\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"
    "\x8FI\x97\xB9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace

// Hands the frame to the render thread, or skips drawing it.
void CMorvane::DrawFrame() {
  if (handoff_.render_suspended.load()) return;
  // A frame whose predecessor is still being drawn is not drawn; the next one shows its changes.
  if (handoff_.render_busy.load() != 0) return;

  if (graphics_.d3d.TestCooperativeLevel() != 0) {
    // Lost for good until the device can be reset.
    if (graphics_.d3d.TestCooperativeLevel() == -1) return;
    // The device can be reset: every device object is made again. The frame goes on whatever
    // the rebuild answered.
    ChangeScreenMode(graphics_.d3d.IsWindowed(), scenario_.settings.stretched_window != 0, -1, true);
  }

  handoff_.snapshot_frame.store(GetFrameCount());
  BuildRenderSnapshot();
  handoff_.render_movie_playing.store(graphics_.videos[0].IsPlaying());
  // A new font face or a forced remake takes effect here, while the render thread is idle.
  const bool new_fonts = Graphics().fonts_outdated.load();
  if (!CreateFonts()) ErrorBox(kFontChangeFailed);

  const FrameLook look = FrameLookNow();
  // A frame that would look exactly as the last one is neither composed nor presented again.
  if (!new_fonts && IsStillFrame(look)) return;
  RememberFrameLook(look);

  handoff_.render_busy.store(1);
  if (!StartRenderThread()) {
    handoff_.render_busy.store(0);  // not drawn; the next frame tries again
    handoff_.render_busy.notify_all();
    handoff_.looked_valid = false;
    return;
  }
  ++handoff_.composed_frames;
  {
    std::lock_guard<std::mutex> lock(handoff_.render_wake_mutex);
    handoff_.render_requested = true;
  }
  handoff_.render_wake.notify_one();
}

// One thread draws every frame; it waits between frames rather than being made anew for each,
// since starting a thread costs more than drawing many a frame.
bool CMorvane::StartRenderThread() {
  if (handoff_.render_thread.IsStarted()) return true;
  return handoff_.render_thread.Start([this] { RenderThreadProc(); });
}

void CMorvane::StopRenderThread() {
  if (!handoff_.render_thread.IsStarted()) return;
  {
    std::lock_guard<std::mutex> lock(handoff_.render_wake_mutex);
    handoff_.render_stop = true;
  }
  handoff_.render_wake.notify_one();
  handoff_.render_thread.Join();
  handoff_.render_stop = false;
}

void CMorvane::RenderThreadProc() {
  plat::SetThreadName("render");
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(handoff_.render_wake_mutex);
      handoff_.render_wake.wait(lock, [this] { return handoff_.render_requested || handoff_.render_stop; });
      // A frame handed over before the stop is still drawn, so its busy flag is cleared.
      if (!handoff_.render_requested) return;
      handoff_.render_requested = false;
    }
    RenderFrame();
  }
}

// Copies what the render thread reads (stage record, characters, message window, viewport) and
// builds both draw lists from the sprite banks. Main thread, while the render thread is idle.
bool CMorvane::BuildRenderSnapshot() {
  // Layers 1 and 2 put the buttons first in the upper list, under the cut-in and the upper
  // sprites; layer 0 puts them above the upper sprites.
  const int32_t button_layer = ui_.button_manager.GetDrawLayer();
  ui_.button_fade_enabled = scenario_.settings.effects_off == 0;
  ClearDrawLists(kBothDrawLists);
  handoff_.render_stage_record = stages_.stage_record;
  UpdateViewport();
  handoff_.render_viewport = scene_.viewport;

  scene_.sprite_banks.ForEachDrawn(0, [this](const SpriteSlot& s) { AddSpriteDrawCommand(&s, kLowerDrawList); });
  if (button_layer == 2) AddButtonDrawCommands();

  for (int i = 0; i < 3; ++i) {
    CharacterSlot& copy = handoff_.render_character_slots[i];
    copy = scene_.character_slots[i];
    std::memset(copy.name, 0, sizeof copy.name);
    if (!copy.used) continue;
    const char* name = GetBmpFileName(copy.picture);
    if (name == nullptr || name[0] == '\0') continue;
    std::strncpy(copy.name, name, sizeof copy.name - 1);
    // Loads a missing picture here, so the render thread finds it in the cache.
    graphics_.kg_manager.Get(CQVString(copy.name));
  }

  AddSpriteDrawCommand(&scene_.sprite_banks.GetReservedSprite(0), kLowerDrawList);

  handoff_.render_message_window = scenario_.message_window;
  TakeRenderFlags();
  if (scenario_.script_state.auto_mode) {
    handoff_.render_message_window.hover_id = kAutoButtonId;
  } else if (scenario_.script_state.skip_mode) {
    handoff_.render_message_window.hover_id = kSkipButtonId;
  }
  if (SPTGetFlagValue(kStatusButtonFlag) == 0 ||
      !CurrentContextOffers(ui_.button_manager, button_tables::kMessageOptionId)) {
    handoff_.render_message_window.option_notice = -1;
  }
  if (button_layer == 1) AddButtonDrawCommands();

  if (handoff_.draw_cut_in.load() && scene_.cg_shown != 0) AnimateCutIn();

  scene_.sprite_banks.ForEachDrawn(1, [this](const SpriteSlot& s) { AddSpriteDrawCommand(&s, kUpperDrawList); });
  if (button_layer == 0) AddButtonDrawCommands();
  // The flash sprite covers everything else in the lists.
  AddSpriteDrawCommand(&scene_.sprite_banks.GetFlashSprite(), kUpperDrawList);
  handoff_.render_random = RandomStream::Branch();

  handoff_.snapshot_frame.store(GetFrameCount());
  return true;
}

// Takes what the render copies' layers read beside them, as it stands now: the flags the
// characters' position codes name, the window kind (flag 26) and the window's opacity. Part of the
// snapshot; tests that fill the render copies themselves call it before drawing.
void CMorvane::TakeRenderFlags() {
  // The script writes these on this thread while the render thread draws the frame before.
  for (CharacterSlot& k : handoff_.render_character_slots) {
    k.position_flags[0] = k.position_flags[1] = k.target_flags[0] = k.target_flags[1] = 0;
    if (k.used == 0) continue;
    if (k.position >= kFlagPositionBase) {
      k.position_flags[0] = SPTGetFlagValue(k.position);
      k.position_flags[1] = SPTGetFlagValue(k.position + 1);
    }
    if (k.target_position >= kFlagPositionBase) {
      k.target_flags[0] = SPTGetFlagValue(k.target_position);
      k.target_flags[1] = SPTGetFlagValue(k.target_position + 1);
    }
  }
  handoff_.render_window_kind = SPTGetFlagValue(FLAG_WINDOW_KIND) != 0 ? 1 : 0;
  handoff_.render_window_opacity = scenario_.settings.window_opacity;
}

// The render thread's body: one frame at the snapshot frame, then the busy flag cleared.
int CMorvane::RenderFrame() {
  RenderSnapshot(handoff_.snapshot_frame.load());
  handoff_.render_busy.store(0);
  handoff_.render_busy.notify_all();
  return 0;
}

// Draws and presents one frame at time t from the render copies and the draw lists.
void CMorvane::RenderSnapshot(uint32_t t) {
  // What this thread draws now is the frame itself, not a change to the pictures it is drawn from.
  plat::ComposingScope composing;
  // Read once, so a switch changed by the main thread mid-frame takes effect on the next frame.
  const RenderSwitches on = handoff_.Switches();
  // The movie screen with a playing movie draws only the movie.
  bool movie_covers = false;
  // After a frame drawn over the one before, this one likely is too: what it starts from is kept.
  std::vector<uint8_t>& before = handoff_.picture_before;
  const bool kept = handoff_.composed_over_previous.load() && KeepBackBufferPicture(&before);
  if (!kept) before.clear();
  handoff_.composed_unchanged.store(false);
  if (handoff_.render_movie_playing.load() && scene_.movie_screen.load() && RenderMovieFrame(&movie_covers)) {
    handoff_.composed_over_previous.store(!movie_covers);
    return;
  }
  const bool covered = on.background && RenderBackground();
  bool drawn_over = false;
  if (graphics_.d3d.BeginScene()) {
    if (on.lower_sprites) {
      ExecuteDrawList(kLowerDrawList);
      drawn_over = drawn_over || !handoff_.draw_lists[0].empty();
    }
    if (on.characters) {
      RenderCharacters(t);
      for (const CharacterSlot& k : handoff_.render_character_slots) drawn_over = drawn_over || k.used != 0;
    }
    if (on.message_window && handoff_.render_message_window.visible) {
      RenderMessageWindowLayer();
      drawn_over = true;
    }
    if (on.upper_sprites) {
      ExecuteDrawList(kUpperDrawList);
      drawn_over = drawn_over || !handoff_.draw_lists[1].empty();
    }
    graphics_.d3d.EndScene();
  }
  // Translucent drawing over an uncovered screen blends with the frame before: the same orders
  // may then give another picture.
  const bool over_previous = !covered && drawn_over;
  handoff_.composed_over_previous.store(over_previous);
  handoff_.composed_unchanged.store(over_previous && kept && BackBufferHoldsPicture(before));
  // A failed present is left to the next frame's device check.
  graphics_.d3d.Present();
}
