/*
 * Opens the codec libraries at run time, once per process, and keeps a table of their functions.
 * It also offers helpers built on that table: turning decoded audio into interleaved 16-bit
 * samples, feeding such samples to an audio encoder, and a seekable in-memory output for the
 * muxers. Libraries() holds the one loaded result in a function-local static, so whichever of
 * Load(), Av() or the log callback runs first does the opening, and every later call shares it.
 * Members of the table stay null when a library or symbol was missing, so Av() is for use after
 * Load() answers true.
 */
#include "platform/video/av_common.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/system/trace.h"

namespace plat::av {

namespace {

// The outcome of the one opening attempt: the function table, whether every library and symbol was
// found, and the first reason recorded otherwise.
struct Loaded {
  Api api;
  bool ok = false;
  std::string error;
};

// Declared ahead because the log callback below reads the table, and OpenLibraries registers that
// callback before this function is defined.
const Loaded& Libraries();

// Called from the decoders' threads too. A line may come in pieces; each thread gathers its own
// (in plain storage, which outlives the thread's other locals).
void TraceLibraryLog(void* object, int level, const char* format, va_list args) {
  // The mask keeps the level itself; anything less severe than a warning is dropped, and with the
  // trace off nothing is formatted at all.
  if ((level & 0xFF) > AV_LOG_WARNING || !TraceEnabled()) return;
  thread_local char pending[1024];
  thread_local size_t pending_length = 0;
  // Read and updated by av_log_format_line2 to decide whether the next piece starts a new line and
  // so gets the context prefix.
  thread_local int print_prefix = 1;
  char piece[1024];
  // On a formatting failure the piece is dropped, but text already pending is kept for the next
  // call.
  if (Libraries().api.av_log_format_line2(object, level, format, args, piece, sizeof piece, &print_prefix) < 0) return;
  std::string line(pending, pending_length);
  line += piece;
  pending_length = 0;
  if (line.empty()) return;
  // A line is written once it ends in a newline or could no longer fit the pending buffer, so
  // pending never holds more than 1023 bytes and the copy below stays in bounds.
  if (line.back() == '\n' || line.size() >= sizeof pending) {
    WriteTrace(line);
  } else {
    std::memcpy(pending, line.data(), line.size());
    pending_length = line.size();
  }
}

// Stops at the first library that cannot be opened. Otherwise it resolves every listed function
// across all the opened handles, and ok ends true only when no error was recorded; RTLD_LOCAL
// keeps their symbols out of the global namespace, so they are reached only through dlsym here.
Loaded OpenLibraries() {
  Loaded l;
  // The versions the program was built against, by their shared-object names.
  const char* const names[] = {
      "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
      "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
      "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
      "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
      "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
  };
  std::vector<void*> handles;
  for (const char* name : names) {
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
      const char* why = dlerror();
      l.error = std::string("cannot open the codec library ") + name + (why != nullptr ? std::string(": ") + why : "");
      return l;
    }
    handles.push_back(h);  // kept open for the process's life: decoders hold pointers into them
  }
  // The first handle exporting the symbol wins; only the first missing name becomes the error, and
  // lookup goes on for the rest.
  auto find = [&](const char* symbol) -> void* {
    for (void* h : handles) {
      if (void* f = dlsym(h, symbol)) return f;
    }
    if (l.error.empty()) l.error = std::string("the codec libraries lack ") + symbol;
    return nullptr;
  };
// Expands to one assignment per listed function, cast to that member's exact pointer type.
#define PLAT_AV_FIND(name) l.api.name = reinterpret_cast<decltype(l.api.name)>(find(#name));
  PLAT_AV_FUNCTIONS(PLAT_AV_FIND)
#undef PLAT_AV_FIND
  l.ok = l.error.empty();
  // Damaged input is reported through the callers' answers; the library's own lines go only to the
  // development trace.
  if (l.ok) {
    l.api.av_log_set_level(AV_LOG_FATAL);
    l.api.av_log_set_callback(&TraceLibraryLog);
  }
  return l;
}

const Loaded& Libraries() {
  // Initialised once, even under concurrent first calls; a failure is remembered and never
  // retried.
  static const Loaded loaded = OpenLibraries();
  return loaded;
}

}  // namespace

bool Load(std::string* error) {
  const Loaded& l = Libraries();
  // `error` is left untouched on success.
  if (!l.ok && error != nullptr) *error = l.error;
  return l.ok;
}

const Api& Av() {
  return Libraries().api;
}

