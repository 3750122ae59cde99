// The headless player: start-up, frames and teardown of the application object, with a fixed
// clock and date, scripted input, recorded message boxes and PNG shots of presented frames.
#include "engine/app/headless_player.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include "engine/app/choice_stage.h"
#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "engine/script/script_state.h"
#include "platform/audio/sound_device.h"
#include "platform/image/image_file.h"
#include "platform/input/input.h"
#include "platform/input/scancode_table.h"
#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "platform/system/termination.h"
#include "platform/system/write_failure.h"

namespace headless_player {

namespace fs = std::filesystem;

namespace {

// A session has started on the application object as it now is.
std::atomic<bool> g_session_ran{false};

constexpr uint32_t kFrameMs = 16;
// Stereo frames of the 44100 Hz output in one 16 ms frame.
constexpr uint32_t kSoundFramesPerFrame = 44100 * kFrameMs / 1000;
constexpr uint32_t kStartClock = 0;
// Bounds of the input script's numbers: far beyond any real run, small enough never to overflow.
constexpr int64_t kMaxFrame = int64_t{1} << 40;
constexpr int64_t kMaxWaitFrames = int64_t{1} << 32;
constexpr int64_t kMaxStage = 1000;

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

// Each run's own folder under the system's temporary folder (its instance lock, its temporary
// saves), removed at its end. A run ended by a signal or killed leaves it; the lock file in it,
// locked while its run lives and put under its name only once locked, lets a later run tell one
// whose run is gone: the kernel frees the lock when the process ends.
constexpr char kRunFolderPrefix[] = "morvane-play-run-";
constexpr char kRunLockName[] = ".morvane-play.lock";

// Removes the folders of runs that are gone: this user's own folders (no link, no other user's),
// whose lock file could be locked. One without a lock file, or on a file system without locks,
// cannot be told from a run at work, and stays.
void ClearGoneRuns(const fs::path& base) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t prefix = sizeof kRunFolderPrefix - 1;
    if (name.compare(0, prefix, kRunFolderPrefix) != 0 || name.size() == prefix ||
        name.find_first_not_of("0123456789", prefix) != std::string::npos) {
      continue;
    }
    const std::string path = it->path().string();
    struct stat folder {};
    if (::lstat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid()) continue;
    const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) continue;
    const int lock = ::openat(dir, kRunLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    if (lock < 0) continue;
    struct stat file {};
    if (::fstat(lock, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
        ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      fs::remove_all(path, ignored);  // links in it are removed, never followed
    }
    ::close(lock);
  }
}

// A new run folder, its lock held in `lock` (-1 where the file system has no locks); empty when
// none could be made.
std::string MakeRunFolder(int* lock) {
  *lock = -1;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return {};
  ClearGoneRuns(base);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = (base / (kRunFolderPrefix + std::to_string(random()))).string();
    if (::mkdir(folder.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const std::string held = folder + "/" + kRunLockName;
    const std::string made = held + ".new";
    const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(made.c_str(), held.c_str()) == 0) {
      *lock = fd;
    } else {
      if (fd >= 0) ::close(fd);
      ::unlink(made.c_str());
    }
    return folder;
  }
  return {};
}

// The frame after which an event has been played whole: a click or a key is let go a frame later.
int64_t LastFrameOf(int64_t frame, const InputEvent& e) {
  const bool released =
      e.kind == InputEvent::Kind::kClick || e.kind == InputEvent::Kind::kRightClick || e.kind == InputEvent::Kind::kKey;
  return released ? frame + 1 : frame;
}

bool EnginePath(const std::string& host, std::string* out) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(host, ec);
  return !ec && plat::Utf8ToCp932(absolute.string(), out);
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

std::string Describe(const Wait& wait) {
  switch (wait.kind) {
    case Wait::Kind::kStage:
      return "stage " + std::to_string(wait.stage) +
             (wait.sub_state < 0 ? std::string() : " in sub-state " + std::to_string(wait.sub_state));
    case Wait::Kind::kPage:
      return "a page waiting for the reader";
    case Wait::Kind::kChoice:
      return "a choice taking clicks";
  }
  return {};
}

namespace {

// "wait page", "wait choice", "wait stage N [SUB]", each with an optional "within N".
bool ParseWait(const std::vector<std::string>& w, Wait* wait, std::string* why) {
  std::vector<std::string> what(w.begin() + 1, w.end());
  if (what.size() >= 2 && what[what.size() - 2] == "within") {
    if (!ParseInt(what.back(), &wait->within) || wait->within < 1 || wait->within > kMaxWaitFrames) {
      *why = "within takes a number of frames from 1 to " + std::to_string(kMaxWaitFrames);
      return false;
    }
    what.resize(what.size() - 2);
  }
  const std::string kinds = "wait takes stage N [SUB], page or choice, and may end with within N";
  if (what.empty()) {
    *why = kinds;
    return false;
  }
  if (what[0] == "page" || what[0] == "choice") {
    if (what.size() != 1) {
      *why = "wait " + what[0] + " takes nothing more but within N";
      return false;
    }
    wait->kind = what[0] == "page" ? Wait::Kind::kPage : Wait::Kind::kChoice;
    return true;
  }
  if (what[0] != "stage") {
    *why = kinds;
    return false;
  }
  int64_t stage = 0, sub_state = -1;
  if ((what.size() != 2 && what.size() != 3) || !ParseInt(what[1], &stage) || stage < 0 || stage > kMaxStage ||
      (what.size() == 3 && (!ParseInt(what[2], &sub_state) || sub_state < 0 || sub_state > INT32_MAX))) {
    *why = "wait stage takes a stage from 0 to " + std::to_string(kMaxStage) + " and may take a sub-state";
    return false;
  }
  wait->kind = Wait::Kind::kStage;
  wait->stage = static_cast<int32_t>(stage);
  wait->sub_state = static_cast<int32_t>(sub_state);
  return true;
}

// The key name of a key event's words (from the third): one word in which '_' stands for a space
// ("Left_Ctrl"), or a name in double quotes that may hold spaces ("\"Left Ctrl\"").
bool KeyName(const std::vector<std::string>& w, std::string* name) {
  if (w.size() < 3) return false;
  if (w[2][0] == '"') {
    std::string quoted = w[2];
    for (size_t i = 3; i < w.size(); ++i) quoted += " " + w[i];
    if (quoted.size() < 3 || quoted.back() != '"') return false;
    *name = quoted.substr(1, quoted.size() - 2);
    return name->find('"') == std::string::npos;
  }
  if (w.size() != 3) return false;
  *name = w[2];
  std::replace(name->begin(), name->end(), '_', ' ');
  return true;
}

// An event's words after its frame.
bool ParseEvent(const std::vector<std::string>& w, InputEvent* e, std::string* why) {
  const std::string& name = w[1];
  if (name == "click" || name == "rclick" || name == "move") {
    if (w.size() != 4 || !ParseCoordinate(w[2], &e->x) || !ParseCoordinate(w[3], &e->y)) {
      *why = name + " takes X Y";
      return false;
    }
    e->kind = name == "click"    ? InputEvent::Kind::kClick
              : name == "rclick" ? InputEvent::Kind::kRightClick
                                 : InputEvent::Kind::kMove;
  } else if (name == "wheel") {
    if (w.size() != 3 || !ParseCoordinate(w[2], &e->x)) {
      *why = "wheel takes N";
      return false;
    }
    e->kind = InputEvent::Kind::kWheel;
  } else if (name == "key" || name == "down" || name == "up") {
    std::string key;
    if (!KeyName(w, &key)) {
      *why = name + " takes a key name (with a space: \"Left Ctrl\" or Left_Ctrl)";
      return false;
    }
    e->scancode = plat::ScancodeFromName(key.c_str());
    if (e->scancode <= 0 || plat::KeyCodeForScancode(e->scancode) == 0) {
      *why = "unknown key '" + key + "'";
      return false;
    }
    e->kind = name == "key" ? InputEvent::Kind::kKey : name == "down" ? InputEvent::Kind::kDown : InputEvent::Kind::kUp;
  } else if (name == "shot") {
    if (w.size() != 3) {
      *why = "shot takes a file name";
      return false;
    }
    e->kind = InputEvent::Kind::kShot;
    e->file = w[2];
  } else if (name == "end") {
    if (w.size() != 2) {
      *why = "end takes nothing";
      return false;
    }
    e->kind = InputEvent::Kind::kEnd;
  } else {
    *why = "unknown event '" + name + "'";
    return false;
  }
  return true;
}

}  // namespace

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
    std::string why;
    auto fail = [&](const std::string& reason) {
      *error = "line " + std::to_string(number) + ": " + reason;
      return false;
    };
    if (w[0] == "wait") {
      WaitStep step;
      step.wait.line = number;
      if (!ParseWait(w, &step.wait, &why)) return fail(why);
      options->waits.push_back(std::move(step));
      continue;
    }
    const bool relative = w[0][0] == '+';
    int64_t frame = 0;
    if (!ParseInt(relative ? w[0].substr(1) : w[0], &frame) || frame < 0 || frame > kMaxFrame ||
        (relative && !std::isdigit(static_cast<unsigned char>(w[0][1])))) {
      return fail("the frame must be a number from 0 up, or +N after a wait");
    }
    if (w.size() >= 2 && w[1] == "wait") return fail("a wait takes no frame: it starts after the line before it");
    if (!relative && !options->waits.empty()) return fail("after a wait, frames count from it: write +N");
    if (w.size() < 2) return fail("an event must follow the frame");
    InputEvent e;
    if (!ParseEvent(w, &e, &why)) return fail(why);
    if (!options->waits.empty()) {
      options->waits.back().input.emplace(frame, std::move(e));
    } else if (e.kind == InputEvent::Kind::kShot) {
      options->shots.emplace(frame, e.file);
    } else if (e.kind == InputEvent::Kind::kEnd) {
      if (options->frames < 0 || frame < options->frames) options->frames = frame;
    } else {
      options->input.emplace(frame, std::move(e));
    }
  }
  return true;
}

