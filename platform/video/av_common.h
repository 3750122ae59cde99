// Internal to platform/video: ownership of the codec library's objects and the audio encoding that
// both the WAVE writer and the movie writer use.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::av {

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

inline FramePtr MakeFrame() {
  return FramePtr(av_frame_alloc());
}
inline PacketPtr MakePacket() {
  return PacketPtr(av_packet_alloc());
}

// Appends a decoded audio frame as interleaved 16-bit samples, converting through `swr` (made on
// the first frame for the frame's own layout, rate and sample format; `out_rate` 0 keeps the rate).
bool AppendS16(const AVFrame* frame, SwrPtr* swr, int out_rate, const AVChannelLayout& out_layout,
               std::vector<uint8_t>* out);

// Feeds interleaved 16-bit PCM to an opened audio encoder in frames of its size (the last one
// padded with silence), handing every packet to `sink`, then drains it.
bool EncodeS16(AVCodecContext* encoder, const int16_t* samples, size_t frames,
               const std::function<bool(AVPacket*)>& sink);

// A writing I/O context over a byte string, seekable (so the muxers patch their headers).
class MemoryOutput {
 public:
  MemoryOutput();
  ~MemoryOutput();
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;
  AVIOContext* io() const { return io_; }
  const std::string& bytes() const { return bytes_; }

 private:
  static int Write(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  AVIOContext* io_ = nullptr;
  std::string bytes_;
  int64_t position_ = 0;
};

std::string ErrorText(int code);

}  // namespace plat::av
