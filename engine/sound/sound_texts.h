// The texts of sound control, in Shift-JIS as the system shows them.
#pragma once

namespace sound_texts {

// "SEが開けません\nNo: %d"
inline constexpr char kSeOpenFailed[] = "SE\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\nNo: %d";
// "音声が開けません\n Char : %d\n No.  : %d"
inline constexpr char kVoiceOpenFailed[] =
    "\x89\xB9\x90\xBA\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n Char : %d\n No.  : %d";
// "BGMが開けませんでした\nBGM: %d"
inline constexpr char kBgmOpenFailed[] =
    "BGM\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\nBGM: %d";
// "BGMのロードに失敗 <%s> (%s)" (member, archive)
inline constexpr char kBgmLoadFailed[] = "BGM\x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s <%s> (%s)";
// "SEのロードに失敗 <%s> (%s)" (member, archive)
inline constexpr char kSeLoadFailed[] = "SE\x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s <%s> (%s)";
// "サウンドの初期化が失敗しました"
inline constexpr char kSoundInitFailed[] =
    "\x83T\x83"
    "E\x83\x93\x83h\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

inline constexpr char kTraceLoadBgm[] = "INFO: LoadBGM %2d %s\n";
inline constexpr char kTraceLoadSe[] = "INFO: LoadSE %2d %s\n";
inline constexpr char kTraceLoadCv[] = "INFO: LoadCV C[%02d] N[%2d]\n";
inline constexpr char kTraceLoadCvFailed[] = "ERR: LoadCV <%s> (%s)\n";

inline constexpr char kMusicArchive[] = "bgm.fpk";
inline constexpr char kMusicArchiveOther[] = "bgm2.fpk";
inline constexpr char kSoundArchive[] = "se.fpk";
inline constexpr char kSoundArchiveIma[] = "se2.fpk";
inline constexpr char kVoiceArchiveFormat[] = "CV%02d.FPK";
inline constexpr char kVoiceMemberFormat[] = "%04d.ogg";

}  // namespace sound_texts