Session::Session(const Options& options, std::FILE* out)
    : options_(options), out_(out), sound_scratch_(static_cast<size_t>(kSoundFramesPerFrame) * 2) {}

void AllowNextSession() {
  g_session_ran.store(false);
}

Session::~Session() {
  if (!finished_) Finish();
}

CMorvane& Session::app() const {
  return *GetMorvane();
}

bool Session::Start() {
  // The application object keeps its state (a quit asked for, the stages, the screens' records)
  // until it is made anew, so a second run would start where the first one ended.
  if (g_session_ran.exchange(true)) {
    std::fprintf(stderr, "morvane-tool play: the game runs once a process\n");
    setup_status_ = 1;
    return false;
  }
  plat::SetHeadless(true);
  // A private lock folder: a headless run is not a second copy of a windowed game, and runs side
  // by side with it and with other headless runs.
  runtime_ = MakeRunFolder(&runtime_lock_);
  save_host_ = options_.save_folder;
  temporary_saves_ = save_host_.empty();
  // Inside the run's folder, so that what a run ended by a signal leaves goes with it.
  if (temporary_saves_ && !runtime_.empty()) save_host_ = runtime_ + "/saves";
  if (runtime_.empty()) {
    std::fprintf(stderr, "morvane-tool play: cannot make a temporary folder\n");
    setup_status_ = 1;
    return false;
  }
  ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  std::error_code ec;
  fs::create_directories(save_host_, ec);

  std::string install, save;
  if (!EnginePath(options_.install_folder, &install) || !EnginePath(save_host_, &save)) {
    std::fprintf(stderr, "morvane-tool play: the folders must have names that Shift-JIS can hold\n");
    setup_status_ = 2;
    return false;
  }

  plat::SetClockOverride(true, kStartClock);
  const plat::LocalTime date{
      options_.year, options_.month, options_.day, DayOfWeek(options_.year, options_.month, options_.day), 12, 0, 0, 0};
  plat::SetLocalTimeOverride(&date);

  const int answer = options_.answer_ok ? plat::kAnswerOk : plat::kAnswerCancel;
  // Boxes may come from the render thread too.
  plat::SetMessageBoxResponder([this, answer](const plat::MessageBoxRecord& box) {
    if (box.caption == texts::kErrorCaption) error_reported_ = true;
    std::lock_guard<std::mutex> lock(boxes_mutex_);
    boxes_.push_back(box.text);
    std::fprintf(out_, "box %lld: %s\n", static_cast<long long>(frame_.load()),
                 plat::Cp932ToUtf8Replacing(box.text).c_str());
    std::fflush(out_);
    return box.type == plat::MessageBoxType::kOk ? static_cast<int>(plat::kAnswerOk) : answer;
  });

  // The first wait looks at the game once the events before it have been played.
  wait_from_ = 0;
  for (const auto& [frame, e] : options_.input) wait_from_ = std::max(wait_from_, LastFrameOf(frame, e));

  CMorvane& game = app();
  game.SetInstallFolderOverride(install);
  game.SetSaveFolderOverride(save);
  started_ = game.Init(0, 0, "", plat::kShowDefault);
  // From here the frames take the system's requests to end, as the windowed game's run loop does.
  if (started_) game.Stages().run_loop_started.store(true);
  return started_;
}

