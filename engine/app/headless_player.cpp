// The headless player: start-up, frames and teardown of the application object, with a fixed
// clock and date, scripted input, recorded message boxes and PNG shots of presented frames.
#include "engine/app/headless_player.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "platform/audio/sound_device.h"
#include "platform/image/image_file.h"
#include "platform/input/input.h"
#include "platform/input/scancode_table.h"
#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"

namespace headless_player {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFrameMs = 16;
// Stereo frames of the 44100 Hz output in one 16 ms frame.
constexpr uint32_t kSoundFramesPerFrame = 44100 * kFrameMs / 1000;
constexpr uint32_t kStartClock = 0;

bool ParseInt(const std::string& word, int64_t* out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (*end != 0 || errno != 0) return false;
  *out = v;
  return true;
}

bool ParseCoordinate(const std::string& word, int32_t* out) {
  int64_t v = 0;
  if (!ParseInt(word, &v) || v < -100000 || v > 100000) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// 0 Sunday .. 6 Saturday.
int DayOfWeek(int year, int month, int day) {
  constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// A new empty folder under the system's temporary folder.
std::string MakeTempFolder(const char* prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = base / (std::string(prefix) + std::to_string(random()));
    if (fs::create_directory(p, ec) && !ec) return p.string();
  }
  return {};
}

bool EnginePath(const std::string& host, std::string* out) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(host, ec);
  return !ec && plat::Utf8ToCp932(absolute.string(), out);
}

// Pointer state of the script, in client coordinates.
struct Pointer {
  int32_t x = 0, y = 0;
};

void MovePointer(CMorvane& app, Pointer* pointer, int32_t game_x, int32_t game_y) {
  const plat::GfxPoint p = app.GetD3D().GameToClient(game_x, game_y);
  plat::InjectMouseMotion(app.GetMainWnd().GetSafeHwnd(), p.x, p.y, p.x - pointer->x, p.y - pointer->y);
  pointer->x = p.x;
  pointer->y = p.y;
}

// Events of this frame; the releases of clicks and keys are queued for the next frame.
void SendInput(CMorvane& app, const Options& options, int64_t frame, Pointer* pointer,
               std::multimap<int64_t, InputEvent>* releases) {
  auto apply = [&](const InputEvent& e) {
    switch (e.kind) {
      case InputEvent::Kind::kClick:
      case InputEvent::Kind::kRightClick: {
        const int button = e.kind == InputEvent::Kind::kClick ? 0 : 1;
        MovePointer(app, pointer, e.x, e.y);
        plat::InjectMouseButton(button, true);
        InputEvent up = e;
        up.kind = InputEvent::Kind::kUp;
        up.scancode = -1 - button;  // a mouse button, not a key
        releases->emplace(frame + 1, up);
        break;
      }
      case InputEvent::Kind::kMove:
        MovePointer(app, pointer, e.x, e.y);
        break;
      case InputEvent::Kind::kWheel:
        plat::InjectMouseWheel(e.x);
        break;
      case InputEvent::Kind::kKey: {
        plat::InjectScancode(e.scancode, true);
        InputEvent up = e;
        up.kind = InputEvent::Kind::kUp;
        releases->emplace(frame + 1, up);
        break;
      }
      case InputEvent::Kind::kDown:
        plat::InjectScancode(e.scancode, true);
        break;
      case InputEvent::Kind::kUp:
        if (e.scancode < 0) {
          plat::InjectMouseButton(-1 - e.scancode, false);
        } else {
          plat::InjectScancode(e.scancode, false);
        }
        break;
    }
  };
  for (auto [it, end] = releases->equal_range(frame); it != end; ++it) apply(it->second);
  releases->erase(frame);
  for (auto [it, end] = options.input.equal_range(frame); it != end; ++it) apply(it->second);
}

std::string SceneText(CMorvane& app) {
  const SceneRecord* scene = app.GetScript().GetCurrentScene();
  if (scene == nullptr) return "-/-/-";
  std::ostringstream s;
  s << static_cast<char>('A' + scene->act) << '/' << scene->scene << '/' << scene->jump;
  return s.str();
}

}  // namespace

bool ParseDate(const std::string& text, Options* options) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3) return false;
  if (text[4] != '-' || text[7] != '-' || year < 1601 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  options->year = year;
  options->month = month;
  options->day = day;
  return true;
}

bool ParseInput(const std::string& text, Options* options, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    int64_t frame = 0;
    if (!ParseInt(w[0], &frame) || frame < 0) return fail("the frame must be a number from 0 up");
    if (w.size() < 2) return fail("an event must follow the frame");
    const std::string& name = w[1];
    InputEvent e;
    if (name == "click" || name == "rclick" || name == "move") {
      if (w.size() != 4 || !ParseCoordinate(w[2], &e.x) || !ParseCoordinate(w[3], &e.y)) {
        return fail(name + " takes X Y");
      }
      e.kind = name == "click"    ? InputEvent::Kind::kClick
               : name == "rclick" ? InputEvent::Kind::kRightClick
                                  : InputEvent::Kind::kMove;
    } else if (name == "wheel") {
      if (w.size() != 3 || !ParseCoordinate(w[2], &e.x)) return fail("wheel takes N");
      e.kind = InputEvent::Kind::kWheel;
    } else if (name == "key" || name == "down" || name == "up") {
      if (w.size() != 3) return fail(name + " takes a key name");
      e.scancode = plat::ScancodeFromName(w[2].c_str());
      if (e.scancode <= 0 || plat::KeyCodeForScancode(e.scancode) == 0) return fail("unknown key '" + w[2] + "'");
      e.kind = name == "key"    ? InputEvent::Kind::kKey
               : name == "down" ? InputEvent::Kind::kDown
                                : InputEvent::Kind::kUp;
    } else {
      return fail("unknown event '" + name + "'");
    }
    options->input.emplace(frame, e);
  }
  return true;
}

