// The movie screen (stage 24) and the movie loader: one movie of the movie table in the first
// player, full-window, then back to the stage below it.
#include <cstdio>
#include <string>

#include "base/debug_trace.h"
#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/data/save_texts.h"
#include "platform/system/headless.h"
#include "platform/video/movie_player.h"
#include "screens/movie_texts.h"

namespace {

enum MovieSubState { kMovieSetUp = 0, kMoviePlaying = 100, kMovieLeave = 900 };
constexpr int32_t kMovieTableEntries = 10;
// The surface a grabbed frame is copied into.
constexpr int32_t kFrameSurface = 4;

const char* RefusalReason(plat::MovieRefusal refusal) {
  switch (refusal) {
    case plat::MovieRefusal::kNoCodecLibrary:
      return movie_texts::kReasonNoCodecLibrary;
    case plat::MovieRefusal::kOutOfMemory:
      return movie_texts::kReasonOutOfMemory;
    case plat::MovieRefusal::kNotAMovie:
      return movie_texts::kReasonNotAMovie;
    case plat::MovieRefusal::kNoPicture:
      return movie_texts::kReasonNoPicture;
    case plat::MovieRefusal::kNoPictureDecoder:
      return movie_texts::kReasonNoPictureDecoder;
    case plat::MovieRefusal::kPictureDecoderRefused:
      return movie_texts::kReasonPictureDecoderRefused;
    case plat::MovieRefusal::kNoPictureSize:
      return movie_texts::kReasonNoPictureSize;
    case plat::MovieRefusal::kPictureTooLarge:  // told with its size by the caller
    case plat::MovieRefusal::kNoFrameFormat:
    case plat::MovieRefusal::kNone:
      break;
  }
  return movie_texts::kReasonCannotShow;
}

// The box of a movie that cannot play: the one line every such box starts with, then which movie
// and why.
std::string MovieFailureText(CMorvane& app, int32_t n) {
  char text[512];
  const std::string name = EntryMemberName(app.Scenario().resource_tables.movies[n].name.GetString());
  if (name.empty()) {
    char line[128];
    std::snprintf(line, sizeof line, movie_texts::kMovieNotListed, n);
    std::snprintf(text, sizeof text, "%s\n%s", movie_texts::kMovieLoadFailed, line);
    return text;
  }
  const CVMRVideo& video = app.Graphics().videos[0];
  char reason[160];
  switch (video.GetLoadFailure()) {
    case VideoLoadFailure::kNoArchive:
      std::snprintf(reason, sizeof reason, "%s", movie_texts::kReasonNoArchive);
      break;
    case VideoLoadFailure::kNoMember:
      std::snprintf(reason, sizeof reason, "%s", movie_texts::kReasonNoMember);
      break;
    case VideoLoadFailure::kDamagedMember:
      std::snprintf(reason, sizeof reason, "%s", movie_texts::kReasonDamagedMember);
      break;
    case VideoLoadFailure::kRefused:
      if (video.GetLoadRefusal() == plat::MovieRefusal::kPictureTooLarge) {
        std::snprintf(reason, sizeof reason, movie_texts::kReasonPictureTooLarge, video.GetRefusedWidth(),
                      video.GetRefusedHeight(), plat::kMaxMoviePictureSide, plat::kMaxMoviePictureSide);
      } else {
        std::snprintf(reason, sizeof reason, "%s", RefusalReason(video.GetLoadRefusal()));
      }
      break;
    default:
      std::snprintf(reason, sizeof reason, "%s", movie_texts::kReasonCannotShow);
      break;
  }
  const std::string file = name + " (" + movie_texts::kMovieArchive + ")";
  std::snprintf(text, sizeof text, save_texts::kFileFailureBox, movie_texts::kMovieLoadFailed, file.c_str(), reason);
  return text;
}

}  // namespace

// Opens movie-table entry n (0..9) from "movie.fpk" in the first player.
bool CMorvane::LoadVideo(int32_t n) {
  if (n < 0 || n >= kMovieTableEntries) return false;
  CVMRVideo& video = graphics_.videos[0];
  WaitRenderIdle();
  video.Close();
  video.SetD3D(&graphics_.d3d);
  video.SetWindow(main_wnd_.GetSafeHwnd());
  video.SetSound(sound_.sound_device.IsCreated() ? &sound_.sound_device : nullptr);
  const ResourceEntry& entry = scenario_.resource_tables.movies[n];
  DebugTrace(movie_texts::kTraceLoadVideo, n, entry.name.GetString(), movie_texts::kMovieArchive);
  const std::string name = EntryMemberName(entry.name.GetString());
  if (name.empty()) return false;
  if (!video.Load(name.c_str(), movie_texts::kMovieArchive)) {
    char text[320];
    std::snprintf(text, sizeof text, movie_texts::kVideoLoadFailed, name.c_str(), movie_texts::kMovieArchive);
    DebugLog(text);
    return false;
  }
  return true;
}

