// Texts of the interpreter's error boxes, in Shift-JIS.
#pragma once

namespace interpreter_texts {

// "未定義のスクリプトコマンド(%d)"
inline constexpr char kUndefinedCommand[] =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83X\x83N\x83\x8A\x83v\x83g\x83R\x83}\x83\x93\x83h(%d)";
// "FN_MOV\n即値に代入することはできません"
inline constexpr char kFnMovImmediate[] =
    "FN_"
    "MOV\n\x91\xA6\x92l\x82\xC9\x91\xE3\x93\xFC\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1";
// "FN_DIV\nフラグ演算０割り例外発生"
inline constexpr char kFnDivZero[] =
    "FN_DIV\n\x83t\x83\x89\x83O\x89\x89\x8EZ\x82O\x8A\x84\x82\xE8\x97\xE1\x8AO\x94\xAD\x90\xB6";
// "SC_FUNC\n未定義の演算子(%d)"
inline constexpr char kFuncUndefined[] = "SC_FUNC\n\x96\xA2\x92\xE8\x8B`\x82\xCC\x89\x89\x8EZ\x8Eq(%d)";
// "SC_COMP\n未定義の演算子(%d)"
inline constexpr char kCompUndefined[] = "SC_COMP\n\x96\xA2\x92\xE8\x8B`\x82\xCC\x89\x89\x8EZ\x8Eq(%d)";
// "スクリプトの位置が範囲外です\nfilename : %s\nposition : %d"
inline constexpr char kPositionOutside[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x82\xCC\x88\xCA\x92u\x82\xAA\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7\nfilename : "
    "%s\nposition : %d";
// "選択肢の問いがありません\nfilename : %s"
inline constexpr char kChoiceWithoutQuestion[] =
    "\x91I\x91\xF0\x8E\x88\x82\xCC\x96\xE2\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\nfilename : %s";
// "シーンの遷移が循環しています\nfilename : %s"
inline constexpr char kPassCycle[] =
    "\x83V\x81[\x83\x93\x82\xCC\x91J\x88\xDA\x82\xAA\x8Fz\x8A\xC2\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\nfilename : "
    "%s";
// "シーンのジャンプが循環しています\nfilename : %s\nAct  : %c\nScene: %d\nJump :%d": the script holding
// the jump, and where it would go
inline constexpr char kJumpCycle[] =
    "\x83V\x81["
    "\x83\x93\x82\xCC\x83W\x83\x83\x83\x93\x83v\x82\xAA\x8Fz\x8A\xC2\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n"
    "filename : %s\nAct  : %c\nScene: %d\nJump :%d";
// "スクリプトが終わりなく繰り返しています\nfilename : %s"
inline constexpr char kBatchLoop[] =
    "\x83X\x83N\x83\x8A\x83v\x83g\x82\xAA\x8FI\x82\xED\x82\xE8\x82\xC8\x82\xAD\x8CJ\x82\xE8\x95\xD4\x82\xB5\x82\xC4\x82"
    "\xA2\x82\xDC\x82\xB7\nfilename : %s";
// "メッセージウィンドウの種類がおかしい EF_C0074_%d"
inline constexpr char kWindowKind[] =
    "\x83\x81\x83"
    "b\x83Z\x81[\x83W\x83"
    "E\x83"
    "B\x83\x93\x83h\x83"
    "E\x82\xCC\x8E\xED\x97\xDE\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82\xA2 EF_C0074_%d";
// "不正なパラメータ EF_C0076_%d"
inline constexpr char kStatusButton[] = "\x95s\x90\xB3\x82\xC8\x83p\x83\x89\x83\x81\x81[\x83^ EF_C0076_%d";

// "メッセージの行番号が範囲外です\nfilename : %s\nline : %d\ncount : %d": the message command's
// first line and line count
inline constexpr char kMessageLinesOutside[] =
    "\x83\x81\x83"
    "b\x83Z\x81[\x83W\x82\xCC\x8Ds\x94\xD4\x8D\x86\x82\xAA\x94\xCD\x88\xCD\x8AO\x82\xC5\x82\xB7\nfilename : "
    "%s\nline : %d\ncount : %d";

}  // namespace interpreter_texts
