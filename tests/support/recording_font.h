// A font that draws nothing and notes every draw with the colour and opacity in force, for tests
// of what the layout and the draw lists ask of the font slots.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "media/graphics/dd9_font.h"
#include "platform/system/codepage.h"

namespace testing_support {

struct TextDraw {
  int32_t slot;
  std::string text;  // Shift-JIS, as drawn
  int32_t x, y;
  COLORREF colour;
  int32_t alpha;
  bool operator==(const TextDraw&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TextDraw& d) {
  return os << "{slot " << d.slot << " \"" << plat::Cp932ToUtf8Lenient(d.text) << "\" at " << d.x << "," << d.y
            << " colour " << std::hex << d.colour << std::dec << " alpha " << d.alpha << "}";
}

class RecordingFont : public CDD9Font {
 public:
  RecordingFont(int32_t slot, std::vector<TextDraw>* log) : slot_(slot), log_(log) {}
  bool DrawText(const char* text, int32_t length, int32_t x, int32_t y) override {
    std::string s(text);
    if (length >= 0) s = s.substr(0, static_cast<size_t>(length));
    log_->push_back({slot_, s, x, y, colour_, GetAlpha()});
    return true;
  }
  void SetColor(COLORREF colour) override {
    colour_ = colour;
    CDD9Font::SetColor(colour);
  }

 private:
  int32_t slot_;
  std::vector<TextDraw>* log_;
  COLORREF colour_ = 0;
};

// Puts a recording font into each of the application's font slots; ReleaseRecordingFonts empties
// them again.
inline void AttachRecordingFonts(CMorvane* app, std::vector<TextDraw>* log) {
  for (int32_t i = 0; i < kFontSlotCount; ++i) app->GetFont(i)->Attach(std::make_unique<RecordingFont>(i, log));
}
inline void ReleaseRecordingFonts(CMorvane* app) {
  for (int32_t i = 0; i < kFontSlotCount; ++i) app->GetFont(i)->Free();
}

}  // namespace testing_support
