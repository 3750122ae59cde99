// The font description the glyph-bitmap font renders with.
#include "media/graphics/qv_font.h"

#include <cstring>

void CopyFaceName(char (&to)[32], const char* from) {
  // The field is cleared first so strncat appends to an empty string, at most 31 bytes plus the
  // terminator. A null name leaves the field empty.
  to[0] = 0;
  if (from != nullptr) std::strncat(to, from, sizeof(to) - 1);
}

bool CQVFont::Create(const char* face, int32_t height) {
  // Releasing first means a failed call leaves no font and an empty description.
  Release();
  if (face == nullptr || height <= 0) return false;
  LogFont lf;
  lf.height = height;
  lf.weight = 400;
  // The engine runs with the Japanese code page, so its fonts are Shift-JIS fonts.
  lf.char_set = kShiftJisCharset;
  lf.quality = kAntialiasedQuality;
  CopyFaceName(lf.face_name, face);
  // Only the face, height, width and weight reach the platform font, and italic is off on this
  // path.
  std::unique_ptr<plat::Font> font = plat::Font::Create({lf.face_name, lf.height, lf.width, lf.weight, false});
  if (font == nullptr) return false;
  font_ = std::move(font);
  log_font_ = lf;
  height_ = height;
  face_ = CQVString(lf.face_name);
  return true;
}

bool CQVFont::CreateIndirect(const LogFont& description) {
  Release();
  LogFont lf = description;
  // A caller's description may fill all 32 bytes, so the last byte is forced to a terminator. A
  // weight of 0 is opened as 400 below.
  lf.face_name[sizeof lf.face_name - 1] = 0;
  std::unique_ptr<plat::Font> font =
      plat::Font::Create({lf.face_name, lf.height, lf.width, lf.weight == 0 ? 400 : lf.weight, lf.italic != 0});
  if (font == nullptr) return false;
  font_ = std::move(font);
  log_font_ = lf;
  height_ = lf.height;
  face_ = CQVString(lf.face_name);
  return true;
}

void CQVFont::Release() {
  font_.reset();
  log_font_ = LogFont();
  height_ = 0;
  face_.Empty();
}