// A delay above 0 arms the movie voice to start that many frames from now; 0 disarms it.
void CMorvane::SetMovieVoice(int32_t character, int32_t number, int32_t delay) {
  if (delay > 0) {
    scene_.movie_voice = MovieVoice{true, character, number, GetFrameCount() + static_cast<uint32_t>(delay)};
  } else {
    scene_.movie_voice.armed = false;
  }
}

// The movie event message of the main window.
void CMorvane::OnMovieEvent() {
  graphics_.videos[0].HandleEvents();
}

// The movie screen; it sets the movie flags the render thread reads.
class MovieScreen {
 public:
  static MovieScreen& Get() { return RunRecord<MovieScreen>(); }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_MOVIE];
    switch (sub_state) {
      case kMovieSetUp:
        sub_state = SetUp(app);
        break;
      case kMoviePlaying:
        sub_state = Playing(app);
        break;
      case kMovieLeave:
        Leave(app);
        sub_state = kMovieSetUp;
        break;
      default:
        break;
    }
  }

 private:
  int32_t SetUp(CMorvane& app) {
    app.WaitRenderIdle();
    app.Scene().movie_screen.store(true);
    app.ClearMessageWindow();
    app.Graphics().kg_manager.FreeAll();
    const int32_t n = app.Stages().stage_record.movie;
    CD3D9& d3d = app.Graphics().d3d;
    CVMRVideo& video = app.Graphics().videos[0];
    d3d.SetDialogBoxMode(true);
    // A number outside the table leaves without a box (scripts may count on it); the trace names it.
    if (n < 0 || n >= kMovieTableEntries) {
      DebugTrace(movie_texts::kTraceMovieNumberOutside, n);
      return kMovieLeave;
    }
    // The window renderer is asked for only where the platform has one.
    const bool windowless = d3d.IsWindowed() && app.Scenario().ini_config.vmr9 && CVMRVideo::VerifyVMR();
    video.SetRenderMode(windowless ? VIDEO_RENDER_WINDOWLESS : VIDEO_RENDER_GRABBER);
    if (!app.LoadVideo(n)) {
      app.ErrorBox(MovieFailureText(app, n).c_str());
      return kMovieLeave;
    }
    if (video.GetRenderMode() == VIDEO_RENDER_GRABBER) {
      app.GetSurface(kFrameSurface)
          ->Create(&d3d, video.GetVideoWidth(), video.GetVideoHeight(), d3d.GetBackBufferFormat(), false);
    }
    video.Run();
    // Headless, the first frame too shows what is due on the stepped clock (as in Playing), not
    // whatever the decoder had ready by then.
    if (plat::IsHeadless()) video.CatchUp();
    return kMoviePlaying;
  }

  int32_t Playing(CMorvane& app) {
    CVMRVideo& video = app.Graphics().videos[0];
    if (app.Stages().stage_record.movie_skippable &&
        (app.IsReleased(INPUT_MOUSE0) || app.IsPressed(INPUT_MESPG) || app.IsReleased(INPUT_MOUSE1))) {
      video.Stop();
    }
    if (plat::IsHeadless()) {
      // The clock moves with the frames here: the picture and the end then come with the frame
      // count, the same on every run, rather than whenever the player's threads get to them.
      video.CatchUp();
      video.HandleEvents();
    }
    const MovieVoice& voice = app.Scene().movie_voice;
    if (voice.armed && voice.start_frame < app.GetFrameCount()) {
      app.PlayVoice(voice.character, voice.number);
      app.SetMovieVoice(0, 0, 0);
    }
    return video.IsPlaying() ? kMoviePlaying : kMovieLeave;
  }

  void Leave(CMorvane& app) {
    app.WaitRenderIdle();
    app.Graphics().videos[0].Close();
    app.Scene().movie_screen.store(false);
    app.Handoff().render_movie_playing.store(false);
    app.GetSurface(kFrameSurface)->Release();
    app.SetMovieVoice(0, 0, 0);
    // Back to what the screen mode had: full screen keeps it on for the game's boxes.
    CD3D9& d3d = app.Graphics().d3d;
    d3d.SetDialogBoxMode(!d3d.IsWindowed());
    app.PopStage();
  }
};

// One movie of the table, full-window, then back to the stage below. The screen sets the movie
// flags itself.
void CMorvane::StageMovie() {
  MovieScreen::Get().Step(*this);
}
