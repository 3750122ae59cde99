/*
 * Builds short test movies entirely in memory and decodes them back for counting. DrawMoviePattern
 * and ReadMoviePatternNumber are a pair: the first writes a frame number as twelve black or white
 * cells across the top eighth, and the second reads it from the cell centres, rejecting grey.
 * MakeMovieOfAnySize sets up a muxer, a picture encoder and, when one is named, a sound encoder.
 * It encodes all sound into packets up front, then converts and encodes each picture, interleaving
 * the sound packets by time as picture packets are drained. DecodeMovieDirect runs the library's
 * own demux and decode over the bytes through read and seek callbacks and counts the pictures.
 */
#include "platform/video/movie_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/video/av_common.h"

namespace plat {
namespace {

// Numbers are carried in twelve bits only, so frame 4096 reads back as 0.
constexpr int kBits = 12;
constexpr int kAudioRate = 44100;

// Weights summing to 256, applied to B, G, R in that order; the pattern's white 235 and black 16
// map to themselves.
uint8_t Luma(const uint8_t* p) {
  return static_cast<uint8_t>((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8);
}

}  // namespace

void DrawMoviePattern(int64_t number, int32_t width, int32_t height, int32_t bpp, int32_t pitch, uint8_t* bits) {
  const int32_t band = height / 8;
  const int32_t bar = width / 8;
  // The bar moves 7 pixels per frame and wraps within width minus its own width: at 320 wide the
  // bar is 40, and frame 50 puts it at 350 % 280 = 70.
  const int32_t bar_x = static_cast<int32_t>((number * 7) % std::max(1, width - bar));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bits + static_cast<size_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t b, g, r;
      if (y < band) {
        // At 320 wide each cell is about 26.7 pixels.
        const int cell = x * kBits / width;
        const bool set = ((number >> cell) & 1) != 0;
        b = g = r = set ? 235 : 16;
      } else if (x >= bar_x && x < bar_x + bar) {
        b = 40, g = 200, r = 220;
      } else {
        // Three colour bands below the top band, shade 0 to 2 from top to bottom.
        const int shade = (y - band) * 3 / std::max(1, height - band);
        b = static_cast<uint8_t>(60 + 60 * shade), g = 90, r = static_cast<uint8_t>(140 - 30 * shade);
      }
      uint8_t* p = row + static_cast<size_t>(x) * bpp;
      p[0] = b, p[1] = g, p[2] = r;
      // Four-byte pixels get an opaque fourth byte.
      if (bpp == 4) p[3] = 0xFF;
    }
  }
}

int64_t ReadMoviePatternNumber(const uint8_t* bits, int32_t width, int32_t height, int32_t bpp, int32_t pitch) {
  const int32_t band = height / 8;
  // Too small to hold readable cells: fewer than two rows in the band, or cells under two pixels
  // wide.
  if (band < 2 || width < kBits * 2) return -1;
  int64_t number = 0;
  for (int cell = 0; cell < kBits; ++cell) {
    // The middle of the cell, away from edges that lossy coding blurs.
    const int32_t x = (2 * cell + 1) * width / (2 * kBits);
    const uint8_t v = Luma(bits + static_cast<size_t>(band / 2) * pitch + static_cast<size_t>(x) * bpp);
    // Above 170 is a set bit and 80 or below a clear one; anything between is unclear and spoils
    // the whole number.
    if (v > 170) {
      number |= int64_t{1} << cell;
    } else if (v > 80) {
      return -1;
    }
  }
  return number;
}

bool MakeMovie(const MovieSpec& spec, std::string* file, std::string* error) {
  // Stricter than the general writer, then the same work.
  if (spec.width < 32 || spec.height < 32 || spec.width % 2 || spec.height % 2 || spec.fps <= 0 || spec.frames <= 0) {
    *error = "the size must be even and at least 32 x 32, the rate and the frame count positive";
    return false;
  }
  return MakeMovieOfAnySize(spec, file, error);
}

