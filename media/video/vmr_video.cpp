/*
 * Loads one movie into the platform movie player, either a plain file or a member of an archive,
 * and tracks whether it runs or is paused. Load clears the last failure record, builds the
 * renderer the render mode selects, opens the source with Sink as the frame destination, then
 * reads the frame size in InitControls. Any failed step closes everything again and leaves a
 * VideoLoadFailure saying why. Close stops, closes the player, then frees the renderers, archive
 * stream and texture. OnLostDevice and OnResetDevice bracket a device reset, saving and then
 * restoring whether the movie ran or was paused.
 */
#include "media/video/vmr_video.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/debug_trace.h"
#include "base/fpk.h"
#include "media/sound/ds_obj.h"
#include "media/video/mem_stream.h"
#include "platform/video/movie_player.h"

namespace {

// Why a movie does not play goes on the trace line of the step that failed, with its member and
// archive. A codec library that cannot be loaded is the installation's fault, not the movie's: that
// is said on standard error with or without the trace.
void ReportMissingLibrary(const char* name) {
  std::string why;
  // Prints only when the platform reports the codec library unusable; any other open failure stays
  // on the trace alone.
  if (!plat::MovieCodecLibraryUsable(&why)) std::fprintf(stderr, "morvane: movie %s: %s\n", name, why.c_str());
}

// Why a member of an archive could not be opened: the archive, the member's absence, or the
// member itself.
VideoLoadFailure MemberFailure(const char* name, const char* archive) {
  // A second archive handle is opened only to tell the three cases apart, and it is deleted before
  // returning.
  CFPK probe;
  if (!probe.Create(archive)) return VideoLoadFailure::kNoArchive;
  VideoLoadFailure failure = VideoLoadFailure::kNoMember;
  // Every entry is scanned with no early exit; a listed name means the member exists, so the fault
  // lies in its data.
  for (int32_t i = 0; i < probe.GetMemberCount(); ++i) {
    const FpkDirEntry& entry = probe.GetDirectory()[i];
    // Directory names are fixed-size fields that may lack a terminator, so strnlen caps the copy
    // at the field's size.
    const std::string member(entry.name, strnlen(entry.name, sizeof entry.name));
    if (CFPK::NameEquals(member.c_str(), name)) failure = VideoLoadFailure::kDamagedMember;
  }
  probe.Delete();
  return failure;
}

std::string Lower(const char* name) {
  // A null name gives an empty string, and names are cut to 259 characters before being
  // lowercased.
  std::string s(name != nullptr ? name : "");
  if (s.size() > 259) s.resize(259);
  // The cast through unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool HasExtension(const std::string& lower, const char* extension) {
  const size_t n = std::strlen(extension);
  // This is a suffix test on a lowercased name: for "intro.mpg" and ".mpg", n is 4 and the last
  // four characters are compared; a name shorter than the extension never matches.
  return lower.size() >= n && lower.compare(lower.size() - n, n, extension) == 0;
}

}  // namespace

CVMRVideo::CVMRVideo() {
  // Leaves the movie stream in the same closed state that Close leaves it in.
  GetMovieStream().Close();
}

CVMRVideo::~CVMRVideo() {
  Close();
}

bool CVMRVideo::VerifyVMR() {
  DebugTrace("VMR WARN: VerifyVMR 使用できません\n");
  return false;
}

bool CVMRVideo::IsAsfFile(const char* name) {
  const std::string lower = Lower(name);
  // Unlike the suffix table, these extensions match anywhere in the name, so "clip.wmv.bak" also
  // counts.
  return lower.find(".asf") != std::string::npos || lower.find(".wma") != std::string::npos ||
         lower.find(".wmv") != std::string::npos;
}

bool CVMRVideo::GetMediaTypeFromExtension(const char* name, const char** type) {
  const std::string lower = Lower(name);
  struct Entry {
    const char* extension;
    const char* type;
  };
  static const Entry kTypes[] = {{".mpg", "MPEG1System"}, {".mpeg", "MPEG1System"}, {".mpa", "MPEG1Audio"},
                                 {".mpv", "MPEG1Video"},  {".avi", "Avi"},          {".mov", "QTMovie"}};
  *type = "Stream";
  // The ASF test runs before the table and wins. With no match, the default "Stream" set above
  // remains and false is returned.
  if (IsAsfFile(name)) {
    *type = "WMV1";
    return true;
  }
  for (const Entry& e : kTypes) {
    if (HasExtension(lower, e.extension)) {
      *type = e.type;
      return true;
    }
  }
  return false;
}

plat::VideoSink* CVMRVideo::Sink() {
  // AddRenderer builds at most one of the two renderers; with neither, the player gets null.
  if (grab_renderer_ != nullptr) return grab_renderer_;
  return allocator_;
}

