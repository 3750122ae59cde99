// The texts of the renderer's error boxes, in Shift-JIS as the system shows them.
#pragma once

namespace render_texts {

// "ViewPortフラグが異常です"
inline constexpr char kViewportFlagInvalid[] = "ViewPort\x83t\x83\x89\x83O\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";

}  // namespace render_texts
