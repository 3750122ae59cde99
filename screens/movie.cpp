// The movie screen (stage 24) and the movie loader: one movie of the movie table in the first
// player, full-window, then back to the stage below it.
#include <cstdio>
#include <string>

#include "base/debug_trace.h"
#include "engine/app/morvane.h"
#include "platform/system/headless.h"
#include "screens/movie_texts.h"

namespace {

enum MovieSubState { kMovieSetUp = 0, kMoviePlaying = 100, kMovieLeave = 900 };
constexpr int32_t kMovieTableEntries = 10;

}  // namespace

bool CMorvane::LoadVideo(int32_t n) {
  if (n < 0 || n >= kMovieTableEntries) return false;
  CVMRVideo& video = videos_[0];
  WaitRenderIdle();
  video.Close();
  video.SetD3D(&d3d_);
  video.SetWindow(main_wnd_.GetSafeHwnd());
  video.SetSound(sound_device_.IsCreated() ? &sound_device_ : nullptr);
  const ResourceEntry& entry = resource_tables_.movies[n];
  DebugTrace(movie_texts::kTraceLoadVideo, n, entry.name.GetString());
  const std::string name = EntryMemberName(entry.name.GetString());
  if (name.empty()) return false;
  if (!video.Load(name.c_str(), movie_texts::kMovieArchive)) {
    char text[320];
    std::snprintf(text, sizeof text, movie_texts::kVideoLoadFailed, name.c_str());
    DebugLog(text);
    return false;
  }
  return true;
}

void CMorvane::SetMovieVoice(int32_t character, int32_t number, int32_t delay) {
  if (delay > 0) {
    movie_voice_ = MovieVoice{true, character, number, GetFrameCount() + static_cast<uint32_t>(delay)};
  } else {
    movie_voice_.armed = false;
  }
}

void CMorvane::OnMovieEvent() {
  videos_[0].HandleEvents();
}

void CMorvane::StageMovie() {
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_MOVIE];
  CVMRVideo& video = videos_[0];
  switch (sub_state) {
    case kMovieSetUp: {
      WaitRenderIdle();
      movie_screen_.store(true);
      ClearMessageWindow();
      kg_manager_.FreeAll();
      const int32_t n = stage_record_.movie;
      if (n < 0 || n >= kMovieTableEntries) {
        sub_state = kMovieLeave;
        break;
      }
      d3d_.SetDialogBoxMode(true);
      // The window renderer is asked for only where the platform has one.
      const bool windowless = d3d_.IsWindowed() && ini_config_.vmr9 && CVMRVideo::VerifyVMR();
      video.SetRenderMode(windowless ? VIDEO_RENDER_WINDOWLESS : VIDEO_RENDER_GRABBER);
      if (!LoadVideo(n)) {
        ErrorBox(movie_texts::kMovieLoadFailed);
        sub_state = kMovieLeave;
        break;
      }
      if (video.GetRenderMode() == VIDEO_RENDER_GRABBER) {
        surfaces_[4].Create(&d3d_, video.GetVideoWidth(), video.GetVideoHeight(), d3d_.GetBackBufferFormat(), false);
      }
      video.Run();
      sub_state = kMoviePlaying;
      break;
    }
    case kMoviePlaying:
      if (stage_record_.movie_skippable &&
          (IsReleased(INPUT_MOUSE0) || IsPressed(INPUT_MESPG) || IsReleased(INPUT_MOUSE1))) {
        video.Stop();
      }
      if (plat::IsHeadless()) {
        // The clock moves with the frames here: the picture and the end then come with the frame
        // count, the same on every run, rather than whenever the player's threads get to them.
        video.CatchUp();
        video.HandleEvents();
      }
      if (movie_voice_.armed && movie_voice_.start_frame < GetFrameCount()) {
        PlayVoice(movie_voice_.character, movie_voice_.number);
        movie_voice_.armed = false;
      }
      if (!video.IsPlaying()) sub_state = kMovieLeave;
      break;
    case kMovieLeave:
      WaitRenderIdle();
      video.Close();
      movie_screen_.store(false);
      render_movie_playing_.store(false);
      surfaces_[4].Release();
      movie_voice_.armed = false;
      // Back to what the screen mode had: full screen keeps it on for the game's boxes.
      d3d_.SetDialogBoxMode(!d3d_.IsWindowed());
      sub_state = kMovieSetUp;
      PopStage();
      break;
    default:
      break;
  }
}
