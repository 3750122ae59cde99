// morvane-tool movie make / wave make: movies in the containers and codecs the engine plays (a
// numbered test pattern with a tone), and compressed WAVE files from PCM ones.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "media/sound/memory_wave_source.h"
#include "media/sound/wave_file.h"
#include "platform/video/movie_encoder.h"
#include "platform/video/movie_player.h"
#include "platform/video/wave_codec.h"
#include "tools/tool_io.h"

namespace {

// This file registers two separate commands, each with its own help and usage errors.
constexpr char kMovie[] = "movie";
constexpr char kWave[] = "wave";
// A RIFF file counts its bytes in 32 bits; this is far beyond any sound a game plays.
constexpr uint64_t kMaxWaveFile = 1u << 30;

// Takes everything from the last dot and lowercases it, so "Intro.MPG" gives ".mpg" and a name
// without a dot gives "".
std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string e = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// strtol must consume the whole text and at least one digit, so "12x" and "" fail. The range is
// checked on the long value, so the cast to int32_t cannot change it.
bool ParseInt(const std::string& text, int32_t min, int32_t max, int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v < min || v > max) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

std::string MovieHelp() {
  const std::string side = std::to_string(plat::kMaxMoviePictureSide);
  return "usage: morvane-tool movie make [--container mpeg|asf|avi|mov] [--video mpeg1video|wmv2|mpeg4|mjpeg]\n"
         "         [--audio mp2|wmav2|pcm_s16le|none] [--size WxH] [--fps N] [--frames N | --seconds N]\n"
         "         [--quality 1..31] OUT\n"
         "The container and codecs default by OUT's extension (.mpg, .mpeg: MPEG-1 with MP2 sound;\n"
         ".wmv, .asf: WMV2 with WMA sound; .avi: MPEG-4 part 2 with PCM; .mov: Motion JPEG with PCM;\n"
         "any other needs --container); 800x600, 30 frames a second, 90 frames. Sides are even, from\n"
         "32 to " +
         side +
         " (the game plays no larger); --fps 1..60 (mpeg1video: 24, 25, 30, 50 or 60),\n"
         "--frames 1..1000000, --seconds 1..36000. The containers hold: mpeg mpeg1video with mp2; asf\n"
         "wmv2, mpeg4 or mjpeg with wmav2, mp2 or pcm_s16le; avi any of the pictures with wmav2, mp2 or\n"
         "pcm_s16le; mov mpeg4 or mjpeg with mp2 or pcm_s16le.\n";
}

// A usage error of movie make: what is wrong, then the usage.
int MovieUsage(const std::string& why) {
  // The specific problem comes first, then the full movie help.
  return tool::UsageError(kMovie, why + "\n" + MovieHelp());
}

// What each container holds, as the engine's player reads it back.
struct Holds {
  // This is matched against the container name, whether given by --container or derived from OUT's
  // extension.
  const char* container;
  std::vector<std::string> videos;
  // Lists "none" so that a movie without sound passes the same membership check.
  std::vector<std::string> audios;
};
// Built once. MovieMake searches it across all containers to tell an unknown codec from one this
// container cannot hold.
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

// Options are read first and may come in any order. Only then are the container, the default
// codecs and the checks settled, because each of these depends on the others.
int MovieMake(const std::vector<std::string>& args) {
  plat::MovieSpec spec;
  spec.width = 800;
  spec.height = 600;
  spec.frames = 90;
  std::string out, container, video, audio;
  // Set by --audio even when its value is "none", so an explicit choice is never replaced by the
  // container's default sound.
  bool have_audio = false;
  // Zero means --seconds was not given; its range starts at 1.
  int32_t seconds = 0;
  const std::string side = std::to_string(plat::kMaxMoviePictureSide);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool option = a == "--container" || a == "--video" || a == "--audio" || a == "--size" || a == "--fps" ||
                        a == "--frames" || a == "--seconds" || a == "--quality";
    if (option && i + 1 == args.size()) return MovieUsage(a + " needs a value");
    // Advancing i here consumes the value, so it is never taken for OUT or an unknown option.
    const std::string value = option ? args[++i] : std::string();
    // Built for every argument but appended only to error messages.
    const std::string got = " (got '" + tool::Printable(value) + "')";
    if (a == "--container") {
      container = value;
    } else if (a == "--video") {
      video = value;
    } else if (a == "--audio") {
      audio = value;
      have_audio = true;
    } else if (a == "--size") {
      // Splits at the first 'x': "640x480" gives 640 and 480, while "640" or "640x" fails.
      const size_t x = value.find('x');
      if (x == std::string::npos || !ParseInt(value.substr(0, x), 32, plat::kMaxMoviePictureSide, &spec.width) ||
          !ParseInt(value.substr(x + 1), 32, plat::kMaxMoviePictureSide, &spec.height) || spec.width % 2 != 0 ||
          spec.height % 2 != 0) {
        return MovieUsage("--size takes WxH, each side even and from 32 to " + side + got);
      }
    } else if (a == "--fps") {
      // The stricter MPEG-1 rates are checked later, once the picture codec is known.
      if (!ParseInt(value, 1, 60, &spec.fps)) return MovieUsage("--fps takes 1 to 60" + got);
    } else if (a == "--frames") {
      if (!ParseInt(value, 1, 1000000, &spec.frames)) return MovieUsage("--frames takes 1 to 1000000" + got);
    } else if (a == "--seconds") {
      if (!ParseInt(value, 1, 36000, &seconds)) return MovieUsage("--seconds takes 1 to 36000" + got);
    } else if (a == "--quality") {
      if (!ParseInt(value, 1, 31, &spec.quality)) return MovieUsage("--quality takes 1 to 31" + got);
    } else if (!a.empty() && a[0] == '-') {
      return MovieUsage("unknown option " + tool::Printable(a));
    } else if (!out.empty()) {
      return MovieUsage("one output only (" + tool::Printable(out) + " and " + tool::Printable(a) + ")");
    } else {
      out = a;
    }
  }
  if (out.empty()) return MovieUsage("the output file OUT is missing");
  // --seconds overrides --frames whatever their order, using the final fps; "--seconds 10 --fps
  // 25" gives 250 frames.
  if (seconds > 0) spec.frames = seconds * spec.fps;
  const std::string ext = Extension(out);
  // An explicit --container wins over the extension, so "--container avi out.bin" is accepted.
  if (container.empty()) {
    if (ext == ".mpg" || ext == ".mpeg") {
      container = "mpeg";
    } else if (ext == ".wmv" || ext == ".asf") {
      container = "asf";
    } else if (ext == ".avi" || ext == ".mov") {
      // Strips the dot: ".avi" becomes "avi", the matching container name.
      container = ext.substr(1);
    } else {
      return MovieUsage("--container is needed: " + tool::Printable(out) +
                        " does not end in .mpg, .mpeg, .wmv, .asf, .avi or .mov");
    }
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
  // Only codecs the user left unset are filled in; "--audio none" stays "none".
  for (const Defaults& d : kDefaults) {
    if (container != d.container) continue;
    if (video.empty()) video = d.video;
    if (!have_audio) audio = d.audio;
  }
  // A container derived from the extension always matches here, so this failure comes only from an
  // unknown --container value.
  const Holds* holds = nullptr;
  for (const Holds& h : ContainerHolds()) {
    if (container == h.container) holds = &h;
  }
  if (holds == nullptr) return MovieUsage("--container: unknown container '" + tool::Printable(container) + "'");
  // An empty audio value counts as known and later skips the container check, so it ends up
  // without sound like "none".
  bool known_video = false, known_audio = audio.empty();
  for (const Holds& h : ContainerHolds()) {
    known_video = known_video || Contains(h.videos, video);
    known_audio = known_audio || Contains(h.audios, audio);
  }
  if (!known_video || !known_audio) {
    // When both codecs are unknown, the picture codec is the one named.
    return MovieUsage(std::string(known_video ? "--audio: unknown sound" : "--video: unknown picture") + " codec '" +
                      tool::Printable(known_video ? audio : video) + "'");
  }
  // With known codecs, this separates "held by some container" from "held by this one";
  // "--container mpeg --video mjpeg" reports that mpeg does not hold mjpeg.
  if (!Contains(holds->videos, video) || (!audio.empty() && !Contains(holds->audios, audio))) {
    const bool video_held = Contains(holds->videos, video);
    return MovieUsage(std::string(video_held ? "--audio" : "--video") + ": the " + container +
                      " container does not hold " + tool::Printable(video_held ? audio : video));
  }
  // MPEG-1 pictures carry a frame-rate code with these whole rates only.
  if (video == "mpeg1video" && spec.fps != 24 && spec.fps != 25 && spec.fps != 30 && spec.fps != 50 && spec.fps != 60) {
    return MovieUsage("--fps: mpeg1video takes 24, 25, 30, 50 or 60 (got " + std::to_string(spec.fps) + ")");
  }
  spec.container = container;
  spec.video_codec = video;
  // plat::MakeMovie receives an empty audio codec for a soundless movie, never the word "none".
  spec.audio_codec = audio == "none" ? "" : audio;
  std::string file, error;
  // A name that cannot take the movie is refused before seconds go into encoding it.
  tool::OutputFile output;
  if (!output.Begin(out, &error)) return tool::Fail(kMovie, error);
  if (!plat::MakeMovie(spec, &file, &error)) return tool::Fail(kMovie, error);
  // Commit runs only after the whole file has been written.
  if (!output.Write(file, &error) || !output.Commit(&error)) return tool::Fail(kMovie, error);
  return tool::kExitOk;
}

// make is the only subcommand; it is stripped before the options are parsed.
int Movie(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args)) return tool::Help(kMovie, MovieHelp());
  if (args.empty() || args[0] != "make") return MovieUsage("movie takes make");
  return MovieMake(std::vector<std::string>(args.begin() + 1, args.end()));
}

