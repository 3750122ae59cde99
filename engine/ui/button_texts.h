// The button manager's trace lines, in Shift-JIS as the engine writes them.
#pragma once

namespace button_texts {

// "INFO: CButtonManager::Init  ボタンマネージャを初期化しました\n"
inline constexpr char kTraceInit[] =
    "INFO: CButtonManager::Init  "
    "\x83{\x83^\x83\x93\x83}\x83l\x81[\x83W\x83\x83\x82\xF0\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::Clear マネージャを破棄しました\n"
inline constexpr char kTraceClear[] =
    "INFO: CButtonManager::Clear \x83}\x83l\x81[\x83W\x83\x83\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::ClearAllContext 全てのボタンコンテキストを破棄します\n"
inline constexpr char kTraceClearAllContext[] =
    "INFO: CButtonManager::ClearAllContext \x91S\x82\xC4\x82\xCC\x83{\x83^\x83\x93\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB7\n";
// "INFO: CButtonManager::Push 新しいコンテキストを作成しました (%s)\n"
inline constexpr char kTracePush[] =
    "INFO: CButtonManager::Push \x90V\x82\xB5\x82\xA2\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB5\x82\xBD (%s)\n";
// "INFO: CButtonManager::Pop 現在のコンテキスト(%s)を破棄しました\n"
inline constexpr char kTracePop[] =
    "INFO: CButtonManager::Pop \x8C\xBB\x8D\xDD\x82\xCC\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g(%s)\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "WARN: CButtonManager::Pop ルートコンテキストは破棄できません\n"
inline constexpr char kTracePopRoot[] =
    "WARN: CButtonManager::Pop \x83\x8B\x81[\x83g\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g\x82\xCD\x94j\x8A\xFC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
// "INFO: CButtonManager::ClearAllButton 現在のコンテキストを破棄しました\n"
inline constexpr char kTraceClearContext[] =
    "INFO: CButtonManager::ClearAllButton \x8C\xBB\x8D\xDD\x82\xCC\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::ClearAllButton 現在のコンテキスト上の全てのボタンを破棄しました\n"
inline constexpr char kTraceClearAllButton[] =
    "INFO: CButtonManager::ClearAllButton \x8C\xBB\x8D\xDD\x82\xCC\x83R\x83\x93\x83"
    "e\x83L\x83X\x83g\x8F\xE3\x82\xCC\x91S\x82\xC4\x82\xCC\x83{\x83^"
    "\x83\x93\x82\xF0\x94j\x8A\xFC\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::AddButton ボタンを追加しました\n"
inline constexpr char kTraceAddButton[] =
    "INFO: CButtonManager::AddButton \x83{\x83^\x83\x93\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::DeleteButton ボタンを削除しました\n"
inline constexpr char kTraceDeleteButton[] =
    "INFO: CButtonManager::DeleteButton \x83{\x83^\x83\x93\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// "INFO: CButtonManager::Load マップファイルを設定しました (%s)\n"
inline constexpr char kTraceLoad[] =
    "INFO: CButtonManager::Load \x83}\x83"
    "b\x83v\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xDC\x82\xB5\x82\xBD (%s)\n";

}  // namespace button_texts
