#include "platform/video/wave_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/video/av_common.h"

namespace plat {
namespace {

AVCodecID CodecForTag(uint16_t tag) {
  const AVCodecTag* const tables[] = {av::Av().avformat_get_riff_audio_tags(), nullptr};
  return av::Av().av_codec_get_id(tables, tag);
}

// Codecs whose blocks the library finds itself (frames with headers, as in MPEG audio).
bool NeedsParser(AVCodecID id) {
  return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_AAC ||
         id == AV_CODEC_ID_AC3;
}

struct ParserFree {
  void operator()(AVCodecParserContext* p) const { av::Av().av_parser_close(p); }
};

}  // namespace

bool HasWaveDecoder(uint16_t format_tag) {
  if (!av::Load()) return false;
  const AVCodecID id = CodecForTag(format_tag);
  return id != AV_CODEC_ID_NONE && av::Av().avcodec_find_decoder(id) != nullptr;
}

std::string WaveDecoderProblem(uint16_t format_tag) {
  std::string error;
  if (!av::Load(&error)) return error;
  if (HasWaveDecoder(format_tag)) return "";
  char text[96];
  std::snprintf(text, sizeof text, "the codec library has no decoder for WAVE format tag 0x%04X", format_tag);
  return text;
}

int32_t DecodeWave(const uint8_t* format, size_t format_bytes, const uint8_t* data, size_t bytes,
                   WaveFormatEx* out_format, std::vector<uint8_t>* out) {
  out->clear();
  if (!av::Load()) return kWaveCodecNoDecoder;
  if (format == nullptr || format_bytes < sizeof(WaveFormatEx)) return kWaveCodecBadFormat;
  WaveFormatEx in{};
  std::memcpy(&in, format, sizeof in);
  const AVCodecID id = CodecForTag(in.format_tag);
  const AVCodec* codec = id != AV_CODEC_ID_NONE ? av::Av().avcodec_find_decoder(id) : nullptr;
  if (codec == nullptr) return kWaveCodecNoDecoder;
  if (in.channels == 0 || in.channels > 8 || in.samples_per_sec == 0) return kWaveCodecBadFormat;
  const size_t extra = std::min<size_t>(in.extra_size, format_bytes - sizeof(WaveFormatEx));

  av::CodecContextPtr context(av::Av().avcodec_alloc_context3(codec));
  if (context == nullptr) return kWaveCodecOutOfMemory;
  context->sample_rate = static_cast<int>(in.samples_per_sec);
  av::Av().av_channel_layout_default(&context->ch_layout, in.channels);
  context->block_align = in.block_align;
  context->bit_rate = static_cast<int64_t>(in.avg_bytes_per_sec) * 8;
  context->bits_per_coded_sample = in.bits_per_sample;
  if (extra > 0) {
    context->extradata = static_cast<uint8_t*>(av::Av().av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata == nullptr) return kWaveCodecOutOfMemory;
    std::memcpy(context->extradata, format + sizeof(WaveFormatEx), extra);
    context->extradata_size = static_cast<int>(extra);
  }
  int result = av::Av().avcodec_open2(context.get(), codec, nullptr);
  if (result < 0) return kWaveCodecBadFormat;

  AVChannelLayout layout;
  av::Av().av_channel_layout_default(&layout, in.channels);
  av::SwrPtr swr;
  av::FramePtr frame = av::MakeFrame();
  av::PacketPtr packet = av::MakePacket();
  bool failed = false;
  auto receive = [&]() {
    for (;;) {
      const int r = av::Av().avcodec_receive_frame(context.get(), frame.get());
      if (r < 0) return;
      if (!av::AppendS16(frame.get(), &swr, 0, layout, out)) failed = true;
      av::Av().av_frame_unref(frame.get());
    }
  };
  // A damaged block is skipped; the rest still decodes.
  auto send = [&](const uint8_t* p, int size) {
    std::vector<uint8_t> padded(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), p, static_cast<size_t>(size));
    packet->data = padded.data();
    packet->size = size;
    if (av::Av().avcodec_send_packet(context.get(), packet.get()) >= 0) receive();
    packet->data = nullptr;
    packet->size = 0;
  };

