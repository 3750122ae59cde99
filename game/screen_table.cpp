// The stage table and the screens' entry points, filled where both the engine and the screens are
// visible.
#include "game/screen_table.h"

#include "engine/app/morvane.h"
#include "engine/app/screen_table.h"

namespace {

// Stages 10 and 26 have no handler; the boot stage is run by RunStageHandler itself.
constexpr ScreenTable kScreenTable = {
    .stages =
        {
            nullptr,                       // 0: undefined
            nullptr,                       // 1: boot, handled in RunStageHandler
            &CMorvane::StageLogo,          // 2
            &CMorvane::StageTitle,         // 3
            &CMorvane::RunScript,          // 4: script
            &CMorvane::StageSelect,        // 5
            &CMorvane::StageMap,           // 6
            &CMorvane::StageVoiceMessage,  // 7
            &CMorvane::StageConfig,        // 8
            &CMorvane::StageSystemMenu,    // 9
            nullptr,                       // 10: none
            &CMorvane::StagePictures,      // 11
            &CMorvane::StageConfirm,       // 12
            &CMorvane::StageQuit,          // 13
            &CMorvane::StageCutIn,         // 14
            &CMorvane::StageDateChange,    // 15
            &CMorvane::StageBacklog,       // 16
            &CMorvane::StageSaveLoad,      // 17
            &CMorvane::StageSong,          // 18
            &CMorvane::StageBoss,          // 19
            &CMorvane::StageCGMode,        // 20
            &CMorvane::StageReminiscence,  // 21
            &CMorvane::StageHold22,        // 22
            &CMorvane::StageEndList,       // 23
            &CMorvane::StageMovie,         // 24
            &CMorvane::StageEmpty25,       // 25
            nullptr,                       // 26: none
            &CMorvane::StageEmpty27,       // 27: empty
            &CMorvane::StageEmpty28,       // 28: empty
            &CMorvane::StageStatus,        // 29
        },
    .start_confirm = &CMorvane::StartConfirm,
    .get_confirm_result = &CMorvane::GetConfirmResult,
    .set_save_load_mode = &CMorvane::SetSaveLoadMode,
    .set_date_change = &CMorvane::SetDateChange,
    .set_map_destinations = &CMorvane::SetMapDestinations,
    .set_movie_voice = &CMorvane::SetMovieVoice,
    .replay_newest_voice = &CMorvane::ReplayNewestVoice,
    .make_cg_table = &CMorvane::MakeCGTable,
    .on_movie_event = &CMorvane::OnMovieEvent,
};

}  // namespace

// Passes the address of kScreenTable, in which a handler's position in .stages is its stage
// number: entry 2 is StageLogo and entry 4 runs the script. Entries 0, 1, 10 and 26 are null, so
// anything that indexes the table must treat a null slot as a stage with no handler. The members
// after .stages are single CMorvane entry points for the confirm dialog, save/load mode, date
// change, map destinations, movie voice and events, and the CG table.
void InstallGameScreens() {
  // kScreenTable is constexpr in an anonymous namespace, so it has static storage. The pointer
  // handed over stays valid for the whole run, and the table cannot change after it is installed.
  // Inserting or removing a stage in .stages shifts every later stage number.
  InstallScreenTable(&kScreenTable);
}
