// CQVFont: a font description and the face it opens at one size; the glyph-bitmap font renders
// its characters with it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/qv_string.h"
#include "platform/font/font.h"

// A font description in the fields the game's font code fills.
struct LogFont {
  int32_t height = 0;  // > 0 the cell height, < 0 the character height
  int32_t width = 0;   // 0: the face's own proportions
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 0;
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  char face_name[32] = {};
};

inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr uint8_t kNonAntialiasedQuality = 3;
inline constexpr uint8_t kAntialiasedQuality = 4;

class CQVFont {
 public:
  CQVFont() = default;
  virtual ~CQVFont() { Release(); }
  CQVFont(const CQVFont&) = delete;
  CQVFont& operator=(const CQVFont&) = delete;

  // Opens `face` at a cell height of `height` pixels. False for a null face, a height below 1, or
  // a face that cannot be opened.
  bool Create(const char* face, int32_t height);
  bool CreateIndirect(const LogFont& description);
  void Release();

  plat::Font* GetFont() const { return font_.get(); }
  const LogFont& GetLogFont() const { return log_font_; }
  const CQVString& GetFaceName() const { return face_; }
  int32_t GetHeight() const { return height_; }
  // Puts a font over another glyph source in place of the opened one (the description stays).
  void SetFont(std::unique_ptr<plat::Font> font) { font_ = std::move(font); }

 private:
  std::unique_ptr<plat::Font> font_;
  CQVString face_;
  int32_t height_ = 0;
  LogFont log_font_;
};

// Copies at most 31 bytes of a face name into a description's field.
void CopyFaceName(char (&to)[32], const char* from);
