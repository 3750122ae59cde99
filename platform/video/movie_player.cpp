// Three threads while a movie runs: the decode thread reads packets and decodes them into a short
// picture queue and a sound queue; the sound thread refills the halves of the streaming buffer
// from the sound queue as the mixer's notifications come; the video thread waits for each
// picture's time on the clock, converts it and hands it to the sink.
#include "platform/video/movie_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/system/clock.h"
#include "platform/video/av_common.h"

namespace plat {
namespace {

constexpr size_t kMaxQueuedFrames = 4;
constexpr uint32_t kAudioRate = 44100;
constexpr uint32_t kAudioBytesPerSecond = kAudioRate * 4;  // 16-bit stereo
constexpr uint32_t kHalfBytes = kAudioRate / 10 * 4;       // a tenth of a second
constexpr size_t kMaxQueuedAudio = kAudioBytesPerSecond;   // one second ahead at most
constexpr int kIoBufferSize = 64 * 1024;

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

struct MoviePlayer::Internals {
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  std::string path;  // a movie opened from a file
  av::CodecContextPtr video;
  av::CodecContextPtr audio;
  int video_stream = -1;
  av::SwsPtr sws;
  av::SwrPtr swr;
  VideoSink* sink = nullptr;
  VideoFrameFormat sink_format;
  int64_t frame_duration_ms = 33;
  std::vector<std::shared_ptr<VideoSample>> pool;

  std::unique_ptr<SoundBuffer> buffer;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<av::FramePtr> frames;
  std::vector<uint8_t> audio_queue;
  size_t audio_read = 0;
  int64_t audio_bytes_total = 0;  // everything decoded so far
  bool quit = false;
  bool demux_done = false;
  bool errored = false;
  int64_t frames_decoded = 0;
  int64_t frames_shown = 0;
  int64_t frames_dropped = 0;
  bool started = false;
  std::atomic<bool> sound_started{false};

  // Clock: with sound, bytes of the buffer played (halves completed plus the cursor in the
  // current half, never going back); without, the millisecond clock while running.
  std::mutex clock_mutex;
  int64_t wraps = 0;    // times the cursor went round the buffer
  int last_event = -1;  // the last notification taken: 0 the start, 1 the half
  int64_t clock_bytes = 0;
  int64_t tick_base_ms = 0;
  uint32_t tick_start = 0;
  bool ticking = false;

  std::thread decode_thread;
  std::thread video_thread;
  std::thread audio_thread;
};

MoviePlayer::MoviePlayer() : in_(std::make_unique<Internals>()) {}

MoviePlayer::~MoviePlayer() {
  Close();
}

bool MoviePlayer::Open(MovieSource* source, VideoSink* sink, std::string* error) {
  Close();
  if (!av::Load(error)) return false;
  source_ = source;
  auto* buffer = static_cast<uint8_t*>(av::Av().av_malloc(kIoBufferSize));
  in_->io = av::Av().avio_alloc_context(buffer, kIoBufferSize, 0, source, &ReadSource, nullptr, &SeekSource);
  if (in_->io == nullptr) {
    av::Av().av_free(buffer);
    *error = "out of memory";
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
    return false;
  }
  return OpenInternals(sink, error);
}

bool MoviePlayer::OpenFile(const char* path, VideoSink* sink, std::string* error) {
  Close();
  if (!av::Load(error)) return false;
  in_->path = path != nullptr ? path : "";
  const int r = av::Av().avformat_open_input(&in_->format, path, nullptr, nullptr);
  if (r < 0) {
    in_->format = nullptr;
    *error = "cannot open: " + av::ErrorText(r);
    return false;
  }
  return OpenInternals(sink, error);
}

bool MoviePlayer::OpenInternals(VideoSink* sink, std::string* error) {
  Internals& in = *in_;
  format_ = in.format;
  auto fail = [&](const std::string& text) {
    *error = text;
    Close();
    return false;
  };
  if (av::Av().avformat_find_stream_info(in.format, nullptr) < 0) return fail("no stream information");
  const AVCodec* video_codec = nullptr;
  in.video_stream = av::Av().av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &video_codec, 0);
  if (in.video_stream < 0 || video_codec == nullptr) return fail("no picture stream the library decodes");
  AVStream* vs = in.format->streams[in.video_stream];
  in.video.reset(av::Av().avcodec_alloc_context3(video_codec));
  av::Av().avcodec_parameters_to_context(in.video.get(), vs->codecpar);
  if (av::Av().avcodec_open2(in.video.get(), video_codec, nullptr) < 0)
    return fail("the picture decoder refuses the stream");
  width_ = in.video->width;
  height_ = in.video->height;
  if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) return fail("no picture size");
  const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  frame_rate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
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
  if (!accepted) return fail("the picture sink accepts no frame format");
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
  {
    std::lock_guard<std::mutex> lock(in.clock_mutex);
    in.tick_start = GetTickCount();
    in.ticking = true;
  }
  if (in.buffer != nullptr && in.sound_started) in.buffer->Play(kPlayLooping);
  state_ = MovieState::kRunning;
  in.changed.notify_all();
  return true;
}

