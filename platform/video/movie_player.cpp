// Four threads while a movie runs, none of which waits for another's output while holding up a
// third: the demux thread reads packets into one queue per stream; the decode thread turns the
// picture packets into a short queue of pictures, passing over those already late; the video
// thread waits for each picture's time on the clock, converts it and hands it to the sink; the
// sound thread decodes sound packets as the mixer's notifications ask for the next half of the
// streaming buffer. The clock never waits for decoded data, so a full picture queue cannot keep
// the sound from coming, nor the reverse.
#include "platform/video/movie_player.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/system/clock.h"
#include "platform/system/thread.h"
#include "platform/video/av_common.h"

namespace plat {
namespace {

constexpr size_t kMaxQueuedFrames = 4;
constexpr uint32_t kAudioRate = 44100;
constexpr uint32_t kAudioBytesPerSecond = kAudioRate * 4;  // 16-bit stereo
constexpr uint32_t kHalfBytes = kAudioRate / 10 * 4;       // a tenth of a second
constexpr int kIoBufferSize = 64 * 1024;
// The demuxer reads ahead until both queues hold this much, and never past the cap for both.
constexpr size_t kEnoughVideoPackets = 30;
constexpr int64_t kEnoughVideoBytes = 8 << 20;
constexpr size_t kEnoughAudioPackets = 40;
constexpr int64_t kEnoughAudioBytes = 256 << 10;
constexpr int64_t kMaxQueuedBytes = 32 << 20;
// The sound clock standing this long while running: the output takes no sound, the millisecond
// clock moves the movie on.
constexpr int64_t kSoundStallMs = 250;
// The longest the video thread waits between looks at the clock (a clock set by tests or one
// moved by sound does not wake it).
constexpr int64_t kMaxClockWaitMs = 100;
// How long the start waits for the first sound, and a refill for late sound.
constexpr uint32_t kPrefillWaitMs = 1000;
constexpr uint32_t kUnderrunWaitMs = 50;
// A picture stamped further than this from where the stream stands, or past the container's
// length, carries a damaged time: it is shown one frame after the one before.
constexpr int64_t kMaxTimeJumpMs = 10000;

int ReadSource(void* opaque, uint8_t* buffer, int size) {
  const int32_t got = static_cast<MovieSource*>(opaque)->Read(buffer, size);
  if (got < 0) return AVERROR(EIO);
  return got == 0 ? AVERROR_EOF : got;
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  auto* source = static_cast<MovieSource*>(opaque);
  const int64_t size = source->Size();
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      break;
    case SEEK_END:
      offset += size;
      break;
    default:
      return AVERROR(EINVAL);  // the library tracks the position itself and asks only these
  }
  return source->SetPosition(offset) ? offset : AVERROR(EINVAL);
}

}  // namespace

struct PacketQueue {
  std::deque<av::PacketPtr> packets;
  int64_t bytes = 0;
  void Push(av::PacketPtr packet) {
    bytes += packet->size;
    packets.push_back(std::move(packet));
  }
  av::PacketPtr Pop() {
    av::PacketPtr packet = std::move(packets.front());
    packets.pop_front();
    bytes -= packet->size;
    return packet;
  }
  void Clear() {
    packets.clear();
    bytes = 0;
  }
};

struct QueuedFrame {
  av::FramePtr frame;
  int64_t number = 0;  // from the start of the movie
  int64_t time_ms = 0;
};

struct MoviePlayer::Internals {
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  std::string path;  // a movie opened from a file
  av::CodecContextPtr video;
  av::CodecContextPtr audio;
  int video_stream = -1;
  av::SwsPtr sws;
  av::SwrPtr swr;
  std::array<int64_t, 4> swr_shape{};  // the sound frames `swr` converts: rate, format, channels, layout
  VideoSink* sink = nullptr;
  VideoFrameFormat sink_format;
  int64_t frame_duration_ms = 33;
  int64_t duration_ms = -1;  // the container's, when it tells
  std::vector<std::shared_ptr<VideoSample>> pool;

  std::unique_ptr<SoundBuffer> buffer;

  // One lock; each waiter has its own condition, so a handoff wakes only the thread it concerns.
  std::mutex mutex;
  std::condition_variable changed;        // state, quit, the first sound written, pictures caught up
  std::condition_variable packets_ready;  // a packet queued, or the demuxer done: decode and sound
  std::condition_variable room;           // a packet taken: the demuxer
  std::condition_variable frame_room;     // a picture taken: the decode thread
  std::condition_variable video_wake;     // a picture decoded, or anything the video thread waits on
  void WakeAll() {
    for (std::condition_variable* c : {&changed, &packets_ready, &room, &frame_room, &video_wake}) c->notify_all();
  }
  PacketQueue video_packets;
  PacketQueue audio_packets;
  std::deque<QueuedFrame> frames;
  bool quit = false;
  bool demux_done = false;
  bool video_done = false;  // every picture decoded
  bool audio_done = false;  // every sound decoded
  bool errored = false;
  std::string abort_reason;
  int64_t written_bytes = 0;   // sound and silence written to the buffer so far
  int64_t audio_end_ms = -1;   // where the movie's sound ends on the sound clock, once known
  bool prefilled = false;      // the buffer's first half is written
  bool sound_playing = false;  // the buffer was told to play
  int64_t caught_up_ms = -1;   // every picture due at this clock value went to the sink
  bool completed = false;      // the end event is posted
  int64_t frames_decoded = 0;
  int64_t frames_shown = 0;
  int64_t frames_dropped = 0;
  bool started = false;
  std::atomic<bool> sound_started{false};

