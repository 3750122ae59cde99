// Why a file the game needs cannot serve, in Shift-JIS as the boxes that name a file give it
// ("理由: ..."): the start-up boxes and the save files' boxes alike. The reasons for the system's
// error numbers are in error_reasons.h.
#pragma once

namespace reason_texts {

// "フォルダです"
inline constexpr char kFolder[] = "\x83t\x83H\x83\x8B\x83_\x82\xC5\x82\xB7";
// "通常のファイル(FIFO、デバイス、ソケット)ではありません"
inline constexpr char kNotRegular[] =
    "\x92\xCA\x8F\xED\x82\xCC\x83t\x83@\x83"
    "C\x83\x8B(FIFO\x81"
    "A\x83"
    "f\x83o\x83"
    "C\x83X\x81"
    "A\x83\\\x83P\x83"
    "b\x83g)\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "シンボリックリンクです(リンク先: %s)": the link's target follows
inline constexpr char kLink[] =
    "\x83V\x83\x93\x83{\x83\x8A\x83"
    "b\x83N\x83\x8A\x83\x93\x83N\x82\xC5\x82\xB7(\x83\x8A\x83\x93\x83N\x90\xE6: %s)";
// "ロックできません: %s": the system's reason follows
inline constexpr char kCannotLock[] =
    "\x83\x8D\x83"
    "b\x83N\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: %s";
// "%llu バイトより大きいファイルです"
inline constexpr char kTooLarge[] =
    "%llu \x83o\x83"
    "C\x83g\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xA2\x83t\x83@\x83"
    "C\x83\x8B\x82\xC5\x82\xB7";
// "自分だけが使えるフォルダの中にありません": the folder is another user's, or others may use it
inline constexpr char kNotInOwnFolder[] =
    "\x8E\xA9\x95\xAA\x82\xBE\x82\xAF\x82\xAA\x8Eg\x82\xA6\x82\xE9\x83t\x83H\x83\x8B\x83_"
    "\x82\xCC\x92\x86\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// "不明"
inline constexpr char kUnknown[] = "\x95s\x96\xBE";

}  // namespace reason_texts
