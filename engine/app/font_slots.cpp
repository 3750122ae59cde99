// The six font slots of the application object: which face and height each holds, when they are
// made again, and how they live through a new device.
#include <cstring>

#include "engine/app/morvane.h"
#include "platform/system/codepage.h"

namespace {

// "ＭＳ ゴシック": the system font of slot 0, whatever face the player picked for the messages.
constexpr char kSystemFace[] =
    "\x82l\x82r \x83S\x83V\x83"
    "b\x83N";

struct FontSlotDef {
  bool system_face;
  int32_t height;
  bool antialias_by_setting;  // slot 0 is never antialiased; the others follow the settings
};

constexpr FontSlotDef kFontSlots[kFontSlotCount] = {
    {true, 12, false}, {false, 13, true}, {false, 27, true}, {false, 54, true}, {false, 9, true}, {false, 20, true},
};

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Face names compare with ASCII letters in either case; the bytes of double-byte characters
// compare exactly (a trail byte that looks like a letter is not one).
bool SameFaceName(const char* a, const char* b) {
  while (*a != 0 && *b != 0) {
    if (plat::IsDBCSLeadByte(static_cast<unsigned char>(*a)) && a[1] != 0) {
      if (a[0] != b[0] || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    ++a;
    ++b;
  }
  return *a == 0 && *b == 0;
}

}  // namespace

// Takes a new message-font face into the settings; true when it differs from the face the slots
// were made with. Forced, the slots are made again in any case.
bool CMorvane::SetFontName(const char* face, bool force) {
  if (force) graphics_.fonts_outdated.store(true);
  if (face == nullptr || SameFaceName(face, graphics_.fonts_face_name.c_str())) return false;
  graphics_.fonts_outdated.store(true);
  char* setting = scenario_.settings.font_face;
  if (face != setting) {
    setting[0] = 0;
    std::strncat(setting, face, sizeof scenario_.settings.font_face - 1);
  }
  return true;
}

// Makes the six slots (0 the system font, 1..5 the message font at the heights of the text sizes,
// the ruby and the captions) when a new face or a force asks for it; false when a slot could not be
// made (the others stay usable). Main thread, render thread idle.
bool CMorvane::CreateFonts() {
  if (!graphics_.fonts_outdated.load()) return true;
  const char* face = scenario_.settings.font_face;
  const bool antialias = scenario_.settings.antialiased_fonts != 0;
  bool all = true;
  for (int32_t i = 0; i < kFontSlotCount; ++i) {
    const FontSlotDef& def = kFontSlots[i];
    graphics_.fonts[i].SetGlyphFont(scenario_.ini_config.d3dxfont ? 0 : 1);
    const bool slot_antialias = def.antialias_by_setting && antialias;
    if (!graphics_.fonts[i].Create(&graphics_.d3d, def.system_face ? kSystemFace : face, def.height, slot_antialias))
      all = false;
  }
  graphics_.fonts_face_name = std::string(face, strnlen(face, sizeof scenario_.settings.font_face));
  graphics_.fonts_outdated.store(false);
  return all;
}

// Around a new device: the slots drop their device resources, then are made again as they were.
void CMorvane::ReleaseFonts() {
  for (CFontHolder& slot : graphics_.fonts) slot.Release();
}

bool CMorvane::RecreateFonts() {
  // Each slot is made as it was, its antialiasing included; an empty slot has nothing to make.
  bool all = true;
  for (CFontHolder& slot : graphics_.fonts) {
    if (slot.GetFont() != nullptr && !slot.Recreate(&graphics_.d3d)) all = false;
  }
  return all;
}