int Play(const Options& options, std::FILE* out) {
  plat::SetHeadless(true);
  // A private lock folder: a headless run is not a second copy of a windowed game, and runs side
  // by side with it and with other headless runs.
  const std::string runtime = MakeTempFolder("morvane-play-run-");
  std::string save_host = options.save_folder;
  const bool temporary_saves = save_host.empty();
  if (temporary_saves) save_host = MakeTempFolder("morvane-play-save-");
  if (runtime.empty() || save_host.empty()) {
    std::fprintf(stderr, "morvane-tool play: cannot make a temporary folder\n");
    return 1;
  }
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::error_code ec;
  fs::create_directories(save_host, ec);

  std::string install, save;
  if (!EnginePath(options.install_folder, &install) || !EnginePath(save_host, &save)) {
    std::fprintf(stderr, "morvane-tool play: the folders must have names that Shift-JIS can hold\n");
    return 2;
  }

  plat::SetClockOverride(true, kStartClock);
  plat::LocalTime date{
      options.year, options.month, options.day, DayOfWeek(options.year, options.month, options.day), 12, 0, 0, 0};
  plat::SetLocalTimeOverride(&date);

  std::atomic<int64_t> frame{0};
  std::atomic<bool> error_reported{false};
  std::mutex out_mutex;
  const int answer = options.answer_ok ? plat::kAnswerOk : plat::kAnswerCancel;
  // Boxes may come from the render thread too.
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRecord& box) {
    if (box.caption == texts::kErrorCaption) error_reported = true;
    std::lock_guard<std::mutex> lock(out_mutex);
    std::fprintf(out, "box %lld: %s\n", static_cast<long long>(frame.load()),
                 plat::Cp932ToUtf8Lenient(box.text).c_str());
    std::fflush(out);
    return box.type == plat::MessageBoxType::kOk ? static_cast<int>(plat::kAnswerOk) : answer;
  });

  CMorvane& app = *GetMorvane();
  app.SetInstallFolderOverride(install);
  app.SetSaveFolderOverride(save);
  bool shots_ok = true;
  const bool started = app.Init(0, 0, "", plat::kShowDefault);
  if (started) {
    Pointer pointer;
    std::multimap<int64_t, InputEvent> releases;
    std::vector<int16_t> sound_scratch(static_cast<size_t>(kSoundFramesPerFrame) * 2);
    while (!app.IsQuitting() && (options.frames < 0 || frame.load() < options.frames)) {
      const int64_t f = frame.load();
      SendInput(app, options, f, &pointer, &releases);
      plat::AdvanceClock(kFrameMs);
      app.OnFrameTimer();
      app.WaitRenderIdle();
      // The silent device plays out a frame's worth of sound, so voices and music end on time.
      if (plat::SoundDevice* sound = app.GetSoundDevice().GetDevice(); sound != nullptr && sound->IsRenderedOnDemand()) {
        sound->Render(sound_scratch.data(), kSoundFramesPerFrame);
      }
      while (app.PeekPumpMessage()) {
      }
      if (options.after_frame) options.after_frame(f);
      for (auto [it, end] = options.shots.equal_range(f); it != end; ++it) {
        const plat::Device* device = app.GetD3D().GetDevice();
        std::string png, error = "nothing was presented yet";
        bool ok = false;
        if (device != nullptr) {
          const plat::PresentedFrame shot = device->GetPresentedFrame();
          ok = shot.count > 0 &&
               plat::WritePng(static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), shot.pixels.data(),
                              &png) &&
               options.write_file && options.write_file(it->second, png, &error);
        }
        if (!ok) {
          std::fprintf(stderr, "morvane-tool play: no shot of frame %lld in %s: %s\n", static_cast<long long>(f),
                       it->second.c_str(), error.c_str());
          shots_ok = false;
        }
      }
      frame = f + 1;
    }
    app.Exit();
    app.DestroyObjects();
  }
  for (auto it = options.shots.lower_bound(frame.load()); it != options.shots.end(); ++it) {
    std::fprintf(stderr, "morvane-tool play: the game ended before frame %lld; no shot in %s\n",
                 static_cast<long long>(it->first), it->second.c_str());
    shots_ok = false;
  }
  {
    std::lock_guard<std::mutex> lock(out_mutex);
    std::fprintf(out, "frames %lld stage %d scene %s\n", static_cast<long long>(frame.load()), app.GetStage(),
                 SceneText(app).c_str());
    std::fflush(out);
  }
  plat::SetMessageBoxResponder(nullptr);
  if (temporary_saves) fs::remove_all(save_host, ec);
  fs::remove_all(runtime, ec);
  return error_reported || !started || !shots_ok ? 1 : 0;
}

}  // namespace headless_player
