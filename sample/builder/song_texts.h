// The music mode's words: the songs' titles as the list and the title plate show them, and the
// card the extra-picture button opens. Every song of the list plays from the first start (the
// mode locks none), so the card, opened by the promise by the river, gives a picture and says so.
#pragma once

namespace sample {

inline constexpr const char* kSongTitles[15] = {"春の約束", "朝の光", "坂道",       "花びら", "川辺",
                                                "夜桜",     "星空",   "約束の場所", "放課後", "帰り道",
                                                "思い出",   "風の歌", "小さな鐘",   "夜風",   "エンディング"};

// The extra-picture button's label, and the card's title and lines under its picture.
inline constexpr const char kExtraButtonLabel[] = "おまけ";
inline constexpr const char kExtraCardTitle[] = "ごほうびの一枚";
inline constexpr const char* kExtraCardLines[2] = {"川辺の約束を見届けたごほうびです。",
                                                   "ふたりで見た夜の川辺をどうぞ。"};

}  // namespace sample
