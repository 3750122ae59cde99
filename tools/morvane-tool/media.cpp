// morvane-tool movie make / wave make: movies in the containers and codecs the engine plays (a
// numbered test pattern with a tone), and compressed WAVE files from PCM ones.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "engine/data/safe_file.h"
#include "media/sound/memory_wave_source.h"
#include "media/sound/wave_file.h"
#include "platform/system/file.h"
#include "platform/video/movie_encoder.h"
#include "platform/video/wave_codec.h"

namespace {

bool WriteOut(const std::string& path, const std::string& bytes) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return save_files::WriteFileSafely(folder, name.c_str(), bytes.data(), bytes.size());
}

std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string e = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

bool ParseInt(const std::string& text, int32_t min, int32_t max, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v < min || v > max) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

int MovieUsage() {
  std::fprintf(stderr,
               "usage: morvane-tool movie make [--container mpeg|asf|avi|mov] [--video mpeg1video|wmv2|mpeg4|mjpeg]\n"
               "         [--audio mp2|wmav2|pcm_s16le|none] [--size WxH] [--fps N] [--frames N | --seconds N]\n"
               "         [--quality 1..31] OUT\n"
               "The container and codecs default by OUT's extension (.mpg: MPEG-1 with MP2 sound, .wmv/.asf:\n"
               "WMV2 with WMA sound, .avi: MPEG-4 part 2 with PCM, .mov: Motion JPEG with PCM); 800x600, 30\n"
               "frames a second, 90 frames. The containers hold: mpeg mpeg1video with mp2; asf wmv2, mpeg4 or\n"
               "mjpeg with wmav2, mp2 or pcm_s16le; avi any of the pictures with wmav2, mp2 or pcm_s16le; mov\n"
               "mpeg4 or mjpeg with mp2 or pcm_s16le.\n");
  return 2;
}

// What each container holds, as the engine's player reads it back.
struct Holds {
  const char* container;
  std::vector<std::string> videos;
  std::vector<std::string> audios;
};
const std::vector<Holds>& ContainerHolds() {
  static const std::vector<Holds> holds = {
      {"mpeg", {"mpeg1video"}, {"mp2", "none"}},
      {"asf", {"wmv2", "mpeg4", "mjpeg"}, {"wmav2", "mp2", "pcm_s16le", "none"}},
      {"avi", {"mpeg1video", "wmv2", "mpeg4", "mjpeg"}, {"mp2", "wmav2", "pcm_s16le", "none"}},
      {"mov", {"mpeg4", "mjpeg"}, {"mp2", "pcm_s16le", "none"}},
  };
  return holds;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list) {
    if (s == item) return true;
  }
  return false;
}