std::string WaveHelp() {
  std::string codecs;
  // Codec names are joined with '|'; the first gets no leading separator.
  for (const plat::WaveEncoding& e : plat::WaveEncodings()) codecs += std::string(codecs.empty() ? "" : "|") + e.name;
  return "usage: morvane-tool wave make --codec " + codecs +
         " IN.wav OUT.wav\n"
         "IN is a 16-bit PCM WAVE file of one or two channels.\n";
}

int WaveUsage() {
  return tool::UsageError(kWave, WaveHelp());
}

int Wave(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args)) return tool::Help(kWave, WaveHelp());
  // The layout is fixed: make, --codec, NAME, IN, OUT, in that order and with nothing else.
  if (args.size() != 5 || args[0] != "make" || args[1] != "--codec") return WaveUsage();
  bool known = false;
  // The codec name is checked before IN is read, so a typo fails without reading a large file.
  for (const plat::WaveEncoding& e : plat::WaveEncodings()) known = known || args[2] == e.name;
  if (!known) return tool::UsageError(kWave, "unknown codec '" + tool::Printable(args[2]) + "'\n" + WaveHelp());
  std::string in, error;
  if (!tool::ReadInput(args[3], kMaxWaveFile, "a WAVE file", &in, &error)) return tool::Fail(kWave, error);
  MemoryWaveSource source(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  WaveData wave;
  if (!ReadWave(source, &wave) || wave.format.format_tag != plat::kWaveFormatPcm || wave.format.bits_per_sample != 16 ||
      wave.format.channels == 0 || wave.format.channels > 2) {
    return tool::Fail(kWave, tool::Printable(args[3]) + " is no 16-bit PCM WAVE file of one or two channels");
  }
  // Counts whole frames of 2 bytes per channel; 10 bytes of stereo give 10 / 4 = 2 frames, and the
  // trailing 2 bytes are dropped.
  const size_t frames = wave.samples.size() / (2u * wave.format.channels);
  std::vector<int16_t> samples(frames * wave.format.channels);
  // Copies exactly the whole frames into an int16_t buffer, the form EncodeWaveFile takes.
  std::memcpy(samples.data(), wave.samples.data(), samples.size() * 2);
  std::string file;
  // The input's channel count and sample rate carry over unchanged to the compressed file.
  if (!plat::EncodeWaveFile(args[2], wave.format.channels, wave.format.samples_per_sec, samples.data(), frames, &file,
                            &error)) {
    return tool::Fail(kWave, error);
  }
  if (!tool::WriteOutput(args[4], file, &error)) return tool::Fail(kWave, error);
  return tool::kExitOk;
}

// The usage strings are the lines main prints in its command list.
const MorvaneToolCommand kMovieCommand(kMovie, "movie make [options] OUT   write a numbered test-pattern movie",
                                       &Movie);
const MorvaneToolCommand kWaveCommand(kWave, "wave make --codec CODEC IN.wav OUT.wav   compress a PCM WAVE file",
                                      &Wave);

}  // namespace
