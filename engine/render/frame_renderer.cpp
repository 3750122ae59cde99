// The hand-off of each frame to the render thread: the device check and the render snapshot on
// the main thread, then the render thread draws the layers of the frame and presents it.
#include <cstring>

#include "engine/app/morvane.h"
#include "engine/render/character_layer.h"
#include "platform/gfx/picture_changes.h"

namespace {

// The message window's button lit while skip or auto mode runs.
constexpr int32_t kSkipButtonId = 12;
constexpr int32_t kAutoButtonId = 11;
// Flag 27 shows the message window's status button; without it the option notice is hidden.
constexpr int32_t kStatusButtonFlag = 27;
// "フォントの変更が失敗しました\n終了してください"
constexpr char kFontChangeFailed[] =
    "\x83t\x83H\x83\x93\x83g\x82\xCC\x95\xCF\x8DX\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n"
    "\x8FI\x97\xB9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace

void CMorvane::DrawFrame() {
  if (render_suspended_.load()) return;
  // A frame whose predecessor is still being drawn is not drawn; the next one shows its changes.
  if (render_busy_.load() != 0) return;

  if (d3d_.TestCooperativeLevel() != 0) {
    // Lost for good until the device can be reset.
    if (d3d_.TestCooperativeLevel() == -1) return;
    // The device can be reset: every device object is made again. The frame goes on whatever
    // the rebuild answered.
    ChangeScreenMode(d3d_.IsWindowed(), settings_.stretched_window != 0, -1, true);
  }

  snapshot_frame_.store(GetFrameCount());
  BuildRenderSnapshot();
  render_movie_playing_.store(videos_[0].IsPlaying());
  // A new font face or a forced remake takes effect here, while the render thread is idle.
  const bool new_fonts = AreFontsOutdated();
  if (!CreateFonts()) ErrorBox(kFontChangeFailed);

  const FrameLook look = FrameLookNow();
  // A frame that would look exactly as the last one is neither composed nor presented again.
  if (!new_fonts && IsStillFrame(look)) return;
  RememberFrameLook(look);

  render_busy_.store(1);
  if (!StartRenderThread()) {
    render_busy_.store(0);  // not drawn; the next frame tries again
    render_busy_.notify_all();
    looked_valid_ = false;
    return;
  }
  ++composed_frames_;
  {
    std::lock_guard<std::mutex> lock(render_wake_mutex_);
    render_requested_ = true;
  }
  render_wake_.notify_one();
}

// One thread draws every frame; it waits between frames rather than being made anew for each,
// since starting a thread costs more than drawing many a frame.
bool CMorvane::StartRenderThread() {
  if (render_thread_.IsStarted()) return true;
  return render_thread_.Start([this] { RenderThreadProc(); });
}

void CMorvane::StopRenderThread() {
  if (!render_thread_.IsStarted()) return;
  {
    std::lock_guard<std::mutex> lock(render_wake_mutex_);
    render_stop_ = true;
  }
  render_wake_.notify_one();
  render_thread_.Join();
  render_stop_ = false;
}

void CMorvane::RenderThreadProc() {
  plat::SetThreadName("render");
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(render_wake_mutex_);
      render_wake_.wait(lock, [this] { return render_requested_ || render_stop_; });
      // A frame handed over before the stop is still drawn, so its busy flag is cleared.
      if (!render_requested_) return;
      render_requested_ = false;
    }
    RenderFrame();
  }
}