bool CVMRVideo::Load(const char* name, const char* archive) {
  // Closing first releases a previous movie's player, renderers and stream before anything is
  // rebuilt.
  Close();
  load_failure_ = VideoLoadFailure::kNone;
  load_refusal_ = plat::MovieRefusal::kNone;
  refused_width_ = refused_height_ = 0;
  if (window_ == 0) {
    DebugTrace("VMR ERR: Load 表示先のウィンドウハンドルが指定されていません\n");
    load_failure_ = VideoLoadFailure::kNoWindow;
    return false;
  }
  // AddRenderer refuses to build anything unless graph_ is set.
  graph_ = true;
  bool ok = AddRenderer();
  if (!ok) load_failure_ = VideoLoadFailure::kNoRenderer;
  // A null archive means a plain file path; each step runs only after the previous one succeeded.
  if (ok) ok = archive != nullptr ? LoadFileFromPack(name, archive) : LoadFile(name);
  if (ok) ok = InitControls();
  if (!ok) {
    // Steps that record their own failure (no name, no archive, no member, no renderer) keep it;
    // any other false is taken as the player's refusal.
    if (load_failure_ == VideoLoadFailure::kNone) {
      // The player's reason goes with its Close.
      load_failure_ = VideoLoadFailure::kRefused;
      load_refusal_ = player_.GetRefusal();
      refused_width_ = player_.GetRefusedWidth();
      refused_height_ = player_.GetRefusedHeight();
    }
    Close();
  }
  return ok;
}

bool CVMRVideo::AddRenderer() {
  if (!graph_) return false;
  if (render_mode_ == VIDEO_RENDER_GRABBER) {
    // Frames come in the screen's format, which the movie's frame surface has.
    const bool screen24 = d3d_ != nullptr && d3d_->GetBackBufferFormat() == plat::kFmtR8G8B8;
    grab_renderer_ = new CGrabRenderer(window_, screen24 ? 24 : 32);
    return true;
  }
  if (render_mode_ == VIDEO_RENDER_RENDERLESS) {
    allocator_ = new CVMRAllocator(d3d_, &texture_);
    // The allocator is reference counted: this AddRef pairs with the Release in Close.
    allocator_->AddRef();
    return true;
  }
  // The window renderers of modes 0 and 1 do not exist on this platform.
  DebugTrace("VMR ERR: VideoMixingRendererの作成が失敗\n");
  // Modes 0 and 1, and any other value, end here.
  render_mode_ = VIDEO_RENDER_WINDOWED;
  return false;
}

bool CVMRVideo::LoadFile(const char* name) {
  if (name == nullptr || name[0] == '\0') {
    DebugTrace("VMR ERR: LoadFile ファイル名を指定してください\n");
    load_failure_ = VideoLoadFailure::kNoName;
    return false;
  }
  // The sound device is handed over before the open call; without a sound object the player gets
  // null.
  player_.SetSoundDevice(sound_ != nullptr ? sound_->GetDevice() : nullptr);
  std::string error;
  if (!player_.OpenFile(name, Sink(), &error)) {
    DebugTrace("VMR ERR: LoadFile ファイルが読み込めません <%s>: %s\n", name, error.c_str());
    ReportMissingLibrary(name);
    return false;
  }
  if (!player_.GetWarning().empty()) DebugTrace("VMR WARN: LoadFile <%s>: %s\n", name, player_.GetWarning().c_str());
  // name_ is set only after a successful open, and HandleEvents names the movie with it when the
  // player aborts.
  name_ = "<" + std::string(name) + ">";
  DebugTrace("VMR INFO: LoadFile ムービーを読み込みました (%s)\n", name);
  return true;
}

bool CVMRVideo::LoadFileFromPack(const char* name, const char* archive) {
  if (name == nullptr || name[0] == '\0') {
    DebugTrace("VMR ERR: LoadFilePack ファイル名を指定してください\n");
    load_failure_ = VideoLoadFailure::kNoName;
    return false;
  }
  if (archive == nullptr || archive[0] == '\0') {
    DebugTrace("VMR ERR: LoadFileFromPack パックファイル名を指定してください\n");
    load_failure_ = VideoLoadFailure::kNoArchive;
    return false;
  }
  // The container is recognised by its content; an unknown extension is only noted.
  const char* type = nullptr;
  if (!GetMediaTypeFromExtension(name, &type)) {
    DebugTrace("VMR ERR: LoadFileFromPack メディア情報が特定できませんでした\n");
  }
  // If the member cannot be opened, MemberFailure reopens the archive to tell apart a missing
  // archive, a missing member and a damaged one.
  if (!GetMovieStream().Open(name, archive)) {
    DebugTrace("VMR ERR: LoadFileFromPack ソースファイルフィルタを関連付けられません <%s> (%s)\n", name, archive);
    load_failure_ = MemberFailure(name, archive);
    return false;
  }
  player_.SetSoundDevice(sound_ != nullptr ? sound_->GetDevice() : nullptr);
  std::string error;
  if (!player_.Open(&GetMovieStream(), Sink(), &error)) {
    DebugTrace("VMR ERR: LoadFileFrompack グラフを構成できません <%s> (%s): %s\n", name, archive, error.c_str());
    ReportMissingLibrary(name);
    return false;
  }
  if (!player_.GetWarning().empty()) {
    DebugTrace("VMR WARN: LoadFileFromPack <%s> (%s): %s\n", name, archive, player_.GetWarning().c_str());
  }
  name_ = "<" + std::string(name) + "> (" + archive + ")";
  DebugTrace("VMR INFO: LoadFile ムービーを読み込みました <%s> (%s)\n", name, archive);
  return true;
}

