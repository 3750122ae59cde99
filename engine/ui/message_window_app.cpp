// The application object's message-window operations: layout and the option button's notice.
#include "engine/app/morvane.h"

void CMorvane::SetMessageWindowLayout() {
  MessageWindow& w = scenario_.message_window;
  w.chip_slot = 5;
  w.x = 0;
  w.y = 392;
  w.width = 800;
  w.height = 208;
  w.text_origin_x = 34;
  w.text_origin_y = 61;
  w.chip_drawn = 1;
}

void CMorvane::SetMessageWindowLayoutPlain() {
  SetMessageWindowLayout();
  scenario_.message_window.chip_slot = -1;
  scenario_.message_window.text_origin_x = 20;
  scenario_.message_window.text_origin_y = 10;
  scenario_.message_window.chip_drawn = 0;
}

// The option button's notice image, shown for 60 frames.
void CMorvane::StartOptionNotice() {
  if (scenario_.option_notice_running) return;
  scenario_.message_window.option_notice = 1;
  scenario_.option_notice_running = true;
  scenario_.option_notice_deadline = GetFrameCount() + 60;
}

void CMorvane::UpdateOptionNotice() {
  if (scenario_.option_notice_running && static_cast<int32_t>(GetFrameCount() - scenario_.option_notice_deadline) > 0) {
    StopOptionNotice();
  }
}

bool CMorvane::StopOptionNotice() {
  if (!scenario_.option_notice_running) return false;
  scenario_.message_window.option_notice = 0;
  scenario_.option_notice_running = false;
  return true;
}

namespace {

// The page cursor moves to its next cell once more than this many frames have passed.
constexpr uint32_t kPageCursorFrames = 3;
constexpr int32_t kPageCursorCells = 52;

}  // namespace

// The waiting page's cursor: one step after every four frames.
void CMorvane::AnimatePageCursor() {
  const uint32_t now = GetFrameCount();
  if (now - scenario_.message_window.cursor_frame > kPageCursorFrames) {
    scenario_.message_window.cursor_index = (scenario_.message_window.cursor_index + 1) % kPageCursorCells;
    scenario_.message_window.cursor_frame = now;
  }
}
