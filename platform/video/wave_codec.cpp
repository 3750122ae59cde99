/*
 * Decodes and encodes compressed WAVE audio through the codec library. A format tag is mapped to a
 * library codec through the RIFF audio tag table. WaveDecoder keeps a State with the codec
 * context, an optional parser, a sample converter and scratch buffers. Decode sends each piece
 * either through the parser (MPEG audio, AAC, AC-3) or cuts it into fixed packets of `step` bytes.
 * Each packet is padded, sent, and every frame it yields is appended as 16-bit PCM. Finish drains
 * the decoder and restarts it so the data can loop; DecodeWave runs Open, Decode and Finish once,
 * and EncodeWaveFile writes a whole WAVE file in memory.
 */
#include "platform/video/wave_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/video/av_common.h"

namespace plat {
namespace {

AVCodecID CodecForTag(uint16_t tag) {
  // av_codec_get_id takes a null-terminated list of tag tables, so the trailing nullptr ends the
  // list after the single RIFF table.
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

struct WaveDecoder::State {
  WaveFormatEx in{};
  std::vector<uint8_t> extradata;
  const AVCodec* codec = nullptr;
  bool parsed = false;  // frames found by the library's parser, else fixed packets of `step` bytes
  size_t step = 0;
  av::CodecContextPtr context;
  std::unique_ptr<AVCodecParserContext, ParserFree> parser;
  AVChannelLayout layout{};
  av::SwrPtr swr;
  av::FramePtr frame;
  av::PacketPtr packet;
  std::vector<uint8_t> input;   // the piece being parsed, with the padding the library reads past
  std::vector<uint8_t> carry;   // bytes of a packet not yet complete, from earlier pieces
  std::vector<uint8_t> padded;  // one packet with its padding
  bool failed = false;

  ~State() { av::Av().av_channel_layout_uninit(&layout); }

  // A fresh decoder, parser and converter: what the data's first byte expects.
  int32_t Start() {
    // Start runs on Open and again after each Finish, so bytes left over from the previous pass
    // must not join the restarted data. This is why the parser, the converter, the carry buffer
    // and the failure flag are all reset.
    parser.reset();
    swr.reset();
    carry.clear();
    failed = false;
    context.reset(av::Av().avcodec_alloc_context3(codec));
    if (context == nullptr) return kWaveCodecOutOfMemory;
    context->sample_rate = static_cast<int>(in.samples_per_sec);
    av::Av().av_channel_layout_default(&context->ch_layout, in.channels);
    context->block_align = in.block_align;
    // avg_bytes_per_sec counts bytes, and the library's bit_rate counts bits; for example, 11100
    // bytes a second becomes 88800.
    context->bit_rate = static_cast<int64_t>(in.avg_bytes_per_sec) * 8;
    context->bits_per_coded_sample = in.bits_per_sample;
    if (!extradata.empty()) {
      // The library may read past the end of extradata, so the copy gets
      // AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes after it. Once assigned, the buffer belongs to
      // the context.
      context->extradata = static_cast<uint8_t*>(av::Av().av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
      if (context->extradata == nullptr) return kWaveCodecOutOfMemory;
      std::memcpy(context->extradata, extradata.data(), extradata.size());
      context->extradata_size = static_cast<int>(extradata.size());
    }
    if (av::Av().avcodec_open2(context.get(), codec, nullptr) < 0) return kWaveCodecBadFormat;
    if (parsed) {
      // The parser is created only after the context opens, and only for codecs that NeedsParser
      // picked.
      parser.reset(av::Av().av_parser_init(codec->id));
      if (parser == nullptr) return kWaveCodecBadFormat;
    }
    return kWaveCodecOk;
  }

  void Receive(std::vector<uint8_t>* out) {
    for (;;) {
      // Frames are drained until the library returns anything negative, whether it wants more
      // input or has reached the end.
      if (av::Av().avcodec_receive_frame(context.get(), frame.get()) < 0) return;
      // A failed conversion does not stop decoding. It only marks the stream, and Decode and
      // Finish then report kWaveCodecBadData until Start clears the mark.
      if (!av::AppendS16(frame.get(), &swr, 0, layout, out)) failed = true;
      av::Av().av_frame_unref(frame.get());
    }
  }

  // A damaged packet is skipped; the rest still decodes.
  void Send(const uint8_t* p, size_t size, std::vector<uint8_t>* out) {
    // The packet is copied into a zero-padded buffer so the decoder can read past its end. If send
    // fails, the packet is dropped and Receive is skipped.
    padded.assign(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), p, size);
    packet->data = padded.data();
    packet->size = static_cast<int>(size);
    if (av::Av().avcodec_send_packet(context.get(), packet.get()) >= 0) Receive(out);
    // The packet is detached from `padded` because the next Send reallocates that buffer.
    packet->data = nullptr;
    packet->size = 0;
  }

  // Runs the parser over `bytes` (0: the data has ended, hand over what it holds).
  void Parse(const uint8_t* data, size_t bytes, std::vector<uint8_t>* out) {
    // The piece is copied with zeroed padding; with `bytes` 0 the parser gets an empty buffer,
    // which makes it return the frame it still holds.
    input.assign(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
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
      // Units are sent as the parser completes them; a frame split across two pieces comes out
      // during the later call.
      if (unit_size > 0) Send(unit, static_cast<size_t>(unit_size), out);
      // More data is awaited; at the end, the parser is asked until it has nothing left.
      if (left == 0 && (bytes > 0 || unit_size == 0)) break;
    }
  }

  // Cuts the data into packets of `step` bytes wherever the pieces fall.
  void Split(const uint8_t* data, size_t bytes, std::vector<uint8_t>* out) {
    if (!carry.empty()) {
      // Worked example with step 4096: carry holds 1000 bytes and a 5000-byte piece arrives. Take
      // is 3096, which completes and sends one packet. The remaining 1904 bytes are fewer than
      // step, so they become the new carry.
      const size_t take = std::min(bytes, step - carry.size());
      carry.insert(carry.end(), data, data + take);
      data += take;
      bytes -= take;
      if (carry.size() < step) return;
      Send(carry.data(), carry.size(), out);
      carry.clear();
    }
    for (; bytes >= step; data += step, bytes -= step) Send(data, step, out);
    carry.assign(data, data + bytes);
  }
};

WaveDecoder::WaveDecoder() = default;
WaveDecoder::~WaveDecoder() = default;

bool WaveDecoder::IsOpen() const {
  return state_ != nullptr;
}

void WaveDecoder::Close() {
  state_.reset();
}

int32_t WaveDecoder::Open(const uint8_t* format, size_t format_bytes, WaveFormatEx* out_format) {
  // The old state is dropped first, so a failed Open leaves the decoder closed.
  state_.reset();
  if (!av::Load()) return kWaveCodecNoDecoder;
  // The buffer must hold at least the fixed WaveFormatEx; the codec data after it is optional.
  if (format == nullptr || format_bytes < sizeof(WaveFormatEx)) return kWaveCodecBadFormat;
  auto state = std::make_unique<State>();
  WaveFormatEx& in = state->in;
  std::memcpy(&in, format, sizeof in);
  const AVCodecID id = CodecForTag(in.format_tag);
  state->codec = id != AV_CODEC_ID_NONE ? av::Av().avcodec_find_decoder(id) : nullptr;
  if (state->codec == nullptr) return kWaveCodecNoDecoder;
  if (in.channels == 0 || in.channels > 8 || in.samples_per_sec == 0) return kWaveCodecBadFormat;
  // extra_size is clamped to the bytes actually present; extra_size 32 with only 2 bytes after the
  // header copies 2.
  const size_t extra = std::min<size_t>(in.extra_size, format_bytes - sizeof(WaveFormatEx));
  state->extradata.assign(format + sizeof(WaveFormatEx), format + sizeof(WaveFormatEx) + extra);
  state->parsed = NeedsParser(id);
  // One codec block per packet for block codecs; PCM-like codecs take many blocks at once.
  const size_t align = in.block_align > 0 ? in.block_align : 1;
  // Worked examples of step: block_align 4 gives 4096, block_align 3 gives 4095, and block_align
  // 200 gives 20 blocks, 4000 bytes. Block_align 512 or 256 gives a single block per packet, and 0
  // counts as 1, giving 4096.
  state->step = align >= 256 ? align : std::max<size_t>(align, 4096 / align * align);
  av::Av().av_channel_layout_default(&state->layout, in.channels);
  state->frame = av::MakeFrame();
  state->packet = av::MakePacket();
  if (state->frame == nullptr || state->packet == nullptr) return kWaveCodecOutOfMemory;
  // The state is stored only after Start succeeds, so IsOpen is true only for a fully opened
  // decoder.
  if (const int32_t result = state->Start(); result != kWaveCodecOk) return result;
  *out_format = WaveFormatEx{kWaveFormatPcm,
                             in.channels,
                             in.samples_per_sec,
                             in.samples_per_sec * in.channels * 2u,
                             static_cast<uint16_t>(in.channels * 2),
                             16,
                             0};
  state_ = std::move(state);
  return kWaveCodecOk;
}

int32_t WaveDecoder::Decode(const uint8_t* data, size_t bytes, std::vector<uint8_t>* out) {
  if (state_ == nullptr) return kWaveCodecBadFormat;
  // A zero-byte Decode does nothing; only Finish flushes.
  if (bytes > 0) {
    if (state_->parsed) {
      state_->Parse(data, bytes, out);
    } else {
      state_->Split(data, bytes, out);
    }
  }
  return state_->failed ? kWaveCodecBadData : kWaveCodecOk;
}

int32_t WaveDecoder::Finish(std::vector<uint8_t>* out) {
  if (state_ == nullptr) return kWaveCodecBadFormat;
  State& s = *state_;
  // At the end, parsed data goes through a flush parse. Split data sends its incomplete tail
  // packet as it is.
  if (s.parsed) {
    s.Parse(nullptr, 0, out);
  } else if (!s.carry.empty()) {
    s.Send(s.carry.data(), s.carry.size(), out);
  }
  // An empty packet puts the decoder in draining mode, so Receive collects the last frames.
  av::Av().avcodec_send_packet(s.context.get(), nullptr);
  s.Receive(out);
  // The failure flag is read before Start, because Start clears it. A bad-data result then takes
  // precedence over the restart's own result.
  const bool failed = s.failed;
  const int32_t restart = s.Start();
  if (failed) return kWaveCodecBadData;
  return restart;
}

int32_t DecodeWave(const uint8_t* format, size_t format_bytes, const uint8_t* data, size_t bytes,
                   WaveFormatEx* out_format, std::vector<uint8_t>* out) {
  // The output is emptied first and emptied again on any failure. A run that decodes no bytes at
  // all also counts as kWaveCodecBadData.
  out->clear();
  WaveDecoder decoder;
  int32_t result = decoder.Open(format, format_bytes, out_format);
  if (result == kWaveCodecOk) result = decoder.Decode(data, bytes, out);
  if (result == kWaveCodecOk) result = decoder.Finish(out);
  if (result == kWaveCodecOk && out->empty()) result = kWaveCodecBadData;
  if (result != kWaveCodecOk) out->clear();
  return result;
}

// The names here match those in kEncoders in EncodeWaveFile, which maps each one to the library
// encoder that writes it.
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
  // Every entry is compared, so an unknown name leaves encoder_name null and ends in the error
  // below.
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
  // The encoder takes the first sample format its codec lists, or 16-bit when it lists none.
  encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  // MPEG audio is encoded at 64 kb/s per channel, so stereo gets 128000.
  if (codec_name == "mp3" || codec_name == "mp2") encoder->bit_rate = 64000 * channels;
  // ADPCM blocks are 256 bytes per channel, so stereo gets 512.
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
  // Codec headers go into the stream parameters when the container asks for global headers.
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = av::Av().avcodec_open2(encoder.get(), codec, nullptr);
  if (r < 0) {
    *error = "encoder: " + av::ErrorText(r);
    return false;
  }
  AVStream* stream = av::Av().avformat_new_stream(muxer.get(), nullptr);
  av::Av().avcodec_parameters_from_context(stream->codecpar, encoder.get());
  // The stream counts one tick per sample. Each packet's times are rescaled into this base before
  // they are written.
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
  // The buffered output is flushed before its bytes are taken, so the file's tail is included.
  av::Av().avio_flush(output.io());
  *file = output.bytes();
  return true;
}

}  // namespace plat
