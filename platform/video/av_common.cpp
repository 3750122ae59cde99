#include "platform/video/av_common.h"

#include <algorithm>
#include <cstring>

namespace plat::av {

bool AppendS16(const AVFrame* frame, SwrPtr* swr, int out_rate, const AVChannelLayout& out_layout,
               std::vector<uint8_t>* out) {
  if (frame->nb_samples <= 0) return true;
  const int rate = out_rate > 0 ? out_rate : frame->sample_rate;
  if (*swr == nullptr) {
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, const_cast<AVChannelLayout*>(&out_layout), AV_SAMPLE_FMT_S16, rate,
                            const_cast<AVChannelLayout*>(&frame->ch_layout),
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
      return false;
    swr->reset(s);
    if (swr_init(s) < 0) return false;
  }
  const int channels = out_layout.nb_channels;
  const int capacity = swr_get_out_samples(swr->get(), frame->nb_samples);
  if (capacity <= 0) return true;
  const size_t old = out->size();
  out->resize(old + static_cast<size_t>(capacity) * channels * 2);
  uint8_t* dst = out->data() + old;
  const int got = swr_convert(swr->get(), &dst, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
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
  const int frame_size = encoder->frame_size > 0 && !variable ? encoder->frame_size : 1024;
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate, &encoder->ch_layout,
                          AV_SAMPLE_FMT_S16, encoder->sample_rate, 0, nullptr) < 0)
    return false;
  SwrPtr swr(raw);
  if (swr_init(raw) < 0) return false;
  FramePtr frame = MakeFrame();
  PacketPtr packet = MakePacket();
  auto drain = [&]() -> bool {
    for (;;) {
      const int r = avcodec_receive_packet(encoder, packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      const bool ok = sink(packet.get());
      av_packet_unref(packet.get());
      if (!ok) return false;
    }
  };
  std::vector<int16_t> padded;
  int64_t pts = 0;
  for (size_t at = 0; at < frames; at += static_cast<size_t>(frame_size)) {
    const size_t n = std::min(frames - at, static_cast<size_t>(frame_size));
    const int16_t* in = samples + at * channels;
    if (n < static_cast<size_t>(frame_size) && !variable) {
      padded.assign(static_cast<size_t>(frame_size) * channels, 0);
      std::memcpy(padded.data(), in, n * channels * 2);
      in = padded.data();
    }
    const int count = variable ? static_cast<int>(n) : frame_size;
    av_frame_unref(frame.get());
    frame->nb_samples = count;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) return false;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    if (swr_convert(raw, frame->extended_data, count, &src, count) < 0) return false;
    frame->pts = pts;
    pts += count;
    if (avcodec_send_frame(encoder, frame.get()) < 0) return false;
    if (!drain()) return false;
  }
  if (avcodec_send_frame(encoder, nullptr) < 0) return false;
  return drain();
}

MemoryOutput::MemoryOutput() {
  constexpr int kSize = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kSize));
  io_ = avio_alloc_context(buffer, kSize, 1, this, nullptr, &MemoryOutput::Write, &MemoryOutput::Seek);
  if (io_ != nullptr) io_->seekable = AVIO_SEEKABLE_NORMAL;
}

MemoryOutput::~MemoryOutput() {
  if (io_ != nullptr) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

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

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace plat::av