int MovieMake(const std::vector<std::string>& args) {
  plat::MovieSpec spec;
  spec.width = 800;
  spec.height = 600;
  spec.frames = 90;
  std::string out, container, video, audio;
  bool have_audio = false;
  int32_t seconds = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--container" && has_value) {
      container = args[++i];
    } else if (a == "--video" && has_value) {
      video = args[++i];
    } else if (a == "--audio" && has_value) {
      audio = args[++i];
      have_audio = true;
    } else if (a == "--size" && has_value) {
      const std::string v = args[++i];
      const size_t x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 32, 4096, &spec.width) ||
          !ParseInt(v.substr(x + 1), 32, 4096, &spec.height) || spec.width % 2 != 0 || spec.height % 2 != 0)
        return MovieUsage();
    } else if (a == "--fps" && has_value) {
      if (!ParseInt(args[++i], 1, 60, &spec.fps)) return MovieUsage();
    } else if (a == "--frames" && has_value) {
      if (!ParseInt(args[++i], 1, 1000000, &spec.frames)) return MovieUsage();
    } else if (a == "--seconds" && has_value) {
      if (!ParseInt(args[++i], 1, 36000, &seconds)) return MovieUsage();
    } else if (a == "--quality" && has_value) {
      if (!ParseInt(args[++i], 1, 31, &spec.quality)) return MovieUsage();
    } else if (!a.empty() && a[0] != '-' && out.empty()) {
      out = a;
    } else {
      return MovieUsage();
    }
  }
  if (out.empty()) return MovieUsage();
  if (seconds > 0) spec.frames = seconds * spec.fps;
  const std::string ext = Extension(out);
  if (container.empty()) {
    container = ext == ".wmv" || ext == ".asf" ? "asf" : ext == ".avi" ? "avi" : ext == ".mov" ? "mov" : "mpeg";
  }
  struct Defaults {
    const char* container;
    const char* video;
    const char* audio;
  };
  static const Defaults kDefaults[] = {{"mpeg", "mpeg1video", "mp2"},
                                       {"asf", "wmv2", "wmav2"},
                                       {"avi", "mpeg4", "pcm_s16le"},
                                       {"mov", "mjpeg", "pcm_s16le"}};
  for (const Defaults& d : kDefaults) {
    if (container != d.container) continue;
    if (video.empty()) video = d.video;
    if (!have_audio) audio = d.audio;
  }
  const Holds* holds = nullptr;
  for (const Holds& h : ContainerHolds()) {
    if (container == h.container) holds = &h;
  }
  if (holds == nullptr) {
    std::fprintf(stderr, "movie: unknown container '%s'\n", container.c_str());
    return MovieUsage();
  }
  bool known_video = false, known_audio = audio.empty();
  for (const Holds& h : ContainerHolds()) {
    known_video = known_video || Contains(h.videos, video);
    known_audio = known_audio || Contains(h.audios, audio);
  }
  if (!known_video || !known_audio) {
    std::fprintf(stderr, "movie: unknown %s codec '%s'\n", known_video ? "sound" : "picture",
                 (known_video ? audio : video).c_str());
    return MovieUsage();
  }
  if (!Contains(holds->videos, video) || (!audio.empty() && !Contains(holds->audios, audio))) {
    std::fprintf(stderr, "movie: the %s container does not hold %s\n", container.c_str(),
                 (Contains(holds->videos, video) ? audio : video).c_str());
    return MovieUsage();
  }
  spec.container = container;
  spec.video_codec = video;
  spec.audio_codec = audio == "none" ? "" : audio;
  std::string file, error;
  if (!plat::MakeMovie(spec, &file, &error)) {
    std::fprintf(stderr, "movie: %s\n", error.c_str());
    return 1;
  }
  if (!WriteOut(out, file)) {
    std::fprintf(stderr, "movie: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int Movie(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "make") return MovieUsage();
  return MovieMake(std::vector<std::string>(args.begin() + 1, args.end()));
}

int WaveUsage() {
  std::string codecs;
  for (const plat::WaveEncoding& e : plat::WaveEncodings()) codecs += std::string(codecs.empty() ? "" : "|") + e.name;
  std::fprintf(stderr,
               "usage: morvane-tool wave make --codec %s IN.wav OUT.wav\n"
               "IN is a 16-bit PCM WAVE file of one or two channels.\n",
               codecs.c_str());
  return 2;
}

int Wave(const std::vector<std::string>& args) {
  if (args.size() != 5 || args[0] != "make" || args[1] != "--codec") return WaveUsage();
  bool known = false;
  for (const plat::WaveEncoding& e : plat::WaveEncodings()) known = known || args[2] == e.name;
  if (!known) {
    std::fprintf(stderr, "wave: unknown codec '%s'\n", args[2].c_str());
    return WaveUsage();
  }
  std::string in;
  if (!plat::ReadWholeFile(args[3].c_str(), &in)) {
    std::fprintf(stderr, "wave: cannot read %s\n", args[3].c_str());
    return 1;
  }
  MemoryWaveSource source(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  WaveData wave;
  if (!ReadWave(source, &wave) || wave.format.format_tag != plat::kWaveFormatPcm || wave.format.bits_per_sample != 16 ||
      wave.format.channels == 0 || wave.format.channels > 2) {
    std::fprintf(stderr, "wave: %s is no 16-bit PCM WAVE file of one or two channels\n", args[3].c_str());
    return 1;
  }
  const size_t frames = wave.samples.size() / (2u * wave.format.channels);
  std::vector<int16_t> samples(frames * wave.format.channels);
  std::memcpy(samples.data(), wave.samples.data(), samples.size() * 2);
  std::string file, error;
  if (!plat::EncodeWaveFile(args[2], wave.format.channels, wave.format.samples_per_sec, samples.data(), frames, &file,
                            &error)) {
    std::fprintf(stderr, "wave: %s\n", error.c_str());
    return 1;
  }
  if (!WriteOut(args[4], file)) {
    std::fprintf(stderr, "wave: cannot write %s\n", args[4].c_str());
    return 1;
  }
  return 0;
}

const MorvaneToolCommand kMovie("movie", "movie make [options] OUT   write a numbered test-pattern movie", &Movie);
const MorvaneToolCommand kWave("wave", "wave make --codec CODEC IN.wav OUT.wav   compress a PCM WAVE file", &Wave);

}  // namespace