bool MakeMovieOfAnySize(const MovieSpec& spec, std::string* file, std::string* error) {
  if (!av::Load(error)) return false;
  if (spec.width <= 0 || spec.height <= 0 || spec.fps <= 0 || spec.frames <= 0) {
    *error = "the size, the rate and the frame count must be positive";
    return false;
  }
  AVFormatContext* raw = nullptr;
  // The container is chosen by its short name.
  if (av::Av().avformat_alloc_output_context2(&raw, nullptr, spec.container.c_str(), nullptr) < 0) {
    *error = "unknown container '" + spec.container + "'";
    return false;
  }
  // Freed on every return path; the flag asks the muxer for bit-exact output.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> muxer(raw, av::Av().avformat_free_context);
  muxer->flags |= AVFMT_FLAG_BITEXACT;
  const AVCodec* vcodec = av::Av().avcodec_find_encoder_by_name(spec.video_codec.c_str());
  if (vcodec == nullptr || vcodec->type != AVMEDIA_TYPE_VIDEO) {
    *error = "unknown picture codec '" + spec.video_codec + "'";
    return false;
  }
  av::CodecContextPtr video(av::Av().avcodec_alloc_context3(vcodec));
  video->width = spec.width;
  video->height = spec.height;
  video->time_base = AVRational{1, spec.fps};
  video->framerate = AVRational{spec.fps, 1};
  // No B-frames, so decode order equals display order and a packet's dts can time the sound
  // interleaving below.
  video->gop_size = 12;
  video->max_b_frames = 0;
  // mjpeg takes the full-range 4:2:0 layout; other codecs the usual one, unless a format is named.
  video->pix_fmt = spec.video_codec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  if (!spec.pixel_format.empty()) {
    video->pix_fmt = av::Av().av_get_pix_fmt(spec.pixel_format.c_str());
    if (video->pix_fmt == AV_PIX_FMT_NONE) {
      *error = "unknown pixel format '" + spec.pixel_format + "'";
      return false;
    }
  }
  video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
  // A fixed quantiser: quality 3 gives a lambda of 3 × FF_QP2LAMBDA.
  video->global_quality = FF_QP2LAMBDA * spec.quality;
  // 320 × 240 at 30 fps gives 2,304,000.
  video->bit_rate = static_cast<int64_t>(spec.width) * spec.height * spec.fps;  // a hint for rate-less writers
  // Containers that keep codec setup in their own header need the encoder to supply it separately.
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = av::Av().avcodec_open2(video.get(), vcodec, nullptr);
  if (r < 0) {
    *error = "picture encoder: " + av::ErrorText(r);
    return false;
  }
  AVStream* vstream = av::Av().avformat_new_stream(muxer.get(), nullptr);
  av::Av().avcodec_parameters_from_context(vstream->codecpar, video.get());
  // Only a request: the muxer may pick another time base in avformat_write_header, which is why
  // packets are rescaled when written.
  vstream->time_base = video->time_base;

  av::CodecContextPtr audio;
  AVStream* astream = nullptr;
  if (!spec.audio_codec.empty()) {
    const AVCodec* acodec = av::Av().avcodec_find_encoder_by_name(spec.audio_codec.c_str());
    if (acodec == nullptr || acodec->type != AVMEDIA_TYPE_AUDIO) {
      *error = "unknown sound codec '" + spec.audio_codec + "'";
      return false;
    }
    audio.reset(av::Av().avcodec_alloc_context3(acodec));
    audio->sample_rate = kAudioRate;
    av::Av().av_channel_layout_default(&audio->ch_layout, 2);
    // The codec's first listed sample format, or 16-bit when it lists none.
    audio->sample_fmt = acodec->sample_fmts != nullptr ? acodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    audio->bit_rate = 128000;
    audio->time_base = AVRational{1, kAudioRate};
    audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = av::Av().avcodec_open2(audio.get(), acodec, nullptr)) < 0) {
      *error = "sound encoder: " + av::ErrorText(r);
      return false;
    }
    astream = av::Av().avformat_new_stream(muxer.get(), nullptr);
    av::Av().avcodec_parameters_from_context(astream->codecpar, audio.get());
    astream->time_base = audio->time_base;
  }

  av::MemoryOutput output;
  muxer->pb = output.io();
  if ((r = av::Av().avformat_write_header(muxer.get(), nullptr)) < 0) {
    *error = "container header: " + av::ErrorText(r);
    return false;
  }
  bool ok = true;
  // Packets are rescaled from encoder to stream time base; any write failure sticks in `ok`.
  auto write = [&](AVPacket* packet, AVCodecContext* encoder, AVStream* stream) {
    av::Av().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av::Av().av_interleaved_write_frame(muxer.get(), packet) < 0) ok = false;
    return ok;
  };
  // The sound first, kept as packets, so the pictures can be written between them in time order.
  std::vector<av::PacketPtr> sound;
  if (audio != nullptr) {
    // Enough stereo samples to span the pictures: 30 frames at 30 fps give 44100, filled with a
    // 440 Hz tone at amplitude 9000 on both channels.
    const size_t frames = static_cast<size_t>(static_cast<int64_t>(spec.frames) * kAudioRate / spec.fps);
    std::vector<int16_t> tone(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
      const auto v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kAudioRate));
      tone[2 * i] = tone[2 * i + 1] = v;
    }
    if (!spec.sound.empty()) {
      // `spec.sound` replaces the tone, counted in int16 values; whatever it leaves short is
      // silence.
      const size_t n = std::min(tone.size(), spec.sound.size());
      std::copy_n(spec.sound.begin(), n, tone.begin());
      std::fill(tone.begin() + static_cast<ptrdiff_t>(n), tone.end(), int16_t{0});
    }
    ok = av::EncodeS16(audio.get(), tone.data(), frames, [&](AVPacket* p) {
      // Cloned, because EncodeS16 unreferences each packet after the sink returns.
      sound.emplace_back(av::Av().av_packet_clone(p));
      return true;
    });
  }
  size_t next_sound = 0;
  // Same size on both sides with point sampling, so only the pixel layout changes.
  av::SwsPtr sws(av::Av().sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGR24, spec.width, spec.height,
                                         video->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr));
  std::vector<uint8_t> picture(static_cast<size_t>(spec.width) * 3 * spec.height);
  av::FramePtr frame = av::MakeFrame();
  frame->format = video->pix_fmt;
  frame->width = spec.width;
  frame->height = spec.height;
  if (sws == nullptr || av::Av().av_frame_get_buffer(frame.get(), 0) < 0) ok = false;
  av::PacketPtr packet = av::MakePacket();
  auto drain = [&]() {
    while (ok && av::Av().avcodec_receive_packet(video.get(), packet.get()) >= 0) {
      // Sound up to this picture's time goes in first.
      const double picture_time = static_cast<double>(packet->dts) / spec.fps;
      while (next_sound < sound.size() &&
             static_cast<double>(sound[next_sound]->pts) / kAudioRate <= picture_time + 0.05) {
        write(sound[next_sound++].get(), audio.get(), astream);
      }
      write(packet.get(), video.get(), vstream);
      av::Av().av_packet_unref(packet.get());
    }
  };
  // The loop stops at the first failure; `draw_frame` gets rows of width × 3 bytes.
  for (int32_t n = 0; ok && n < spec.frames; ++n) {
    if (spec.draw_frame) {
      spec.draw_frame(n, picture.data(), spec.width * 3);
    } else {
      DrawMoviePattern(n, spec.width, spec.height, 3, spec.width * 3, picture.data());
    }
    // The encoder may still reference the previous picture's buffer, so the frame gets a buffer of
    // its own before it is overwritten.
    if (av::Av().av_frame_make_writable(frame.get()) < 0) ok = false;
    const uint8_t* src[1] = {picture.data()};
    const int src_stride[1] = {spec.width * 3};
    av::Av().sws_scale(sws.get(), src, src_stride, 0, spec.height, frame->data, frame->linesize);
    frame->pts = n;
    if (av::Av().avcodec_send_frame(video.get(), frame.get()) < 0) ok = false;
    drain();
  }
  // Flushes the picture encoder; sound beyond the last picture is written after it.
  av::Av().avcodec_send_frame(video.get(), nullptr);
  drain();
  while (ok && next_sound < sound.size()) write(sound[next_sound++].get(), audio.get(), astream);
  if (!ok || av::Av().av_write_trailer(muxer.get()) < 0) {
    *error = "writing the movie failed";
    return false;
  }
  // Pushes bytes still in the I/O buffer through Write before they are copied out.
  av::Av().avio_flush(output.io());
  *file = output.bytes();
  return true;
}

}  // namespace plat