void Session::MovePointer(int32_t game_x, int32_t game_y) {
  CMorvane& game = app();
  const plat::GfxPoint p = game.Graphics().d3d.GameToClient(game_x, game_y);
  plat::InjectMouseMotion(game.GetMainWnd().GetSafeHwnd(), p.x, p.y, p.x - pointer_.x, p.y - pointer_.y);
  pointer_.x = p.x;
  pointer_.y = p.y;
}

// Events of this frame; the releases of clicks and keys are queued for the next frame.
void Session::SendInput(int64_t frame) {
  auto apply = [&](const InputEvent& e) {
    switch (e.kind) {
      case InputEvent::Kind::kClick:
      case InputEvent::Kind::kRightClick: {
        const int button = e.kind == InputEvent::Kind::kClick ? 0 : 1;
        MovePointer(e.x, e.y);
        plat::InjectMouseButton(button, true);
        InputEvent up = e;
        up.kind = InputEvent::Kind::kUp;
        up.scancode = -1 - button;  // a mouse button, not a key
        releases_.emplace(frame + 1, up);
        break;
      }
      case InputEvent::Kind::kMove:
        MovePointer(e.x, e.y);
        break;
      case InputEvent::Kind::kWheel:
        plat::InjectMouseWheel(e.x);
        break;
      case InputEvent::Kind::kKey: {
        plat::InjectScancode(e.scancode, true);
        InputEvent up = e;
        up.kind = InputEvent::Kind::kUp;
        releases_.emplace(frame + 1, up);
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
      case InputEvent::Kind::kShot:  // scheduled as shots, never as input
      case InputEvent::Kind::kEnd:
        break;
    }
  };
  for (auto [it, end] = releases_.equal_range(frame); it != end; ++it) apply(it->second);
  releases_.erase(frame);
  for (auto [it, end] = options_.input.equal_range(frame); it != end; ++it) apply(it->second);
}

void Session::Inject(const InputEvent& event) {
  Schedule(frame_.load(), event);
}

void Session::Schedule(int64_t frame, const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kShot:
      options_.shots.emplace(frame, event.file);
      break;
    case InputEvent::Kind::kEnd:
      if (options_.frames < 0 || frame < options_.frames) options_.frames = frame;
      break;
    default:
      options_.input.emplace(frame, event);
      break;
  }
}

