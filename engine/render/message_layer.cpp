// The message-window layer of the frame, drawn by the render thread from the render copy of the
// window: translucent backdrop, window picture, the hovered button's caption, the name plate, the
// text, the page-end cursor and the option button, all from the window's chip sheet.
#include "engine/app/morvane.h"

namespace {

using Rect = plat::GfxRect;

constexpr int32_t kChipSheetSlot = 5;
constexpr int32_t kNameFontSlot = 2;

// Backdrop by window kind (script flag 26), drawn under the window picture.
constexpr Rect kBackdropSource[2] = {{0, 416, 723, 612}, {0, 612, 723, 807}};
constexpr Rect kBackdropDest = {6, 398, 6 + 723, 398 + 196};

// Page-end cursor: frames of 29 x 32, chosen by the animation index.
constexpr int32_t kCursorOffsetX = 594, kCursorOffsetY = 85;
constexpr Rect kCursorFrames[7] = {
    {900, 936, 929, 968},  {929, 936, 958, 968},  {958, 936, 987, 968}, {987, 936, 1016, 968},
    {900, 968, 929, 1000}, {929, 968, 958, 1000}, {900, 936, 929, 968},
};

constexpr Rect kCaptionDest = {569, 402, 732, 433};
// Caption n is row n - 1: the window's buttons 1..10, then auto mode and skip mode.
constexpr Rect kCaptions[12] = {
    {326, 895, 489, 926}, {326, 926, 489, 957}, {326, 957, 489, 988}, {489, 895, 652, 926},
    {0, 895, 163, 926},   {0, 926, 163, 957},   {0, 957, 163, 988},   {163, 895, 326, 926},
    {163, 926, 326, 957}, {163, 957, 326, 988}, {489, 926, 652, 957}, {489, 957, 652, 988},
};

// The option button (button 10): its normal and notice images.
constexpr Rect kOptionNormal = {800, 0, 847, 47};
constexpr Rect kOptionNotice = {958, 968, 1005, 1013};
constexpr int32_t kOptionX = 732, kOptionY = 398;

// Frame 1 of the cursor strip is not shown.
int32_t CursorFrame(int32_t index) {
  if (index < 40) return 0;
  if (index < 43) return 2;
  if (index < 46) return 3;
  if (index < 48) return 4;
  if (index < 50) return 5;
  return 6;
}

// Draws a part of the chip sheet opaque and untinted with its top-left at (x, y).
void DrawChip(CDD9Texture* chip, const Rect& source, int32_t x, int32_t y) {
  const Rect dest{x, y, x + source.Width(), y + source.Height()};
  chip->SetAlpha(255);
  chip->SetTintAmount(0);
  chip->SetRotation(0, 0, 0);
  chip->Draw(&dest, &source, true);
}

}  // namespace

bool SameMessageWindowLook(const MessageWindow& a, const MessageWindow& b) {
  if (a.visible != b.visible) return false;
  if (a.visible == 0) return true;
  // Button ids without a caption all show none.
  auto caption = [](int32_t hover_id) { return hover_id >= 1 && hover_id <= 12 ? hover_id : 0; };
  auto option = [](int32_t notice) { return notice == -1 ? -1 : notice == 0 ? 0 : 1; };
  if (a.chip_drawn != b.chip_drawn || a.chip_slot != b.chip_slot || a.x != b.x || a.y != b.y || a.width != b.width ||
      a.height != b.height || a.text_origin_x != b.text_origin_x || a.text_origin_y != b.text_origin_y ||
      a.text_colour != b.text_colour || a.outline_colour != b.outline_colour ||
      a.chip_source.left != b.chip_source.left || a.chip_source.top != b.chip_source.top ||
      a.chip_source.right != b.chip_source.right || a.chip_source.bottom != b.chip_source.bottom ||
      caption(a.hover_id) != caption(b.hover_id) || a.name_plate_x != b.name_plate_x ||
      !(a.name_plate == b.name_plate) || option(a.option_notice) != option(b.option_notice)) {
    return false;
  }
  // The typewriter's count matters until the page is complete; then only the cursor's picture.
  if (a.page_complete != b.page_complete) return false;
  if (a.page_complete != 0) {
    const Rect& ca = kCursorFrames[CursorFrame(a.cursor_index)];
    const Rect& cb = kCursorFrames[CursorFrame(b.cursor_index)];
    if (ca.left != cb.left || ca.top != cb.top || ca.right != cb.right || ca.bottom != cb.bottom) return false;
  } else if (a.characters_shown != b.characters_shown) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (!(a.line[i] == b.line[i]) || a.size_class[i] != b.size_class[i]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (a.text_height[i] != b.text_height[i]) return false;
  }
  if (a.ruby.size() != b.ruby.size()) return false;
  for (size_t i = 0; i < a.ruby.size(); ++i) {
    const RubyEntry& ra = a.ruby[i];
    const RubyEntry& rb = b.ruby[i];
    if (!(ra.text == rb.text) || ra.position != rb.position || ra.line != rb.line || ra.ruby_length != rb.ruby_length ||
        ra.base_length != rb.base_length) {
      return false;
    }
  }
  return true;
}

// The message window from its render copy, with its text (render thread).
void CMorvane::RenderMessageWindowLayer() {
  MessageWindow& w = handoff_.render_message_window;
  if (w.visible == 0) return;
  CDD9Texture* chips = GetTexture(kChipSheetSlot);

  if (w.chip_drawn != 0) {
    if (CDD9Texture* window_picture = GetTexture(w.chip_slot)) {
      window_picture->SetTintAmount(0);
      window_picture->SetRotation(0, 0, 0);
      window_picture->SetAlpha(handoff_.render_window_opacity * 256 / 100);
      window_picture->Draw(&kBackdropDest, &kBackdropSource[handoff_.render_window_kind != 0 ? 1 : 0], true);
      window_picture->SetAlpha(256);
      const Rect source{w.chip_source.left, w.chip_source.top, w.chip_source.right, w.chip_source.bottom};
      const Rect dest{w.x, w.y, w.x + w.width, w.y + w.height};
      window_picture->Draw(&dest, &source, true);
    }
    // The hover id is a button id or one of the two mode captions; anything else has no caption.
    if (w.hover_id >= 1 && w.hover_id <= 12 && chips != nullptr) {
      DrawChip(chips, kCaptions[w.hover_id - 1], kCaptionDest.left, kCaptionDest.top);
    }
    if (!w.name_plate.IsEmpty()) {
      CFontHolder& font = graphics_.fonts[kNameFontSlot];
      font.SetAlpha(255);
      font.SetColor(static_cast<COLORREF>(w.outline_colour));
      font.DrawText(w.name_plate.GetString(), -1, w.x + w.name_plate_x + 49, w.y + 15);
      font.SetColor(static_cast<COLORREF>(w.text_colour));
      font.DrawText(w.name_plate.GetString(), -1, w.x + w.name_plate_x + 47, w.y + 13);
    }
  }

  if (w.page_complete != 0) {
    LayoutMessageText(-1);
    if (chips != nullptr) {
      DrawChip(chips, kCursorFrames[CursorFrame(w.cursor_index)], w.x + w.text_origin_x + kCursorOffsetX,
               w.y + w.text_origin_y + kCursorOffsetY);
    }
  } else {
    LayoutMessageText(w.characters_shown);
  }

  if (w.option_notice != -1 && chips != nullptr) {
    DrawChip(chips, w.option_notice == 0 ? kOptionNormal : kOptionNotice, kOptionX, kOptionY);
  }
}