namespace plat {
namespace {

// Borrows the movie's bytes, which must outlive the demuxer's use of them.
struct MemoryInput {
  const std::string* bytes;
  int64_t position = 0;
};

// The end of the bytes is reported as EOF rather than as a zero-length read.
int ReadMemory(void* opaque, uint8_t* buffer, int size) {
  auto* in = static_cast<MemoryInput*>(opaque);
  const int64_t left = static_cast<int64_t>(in->bytes->size()) - in->position;
  const int n = static_cast<int>(std::min<int64_t>(size, left));
  if (n <= 0) return AVERROR_EOF;
  std::memcpy(buffer, in->bytes->data() + in->position, static_cast<size_t>(n));
  in->position += n;
  return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<MemoryInput*>(opaque);
  const int64_t size = static_cast<int64_t>(in->bytes->size());
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
  if ((whence & ~AVSEEK_FORCE) == SEEK_END) offset += size;
  // Unlike the writer's seek, positions past the end are refused.
  if (offset < 0 || offset > size) return AVERROR(EINVAL);
  in->position = offset;
  return offset;
}

}  // namespace

// -1 when the bytes cannot be opened or hold no decodable video stream; otherwise the count, which
// may be 0. Packets of other streams are skipped, and a packet the decoder refuses is passed over.
int64_t DecodeMovieDirect(const std::string& file) {
  if (!av::Load()) return -1;
  MemoryInput input{&file};
  auto* buffer = static_cast<uint8_t*>(av::Av().av_malloc(65536));
  AVIOContext* io = av::Av().avio_alloc_context(buffer, 65536, 0, &input, &ReadMemory, nullptr, &SeekMemory);
  AVFormatContext* format = av::Av().avformat_alloc_context();
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  int64_t frames = -1;
  if (av::Av().avformat_open_input(&format, nullptr, nullptr, nullptr) == 0) {
    const AVCodec* codec = nullptr;
    const int stream = av::Av().avformat_find_stream_info(format, nullptr) >= 0
                           ? av::Av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                           : -1;
    if (stream >= 0 && codec != nullptr) {
      av::CodecContextPtr decoder(av::Av().avcodec_alloc_context3(codec));
      av::Av().avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar);
      if (av::Av().avcodec_open2(decoder.get(), codec, nullptr) >= 0) {
        frames = 0;
        av::PacketPtr packet = av::MakePacket();
        av::FramePtr frame = av::MakeFrame();
        auto drain = [&] {
          while (av::Av().avcodec_receive_frame(decoder.get(), frame.get()) >= 0) ++frames;
        };
        while (av::Av().av_read_frame(format, packet.get()) >= 0) {
          if (packet->stream_index == stream && av::Av().avcodec_send_packet(decoder.get(), packet.get()) >= 0) drain();
          av::Av().av_packet_unref(packet.get());
        }
        av::Av().avcodec_send_packet(decoder.get(), nullptr);
        drain();
      }
    }
    av::Av().avformat_close_input(&format);
  } else {
    // avformat_open_input frees the context itself when it fails.
    format = nullptr;
  }
  // The custom I/O context is not closed with the input, so it and its current buffer are freed
  // here.
  av::Av().av_freep(&io->buffer);
  av::Av().avio_context_free(&io);
  return frames;
}

}  // namespace plat
