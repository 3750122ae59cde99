// The hand-off between the main thread, which runs the game, and the render thread, which draws
// it. The snapshot fills the render copies below on the main thread while the render thread is
// idle (the busy byte clear); while a frame is drawn the main thread changes nothing the render
// thread uses: these copies, and what docs/architecture.md lists besides them (the texture
// cache, the textures and font slots drawn). The flags both threads change meanwhile are atomic.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/qv_string.h"
#include "base/random.h"
#include "engine/app/character_slot.h"
#include "engine/app/game_stage.h"
#include "engine/render/draw_command.h"
#include "engine/render/frame_look.h"
#include "engine/render/viewport.h"
#include "engine/ui/message_window.h"
#include "platform/system/thread.h"

// The layer switches as one value.
struct RenderSwitches {
  bool background, lower_sprites, characters, message_window, upper_sprites, cut_in;
  bool operator==(const RenderSwitches&) const = default;
};

struct RenderHandoff {
  // ---- Main thread's half: set by the game, read by both threads.
  // Set while the render thread draws a frame; cleared (and waiters woken) when it is done.
  std::atomic<uint8_t> render_busy{0};
  std::atomic<uint8_t> device_lost{0};
  std::atomic<bool> render_suspended{false};
  // The switches of the layers the render thread draws.
  std::atomic<bool> draw_background{true};
  std::atomic<bool> draw_lower_sprites{true};
  std::atomic<bool> draw_characters{false};
  std::atomic<bool> draw_message_window{false};
  std::atomic<bool> draw_upper_sprites{true};
  std::atomic<bool> draw_cut_in{false};
  RenderSwitches Switches() const {
    return {draw_background.load(),     draw_lower_sprites.load(), draw_characters.load(),
            draw_message_window.load(), draw_upper_sprites.load(), draw_cut_in.load()};
  }
  // The frame the render copies were taken at.
  std::atomic<uint32_t> snapshot_frame{0};
  // The render thread: started with the first drawn frame, woken for each one after, stopped
  // when the application object goes.
  plat::Thread render_thread;
  std::mutex render_wake_mutex;
  std::condition_variable render_wake;
  bool render_requested = false;
  bool render_stop = false;

  // Still frames (main thread, render thread idle): what the last composed frame was made from,
  // so a frame that would look the same is not composed again. Off, every frame is composed
  // (tests compare with it; MORVANE_DRAW_EVERY_FRAME=1 in the environment turns it off at start).
  static bool StillFrameSkippingAtStart();
  bool still_frame_skipping = StillFrameSkippingAtStart();
  uint64_t composed_frames = 0;
  // The next frame is composed whatever it shows (the window was uncovered or resized).
  std::atomic<bool> redraw_requested{false};
  bool looked_valid = false;
  FrameLook looked;
  DrawList looked_lists[2];
  MessageWindow looked_window;
  // Set by the render thread: the last frame it composed was drawn over what the frame before
  // left (the background layer was hidden, or a whole background shifted aside), so the same
  // orders need not give the same picture. A background smaller than the screen does not set it:
  // what it leaves uncovered is cleared.
  std::atomic<bool> composed_over_previous{true};
  // Set by the render thread with it: drawing that frame over what the frame before left changed
  // not one pixel, so drawing the same orders again changes nothing either (a page waiting for the
  // reader with its background layer hidden would otherwise be drawn anew on every frame).
  std::atomic<bool> composed_unchanged{false};

  // ---- Render thread's half: the render copies, written by the snapshot, read while drawing.
  StageRecord render_stage_record;
  CharacterSlot render_character_slots[3];
  MessageWindow render_message_window;
  int32_t render_window_kind = 0;  // flag 26: 0 or 1
  int32_t render_window_opacity = 0;
  Viewport render_viewport;
  // 0 the lower list, 1 the upper list, built from the sprite banks.
  DrawList draw_lists[2];
  // The first movie player's playing state.
  std::atomic<bool> render_movie_playing{false};
  // The character shake's stream, branched from the shared generator by the snapshot: the game's
  // sequence then does not depend on how many frames were composed or on how the two threads'
  // draws fall, and a frame shows the same shake whenever its game state is the same.
  RandomStream render_random = RandomStream::FromState(0);

  // ---- Render thread only: the page on which an undefined text code was last reported, so it
  // is told once per page rather than on every frame.
  bool text_code_reported = false;
  // The picture a frame drawn over the one before started from, to tell whether drawing changed it.
  std::vector<uint8_t> picture_before;
  uint32_t text_code_page_start = 0;
  CQVString text_code_page_lines[4];
};
