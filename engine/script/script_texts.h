// Texts of the scenario file reader, in Shift-JIS as the system shows and traces them.
#pragma once

namespace script_texts {

// "INFO: CScript::LoadSpt %s "
inline constexpr char kTraceLoadSpt[] = "INFO: CScript::LoadSpt %s ";
// "INFO: CScript::LoadText %s "
inline constexpr char kTraceLoadText[] = "INFO: CScript::LoadText %s ";
// "INFO: CScript::LoadScene %s "
inline constexpr char kTraceLoadScene[] = "INFO: CScript::LoadScene %s ";
// "既に読み込まれています\n"
inline constexpr char kTraceAlreadyLoaded[] =
    "\x8A\xF9\x82\xC9\x93\xC7\x82\xDD\x8D\x9E\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";
// "成功\n"
inline constexpr char kTraceSucceeded[] = "\x90\xAC\x8C\xF7\n";
// "失敗\n"
inline constexpr char kTraceFailed[] = "\x8E\xB8\x94s\n";
// "シーンファイルが開けません\nfilename : %s"
inline constexpr char kSceneFileFailed[] =
    "\x83V\x81[\x83\x93\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\nfilename : %s";
// "シーンテキストが開けません\nfilename : %s"
inline constexpr char kSceneTextFailed[] =
    "\x83V\x81[\x83\x93\x83"
    "e\x83L\x83X\x83g\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\nfilename : %s";
// "スクリプトが見つかりません\nAct  : %c\nScene: %d\nJump :%d"
inline constexpr char kScriptNotFoundLetter[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\nAct  : %c\nScene: "
    "%d\nJump :%d";
// "スクリプトが見つかりません\nAct  : %d\nScene: %d\nJump :%d"
inline constexpr char kScriptNotFoundNumber[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\nAct  : %d\nScene: "
    "%d\nJump :%d";
// "スクリプトファイルが開けません\nfilename : %s"
inline constexpr char kScriptFileFailed[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\nfilename : %s";
// "スクリプトファイルが開けません\nFilename : %s"
inline constexpr char kScriptFileFailedCapital[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x83t\x83@\x83"
    "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\nFilename : %s";
// "システムエラー"
inline constexpr char kErrorCaption[] =
    "\x83V\x83X\x83"
    "e\x83\x80\x83G\x83\x89\x81[";

}  // namespace script_texts