bool Session::Holds(const Wait& wait) const {
  if (!started_) return false;
  const CMorvane& game = app();
  const int32_t stage = game.Stages().stage_record.stage;
  switch (wait.kind) {
    case Wait::Kind::kStage:
      return stage == wait.stage && (wait.sub_state < 0 || game.GetSubState(stage) == wait.sub_state);
    case Wait::Kind::kPage:
      return stage == GAMESTAGE_SCRIPT && game.GetSubState(stage) == SCRIPT_PAGE_WAIT;
    case Wait::Kind::kChoice: {
      const int32_t sub_state = game.GetSubState(GAMESTAGE_SELECT);
      return stage == GAMESTAGE_SELECT && (sub_state == kChoiceUntimed || sub_state == kChoiceTimed);
    }
  }
  return false;
}

bool Session::AdvanceWaits(int64_t frame) {
  while (next_wait_ < options_.waits.size() && frame >= wait_from_) {
    const WaitStep& step = options_.waits[next_wait_];
    if (!Holds(step.wait)) {
      if (frame - wait_from_ + 1 < step.wait.within) return true;
      WaitNotMet(step.wait, "waited " + std::to_string(step.wait.within) + " frames");
      return false;
    }
    // Met: what follows counts from the next frame. A wait with nothing before it looks at once.
    const int64_t mark = frame + 1;
    wait_from_ = frame;
    for (const auto& [offset, e] : step.input) {
      Schedule(mark + offset, e);
      wait_from_ = std::max(wait_from_, LastFrameOf(mark + offset, e));
    }
    ++next_wait_;
  }
  return true;
}