  // Sound decoding, the sound thread's own (and the start's, before that thread runs).
  std::vector<uint8_t> pcm;
  size_t pcm_read = 0;

  // Clock: with sound, bytes of the buffer played (halves completed plus the cursor in the
  // current half, never going back), carried on by the millisecond clock while it stands;
  // without, the millisecond clock while running.
  std::mutex clock_mutex;
  int64_t wraps = 0;    // times the cursor went round the buffer
  int last_event = -1;  // the last notification taken: 0 the start, 1 the half
  int64_t clock_bytes = 0;
  int64_t clock_ms = 0;
  int64_t sound_last_ms = 0;     // the sound clock when it last moved
  uint32_t sound_last_tick = 0;  // the millisecond clock then
  int64_t skew_ms = 0;           // time added while the sound stood
  int64_t tick_base_ms = 0;
  uint32_t tick_start = 0;
  bool ticking = false;

  std::thread demux_thread;
  std::thread decode_thread;
  std::thread video_thread;
  std::thread audio_thread;
};

MoviePlayer::MoviePlayer() : in_(std::make_unique<Internals>()) {}

MoviePlayer::~MoviePlayer() {
  Close();
}

bool MovieCodecLibraryUsable(std::string* why) {
  return av::Load(why);
}

bool MoviePlayer::Open(MovieSource* source, VideoSink* sink, std::string* error) {
  Close();
  refusal_ = MovieRefusal::kNoCodecLibrary;
  if (!av::Load(error)) return false;
  refusal_ = MovieRefusal::kNone;
  source_ = source;
  auto* buffer = static_cast<uint8_t*>(av::Av().av_malloc(kIoBufferSize));
  in_->io = av::Av().avio_alloc_context(buffer, kIoBufferSize, 0, source, &ReadSource, nullptr, &SeekSource);
  if (in_->io == nullptr) {
    av::Av().av_free(buffer);
    *error = "out of memory";
    refusal_ = MovieRefusal::kOutOfMemory;
    return false;
  }
  in_->format = av::Av().avformat_alloc_context();
  in_->format->pb = in_->io;
  in_->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const int r = av::Av().avformat_open_input(&in_->format, nullptr, nullptr, nullptr);
  if (r < 0) {
    in_->format = nullptr;  // freed by the failed open
    *error = "not a movie: " + av::ErrorText(r);
    Close();
    refusal_ = MovieRefusal::kNotAMovie;
    return false;
  }
  return OpenInternals(sink, error);
}

bool MoviePlayer::OpenFile(const char* path, VideoSink* sink, std::string* error) {
  Close();
  refusal_ = MovieRefusal::kNoCodecLibrary;
  if (!av::Load(error)) return false;
  refusal_ = MovieRefusal::kNone;
  in_->path = path != nullptr ? path : "";
  const int r = av::Av().avformat_open_input(&in_->format, path, nullptr, nullptr);
  if (r < 0) {
    in_->format = nullptr;
    *error = "cannot open: " + av::ErrorText(r);
    refusal_ = MovieRefusal::kNotAMovie;
    return false;
  }
  return OpenInternals(sink, error);
}