void MoviePlayer::HoldClock() {
  Internals& in = *in_;
  {
    std::lock_guard<std::mutex> lock(in.clock_mutex);
    if (in.ticking) in.tick_base_ms += static_cast<uint32_t>(GetTickCount() - in.tick_start);
    in.ticking = false;
  }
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
  HoldClock();
  state_ = MovieState::kPaused;
  in.changed.notify_all();
  return true;
}

bool MoviePlayer::Stop() {
  if (!IsOpen()) return false;
  // As a stopped graph: nothing more is shown, and a later Run goes on from where it stopped.
  HoldClock();
  state_ = MovieState::kStopped;
  in_->changed.notify_all();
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
  in.demux_done = false;
  in.errored = false;
  in.frames.clear();
  in.audio_queue.clear();
  in.audio_read = 0;
  in.audio_bytes_total = 0;
  in.frames_decoded = in.frames_shown = in.frames_dropped = 0;
  in.wraps = 0;
  in.last_event = -1;
  in.sound_started = false;
  in.clock_bytes = 0;
  in.tick_base_ms = 0;
  in.ticking = false;
  in.swr.reset();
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
      const NotifyPosition positions[2] = {{0}, {kHalfBytes}};
      in.buffer->SetNotificationPositions(2, positions);
      in.buffer->SetVolume(volume);
    } else {
      in.buffer.reset();
    }
  }
  in.decode_thread = std::thread(&MoviePlayer::DecodeThread, this);
  in.video_thread = std::thread(&MoviePlayer::VideoThread, this);
  if (in.buffer != nullptr) in.audio_thread = std::thread(&MoviePlayer::AudioThread, this);
}

void MoviePlayer::StopThreads() {
  Internals& in = *in_;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    in.quit = true;
  }
  in.changed.notify_all();
  for (std::thread* t : {&in.decode_thread, &in.video_thread, &in.audio_thread}) {
    if (t->joinable()) t->join();
  }
  if (in.buffer != nullptr) {
    in.buffer->Stop();
    in.buffer->ResetNotifications();
    in.buffer->SetStreamed(false);
  }
  in.frames.clear();
}