void Session::WaitNotMet(const Wait& wait, const std::string& why) {
  wait_failed_ = true;
  const CMorvane& game = app();
  std::fprintf(
      stderr, "morvane-tool play: line %d: %s for %s; at frame %lld the game shows stage %d (sub-state %d), scene %s\n",
      wait.line, why.c_str(), Describe(wait).c_str(), static_cast<long long>(frame_.load()),
      game.Stages().stage_record.stage, game.GetSubState(game.Stages().stage_record.stage), SceneText().c_str());
}

void Session::TakeShots(int64_t frame) {
  for (auto [it, end] = options_.shots.equal_range(frame); it != end; ++it) {
    const plat::Device* device = app().Graphics().d3d.GetDevice();
    std::string png, error = "nothing was presented yet";
    bool ok = false;
    if (device != nullptr) {
      // The writer notes its failures for the game's; a shot is the tool's own output.
      std::string file;
      if (std::string failure = plat::TakeFileWriteFailure(&file); !failure.empty()) {
        game_write_failure_ = std::move(failure);
        game_write_failure_file_ = std::move(file);
      }
      const plat::PresentedFrame shot = device->GetPresentedFrame();
      ok = shot.count > 0 &&
           plat::WritePng(static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), shot.pixels.data(),
                          &png) &&
           options_.write_file && options_.write_file(it->second, png, &error);
      plat::TakeFileWriteFailure();
    }
    if (!ok) {
      std::fprintf(stderr, "morvane-tool play: no shot of frame %lld in %s: %s\n", static_cast<long long>(frame),
                   it->second.c_str(), error.c_str());
      shots_ok_ = false;
    }
  }
}

bool Session::Step() {
  CMorvane& game = app();
  if (!started_ || finished_ || game.IsQuitting() || (options_.frames >= 0 && frame_.load() >= options_.frames)) {
    return false;
  }
  const int64_t f = frame_.load();
  SendInput(f);
  plat::AdvanceClock(kFrameMs);
  if (game.TakeTerminationRequest() && request_frame_ < 0) request_frame_ = f;
  game.OnFrameTimer();
  game.WaitRenderIdle();
  // The silent device plays out a frame's worth of sound, so voices and music end on time.
  if (plat::SoundDevice* sound = game.Sound().sound_device.GetDevice();
      sound != nullptr && sound->IsRenderedOnDemand()) {
    sound->Render(sound_scratch_.data(), kSoundFramesPerFrame);
  }
  while (game.PeekPumpMessage()) {
  }
  if (options_.after_frame) options_.after_frame(f);
  TakeShots(f);
  frame_ = f + 1;
  if (!AdvanceWaits(f)) return false;
  return !game.IsQuitting() && (options_.frames < 0 || frame_.load() < options_.frames);
}