bool MoviePlayer::OpenInternals(VideoSink* sink, std::string* error) {
  Internals& in = *in_;
  format_ = in.format;
  auto fail = [&](const std::string& text, MovieRefusal refusal) {
    *error = text;
    const int32_t width = width_, height = height_;
    Close();
    refusal_ = refusal;
    if (refusal == MovieRefusal::kPictureTooLarge) {
      refused_width_ = width;
      refused_height_ = height;
    }
    return false;
  };
  if (av::Av().avformat_find_stream_info(in.format, nullptr) < 0) {
    return fail("no stream information", MovieRefusal::kNotAMovie);
  }
  const AVCodec* video_codec = nullptr;
  in.video_stream = av::Av().av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &video_codec, 0);
  if (in.video_stream == AVERROR_DECODER_NOT_FOUND) {
    const int any = av::Av().av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return fail(std::string("the codec library has no decoder for the picture codec ") +
                    (any >= 0 ? av::Av().avcodec_get_name(in.format->streams[any]->codecpar->codec_id) : "?"),
                MovieRefusal::kNoPictureDecoder);
  }
  if (in.video_stream < 0 || video_codec == nullptr) return fail("no picture stream", MovieRefusal::kNoPicture);
  AVStream* vs = in.format->streams[in.video_stream];
  in.video.reset(av::Av().avcodec_alloc_context3(video_codec));
  av::Av().avcodec_parameters_to_context(in.video.get(), vs->codecpar);
  if (av::Av().avcodec_open2(in.video.get(), video_codec, nullptr) < 0)
    return fail(std::string("the ") + video_codec->name + " picture decoder refuses the stream",
                MovieRefusal::kPictureDecoderRefused);
  width_ = in.video->width;
  height_ = in.video->height;
  if (width_ <= 0 || height_ <= 0) return fail("no picture size", MovieRefusal::kNoPictureSize);
  if (width_ > kMaxMoviePictureSide || height_ > kMaxMoviePictureSide) {
    return fail("pictures of " + std::to_string(width_) + " x " + std::to_string(height_) + " are larger than " +
                    std::to_string(kMaxMoviePictureSide) + " x " + std::to_string(kMaxMoviePictureSide),
                MovieRefusal::kPictureTooLarge);
  }
  const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  in.duration_ms = in.format->duration > 0 ? in.format->duration / (AV_TIME_BASE / 1000) : -1;
  frame_rate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
  // Under a frame a second, a rate is believed where one frame does not outlast the whole movie.
  const bool slow = frame_rate_ > 0 && frame_rate_ < 1 && in.duration_ms > 0 && 1000.0 / frame_rate_ <= in.duration_ms;
  if ((frame_rate_ < 1 && !slow) || frame_rate_ > 240) frame_rate_ = 30.0;
  in.frame_duration_ms = static_cast<int64_t>(1000.0 / frame_rate_ + 0.5);

  const AVCodec* audio_codec = nullptr;
  const int audio = av::Av().av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, in.video_stream, &audio_codec, 0);
  if (audio >= 0 && audio_codec != nullptr && sound_device_ != nullptr) {
    in.audio.reset(av::Av().avcodec_alloc_context3(audio_codec));
    av::Av().avcodec_parameters_to_context(in.audio.get(), in.format->streams[audio]->codecpar);
    if (av::Av().avcodec_open2(in.audio.get(), audio_codec, nullptr) >= 0) {
      audio_stream_ = audio;
    } else {
      in.audio.reset();
    }
  }
  if (audio_stream_ < 0 && sound_device_ != nullptr && audio != AVERROR_STREAM_NOT_FOUND) {
    // The pictures play on; the sound that cannot is told about.
    const int any = av::Av().av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, in.video_stream, nullptr, 0);
    if (any >= 0) {
      warning_ = std::string("no decoder takes the sound codec ") +
                 av::Av().avcodec_get_name(in.format->streams[any]->codecpar->codec_id) + "; the movie plays silent";
    }
  }
  for (AVStream* stream : std::vector<AVStream*>(in.format->streams, in.format->streams + in.format->nb_streams)) {
    if (stream->index != in.video_stream && stream->index != audio_stream_) stream->discard = AVDISCARD_ALL;
  }

  bool accepted = false;
  for (int32_t bits : {24, 32}) {
    const VideoFrameFormat f{width_, height_, bits};
    if (sink != nullptr && sink->CheckFormat(f)) {
      in.sink_format = f;
      accepted = true;
      break;
    }
  }
  if (!accepted) return fail("the picture sink accepts no frame format", MovieRefusal::kNoFrameFormat);
  in.sink = sink;
  sink->SetFormat(in.sink_format);
  return true;
}

void MoviePlayer::Close() {
  StopThreads();
  Internals& in = *in_;
  in.video.reset();
  in.audio.reset();
  in.sws.reset();
  in.swr.reset();
  in.buffer.reset();
  if (in.format != nullptr) av::Av().avformat_close_input(&in.format);
  if (in.io != nullptr) {
    av::Av().av_freep(&in.io->buffer);
    av::Av().avio_context_free(&in.io);
  }
  in.pool.clear();
  in.path.clear();
  in.sink = nullptr;
  warning_.clear();
  refusal_ = MovieRefusal::kNone;
  refused_width_ = refused_height_ = 0;
  in.started = false;
  format_ = nullptr;
  source_ = nullptr;
  audio_stream_ = -1;
  width_ = height_ = 0;
  frame_rate_ = 0;
  state_ = MovieState::kStopped;
  std::lock_guard<std::mutex> lock(events_mutex_);
  events_.clear();
}

