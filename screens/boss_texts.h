// The boss-key screen's texts, in Shift-JIS as the system shows them.
#pragma once

namespace boss_texts {

// "ＧＯ！目並べ": the window's title while the board is shown.
inline constexpr char kWindowTitle[] = "\x82\x66\x82\x6E\x81\x49\x96\xDA\x95\xC0\x82\xD7";

}  // namespace boss_texts
