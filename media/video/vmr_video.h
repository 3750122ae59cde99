// CVMRVideo: plays one movie into the game's main window through the platform's movie pipeline,
// with the renderer its render mode chooses: 3 the frame grabber (the game's render thread draws
// the grabbed frame), 2 the allocator into the player's texture. Modes 0 and 1 name the platform's
// own window renderer, which this platform does not have: a load in them fails.
#pragma once

#include <cstdint>
#include <string>

#include "media/graphics/d3d9.h"
#include "media/graphics/texture.h"
#include "media/video/grab_renderer.h"
#include "media/video/vmr_allocator.h"
#include "platform/video/movie_player.h"
#include "platform/window/window.h"

class CDSObj;

enum VideoRenderMode : int32_t {
  VIDEO_RENDER_WINDOWED = 0,
  VIDEO_RENDER_WINDOWLESS = 1,
  VIDEO_RENDER_RENDERLESS = 2,
  VIDEO_RENDER_GRABBER = 3,
};

// The message the player's events are posted as.
constexpr uint32_t kMovieEventMessage = 0x800C;

// Why the last CVMRVideo::Load failed.
enum class VideoLoadFailure {
  kNone,
  kNoWindow,    // no window to show the movie in
  kNoRenderer,  // the render mode has no renderer on this platform
  kNoName,
  kNoArchive,      // the archive cannot be opened
  kNoMember,       // the archive has no such member
  kDamagedMember,  // the archive lists the member but cannot give it
  kRefused,        // the player refused the bytes: GetLoadRefusal says why
};

class CVMRVideo {
 public:
  CVMRVideo();
  ~CVMRVideo();
  CVMRVideo(const CVMRVideo&) = delete;
  CVMRVideo& operator=(const CVMRVideo&) = delete;

  void SetD3D(CD3D9* d3d) { d3d_ = d3d; }
  void SetWindow(plat::WindowHandle window) { window_ = window; }
  // The sound device the movie's sound plays on (none: the movie plays silent).
  void SetSound(CDSObj* sound) { sound_ = sound; }
  void SetRenderMode(VideoRenderMode mode) { render_mode_ = mode; }
  VideoRenderMode GetRenderMode() const { return render_mode_; }
  int32_t GetVideoWidth() const { return video_width_; }
  int32_t GetVideoHeight() const { return video_height_; }
  bool IsPlaying() const { return running_; }
  // Waits until the player has shown what is due on the clock now (runs that step the clock).
  void CatchUp() { player_.CatchUp(2000); }
  CGrabRenderer* GetGrabRenderer() const { return grab_renderer_; }
  CDD9Texture* GetTexture() { return texture_.IsCreated() ? &texture_ : nullptr; }
  plat::MoviePlayer& GetPlayer() { return player_; }

  static bool VerifyVMR();
  // Member `name` of archive `archive`, or the file `name` when the archive is null.
  bool Load(const char* name, const char* archive);
  // Why the last Load failed (kNone after one that succeeded); with kRefused, the player's reason
  // and, for pictures too large, their size.
  VideoLoadFailure GetLoadFailure() const { return load_failure_; }
  plat::MovieRefusal GetLoadRefusal() const { return load_refusal_; }
  int32_t GetRefusedWidth() const { return refused_width_; }
  int32_t GetRefusedHeight() const { return refused_height_; }
  bool Run();
  bool Pause();
  bool Stop();
  void Close();
  void HandleEvents();
  bool OnLostDevice();
  bool OnResetDevice(CD3D9* d3d);
  bool SetFullScreenMode(bool full_screen);

  // Extension tests of the member name.
  static bool IsAsfFile(const char* name);
  // The stream type the name's extension gives; false (default type) for an unknown one.
  static bool GetMediaTypeFromExtension(const char* name, const char** type);

 private:
  bool AddRenderer();
  bool LoadFile(const char* name);
  bool LoadFileFromPack(const char* name, const char* archive);
  bool InitControls();
  plat::VideoSink* Sink();

  plat::MoviePlayer player_;
  bool graph_ = false;
  CVMRAllocator* allocator_ = nullptr;
  CGrabRenderer* grab_renderer_ = nullptr;
  CDD9Texture texture_;
  CD3D9* d3d_ = nullptr;
  CDSObj* sound_ = nullptr;
  plat::WindowHandle window_ = 0;
  bool full_screen_ = false;
  bool running_ = false;
  bool paused_ = false;
  bool was_running_ = false;
  bool was_paused_ = false;
  int32_t video_width_ = 0;
  int32_t video_height_ = 0;
  VideoRenderMode render_mode_ = VIDEO_RENDER_WINDOWLESS;
  std::string name_;  // the movie loaded as the trace names it: <member> (archive), or <file>
  VideoLoadFailure load_failure_ = VideoLoadFailure::kNone;
  plat::MovieRefusal load_refusal_ = plat::MovieRefusal::kNone;
  int32_t refused_width_ = 0, refused_height_ = 0;
};
