// Internal to platform/video: ownership of the codec library's objects and the audio encoding that
// both the WAVE writer and the movie writer use.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::av {

// The codec libraries are opened on first use rather than linked: they and all they pull in are a
// large share of the program's resident memory, and a session that plays no movie and no
// compressed WAVE never needs them.
// clang-format off
#define PLAT_AV_FUNCTIONS(X) \
  X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) \
  X(av_frame_move_ref) X(av_frame_unref) X(av_free) X(av_freep) X(av_get_pix_fmt) X(av_log_format_line2) \
  X(av_log_set_callback) X(av_log_set_level) X(av_malloc) \
  X(av_mallocz) X(av_rescale_q) X(av_strerror) X(av_packet_alloc) X(av_packet_clone) X(av_packet_free) \
  X(av_packet_rescale_ts) X(av_packet_unref) X(av_parser_close) X(av_parser_init) \
  X(av_parser_parse2) X(avcodec_alloc_context3) X(avcodec_find_decoder) \
  X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers) X(avcodec_free_context) \
  X(avcodec_get_name) X(avcodec_open2) X(avcodec_parameters_from_context) \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet) \
  X(avcodec_send_frame) X(avcodec_send_packet) X(av_codec_get_id) X(av_find_best_stream) \
  X(av_interleaved_write_frame) X(av_read_frame) X(av_write_trailer) X(avformat_alloc_context) \
  X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info) \
  X(avformat_free_context) X(avformat_get_riff_audio_tags) X(avformat_new_stream) \
  X(avformat_open_input) X(avformat_write_header) X(avio_alloc_context) X(avio_context_free) \
  X(avio_feof) X(avio_flush) X(avio_seek) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) \
  X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext) \
  X(sws_scale)
// clang-format on

struct Api {
#define PLAT_AV_MEMBER(name) decltype(&::name) name = nullptr;
  PLAT_AV_FUNCTIONS(PLAT_AV_MEMBER)
#undef PLAT_AV_MEMBER
};

// Opens the libraries on the first call (later calls answer at once); false, with the reason in
// `error` when given, when one of them or one of its functions is missing.
bool Load(std::string* error = nullptr);
// The functions, once Load() has succeeded.
const Api& Av();

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { Av().avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { Av().av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { Av().av_packet_free(&p); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { Av().swr_free(&s); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { Av().sws_freeContext(s); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;

inline FramePtr MakeFrame() {
  return FramePtr(Av().av_frame_alloc());
}
inline PacketPtr MakePacket() {
  return PacketPtr(Av().av_packet_alloc());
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
