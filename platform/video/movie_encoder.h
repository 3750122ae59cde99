// Writing movies for tests and for a game's data: a test pattern whose frame number can be read
// back from the pixels, with a steady tone, in the containers and codecs a game of this kind ships.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct MovieSpec {
  std::string container = "mpeg";          // "mpeg" (MPEG-1 system), "asf", "avi", "mov"
  std::string video_codec = "mpeg1video";  // "mpeg1video", "wmv2", "mpeg4", "mjpeg"
  std::string audio_codec = "mp2";         // "mp2", "wmav2", "pcm_s16le", or "" for none
  int32_t width = 320;
  int32_t height = 240;
  int32_t fps = 30;
  int32_t frames = 30;
  int32_t quality = 3;       // fixed quantiser, 1 best .. 31
  std::string pixel_format;  // the codec's picture layout by its library name; "" the usual 4:2:0
  // A game's own pictures and sound in place of the test pattern and the tone: frame `number` as
  // B, G, R bytes (rows of `pitch` bytes, top first), and 44100 Hz stereo samples, interleaved
  // (silence after their end).
  std::function<void(int64_t number, uint8_t* bgr, int32_t pitch)> draw_frame;
  std::vector<int16_t> sound;
};

// Encodes the movie into `file`; false with a reason in `error`. Sizes are even and at least
// 32 x 32, as a game's movies are.
bool MakeMovie(const MovieSpec& spec, std::string* file, std::string* error);
// The same for pictures of any size the codec takes (a pixel wide, odd): movies other writers make,
// which the player must bear.
bool MakeMovieOfAnySize(const MovieSpec& spec, std::string* file, std::string* error);

// The pattern of frame `number` as B, G, R bytes (rows of `pitch` bytes, top first): twelve cells
// across the top eighth carry the number's bits (white set, black clear), lowest bit leftmost;
// below, a bar that moves with the number over colour bands.
void DrawMoviePattern(int64_t number, int32_t width, int32_t height, int32_t bytes_per_pixel, int32_t pitch,
                      uint8_t* bits);
// Reads the number back from such a picture (after lossy coding); -1 when a cell is unclear.
int64_t ReadMoviePatternNumber(const uint8_t* bits, int32_t width, int32_t height, int32_t bytes_per_pixel,
                               int32_t pitch);

}  // namespace plat

namespace plat {
// The codec library's own demux-and-decode loop over a movie in memory, pictures only, with
// nothing else done with them: the reference the player's decoding is measured against. The
// number of pictures decoded, -1 when the movie cannot be read.
int64_t DecodeMovieDirect(const std::string& file);
}  // namespace plat
