/*
 * Encodes float PCM into a complete Ogg Vorbis file held in a string, with libvorbis in VBR mode
 * and libogg for paging. The three headers go out first, on pages of their own. Samples then go in
 * chunks through analysis and bitrate management into packets, packets go into pages, and each
 * page is appended through AppendPage until the end-of-stream page appears.
 */
#include "tools/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace oggwriter {
namespace {

void AppendPage(const ogg_page& page, std::string* out) {
  out->append(reinterpret_cast<const char*>(page.header), page.header_len);
  out->append(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

std::string EncodeOggVorbis(int rate, int channels, const std::vector<float>& samples, float quality) {
  // Only mono or stereo at a positive rate is encoded; an empty string reports failure, as it also
  // does when the encoder rejects the settings.
  if (channels < 1 || channels > 2 || rate <= 0) return {};
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number: the same samples always give the same file.
  ogg_stream_init(&os, 1234);

  std::string out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(page, &out);

  // A trailing partial frame is dropped: five values in stereo give two frames.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // For example, 2500 frames go in as 1024, 1024 and 452; the next pass writes zero frames,
    // which ends the input so the last packet carries end-of-stream.
    const size_t n = std::min<size_t>(1024, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          AppendPage(page, &out);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace oggwriter
