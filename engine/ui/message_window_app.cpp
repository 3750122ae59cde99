// The application object's message-window operations: layout and the option button's notice.
#include "engine/app/morvane.h"

void CMorvane::SetMessageWindowLayout() {
  MessageWindow& w = message_window_;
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
  message_window_.chip_slot = -1;
  message_window_.text_origin_x = 20;
  message_window_.text_origin_y = 10;
  message_window_.chip_drawn = 0;
}

void CMorvane::StartOptionNotice() {
  if (option_notice_running_) return;
  message_window_.option_notice = 1;
  option_notice_running_ = true;
  option_notice_deadline_ = GetFrameCount() + 60;
}

void CMorvane::UpdateOptionNotice() {
  if (option_notice_running_ && static_cast<int32_t>(GetFrameCount() - option_notice_deadline_) > 0) {
    StopOptionNotice();
  }
}

bool CMorvane::StopOptionNotice() {
  if (!option_notice_running_) return false;
  message_window_.option_notice = 0;
  option_notice_running_ = false;
  return true;
}

namespace {

// The page cursor moves to its next cell once more than this many frames have passed.
constexpr uint32_t kPageCursorFrames = 3;
constexpr int32_t kPageCursorCells = 52;

}  // namespace

void CMorvane::AnimatePageCursor() {
  const uint32_t now = GetFrameCount();
  if (now - message_window_.cursor_frame > kPageCursorFrames) {
    message_window_.cursor_index = (message_window_.cursor_index + 1) % kPageCursorCells;
    message_window_.cursor_frame = now;
  }
}
