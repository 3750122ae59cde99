// The buttons of the current context as image and text commands of the upper draw list: each state
// its picture, a leaving button its hover picture fading out over the normal one.
#include <algorithm>

#include "engine/app/morvane.h"

namespace {

// Button captions are drawn with the caption font.
constexpr int32_t kButtonFontSlot = 2;

}  // namespace

// The enabled manager's current buttons into the upper draw list, by their states.
void CMorvane::AddButtonDrawCommands() {
  if (!ui_.button_manager.IsEnabled()) return;
  for (ButtonRecord b = ui_.button_manager.GetFirstButton(); b.id >= 0; b = ui_.button_manager.GetNextButton()) {
    AddButtonDrawCommand(&b);
  }
}

void CMorvane::AddButtonDrawCommand(const ButtonRecord* button) {
  if (button == nullptr) return;
  const ButtonRecord& b = *button;
  // Picture n of the button, with its text `shift` pixels right and down.
  auto picture = [&](int n, int32_t alpha, int32_t shift) {
    if (b.chip[n] == -1) return;
    DrawCommand command;
    MakeImageDrawCommand(&command, b.chip[n], b.dest[n].left, b.dest[n].top, &b.source[n], alpha);
    AddDrawCommand(&command, kUpperDrawList);
    if (b.text.IsEmpty()) return;
    DrawCommand text;
    text.active = 1;
    text.kind = DRAW_TEXT;
    text.slot = kButtonFontSlot;
    text.x = b.dest[n].left + b.text_x + shift;
    text.y = b.dest[n].top + b.text_y + shift;
    text.alpha = 255;
    text.tint_red = static_cast<int32_t>(b.text_color & 0xFF);
    text.tint_green = static_cast<int32_t>(b.text_color >> 8 & 0xFF);
    text.tint_blue = static_cast<int32_t>(b.text_color >> 16 & 0xFF);
    text.text = b.text;
    AddDrawCommand(&text, kUpperDrawList);
  };
  switch (b.state) {
    case BUTTON_NORMAL:
      picture(0, 255, 0);
      break;
    case BUTTON_HOVER:
      picture(1, 255, 0);
      break;
    case BUTTON_LEAVING: {
      const uint32_t now = handoff_.snapshot_frame.load();
      const uint32_t fade =
          ui_.button_fade_enabled ? (b.fade_end - std::min(now, b.fade_end)) * 256 / kButtonFadeFrames : 0;
      if (fade < 255) picture(0, 255, 0);
      if (fade > 0) picture(1, static_cast<int32_t>(fade), 0);
      break;
    }
    case BUTTON_PRESSED:
      picture(2, 255, 1);
      break;
    default:
      break;
  }
}