bool MoviePlayer::SeekToStart() {
  Internals& in = *in_;
  // The demuxer is opened anew on the same bytes: exact in every container, where a timestamp
  // seek may land on a later key frame and a byte seek confuses demuxers that keep an index.
  av::Av().avformat_close_input(&in.format);
  format_ = nullptr;
  int r;
  if (in.io != nullptr) {
    if (av::Av().avio_seek(in.io, 0, SEEK_SET) < 0) return false;
    in.format = av::Av().avformat_alloc_context();
    in.format->pb = in.io;
    in.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    r = av::Av().avformat_open_input(&in.format, nullptr, nullptr, nullptr);
  } else {
    r = av::Av().avformat_open_input(&in.format, in.path.c_str(), nullptr, nullptr);
  }
  if (r < 0 || av::Av().avformat_find_stream_info(in.format, nullptr) < 0 ||
      in.format->nb_streams <= static_cast<unsigned>(std::max(in.video_stream, audio_stream_))) {
    if (r >= 0) av::Av().avformat_close_input(&in.format);
    in.format = nullptr;
    return false;
  }
  format_ = in.format;
  for (unsigned i = 0; i < in.format->nb_streams; ++i) {
    if (static_cast<int>(i) != in.video_stream && static_cast<int>(i) != audio_stream_) {
      in.format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  av::Av().avcodec_flush_buffers(in.video.get());
  if (in.audio != nullptr) av::Av().avcodec_flush_buffers(in.audio.get());
  return true;
}

bool MoviePlayer::Run() {
  if (!IsOpen()) return false;
  Internals& in = *in_;
  if (state_ == MovieState::kRunning) return true;
  if (!in.started) {
    in.started = true;
    StartThreads();
  }
  std::unique_lock<std::mutex> lock(in.mutex);
  if (in.buffer != nullptr) {
    // The sound starts with its first half written (the decoder needs milliseconds for it).
    in.changed.wait_for(lock, std::chrono::milliseconds(kPrefillWaitMs), [&] { return in.quit || in.prefilled; });
  }
  {
    std::lock_guard<std::mutex> clock_lock(in.clock_mutex);
    in.tick_start = GetTickCount();
    in.sound_last_tick = in.tick_start;
    in.ticking = true;
  }
  if (in.buffer != nullptr) {
    in.buffer->Play(kPlayLooping);
    in.sound_playing = true;
    in.sound_started = true;
  }
  state_ = MovieState::kRunning;
  in.WakeAll();
  return true;
}

void MoviePlayer::HoldClock() {
  Internals& in = *in_;
  {
    std::lock_guard<std::mutex> lock(in.clock_mutex);
    if (in.ticking) in.tick_base_ms += static_cast<uint32_t>(GetTickCount() - in.tick_start);
    in.ticking = false;
  }
  // Stopping the buffer also wakes the sound thread, which then waits for the next run.
  if (in.buffer != nullptr) in.buffer->Stop();
}

bool MoviePlayer::Pause() {
  if (!IsOpen()) return false;
  Internals& in = *in_;
  if (!in.started) {
    // The pipeline fills up with the clock held at the start.
    in.started = true;
    StartThreads();
  }
  std::lock_guard<std::mutex> lock(in.mutex);
  GetClockLocked();
  in.sound_playing = false;
  HoldClock();
  state_ = MovieState::kPaused;
  in.WakeAll();
  return true;
}

bool MoviePlayer::Stop() {
  if (!IsOpen()) return false;
  // As a stopped graph: nothing more is shown, and a later Run goes on from where it stopped.
  Internals& in = *in_;
  std::lock_guard<std::mutex> lock(in.mutex);
  GetClockLocked();
  in.sound_playing = false;
  HoldClock();
  state_ = MovieState::kStopped;
  in.WakeAll();
  return true;
}

bool MoviePlayer::Rewind() {
  if (!IsOpen()) return false;
  StopThreads();
  in_->started = false;
  state_ = MovieState::kStopped;
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    events_.clear();
  }
  return SeekToStart();
}

void MoviePlayer::StartThreads() {
  Internals& in = *in_;
  in.quit = false;
  in.demux_done = in.video_done = in.audio_done = false;
  in.errored = false;
  in.abort_reason.clear();
  in.video_packets.Clear();
  in.audio_packets.Clear();
  in.frames.clear();
  in.pcm.clear();
  in.pcm_read = 0;
  in.written_bytes = 0;
  in.audio_end_ms = -1;
  in.prefilled = false;
  in.sound_playing = false;
  in.caught_up_ms = -1;
  in.completed = false;
  in.frames_decoded = in.frames_shown = in.frames_dropped = 0;
  in.wraps = 0;
  in.last_event = -1;
  in.sound_started = false;
  in.clock_bytes = 0;
  in.clock_ms = 0;
  in.sound_last_ms = 0;
  in.sound_last_tick = 0;
  in.skew_ms = 0;
  in.tick_base_ms = 0;
  in.ticking = false;
  in.swr.reset();
  in.swr_shape = {};
  if (audio_stream_ >= 0 && sound_device_ != nullptr) {
    const WaveFormatEx pcm{kWaveFormatPcm, 2, kAudioRate, kAudioBytesPerSecond, 4, 16, 0};
    SoundBufferDesc desc;
    desc.flags = kBufferCtrlPositionNotify | kBufferCtrlVolume | kBufferGlobalFocus | kBufferGetCurrentPosition2 |
                 kBufferLocSoftware;
    desc.buffer_bytes = 2 * kHalfBytes;
    desc.format = &pcm;
    int32_t volume = 0;
    if (in.buffer != nullptr) in.buffer->GetVolume(&volume);
    in.buffer.reset();
    if (sound_device_->CreateSoundBuffer(desc, &in.buffer) == kSoundOk) {
      // The stop notification wakes the sound thread when the movie pauses, stops or closes.
      const NotifyPosition positions[3] = {{0}, {kHalfBytes}, {kNotifyOffsetStop}};
      in.buffer->SetNotificationPositions(3, positions);
      in.buffer->SetVolume(volume);
      in.buffer->ResetNotifications();
    } else {
      in.buffer.reset();
    }
  }
  in.demux_thread = std::thread(&MoviePlayer::DemuxThread, this);
  in.decode_thread = std::thread(&MoviePlayer::DecodeThread, this);
  in.video_thread = std::thread(&MoviePlayer::VideoThread, this);
  if (in.buffer != nullptr) in.audio_thread = std::thread(&MoviePlayer::AudioThread, this);
}

void MoviePlayer::StopThreads() {
  Internals& in = *in_;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.quit = true;
    in.sound_playing = false;
  }
  in.WakeAll();
  if (in.buffer != nullptr) in.buffer->Stop();
  for (std::thread* t : {&in.demux_thread, &in.decode_thread, &in.video_thread, &in.audio_thread}) {
    if (t->joinable()) t->join();
  }
  if (in.buffer != nullptr) {
    in.buffer->Stop();
    in.buffer->ResetNotifications();
    in.buffer->SetStreamed(false);
  }
  in.frames.clear();
  in.video_packets.Clear();
  in.audio_packets.Clear();
}

