// The message window's start: its chip sheet into texture slot 5 and the record in its first state.
#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

// The message window's chip sheet and initial state.
bool CMorvane::InitMessageWindow() {
  if (!LoadTexture(picture_texts::kMessageChip, 5, nullptr)) return false;
  MessageWindow& w = scenario_.message_window;
  w.visible = 0;
  SetMessageWindowLayout();
  w.Clear();
  for (int32_t& size : w.size_class) size = 1;
  w.text_colour = 0xFFFFFF;
  w.outline_colour = 0x5E060C;
  w.text_height[0] = 13;
  w.text_height[1] = 27;
  w.text_height[2] = 54;
  w.hover_id = -1;
  w.option_notice = 0;
  w.name_plate_x = 0;
  return true;
}