  if (NeedsParser(id)) {
    std::unique_ptr<AVCodecParserContext, ParserFree> parser(av::Av().av_parser_init(id));
    if (parser == nullptr) return kWaveCodecBadFormat;
    std::vector<uint8_t> input(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (bytes > 0) std::memcpy(input.data(), data, bytes);
    const uint8_t* p = input.data();
    size_t left = bytes;
    for (;;) {
      uint8_t* unit = nullptr;
      int unit_size = 0;
      const int used = av::Av().av_parser_parse2(parser.get(), context.get(), &unit, &unit_size, p,
                                                 static_cast<int>(left), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (used < 0) break;
      p += used;
      left -= static_cast<size_t>(used);
      if (unit_size > 0) send(unit, unit_size);
      if (left == 0 && unit_size == 0) break;
    }
  } else {
    // One codec block per packet for block codecs; PCM-like codecs take many blocks at once.
    const size_t align = in.block_align > 0 ? in.block_align : 1;
    const size_t step = align >= 256 ? align : std::max<size_t>(align, 4096 / align * align);
    for (size_t at = 0; at < bytes; at += step) {
      send(data + at, static_cast<int>(std::min(step, bytes - at)));
    }
  }
  av::Av().avcodec_send_packet(context.get(), nullptr);
  receive();
  av::Av().av_channel_layout_uninit(&layout);
  if (failed || out->empty()) {
    out->clear();
    return kWaveCodecBadData;
  }
  *out_format = WaveFormatEx{kWaveFormatPcm,
                             in.channels,
                             in.samples_per_sec,
                             in.samples_per_sec * in.channels * 2u,
                             static_cast<uint16_t>(in.channels * 2),
                             16,
                             0};
  return kWaveCodecOk;
}

const std::vector<WaveEncoding>& WaveEncodings() {
  static const std::vector<WaveEncoding> encodings = {
      {"pcm", 0x0001},   {"ima", 0x0011}, {"msadpcm", 0x0002}, {"alaw", 0x0006},
      {"mulaw", 0x0007}, {"mp3", 0x0055}, {"mp2", 0x0050},
  };
  return encodings;
}

bool EncodeWaveFile(const std::string& codec_name, uint16_t channels, uint32_t rate, const int16_t* samples,
                    size_t frames, std::string* file, std::string* error) {
  if (!av::Load(error)) return false;
  static const std::pair<const char*, const char*> kEncoders[] = {
      {"pcm", "pcm_s16le"},   {"ima", "adpcm_ima_wav"}, {"msadpcm", "adpcm_ms"}, {"alaw", "pcm_alaw"},
      {"mulaw", "pcm_mulaw"}, {"mp3", "libmp3lame"},    {"mp2", "mp2"},
  };
  const char* encoder_name = nullptr;
  for (const auto& [name, library] : kEncoders) {
    if (codec_name == name) encoder_name = library;
  }
  const AVCodec* codec = encoder_name != nullptr ? av::Av().avcodec_find_encoder_by_name(encoder_name) : nullptr;
  if (codec == nullptr) {
    *error = "unknown or unavailable codec '" + codec_name + "'";
    return false;
  }
  if (channels == 0 || channels > 2 || rate == 0) {
    *error = "channels must be 1 or 2 and the rate positive";
    return false;
  }
  av::CodecContextPtr encoder(av::Av().avcodec_alloc_context3(codec));
  encoder->sample_rate = static_cast<int>(rate);
  av::Av().av_channel_layout_default(&encoder->ch_layout, channels);
  encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (codec_name == "mp3" || codec_name == "mp2") encoder->bit_rate = 64000 * channels;
  if (codec_name == "ima" || codec_name == "msadpcm") encoder->block_align = 256 * channels;
  AVFormatContext* raw = nullptr;
  if (av::Av().avformat_alloc_output_context2(&raw, nullptr, "wav", nullptr) < 0) {
    *error = "no WAVE writer";
    return false;
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> muxer(raw, av::Av().avformat_free_context);
  // No writer's name in the file: the same input gives the same bytes.
  muxer->flags |= AVFMT_FLAG_BITEXACT;
  encoder->flags |= AV_CODEC_FLAG_BITEXACT;
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = av::Av().avcodec_open2(encoder.get(), codec, nullptr);
  if (r < 0) {
    *error = "encoder: " + av::ErrorText(r);
    return false;
  }
  AVStream* stream = av::Av().avformat_new_stream(muxer.get(), nullptr);
  av::Av().avcodec_parameters_from_context(stream->codecpar, encoder.get());
  stream->time_base = AVRational{1, static_cast<int>(rate)};
  av::MemoryOutput output;
  muxer->pb = output.io();
  if ((r = av::Av().avformat_write_header(muxer.get(), nullptr)) < 0) {
    *error = "header: " + av::ErrorText(r);
    return false;
  }
  const bool ok = av::EncodeS16(encoder.get(), samples, frames, [&](AVPacket* packet) {
    av::Av().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    return av::Av().av_interleaved_write_frame(muxer.get(), packet) >= 0;
  });
  if (!ok || av::Av().av_write_trailer(muxer.get()) < 0) {
    *error = "encoding failed";
    return false;
  }
  av::Av().avio_flush(output.io());
  *file = output.bytes();
  return true;
}

}  // namespace plat