bool CMorvane::BuildRenderSnapshot() {
  // Layers 1 and 2 put the buttons first in the upper list, under the cut-in and the upper
  // sprites; layer 0 puts them above the upper sprites.
  const int32_t button_layer = button_manager_.GetDrawLayer();
  button_fade_enabled_ = settings_.effects_off == 0;
  ClearDrawLists(kBothDrawLists);
  render_stage_record_ = stage_record_;
  UpdateViewport();
  render_viewport_ = viewport_;

  for (int32_t i = 0, end = sprite_banks_.Reach(0); i < end; ++i) {
    AddSpriteDrawCommand(&sprite_banks_.Slot(0, i), kLowerDrawList);
  }
  if (button_layer == 2) AddButtonDrawCommands();

  for (int i = 0; i < 3; ++i) {
    CharacterSlot& copy = render_character_slots_[i];
    copy = character_slots_[i];
    std::memset(copy.name, 0, sizeof copy.name);
    if (!copy.used) continue;
    const char* name = GetBmpFileName(copy.picture);
    if (name == nullptr || name[0] == '\0') continue;
    std::strncpy(copy.name, name, sizeof copy.name - 1);
    // Loads a missing picture here, so the render thread finds it in the cache.
    kg_manager_.Get(CQVString(copy.name));
  }

  AddSpriteDrawCommand(&sprite_banks_.GetReservedSprite(0), kLowerDrawList);

  render_message_window_ = message_window_;
  TakeRenderFlags();
  if (script_state_.auto_mode) {
    render_message_window_.hover_id = kAutoButtonId;
  } else if (script_state_.skip_mode) {
    render_message_window_.hover_id = kSkipButtonId;
  }
  if (SPTGetFlagValue(kStatusButtonFlag) == 0) render_message_window_.option_notice = -1;
  if (button_layer == 1) AddButtonDrawCommands();

  if (draw_cut_in_.load() && IsPictureCutInShown()) AnimateCutIn();

  for (int32_t i = 0, end = sprite_banks_.Reach(1); i < end; ++i) {
    AddSpriteDrawCommand(&sprite_banks_.Slot(1, i), kUpperDrawList);
  }
  if (button_layer == 0) AddButtonDrawCommands();
  // The flash sprite covers everything else in the lists.
  AddSpriteDrawCommand(&sprite_banks_.GetFlashSprite(), kUpperDrawList);
  render_random_ = RandomStream::Branch();

  snapshot_frame_.store(GetFrameCount());
  return true;
}

void CMorvane::TakeRenderFlags() {
  // The script writes these on this thread while the render thread draws the frame before.
  for (CharacterSlot& k : render_character_slots_) {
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
  render_window_kind_ = SPTGetFlagValue(FLAG_WINDOW_KIND) != 0 ? 1 : 0;
  render_window_opacity_ = settings_.window_opacity;
}

int CMorvane::RenderFrame() {
  RenderSnapshot(snapshot_frame_.load());
  render_busy_.store(0);
  render_busy_.notify_all();
  return 0;
}

void CMorvane::RenderSnapshot(uint32_t t) {
  // What this thread draws now is the frame itself, not a change to the pictures it is drawn from.
  plat::ComposingScope composing;
  // Read once, so a switch changed by the main thread mid-frame takes effect on the next frame.
  const RenderSwitches on = GetRenderSwitches();
  // The movie screen with a playing movie draws only the movie.
  if (render_movie_playing_.load() && movie_screen_.load() && RenderMovieFrame()) {
    composed_over_previous_.store(true);
    return;
  }
  const bool covered = on.background && RenderBackground();
  bool drawn_over = false;
  if (d3d_.BeginScene()) {
    if (on.lower_sprites) {
      ExecuteDrawList(kLowerDrawList);
      drawn_over = drawn_over || !draw_lists_[0].empty();
    }
    if (on.characters) {
      RenderCharacters(t);
      for (const CharacterSlot& k : render_character_slots_) drawn_over = drawn_over || k.used != 0;
    }
    if (on.message_window && render_message_window_.visible) {
      RenderMessageWindowLayer();
      drawn_over = true;
    }
    if (on.upper_sprites) {
      ExecuteDrawList(kUpperDrawList);
      drawn_over = drawn_over || !draw_lists_[1].empty();
    }
    d3d_.EndScene();
  }
  // Translucent drawing over an uncovered screen blends with the frame before: the same orders
  // may then give another picture.
  composed_over_previous_.store(!covered && drawn_over);
  // A failed present is left to the next frame's device check.
  d3d_.Present();
}