bool CVMRVideo::InitControls() {
  running_ = paused_ = false;
  // The size comes from whichever renderer exists; with neither, the zero sizes left by Close
  // remain.
  if (grab_renderer_ != nullptr) {
    video_width_ = grab_renderer_->GetFrameWidth();
    video_height_ = grab_renderer_->GetFrameHeight();
  } else if (allocator_ != nullptr) {
    video_width_ = texture_.GetWidth();
    video_height_ = texture_.GetHeight();
  }
  if (video_width_ == 0 && video_height_ == 0) DebugTrace("VMR INFO: 映像サイズが０です\n");
  player_.SetEventWindow(window_, kMovieEventMessage);
  // Success depends only on the player being open; a zero size is traced, not refused.
  return player_.IsOpen();
}

bool CVMRVideo::Run() {
  if (!player_.IsOpen()) return false;
  // Calling Run while running succeeds without touching the player; running_ and paused_ are never
  // both true afterwards.
  if (running_) return true;
  if (!player_.Run()) return false;
  running_ = true;
  paused_ = false;
  return true;
}

bool CVMRVideo::Pause() {
  if (!player_.IsOpen()) return false;
  if (paused_) return true;
  if (!player_.Pause()) return false;
  running_ = false;
  paused_ = true;
  return true;
}

bool CVMRVideo::Stop() {
  if (!player_.IsOpen()) return false;
  // Nothing to stop counts as success, so Close can call Stop on an idle movie.
  if (!running_ && !paused_) return true;
  player_.Stop();
  running_ = paused_ = false;
  return true;
}

void CVMRVideo::Close() {
  Stop();
  // The pipeline's threads end before the renderers they deliver to go.
  player_.Close();
  delete grab_renderer_;
  grab_renderer_ = nullptr;
  // The allocator is released rather than deleted, matching the AddRef in AddRenderer.
  if (allocator_ != nullptr) allocator_->Release();
  allocator_ = nullptr;
  GetMovieStream().Close();
  texture_.Release();
  running_ = paused_ = false;
  video_width_ = video_height_ = 0;
  graph_ = false;
  name_.clear();
}

void CVMRVideo::HandleEvents() {
  int32_t code = 0;
  // Drains every queued event. A completed movie, a user abort and an error abort all leave the
  // object stopped, so IsPlaying turns false.
  while (player_.GetEvent(&code)) {
    if (code == plat::kMovieEventErrorAbort) {
      DebugTrace("VMR ERR: HandleEvents %s: %s\n", name_.c_str(), player_.GetAbortReason().c_str());
    }
    if (code == plat::kMovieEventComplete || code == plat::kMovieEventUserAbort ||
        code == plat::kMovieEventErrorAbort) {
      running_ = paused_ = false;
    }
  }
}

bool CVMRVideo::OnLostDevice() {
  // The play state is saved before Stop clears it, for OnResetDevice to restore.
  was_running_ = running_;
  was_paused_ = paused_;
  Stop();
  // Only the renderless mode holds device resources here: the texture and the allocator's surface.
  if (render_mode_ == VIDEO_RENDER_RENDERLESS) {
    texture_.Release();
    if (allocator_ != nullptr) allocator_->ReleaseSurface();
  }
  return true;
}

bool CVMRVideo::OnResetDevice(CD3D9* d3d) {
  bool ok = true;
  if (render_mode_ == VIDEO_RENDER_RENDERLESS) {
    if (allocator_ == nullptr) return false;
    // The texture is restored before the allocator moves to the new device. A failed restore
    // returns early and keeps was_running_ and was_paused_ set.
    ok = texture_.Restore(d3d);
    if (!ok) return false;
    allocator_->ChangeDevice(d3d);
  }
  // Running takes precedence over paused. Both flags are cleared afterwards, so a later reset
  // without a loss resumes nothing.
  if (was_running_) {
    ok = Run();
  } else if (was_paused_) {
    ok = Pause();
  }
  was_running_ = was_paused_ = false;
  return ok;
}

bool CVMRVideo::SetFullScreenMode(bool full_screen) {
  full_screen_ = full_screen;
  return true;
}