void MoviePlayer::DemuxThread() {
  SetThreadName("movie demux");
  Internals& in = *in_;
  const bool sound = in.buffer != nullptr;
  // Whether the demuxer rests: both queues hold enough, or together the most they may. Over the
  // cap with pictures short, the sound is not being taken: its oldest packets go.
  auto rests = [&] {
    const bool video_enough =
        in.video_packets.packets.size() >= kEnoughVideoPackets || in.video_packets.bytes >= kEnoughVideoBytes;
    const bool audio_enough = !sound || in.audio_done || in.audio_packets.packets.size() >= kEnoughAudioPackets ||
                              in.audio_packets.bytes >= kEnoughAudioBytes;
    if (video_enough && audio_enough) return true;
    while (!video_enough && !in.audio_packets.packets.empty() &&
           in.video_packets.bytes + in.audio_packets.bytes >= kMaxQueuedBytes) {
      in.audio_packets.Pop();
    }
    return in.video_packets.bytes + in.audio_packets.bytes >= kMaxQueuedBytes;
  };
  bool errored = false;
  int read_error = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.room.wait(lock, [&] { return in.quit || !rests(); });
      if (in.quit) return;
    }
    av::PacketPtr packet = av::MakePacket();
    const int r = av::Av().av_read_frame(in.format, packet.get());
    if (r < 0) {
      // A read failure other than the end (a damaged or unreadable member) aborts the movie.
      errored = r != AVERROR_EOF && !av::Av().avio_feof(in.format->pb);
      read_error = r;
      break;
    }
    PacketQueue* queue = packet->stream_index == in.video_stream          ? &in.video_packets
                         : sound && packet->stream_index == audio_stream_ ? &in.audio_packets
                                                                          : nullptr;
    if (queue == nullptr) continue;
    std::lock_guard<std::mutex> lock(in.mutex);
    queue->Push(std::move(packet));
    // Handoffs wake the other side only at the queue's edges, not for every packet or picture.
    if (queue->packets.size() == 1) in.packets_ready.notify_all();
  }
  std::lock_guard<std::mutex> lock(in.mutex);
  in.demux_done = true;
  if (errored) {
    in.errored = true;
    in.abort_reason = "the movie cannot be read on: " + av::ErrorText(read_error);
  }
  in.WakeAll();
}