void MoviePlayer::DecodeThread() {
  Internals& in = *in_;
  av::PacketPtr packet = av::MakePacket();
  av::FramePtr frame = av::MakeFrame();
  AVChannelLayout stereo;
  av::Av().av_channel_layout_default(&stereo, 2);
  std::vector<uint8_t> pcm;
  auto take_frames = [&](AVCodecContext* decoder, bool video) {
    for (;;) {
      if (av::Av().avcodec_receive_frame(decoder, frame.get()) < 0) return;
      if (video) {
        av::FramePtr copy = av::MakeFrame();
        av::Av().av_frame_move_ref(copy.get(), frame.get());
        std::unique_lock<std::mutex> lock(in.mutex);
        in.changed.wait(lock, [&] { return in.quit || in.frames.size() < kMaxQueuedFrames; });
        if (in.quit) return;
        ++in.frames_decoded;
        in.frames.push_back(std::move(copy));
        in.changed.notify_all();
      } else {
        pcm.clear();
        av::AppendS16(frame.get(), &in.swr, kAudioRate, stereo, &pcm);
        av::Av().av_frame_unref(frame.get());
        std::unique_lock<std::mutex> lock(in.mutex);
        in.changed.wait(lock, [&] { return in.quit || in.audio_queue.size() - in.audio_read < kMaxQueuedAudio; });
        if (in.quit) return;
        if (in.audio_read > kMaxQueuedAudio) {
          in.audio_queue.erase(in.audio_queue.begin(), in.audio_queue.begin() + static_cast<long>(in.audio_read));
          in.audio_read = 0;
        }
        in.audio_queue.insert(in.audio_queue.end(), pcm.begin(), pcm.end());
        in.audio_bytes_total += static_cast<int64_t>(pcm.size());
        in.changed.notify_all();
      }
    }
  };
  bool errored = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(in.mutex);
      if (in.quit) break;
    }
    const int r = av::Av().av_read_frame(in.format, packet.get());
    if (r < 0) {
      // A read failure other than the end (a damaged or unreadable member) aborts the movie.
      errored = r != AVERROR_EOF && !av::Av().avio_feof(in.format->pb);
      break;
    }
    if (packet->stream_index == in.video_stream) {
      if (av::Av().avcodec_send_packet(in.video.get(), packet.get()) >= 0) take_frames(in.video.get(), true);
    } else if (packet->stream_index == audio_stream_ && in.buffer != nullptr) {
      if (av::Av().avcodec_send_packet(in.audio.get(), packet.get()) >= 0) take_frames(in.audio.get(), false);
    }
    av::Av().av_packet_unref(packet.get());
  }
  av::Av().avcodec_send_packet(in.video.get(), nullptr);
  take_frames(in.video.get(), true);
  if (in.audio != nullptr && in.buffer != nullptr) {
    av::Av().avcodec_send_packet(in.audio.get(), nullptr);
    take_frames(in.audio.get(), false);
  }
  av::Av().av_channel_layout_uninit(&stereo);
  std::lock_guard<std::mutex> lock(in.mutex);
  in.demux_done = true;
  in.errored = errored;
  in.changed.notify_all();
}

int64_t MoviePlayer::GetClockMs() {
  Internals& in = *in_;
  std::lock_guard<std::mutex> lock(in.clock_mutex);
  if (in.buffer != nullptr) {
    uint32_t play = 0, write = 0;
    in.buffer->GetCurrentPosition(&play, &write);
    int64_t position = play;
    // Past the end of the buffer before its start notification was taken.
    if (in.last_event == 1 && play < kHalfBytes) position += 2 * kHalfBytes;
    const int64_t now = in.wraps * 2 * kHalfBytes + position;
    in.clock_bytes = std::max(in.clock_bytes, now);
    return in.clock_bytes * 1000 / kAudioBytesPerSecond;
  }
  if (!in.ticking) return in.tick_base_ms;
  return in.tick_base_ms + static_cast<uint32_t>(GetTickCount() - in.tick_start);
}