std::vector<std::string> Session::Boxes() const {
  std::lock_guard<std::mutex> lock(boxes_mutex_);
  return boxes_;
}

std::vector<uint32_t> Session::PresentedPixels(int32_t* width, int32_t* height) const {
  *width = *height = 0;
  const plat::Device* device = started_ ? app().Graphics().d3d.GetDevice() : nullptr;
  if (device == nullptr) return {};
  plat::PresentedFrame shot = device->GetPresentedFrame();
  if (shot.count == 0) return {};
  *width = shot.width;
  *height = shot.height;
  return std::move(shot.pixels);
}

std::string Session::SceneText() const {
  const SceneRecord* scene = app().Scenario().script.GetCurrentScene();
  if (scene == nullptr) return "-/-/-";
  std::ostringstream s;
  s << static_cast<char>('A' + scene->act) << '/' << scene->scene << '/' << scene->jump;
  return s.str();
}

void Session::RemoveRunFolder() {
  std::error_code ec;
  if (!runtime_.empty()) fs::remove_all(runtime_, ec);
  // Let go only once it is gone: a run starting meanwhile would clear it too.
  if (runtime_lock_ >= 0) ::close(runtime_lock_);
  runtime_lock_ = -1;
}

int Session::Finish() {
  if (finished_) return 1;
  finished_ = true;
  if (setup_status_ != 0) {
    // Nothing ran: no end line.
    RemoveRunFolder();
    return setup_status_;
  }
  CMorvane& game = app();
  // A run the system asked to end (a signal) was stopped, not let down: no wait is named unmet.
  const bool stopped = request_frame_ >= 0;
  if (started_ && !stopped && !wait_failed_ && next_wait_ < options_.waits.size()) {
    WaitNotMet(options_.waits[next_wait_].wait,
               game.IsQuitting() ? "the game ended while waiting" : "the run ended while waiting");
  }
  if (started_) {
    game.Exit();
    game.DestroyObjects();
  }
  for (auto it = options_.shots.lower_bound(frame_.load()); it != options_.shots.end(); ++it) {
    std::fprintf(stderr, "morvane-tool play: the game ended before frame %lld; no shot in %s\n",
                 static_cast<long long>(it->first), it->second.c_str());
    shots_ok_ = false;
  }
  {
    std::lock_guard<std::mutex> lock(boxes_mutex_);
    std::fprintf(out_, "frames %lld stage %d scene %s\n", static_cast<long long>(frame_.load()),
                 game.Stages().stage_record.stage, SceneText().c_str());
    if (request_frame_ >= 0) {
      std::fprintf(out_, "asked to end at frame %lld\n", static_cast<long long>(request_frame_));
    }
    std::fflush(out_);
  }
  plat::SetMessageBoxResponder(nullptr);
  // The game's boxes say that a save file was not written, not why.
  std::string failed_file;
  std::string write_failure = plat::TakeFileWriteFailure(&failed_file);
  if (write_failure.empty()) {
    write_failure = game_write_failure_;
    failed_file = game_write_failure_file_;
  }
  if (!write_failure.empty()) {
    if (failed_file.empty()) {
      std::fprintf(stderr, "morvane-tool play: a file of the game could not be written: %s\n", write_failure.c_str());
    } else {
      std::fprintf(stderr, "morvane-tool play: the game could not write %s: %s\n", failed_file.c_str(),
                   write_failure.c_str());
    }
  }
  RemoveRunFolder();
  if (!started_) return 1;
  // As a shell reports a program its signal ended.
  if (const int signal = plat::TerminationSignal(); stopped && signal > 0) return 128 + signal;
  if (wait_failed_) return 3;
  return error_reported_ || !shots_ok_ || !write_failure.empty() ? 1 : 0;
}

int Play(const Options& options, std::FILE* out) {
  Session session(options, out);
  if (session.Start()) {
    while (session.Step()) {
    }
  }
  return session.Finish();
}

}  // namespace headless_player
