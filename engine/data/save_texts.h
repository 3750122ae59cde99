// The texts of the save files' error boxes, in Shift-JIS as the system shows them.
#pragma once

namespace save_texts {

// "SystemDataの書き出しに失敗しました"
inline constexpr char kSysWriteFailed[] =
    "SystemData\x82\xCC\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "SystemDataが異常です"
inline constexpr char kSysAbnormal[] = "SystemData\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";
// "SystemDataの読み込みが失敗しました"
inline constexpr char kSysReadFailed[] =
    "SystemData\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "SystemDataが破損しています"
inline constexpr char kSysDamaged[] = "SystemData\x82\xAA\x94j\x91\xB9\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// "SystemDataのバージョンが違います"
inline constexpr char kSysWrongVersion[] =
    "SystemData\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7";
// "セーブデータ(gamesave.sav)が開けませんでした"
inline constexpr char kSaveCannotOpen[] =
    "\x83Z\x81[\x83u\x83"
    "f\x81[\x83^(gamesave.sav)\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";
// "セーブデータ(gamesave.sav)が異常です"
inline constexpr char kSaveAbnormal[] =
    "\x83Z\x81[\x83u\x83"
    "f\x81[\x83^(gamesave.sav)\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7";
// "ＭＳ ゴシック"
inline constexpr char kDefaultFontFace[] =
    "\x82l\x82r \x83S\x83V\x83"
    "b\x83N";

}  // namespace save_texts
