// The application object's system data: the settings and the persistent cells, loaded once at
// start-up (from the newest good backup when "system.dat" is damaged) and written whenever they
// change.
#include "base/debug_trace.h"
#include "engine/app/morvane.h"
#include "engine/data/safe_file.h"
#include "engine/data/save_texts.h"
#include "platform/system/clock.h"
#include "platform/system/host_names.h"

namespace {

// "INFO: SaveSysSave 成功\n", "INFO: LoadSysSave 成功\n"
constexpr char kTraceSaveDone[] = "INFO: SaveSysSave \x90\xAC\x8C\xF7\n";
constexpr char kTraceLoadDone[] = "INFO: LoadSysSave \x90\xAC\x8C\xF7\n";
// A backup of system.dat that was not made: its file and why.
constexpr char kTraceBackupSkipped[] = "INFO: SysSave backup - %s: %s\n";

}  // namespace

// The settings block and every persistent cell to their defaults.
void CMorvane::SetDefaultSettings() {
  std::string computer, user;
  plat::GetComputerName(&computer);
  plat::GetUserName(&user);
  SetDefaultSettingsBlock(&scenario_.settings, computer.c_str(), user.c_str());
  scenario_.persistent_cells.Clear();
}

// Writes "system.dat" (file name null) with the play time up to now; false after its box.
bool CMorvane::SaveSysSave(const char* file_name) {
  // The generator is reseeded and the key drawn while the render thread is idle, as every save does.
  WaitRenderIdle();
  DebugTrace("INFO: SaveSysSave - %s\n", file_name != nullptr ? file_name : kSystemDataName);
  const int32_t seconds = static_cast<int32_t>((plat::GetTickCount() - scenario_.run_start_time) / 1000);
  // Without a save folder (start-up has not found one) nothing is written into whatever folder is current.
  if (scenario_.ini_config.save_folder.empty()) {
    ErrorBox(save_texts::kSysWriteFailed);
    return false;
  }
  SystemDataWrite write;
  const bool written = SaveSystemDataFile(scenario_.ini_config.save_folder, file_name, scenario_.settings,
                                          PersistentCellSpan(scenario_.persistent_cells.cells), seconds, &write);
  // A backup name passed over (a folder, a FIFO in its place) keeps nothing from being written; it
  // is traced, named. What kept the old file from a backup refused the save, and is in its box.
  for (const SystemDataNote& note : write.notes)
    DebugTrace(kTraceBackupSkipped, note.file.c_str(), note.reason.c_str());
  if (!written) {
    ErrorBox(save_files::FailureBoxText(save_texts::kSysWriteFailed, write.failed_file, write.reason).c_str());
    return false;
  }
  DebugTrace("%s", kTraceSaveDone);
  return true;
}

// Reads "system.dat" (file name null) over the defaults; a damaged file shows its box and the
// newest good backup is taken. False when the defaults stay.
bool CMorvane::LoadSysSave(const char* file_name) {
  WaitRenderIdle();
  DebugTrace("INFO: LoadSysSave - %s\n", file_name != nullptr ? file_name : kSystemDataName);
  SetDefaultSettings();
  if (scenario_.ini_config.save_folder.empty()) return false;
  const SystemDataLoad load = LoadSystemDataFile(scenario_.ini_config.save_folder, file_name, &scenario_.settings,
                                                 PersistentCellSpan(scenario_.persistent_cells.cells));
  for (const SystemDataNote& note : load.notes) DebugTrace(kTraceBackupSkipped, note.file.c_str(), note.reason.c_str());
  if (const char* message = SystemDataMessage(load.status)) {
    if (load.read_failure.empty()) {
      ErrorBox(message);
    } else {
      const std::string path =
          save_files::JoinPath(scenario_.ini_config.save_folder, file_name != nullptr ? file_name : kSystemDataName);
      ErrorBox(save_files::FailureBoxText(message, path, load.read_failure).c_str());
    }
  }
  // A backup passed over on the way to an older one (or to the defaults) is the game's own
  // keeping: traced, named, with why.
  for (const SystemDataNote& note : load.passed_over)
    DebugTrace(kTraceBackupSkipped, note.file.c_str(), note.reason.c_str());
  // The last good copy not written is told as every other save file is: the player would count
  // on it.
  if (!load.last_good_file.empty()) {
    DebugTrace(kTraceBackupSkipped, load.last_good_file.c_str(), load.last_good_failure.c_str());
    ErrorBox(
        save_files::FailureBoxText(save_texts::kSysWriteFailed, load.last_good_file, load.last_good_failure).c_str());
  }
  // The game-wide flags go through the flag operations, so the flag array holds them too.
  for (int32_t flag = 0; flag < kGlobalFlagCount; ++flag) {
    SPTSetFlagValue(flag, scenario_.persistent_cells.Get(PersistentCells::kFlagBase + flag));
  }
  ApplyReadingSettings();
  if (load.loaded_from.empty()) return false;
  DebugTrace("%s", kTraceLoadDone);
  return true;
}

// Hands the reading options of the settings to the interpreter's copy.
void CMorvane::ApplyReadingSettings() {
  ReadingSettings& r = scenario_.script_state.settings;
  r.voices_muted = scenario_.settings.voices_muted != 0;
  r.stop_voice_on_page = scenario_.settings.voice_stops_on_page != 0;
  r.skip_unread = scenario_.settings.skip_unread != 0;
  r.read_text_colour = scenario_.settings.read_text_coloured != 0;
  r.speaker_colours = scenario_.settings.speaker_colours != 0;
  r.text_speed = scenario_.settings.text_speed;
  r.auto_wait = scenario_.settings.auto_wait;
}

// Fills the slot summaries from "gamesave.sav"; damaged records, and those a read error kept from
// being read, show a box and are listed as damaged.
bool CMorvane::ReadSaveSlots() {
  WaitRenderIdle();
  std::string reason;
  const SlotFileResult result =
      ReadSlotSummaries(scenario_.ini_config.save_folder, &scenario_.save_slot_summaries, &reason);
  if (SlotFileMessage(result) != nullptr)
    ErrorBox(SlotFileBox(result, scenario_.ini_config.save_folder, reason).c_str());
  return result == SlotFileResult::kOk;
}

// Deletes "gamesave.sav" and forgets the last slots. A file that stays (another process of the game
// writing in the folder, a folder in its place) is told, and the slots it holds are still known.
void CMorvane::DeleteSaveFile() {
  WaitRenderIdle();
  std::string reason;
  if (!DeleteSaveSlotFile(scenario_.ini_config.save_folder, &reason)) {
    ErrorBox(save_files::FailureBoxText(save_texts::kSaveDeleteFailed,
                                        save_files::JoinPath(scenario_.ini_config.save_folder, kSaveFileName), reason)
                 .c_str());
    return;
  }
  scenario_.settings.last_saved_slot = -1;
  scenario_.settings.quick_save_index = -1;
  scenario_.settings.save_load_page = 0;
}