void MoviePlayer::AudioThread() {
  Internals& in = *in_;
  SoundBuffer* b = in.buffer.get();
  std::vector<uint8_t> half(kHalfBytes);
  auto fill = [&](uint32_t offset) {
    std::fill(half.begin(), half.end(), 0);
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      // The decoder is normally far ahead; at the start it is given a moment to catch up.
      in.changed.wait_for(lock, std::chrono::milliseconds(500), [&] {
        return in.quit || in.demux_done || in.audio_queue.size() - in.audio_read >= kHalfBytes;
      });
      const size_t n = std::min<size_t>(kHalfBytes, in.audio_queue.size() - in.audio_read);
      std::memcpy(half.data(), in.audio_queue.data() + in.audio_read, n);
      in.audio_read += n;
      in.changed.notify_all();
    }
    void* r1 = nullptr;
    void* r2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    if (b->Lock(offset, kHalfBytes, &r1, &b1, &r2, &b2, 0) == kSoundOk) {
      std::memcpy(r1, half.data(), b1);
      b->Unlock(r1, b1, r2, b2);
    }
  };
  fill(0);
  b->ResetNotifications();
  b->SetStreamed(true);
  {
    // The sound starts with the movie, or when a paused movie is run.
    std::unique_lock<std::mutex> lock(in.mutex);
    while (!in.quit && state_ != MovieState::kRunning) in.changed.wait_for(lock, std::chrono::milliseconds(10));
    if (in.quit) return;
  }
  b->Play(kPlayLooping);
  in.sound_started = true;
  for (;;) {
    const int32_t event = b->WaitNotification(20);
    {
      std::lock_guard<std::mutex> lock(in.mutex);
      if (in.quit) break;
    }
    if (event == 0 || event == 1) {
      {
        std::lock_guard<std::mutex> lock(in.clock_mutex);
        if (event == 0 && in.last_event == 1) ++in.wraps;
        in.last_event = event;
      }
      fill(event == 0 ? kHalfBytes : 0);
    }
  }
}

void MoviePlayer::VideoThread() {
  Internals& in = *in_;
  const AVRational time_base = in.format->streams[in.video_stream]->time_base;
  const int64_t start = in.format->streams[in.video_stream]->start_time;
  const AVPixelFormat out_format = in.sink_format.bits_per_pixel == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGR0;
  const int32_t pitch = (in.sink_format.width * in.sink_format.bits_per_pixel / 8 + 3) & ~3;
  int64_t index = 0;
  for (;;) {
    av::FramePtr frame;
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.changed.wait(lock, [&] { return in.quit || !in.frames.empty() || in.demux_done; });
      if (in.quit) return;
      if (in.frames.empty()) break;  // every picture shown
      frame = std::move(in.frames.front());
      in.frames.pop_front();
      in.changed.notify_all();
    }
    int64_t pts = frame->best_effort_timestamp;
    int64_t time_ms = pts != AV_NOPTS_VALUE ? av::Av().av_rescale_q(pts - (start != AV_NOPTS_VALUE ? start : 0),
                                                                    time_base, AVRational{1, 1000})
                                            : index * in.frame_duration_ms;
    const int64_t number = index++;
    // Wait for the picture's time on the clock.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(in.mutex);
        if (in.quit) return;
      }
      const int64_t now = GetClockMs();
      if (now >= time_ms && state_ == MovieState::kRunning) break;
      SleepMs(static_cast<uint32_t>(std::clamp<int64_t>(time_ms - now, 1, 5)));
    }
    if (GetClockMs() > time_ms + in.frame_duration_ms) {
      // Late by more than a frame: dropped rather than shown late, so the picture catches up.
      std::lock_guard<std::mutex> lock(in.mutex);
      ++in.frames_dropped;
      continue;
    }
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
    sample->number = number;
    sample->time_ms = time_ms;
    uint8_t* planes[4] = {sample->bits.data(), nullptr, nullptr, nullptr};
    int strides[4] = {pitch, 0, 0, 0};
    av::Av().sws_scale(in.sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    in.sink->RenderSample(sample);
    std::lock_guard<std::mutex> lock(in.mutex);
    ++in.frames_shown;
  }
  bool errored = false;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    errored = in.errored;
  }
  if (!errored && in.buffer != nullptr) {
    // The sound plays to its end before the movie counts as complete.
    int64_t end_ms;
    {
      std::lock_guard<std::mutex> lock(in.mutex);
      end_ms = in.audio_bytes_total * 1000 / kAudioBytesPerSecond;
    }
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(in.mutex);
        if (in.quit) return;
      }
      if (GetClockMs() >= end_ms) break;
      SleepMs(5);
    }
  }
  PostEvent(errored ? kMovieEventErrorAbort : kMovieEventComplete);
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