void MoviePlayer::DecodeThread() {
  SetThreadName("movie decode");
  Internals& in = *in_;
  const AVRational time_base = in.format->streams[in.video_stream]->time_base;
  const int64_t start = in.format->streams[in.video_stream]->start_time;
  av::FramePtr frame = av::MakeFrame();
  int64_t last_ms = -1;
  int64_t next_number = 0;
  // Each picture's time: its stamp where the stamp is sound, else one frame after the last.
  auto time_of = [&](const AVFrame* f) {
    const int64_t expected = last_ms < 0 ? 0 : last_ms + in.frame_duration_ms;
    const int64_t pts = f->best_effort_timestamp;
    int64_t t = expected;
    if (pts != AV_NOPTS_VALUE) {
      t = av::Av().av_rescale_q(pts - (start != AV_NOPTS_VALUE ? start : 0), time_base, AVRational{1, 1000});
      const bool sound_time = t >= 0 && t >= last_ms - kMaxTimeJumpMs && t <= expected + kMaxTimeJumpMs &&
                              (in.duration_ms < 0 || t <= in.duration_ms + 1000);
      if (!sound_time) t = expected;
    }
    last_ms = t;
    return t;
  };
  auto take_frames = [&]() -> bool {
    for (;;) {
      if (av::Av().avcodec_receive_frame(in.video.get(), frame.get()) < 0) return true;
      const int64_t number = next_number++;
      const int64_t time_ms = time_of(frame.get());
      // A picture whose time is over already would only be dropped by the video thread: it is
      // dropped here, which spares a handoff per picture while the decoder runs behind.
      if (GetClockMs() >= time_ms + in.frame_duration_ms) {
        av::Av().av_frame_unref(frame.get());
        std::lock_guard<std::mutex> lock(in.mutex);
        ++in.frames_decoded;
        ++in.frames_dropped;
        continue;
      }
      QueuedFrame q{av::MakeFrame(), number, time_ms};
      av::Av().av_frame_move_ref(q.frame.get(), frame.get());
      std::unique_lock<std::mutex> lock(in.mutex);
      in.frame_room.wait(lock, [&] { return in.quit || in.frames.size() < kMaxQueuedFrames; });
      if (in.quit) return false;
      ++in.frames_decoded;
      in.frames.push_back(std::move(q));
      if (in.frames.size() == 1) in.video_wake.notify_one();
    }
  };
  for (;;) {
    av::PacketPtr packet;
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.packets_ready.wait(lock, [&] { return in.quit || !in.video_packets.packets.empty() || in.demux_done; });
      if (in.quit) return;
      if (in.video_packets.packets.empty()) break;
      packet = in.video_packets.Pop();
      if (in.video_packets.packets.size() <= kEnoughVideoPackets / 2) in.room.notify_one();
    }
    // A packet the decoder refuses (damaged) is passed over.
    if (av::Av().avcodec_send_packet(in.video.get(), packet.get()) >= 0 && !take_frames()) return;
  }
  av::Av().avcodec_send_packet(in.video.get(), nullptr);
  if (!take_frames()) return;
  std::lock_guard<std::mutex> lock(in.mutex);
  in.video_done = true;
  in.WakeAll();
}

int64_t MoviePlayer::GetClockMs() {
  Internals& in = *in_;
  std::lock_guard<std::mutex> lock(in.clock_mutex);
  return ClockLocked();
}

void MoviePlayer::GetClockLocked() {
  std::lock_guard<std::mutex> lock(in_->clock_mutex);
  ClockLocked();
}

int64_t MoviePlayer::ClockLocked() {
  Internals& in = *in_;
  if (!in.ticking) return in.clock_ms;
  const uint32_t tick = GetTickCount();
  if (in.buffer == nullptr) {
    in.clock_ms = in.tick_base_ms + static_cast<uint32_t>(tick - in.tick_start);
    return in.clock_ms;
  }
  uint32_t play = 0, write = 0;
  in.buffer->GetCurrentPosition(&play, &write);
  int64_t position = play;
  // Past the end of the buffer before its start notification was taken.
  if (in.last_event == 1 && play < kHalfBytes) position += 2 * kHalfBytes;
  in.clock_bytes = std::max(in.clock_bytes, in.wraps * 2 * kHalfBytes + position);
  const int64_t sound_ms = in.clock_bytes * 1000 / kAudioBytesPerSecond;
  const int64_t since = static_cast<uint32_t>(tick - in.sound_last_tick);
  if (sound_ms > in.sound_last_ms) {
    // Moving again after standing: the time the millisecond clock carried stays added.
    in.skew_ms = std::max(in.skew_ms, in.clock_ms - sound_ms);
    in.sound_last_ms = sound_ms;
    in.sound_last_tick = tick;
    in.clock_ms = std::max(in.clock_ms, sound_ms + in.skew_ms);
  } else if (since > kSoundStallMs) {
    in.clock_ms = std::max(in.clock_ms, in.sound_last_ms + in.skew_ms + since - kSoundStallMs);
  }
  return in.clock_ms;
}

