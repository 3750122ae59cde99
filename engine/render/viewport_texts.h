// Texts of the viewport's error boxes, in Shift-JIS.
#pragma once

namespace viewport_texts {

// "ViewPortフラグが異常です"
inline constexpr char kFlagAbnormal[] = "ViewPort\x83t\x83\x89\x83O\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";
// "ビューポートの指定がおかしいです"
inline constexpr char kBadViewport[] =
    "\x83r\x83\x85\x81[\x83|\x81[\x83g\x82\xCC\x8Ew\x92\xE8\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82\xA2\x82\xC5\x82\xB7";

}  // namespace viewport_texts
