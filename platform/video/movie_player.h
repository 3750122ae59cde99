// The movie pipeline: a movie read from a byte source (an archive member) or a file, demuxed and
// decoded by the codec library, its pictures converted into the format a sink accepts and handed
// to it when the clock reaches them (frames late by more than one frame are dropped), its sound
// played through a streaming buffer of the mixer. The sound played is the clock while it moves;
// without sound, or while the output does not take it, the millisecond clock (which tests can
// set) is. Completion and aborts come as events, each also posted to a window as a message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/window.h"

namespace plat {

// The largest picture side the player decodes: larger pictures cost seconds a frame to decode and
// convert, for a screen of 800 x 600. Whatever makes movies for the game keeps within it.
inline constexpr int32_t kMaxMoviePictureSide = 2048;

class SoundDevice;

// Random-access bytes of a movie.
class MovieSource {
 public:
  virtual ~MovieSource() = default;
  // Bytes read into `buffer` (0 at the end, -1 on an error).
  virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
  // False for a position before 0 or beyond the size.
  virtual bool SetPosition(int64_t position) = 0;
  virtual int64_t Size() = 0;
};

// An uncompressed frame format offered to a sink: 24-bit (B, G, R bytes) or 32-bit (B, G, R, X).
struct VideoFrameFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 24;
};

// One converted picture: rows of `pitch` bytes (a multiple of 4), top row first.
struct VideoSample {
  VideoFrameFormat format;
  int32_t pitch = 0;
  int64_t number = 0;   // frame number from the start of the movie
  int64_t time_ms = 0;  // presentation time
  std::vector<uint8_t> bits;
};

// Where pictures go.
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // Whether the sink takes frames of this format.
  virtual bool CheckFormat(const VideoFrameFormat& format) = 0;
  // The format frames will come in (one of those the sink accepted).
  virtual void SetFormat(const VideoFrameFormat& format) = 0;
  // A frame to show now (called on the player's video thread). The sink may keep the sample.
  virtual void RenderSample(const std::shared_ptr<const VideoSample>& sample) = 0;
};

enum class MovieState { kStopped, kPaused, kRunning };

// Event codes, as the movie screen's players know them.
constexpr int32_t kMovieEventComplete = 1;
constexpr int32_t kMovieEventUserAbort = 2;
constexpr int32_t kMovieEventErrorAbort = 3;

struct MovieStats {
  int64_t frames_decoded = 0;
  int64_t frames_shown = 0;
  int64_t frames_dropped = 0;
  bool sound_started = false;  // the sound buffer plays (its clock runs)
};

// False, with the reason in `why` when given, while the codec library cannot be loaded: the
// installation lacks it, and no movie can play.
bool MovieCodecLibraryUsable(std::string* why = nullptr);

// Why Open refused a movie, for a caller that tells the player in its own words.
enum class MovieRefusal {
  kNone,
  kNoCodecLibrary,  // the codec library cannot be loaded
  kOutOfMemory,
  kNotAMovie,  // no container the library reads (an empty or damaged file)
  kNoPicture,  // no picture stream (sound only)
  kNoPictureDecoder,
  kPictureDecoderRefused,
  kNoPictureSize,
  kPictureTooLarge,  // larger than kMaxMoviePictureSide (GetRefusedWidth, GetRefusedHeight)
  kNoFrameFormat,    // the sink accepts none of the frame formats
};

class MoviePlayer {
 public:
  MoviePlayer();
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Sound goes to this device (null: the movie plays without sound, on the millisecond clock).
  void SetSoundDevice(SoundDevice* device) { sound_device_ = device; }
  // Events are also posted as `message` to `window` (0: not posted).
  void SetEventWindow(WindowHandle window, uint32_t message) {
    event_window_ = window;
    event_message_ = message;
  }
  // Opens a movie from `source` (kept by the caller while open) or from the file at `path`, and
  // connects its pictures to `sink` in the first format of `formats` the sink accepts. False
  // with a reason in `error` when the bytes are no movie the library reads, hold no picture, or
  // the sink accepts no format.
  bool Open(MovieSource* source, VideoSink* sink, std::string* error);
  bool OpenFile(const char* path, VideoSink* sink, std::string* error);
  void Close();
  bool IsOpen() const { return format_ != nullptr; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  bool HasSound() const { return audio_stream_ >= 0; }

  // Run and Pause go on from where the movie stopped or paused; Stop holds the picture and the
  // clock. Rewind goes back to the start (stopped).
  bool Run();
  bool Pause();
  bool Stop();
  bool Rewind();
  // The next event, false when none waits.
  bool GetEvent(int32_t* code);
  // Milliseconds of the movie played.
  int64_t GetClockMs();
  MovieStats GetStats();
  // Waits (at most `timeout_ms`) until every picture due on the clock as it is now has gone to
  // the sink and, when the movie's end is due, its event is posted. A caller that steps the clock
  // itself then sees pictures and the end depend on the clock alone.
  void CatchUp(uint32_t timeout_ms);
  // Why the movie aborted (kMovieEventErrorAbort), empty otherwise.
  std::string GetAbortReason();
  // What of the movie cannot play although it opened (a sound without a decoder), empty otherwise.
  const std::string& GetWarning() const { return warning_; }
  // Why the last Open or OpenFile failed (kNone after one that succeeded), and for pictures too
  // large their size.
  MovieRefusal GetRefusal() const { return refusal_; }
  int32_t GetRefusedWidth() const { return refused_width_; }
  int32_t GetRefusedHeight() const { return refused_height_; }
  // Sound volume in hundredths of a decibel (0 full, -10000 silent).
  bool SetVolume(int32_t volume);

 private:
  struct Internals;
  bool OpenInternals(VideoSink* sink, std::string* error);
  void StartThreads();
  void StopThreads();
  void DemuxThread();
  void DecodeThread();
  void VideoThread();
  void AudioThread();
  bool FillHalf(uint32_t offset, uint32_t wait_ms);
  void PostEvent(int32_t code);
  void HoldClock();
  // The clock, with its lock taken (ClockLocked) or taken here (GetClockLocked: brings it up to now).
  int64_t ClockLocked();
  void GetClockLocked();
  bool SeekToStart();

  SoundDevice* sound_device_ = nullptr;
  WindowHandle event_window_ = 0;
  uint32_t event_message_ = 0;
  MovieSource* source_ = nullptr;
  std::unique_ptr<Internals> in_;
  void* format_ = nullptr;  // the demuxer, for IsOpen
  int audio_stream_ = -1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  double frame_rate_ = 0;
  std::atomic<MovieState> state_{MovieState::kStopped};
  std::string warning_;
  MovieRefusal refusal_ = MovieRefusal::kNone;
  int32_t refused_width_ = 0, refused_height_ = 0;

  std::mutex events_mutex_;
  std::deque<int32_t> events_;
};

}  // namespace plat