bool MoviePlayer::FillHalf(uint32_t offset, uint32_t wait_ms) {
  Internals& in = *in_;
  av::FramePtr frame = av::MakeFrame();
  AVChannelLayout stereo;
  av::Av().av_channel_layout_default(&stereo, 2);
  auto take_frames = [&] {
    while (av::Av().avcodec_receive_frame(in.audio.get(), frame.get()) >= 0) {
      // A damaged stream may change its rate, sample format or channels mid-way: the converter,
      // made for the first frame, is made again (a frame that has none of them is passed over).
      const int channels = frame->ch_layout.nb_channels;
      if (frame->sample_rate <= 0 || channels <= 0 || channels > 64) {
        av::Av().av_frame_unref(frame.get());
        continue;
      }
      const std::array<int64_t, 4> shape{
          frame->sample_rate, frame->format, channels,
          static_cast<int64_t>(frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0)};
      if (shape != in.swr_shape) {
        in.swr.reset();
        in.swr_shape = shape;
      }
      av::AppendS16(frame.get(), &in.swr, kAudioRate, stereo, &in.pcm);
      av::Av().av_frame_unref(frame.get());
    }
  };
  if (in.pcm_read > 0) {
    in.pcm.erase(in.pcm.begin(), in.pcm.begin() + static_cast<long>(in.pcm_read));
    in.pcm_read = 0;
  }
  bool done;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    done = in.audio_done;
  }
  while (in.pcm.size() < kHalfBytes && !done) {
    av::PacketPtr packet;
    bool end = false;
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      // Sound late from the demuxer: the half is finished with silence rather than held up.
      if (!in.packets_ready.wait_for(lock, std::chrono::milliseconds(wait_ms),
                                     [&] { return in.quit || !in.audio_packets.packets.empty() || in.demux_done; }) ||
          in.quit) {
        break;
      }
      if (!in.audio_packets.packets.empty()) {
        packet = in.audio_packets.Pop();
        if (in.audio_packets.packets.size() <= kEnoughAudioPackets / 2) in.room.notify_one();
      } else {
        end = true;
      }
    }
    if (end) {
      av::Av().avcodec_send_packet(in.audio.get(), nullptr);
      take_frames();
      done = true;
    } else if (av::Av().avcodec_send_packet(in.audio.get(), packet.get()) >= 0) {
      take_frames();
    }
  }
  av::Av().av_channel_layout_uninit(&stereo);
  const size_t n = std::min<size_t>(kHalfBytes, in.pcm.size());
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.audio_done = done && n == in.pcm.size();
    if (in.audio_done && in.audio_end_ms < 0) {
      in.audio_end_ms = (in.written_bytes + static_cast<int64_t>(n)) * 1000 / kAudioBytesPerSecond;
    }
    in.written_bytes += kHalfBytes;
    in.room.notify_one();
  }
  void* r1 = nullptr;
  void* r2 = nullptr;
  uint32_t b1 = 0, b2 = 0;
  if (in.buffer->Lock(offset, kHalfBytes, &r1, &b1, &r2, &b2, 0) == kSoundOk) {
    std::memcpy(r1, in.pcm.data(), n);
    std::memset(static_cast<uint8_t*>(r1) + n, 0, b1 - n);
    in.buffer->Unlock(r1, b1, r2, b2);
  }
  in.pcm_read = n;
  return true;
}

void MoviePlayer::AudioThread() {
  SetThreadName("movie sound");
  Internals& in = *in_;
  SoundBuffer* b = in.buffer.get();
  FillHalf(0, kPrefillWaitMs);
  b->SetStreamed(true);
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.prefilled = true;
    in.changed.notify_all();
  }
  for (;;) {
    {
      // Paused or stopped: nothing to answer until the movie runs again.
      std::unique_lock<std::mutex> lock(in.mutex);
      in.changed.wait(lock, [&] { return in.quit || in.sound_playing; });
      if (in.quit) return;
    }
    const int32_t event = b->WaitNotification(0xFFFFFFFFu);
    if (event == 0 || event == 1) {
      {
        std::lock_guard<std::mutex> lock(in.clock_mutex);
        if (event == 0 && in.last_event == 1) ++in.wraps;
        in.last_event = event;
      }
      FillHalf(event == 0 ? kHalfBytes : 0, kUnderrunWaitMs);
    }
  }
}