// The converter is built from the first frame and then reused, so later frames must share its
// layout, rate and format. Output grows by the converter's upper bound and is then trimmed to what
// it wrote: 1152 stereo samples reserve 4608 bytes.
bool AppendS16(const AVFrame* frame, SwrPtr* swr, int out_rate, const AVChannelLayout& out_layout,
               std::vector<uint8_t>* out) {
  if (frame->nb_samples <= 0) return true;
  const int rate = out_rate > 0 ? out_rate : frame->sample_rate;
  if (*swr == nullptr) {
    SwrContext* s = nullptr;
    if (av::Av().swr_alloc_set_opts2(&s, const_cast<AVChannelLayout*>(&out_layout), AV_SAMPLE_FMT_S16, rate,
                                     const_cast<AVChannelLayout*>(&frame->ch_layout),
                                     static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
      return false;
    swr->reset(s);
    if (av::Av().swr_init(s) < 0) return false;
  }
  const int channels = out_layout.nb_channels;
  const int capacity = av::Av().swr_get_out_samples(swr->get(), frame->nb_samples);
  // A zero bound appends nothing and still counts as success.
  if (capacity <= 0) return true;
  const size_t old = out->size();
  out->resize(old + static_cast<size_t>(capacity) * channels * 2);
  uint8_t* dst = out->data() + old;
  const int got = av::Av().swr_convert(swr->get(), &dst, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                       frame->nb_samples);
  // On a conversion error the output is restored to its former length.
  if (got < 0) {
    out->resize(old);
    return false;
  }
  out->resize(old + static_cast<size_t>(got) * channels * 2);
  return true;
}

bool EncodeS16(AVCodecContext* encoder, const int16_t* samples, size_t frames,
               const std::function<bool(AVPacket*)>& sink) {
  const int channels = encoder->ch_layout.nb_channels;
  const bool variable = (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
  // Encoders with a fixed size use it; variable-size ones, or a size left unset, get 1024. With a
  // fixed size of 1152, 2000 stereo frames go as 1152 and then 848 padded to 1152, with pts 0 and
  // 1152.
  const int frame_size = encoder->frame_size > 0 && !variable ? encoder->frame_size : 1024;
  SwrContext* raw = nullptr;
  // Same rate and layout on both sides: only the sample format changes, from interleaved 16-bit to
  // whatever the encoder takes.
  if (av::Av().swr_alloc_set_opts2(&raw, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                   &encoder->ch_layout, AV_SAMPLE_FMT_S16, encoder->sample_rate, 0, nullptr) < 0)
    return false;
  SwrPtr swr(raw);
  if (av::Av().swr_init(raw) < 0) return false;
  FramePtr frame = MakeFrame();
  PacketPtr packet = MakePacket();
  // Pulls every ready packet. EAGAIN (more input wanted) and EOF (fully flushed) both end
  // successfully. Each packet is unreferenced right after `sink`, so `sink` must copy anything it
  // keeps.
  auto drain = [&]() -> bool {
    for (;;) {
      const int r = av::Av().avcodec_receive_packet(encoder, packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      const bool ok = sink(packet.get());
      av::Av().av_packet_unref(packet.get());
      if (!ok) return false;
    }
  };
  std::vector<int16_t> padded;
  int64_t pts = 0;
  for (size_t at = 0; at < frames; at += static_cast<size_t>(frame_size)) {
    const size_t n = std::min(frames - at, static_cast<size_t>(frame_size));
    const int16_t* in = samples + at * channels;
    // Only fixed-size encoders need padding; variable ones get a short last frame.
    if (n < static_cast<size_t>(frame_size) && !variable) {
      padded.assign(static_cast<size_t>(frame_size) * channels, 0);
      std::memcpy(padded.data(), in, n * channels * 2);
      in = padded.data();
    }
    const int count = variable ? static_cast<int>(n) : frame_size;
    // av_frame_get_buffer needs a frame without buffers, and fresh buffers each time leave the
    // encoder free to keep the previous frame referenced.
    av::Av().av_frame_unref(frame.get());
    frame->nb_samples = count;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    if (av::Av().av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) return false;
    if (av::Av().av_frame_get_buffer(frame.get(), 0) < 0) return false;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    if (av::Av().swr_convert(raw, frame->extended_data, count, &src, count) < 0) return false;
    frame->pts = pts;
    pts += count;
    if (av::Av().avcodec_send_frame(encoder, frame.get()) < 0) return false;
    if (!drain()) return false;
  }
  // The null frame starts draining; the last drain gathers the remaining packets until EOF.
  if (av::Av().avcodec_send_frame(encoder, nullptr) < 0) return false;
  return drain();
}

MemoryOutput::MemoryOutput() {
  constexpr int kSize = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(av::Av().av_malloc(kSize));
  // Write flag set and no read callback; `this` is the opaque that Write and Seek receive.
  io_ = av::Av().avio_alloc_context(buffer, kSize, 1, this, nullptr, &MemoryOutput::Write, &MemoryOutput::Seek);
  // Marked seekable so muxers can go back and patch their headers.
  if (io_ != nullptr) io_->seekable = AVIO_SEEKABLE_NORMAL;
}

MemoryOutput::~MemoryOutput() {
  if (io_ != nullptr) {
    // Freed through io_->buffer rather than the pointer passed in, since the context owns whatever
    // buffer it holds by now.
    av::Av().av_freep(&io_->buffer);
    av::Av().avio_context_free(&io_);
  }
}

// Writes at the current position, growing the string when past its end and overwriting when a seek
// went back. With position 10 and 20 bytes stored, a 4-byte write replaces bytes 10 to 13 and the
// size stays 20; a seek past the end leaves a zero-filled gap.
int MemoryOutput::Write(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<MemoryOutput*>(opaque);
  const size_t end = static_cast<size_t>(self->position_) + static_cast<size_t>(size);
  if (self->bytes_.size() < end) self->bytes_.resize(end);
  std::memcpy(self->bytes_.data() + self->position_, buffer, static_cast<size_t>(size));
  self->position_ = static_cast<int64_t>(end);
  return size;
}

int64_t MemoryOutput::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<MemoryOutput*>(opaque);
  const int64_t size = static_cast<int64_t>(self->bytes_.size());
  // The force bit is stripped. AVSEEK_SIZE reports the length without moving; positions past the
  // end are allowed, and Write fills up to them.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += self->position_;
      break;
    case SEEK_END:
      offset += size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset < 0) return AVERROR(EINVAL);
  self->position_ = offset;
  return offset;
}

// The buffer is sized to the library's maximum error text, and av_strerror fills it.
std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av::Av().av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace plat::av