void MoviePlayer::VideoThread() {
  SetThreadName("movie video");
  Internals& in = *in_;
  const AVPixelFormat out_format = in.sink_format.bits_per_pixel == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0;
  const int32_t row_bytes = in.sink_format.width * in.sink_format.bits_per_pixel / 8;
  const int32_t pitch = (row_bytes + 3) & ~3;
  // The scaler writes whole vector blocks, past the last pixel of a row and past the last row: it
  // writes into a picture laid out by the library's own allocator (rows aligned, the end padded),
  // whose rows are then copied into the sample.
  av::FramePtr scaled = av::MakeFrame();
  scaled->format = out_format;
  scaled->width = in.sink_format.width;
  scaled->height = in.sink_format.height;
  if (av::Av().av_frame_get_buffer(scaled.get(), 0) < 0) {
    {
      std::lock_guard<std::mutex> lock(in.mutex);
      in.errored = true;
      in.abort_reason = "out of memory";
      in.WakeAll();
    }
    PostEvent(kMovieEventErrorAbort);
    std::lock_guard<std::mutex> lock(in.mutex);
    in.completed = true;
    in.changed.notify_all();
    return;
  }
  int64_t last_end_ms = 0;
  // Waits, with the lock held, until the clock reaches `due_ms` while running; false on quit.
  auto wait_clock = [&](std::unique_lock<std::mutex>& lock, int64_t due_ms, const std::function<bool()>& done) {
    for (;;) {
      if (in.quit) return false;
      if (done()) return true;
      if (state_ != MovieState::kRunning) {
        in.video_wake.wait(lock);
        continue;
      }
      const int64_t now = GetClockMs();
      if (now >= due_ms) return true;
      in.caught_up_ms = now;
      in.changed.notify_all();
      in.video_wake.wait_for(lock, std::chrono::milliseconds(std::clamp<int64_t>(due_ms - now, 1, kMaxClockWaitMs)));
    }
  };
  for (;;) {
    QueuedFrame q;
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.video_wake.wait(lock, [&] { return in.quit || !in.frames.empty() || in.video_done || in.errored; });
      if (in.quit) return;
      if (in.frames.empty()) break;  // every picture shown
      q = std::move(in.frames.front());
      in.frames.pop_front();
      if (in.frames.size() <= kMaxQueuedFrames / 2) in.frame_room.notify_one();
      if (!wait_clock(lock, q.time_ms, [] { return false; })) return;
      last_end_ms = std::max(last_end_ms, q.time_ms + in.frame_duration_ms);
      const int64_t now = GetClockMs();
      if (now >= q.time_ms + in.frame_duration_ms || (!in.frames.empty() && now >= in.frames.front().time_ms)) {
        // Its successor is due already: skipped rather than shown late, so the picture catches up.
        ++in.frames_dropped;
        continue;
      }
    }
    AVFrame* frame = q.frame.get();
    if (frame->width != in.sink_format.width || frame->height != in.sink_format.height) continue;
    in.sws.reset(av::Av().sws_getCachedContext(
        in.sws.release(), frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), in.sink_format.width,
        in.sink_format.height, out_format, SWS_POINT, nullptr, nullptr, nullptr));
    if (in.sws == nullptr) continue;
    std::shared_ptr<VideoSample> sample;
    for (const auto& s : in.pool) {
      if (s.use_count() == 1) sample = s;
    }
    if (sample == nullptr) {
      sample = std::make_shared<VideoSample>();
      sample->format = in.sink_format;
      sample->pitch = pitch;
      sample->bits.resize(static_cast<size_t>(pitch) * in.sink_format.height);
      in.pool.push_back(sample);
    }
    sample->number = q.number;
    sample->time_ms = q.time_ms;
    av::Av().sws_scale(in.sws.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
    for (int32_t y = 0; y < in.sink_format.height; ++y) {
      std::memcpy(sample->bits.data() + static_cast<size_t>(y) * pitch,
                  scaled->data[0] + static_cast<ptrdiff_t>(y) * scaled->linesize[0], static_cast<size_t>(row_bytes));
    }
    in.sink->RenderSample(sample);
    std::lock_guard<std::mutex> lock(in.mutex);
    ++in.frames_shown;
  }
  bool errored;
  {
    std::unique_lock<std::mutex> lock(in.mutex);
    errored = in.errored;
    if (!errored) {
      // The last picture stays for its own duration, and the sound plays to its end, before the
      // movie counts as complete; sound the output does not take ends with the container's length.
      const bool sound = in.buffer != nullptr;
      const int64_t hard_end_ms =
          sound ? std::max(last_end_ms, std::min(in.duration_ms, last_end_ms + kMaxTimeJumpMs)) + 500 : last_end_ms;
      auto ended = [&] {
        if (in.errored) return true;
        const int64_t now = GetClockMs();
        if (now < last_end_ms) return false;
        return !sound || (in.audio_end_ms >= 0 && now >= in.audio_end_ms) || now >= hard_end_ms;
      };
      if (!wait_clock(lock, hard_end_ms, ended)) return;
      errored = in.errored;
    }
  }
  PostEvent(errored ? kMovieEventErrorAbort : kMovieEventComplete);
  std::lock_guard<std::mutex> lock(in.mutex);
  in.completed = true;
  in.changed.notify_all();
}

void MoviePlayer::CatchUp(uint32_t timeout_ms) {
  Internals& in = *in_;
  if (!IsOpen() || !in.started) return;
  std::unique_lock<std::mutex> lock(in.mutex);
  if (state_ != MovieState::kRunning) return;
  const int64_t now = GetClockMs();
  in.video_wake.notify_all();
  in.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return in.quit || in.completed || in.caught_up_ms >= now || state_ != MovieState::kRunning;
  });
}

std::string MoviePlayer::GetAbortReason() {
  std::lock_guard<std::mutex> lock(in_->mutex);
  return in_->abort_reason;
}

void MoviePlayer::PostEvent(int32_t code) {
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    events_.push_back(code);
  }
  if (event_window_ != 0) PostMessage(event_window_, event_message_, 0, 0);
}

bool MoviePlayer::GetEvent(int32_t* code) {
  std::lock_guard<std::mutex> lock(events_mutex_);
  if (events_.empty()) return false;
  *code = events_.front();
  events_.pop_front();
  return true;
}

MovieStats MoviePlayer::GetStats() {
  std::lock_guard<std::mutex> lock(in_->mutex);
  return MovieStats{in_->frames_decoded, in_->frames_shown, in_->frames_dropped, in_->sound_started.load()};
}

bool MoviePlayer::SetVolume(int32_t volume) {
  return in_->buffer != nullptr && in_->buffer->SetVolume(volume) == kSoundOk;
}

}  // namespace plat
