/*
 * Drives the sample game headlessly for tests. GameDriver wraps a headless_player session: it
 * steps the session frame by frame, injects pointer and key events, and waits on stage, sub-state,
 * page and choice conditions, recording a gtest failure that names the current position when a
 * wait runs out. Picture measures how much two presented frames differ as a share of pixels. Free
 * helpers read members of the game's fpk archives, build temporary game copies with a replaced
 * story or movie, play routes through choices and the map, check that a screen opens and closes
 * cleanly, and run a play in a forked child that passes its bytes back through a file.
 */
#include "tests/sample/game_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "base/fpk.h"
#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/script/script.h"
#include "engine/script/script_state.h"
#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"
#include "platform/input/scancode_table.h"
#include "platform/system/file.h"
#include "tests/support/build_dirs.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace sample_test {

namespace {

// An empty install_folder falls back to the built sample game folder.
headless_player::Options MakeOptions(const std::string& save_folder, const std::string& install_folder) {
  headless_player::Options o;
  o.install_folder = install_folder.empty() ? GameFolder() : install_folder;
  o.save_folder = save_folder;
  return o;
}

// A point of the message window's text, away from its buttons: a click there turns the page.
constexpr int32_t kPageX = 300, kPageY = 500;
// The date change's sub-state while it waits for a click.
constexpr int32_t kDateChangeShown = 100;

headless_player::Wait KindWait(headless_player::Wait::Kind kind) {
  headless_player::Wait w;
  w.kind = kind;
  return w;
}

headless_player::Wait StageWait(int32_t stage, int32_t sub_state = -1) {
  headless_player::Wait w;
  w.kind = headless_player::Wait::Kind::kStage;
  w.stage = stage;
  w.sub_state = sub_state;
  return w;
}

// Picks one 8-bit channel out of a packed colour; shift 0, 8 or 16 selects the byte.
int Channel(uint32_t c, int shift) {
  return static_cast<int>((c >> shift) & 0xFF);
}

// Two colours count as unlike when any of the three low channels differs by more than 10; the top
// byte is never compared. For example, 0x646464 and 0x706464 differ by 12 in the top compared
// channel, so they are unlike.
bool Unlike(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > 10) return true;
  }
  return false;
}

// The area is multiplied in 64 bits before dividing, so large frames do not overflow the pixel
// count.
double Share(int64_t count, int64_t w, int64_t h) {
  return static_cast<double>(count) / static_cast<double>(w * h);
}

}  // namespace

std::string GameFolder() {
  return std::string(testing_support::BinaryDir()) + "/sample";
}

// Returns an empty string when the archive or the member cannot be opened, or when the read comes
// back short. An empty member gives the same result.
std::string ArchiveMember(const std::string& archive, const std::string& name) {
  CFPK fpk;
  std::string out;
  if (!fpk.Create((GameFolder() + "/" + archive).c_str()) || !fpk.Open(name.c_str())) return out;
  out.resize(static_cast<size_t>(fpk.GetFileSize()));
  if (fpk.Read(out.data(), static_cast<int32_t>(out.size())) != static_cast<int32_t>(out.size())) out.clear();
  return out;
}

// Decoded sheets are cached for the life of the process, keyed by "archive/file". A failed load
// leaves an empty entry, so later calls return nullptr without loading again. Returned pointers
// stay valid because std::map never moves its nodes. An empty archive name is passed to CKG::Load
// as nullptr.
const KgSheet* SheetOf(const CDD9Texture& texture) {
  static std::map<std::string, KgSheet> sheets;
  if (!texture.IsCreated() || !texture.IsFromKG()) return nullptr;
  const std::string key = std::string(texture.GetArchiveName()) + "/" + texture.GetFileName();
  auto [it, added] = sheets.try_emplace(key);
  if (added) {
    CKG kg;
    const char* archive = texture.GetArchiveName();
    if (kg.Load(texture.GetFileName(), archive[0] == '\0' ? nullptr : archive)) {
      it->second.width = kg.GetWidth();
      it->second.height = kg.GetHeight();
      it->second.pixels.resize(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
      kg.Decode(it->second.pixels.data());
    }
  }
  return it->second.pixels.empty() ? nullptr : &it->second;
}

std::string DataMember(const std::string& name) {
  return ArchiveMember("data.fpk", name);
}

// Directory names are fixed-size fields that may lack a terminator, so strnlen bounds each one by
// the field size. Only names longer than the four-character ".spt" suffix are kept. An archive
// that cannot be opened gives an empty list.
std::vector<std::string> DataScriptNames() {
  std::vector<std::string> names;
  CFPK fpk;
  if (!fpk.Create((GameFolder() + "/data.fpk").c_str())) return names;
  for (int32_t i = 0; i < fpk.GetMemberCount(); ++i) {
    const FpkDirEntry& e = fpk.GetDirectory()[i];
    const std::string name(e.name, strnlen(e.name, sizeof e.name));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".spt") == 0) names.push_back(name);
  }
  return names;
}

// A parse failure is recorded as a non-fatal expectation tagged with the script name, and whatever
// the parser filled in is still returned.
std::vector<ScriptCommand> DataScript(const std::string& name) {
  const std::string bytes = DataMember(name);
  std::vector<ScriptCommand> commands;
  EXPECT_TRUE(CScript::ParseScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &commands)) << name;
  return commands;
}

// Copies the sample game's regular files into dir/game, extracts data.fpk into dir/data with the
// fpk tool, and reads every extracted member. It then overlays the members built from the story
// text and writes a new data.fpk over the copy. It returns false if the tool exits nonzero or a
// member cannot be read; *error holds the tool's output.
bool WriteSampleWithStory(const testing_support::TempDir& dir, const std::string& story, std::string* error) {
  const std::string game = dir.File("game");
  std::filesystem::create_directories(game);
  for (const auto& entry : std::filesystem::directory_iterator(GameFolder())) {
    if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), game / entry.path().filename());
  }
  int status = -1;
  *error = testing_support::RunTool("fpk extract " + GameFolder() + "/data.fpk " + dir.File("data"), &status, true);
  if (status != 0) return false;
  std::vector<fpk::MemberInput> members;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("data"))) {
    std::string bytes;
    if (!testing_support::ReadFile(entry.path().c_str(), &bytes)) return false;
    members.push_back({entry.path().filename().string(), bytes, fpk::Packing::kAuto});
  }
  for (const fpk::MemberInput& m : testing_support::ScenarioMembers(story)) {
    testing_support::PutMember(&members, m.name, m.data);
  }
  dir.Write("game/data.fpk", testing_support::ArchiveBytes(members));
  return true;
}

// The story has a single scene that plays movie 0 and ends. The movie bytes are stored unpacked as
// ED.MPG in the copy's movie.fpk.
bool WriteSampleWithMovie(const testing_support::TempDir& dir, const std::string& movie, std::string* error) {
  static constexpr char kMovieFirst[] = R"(act A
text t: 映画
scene 0/0 next=end title="映画"
  movie 0
  end
)";
  if (!WriteSampleWithStory(dir, kMovieFirst, error)) return false;
  dir.Write("game/movie.fpk", testing_support::ArchiveBytes({{"ED.MPG", movie, fpk::Packing::kStored}}));
  return true;
}

// Starts a new game, turns pages one and two with a click on the text, and then lets the third
// page run 20 more frames. It stops at the first wait or step that fails.
bool OpenThirdPage(GameDriver& g) {
  if (!g.RunToTitleMenu()) return false;
  g.Click(at::kStartX, at::kStartY);
  for (int page = 1; page <= 3; ++page) {
    if (!g.RunUntilPageWaits()) return false;
    if (page < 3) {
      g.Click(300, 500);
      if (!g.Run(2)) return false;
    }
  }
  return g.Run(20);
}

// Returns 1.0 when the sizes differ or this picture is empty. An empty or inverted rectangle, such
// as all zeros, means the whole picture. The result is the share of compared pixels that Unlike
// flags.
double Picture::Differs(const Picture& other, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (width != other.width || height != other.height || pixels.empty()) return 1.0;
  if (right <= left || bottom <= top) {
    left = top = 0;
    right = width;
    bottom = height;
  }
  int64_t differing = 0;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) differing += Unlike(At(x, y), other.At(x, y));
  }
  return Share(differing, right - left, bottom - top);
}

// Counts pixels where exactly one of the two is light, meaning all three channels are at least
// 180. Unlike Differs, an empty rectangle is not widened to the whole picture.
double Picture::LightDiffers(const Picture& other, int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (width != other.width || height != other.height || pixels.empty()) return 1.0;
  const auto light = [](uint32_t c) { return Channel(c, 0) >= 180 && Channel(c, 8) >= 180 && Channel(c, 16) >= 180; };
  int64_t differing = 0;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) differing += light(At(x, y)) != light(other.At(x, y));
  }
  return Share(differing, right - left, bottom - top);
}

// Compares two equal-sized blocks inside this same picture, at (ax, ay) and (bx, by). Both blocks
// must lie inside the picture; nothing here clips them.
double Picture::BlocksDiffer(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t w, int32_t h) const {
  if (pixels.empty()) return 1.0;
  int64_t differing = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) differing += Unlike(At(ax + x, ay + y), At(bx + x, by + y));
  }
  return Share(differing, w, h);
}

// Mean channel value from 0 to 255 over the rectangle, or 0 for an empty picture.
double Picture::Brightness(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (pixels.empty()) return 0;
  double sum = 0;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const uint32_t c = At(x, y);
      sum += Channel(c, 0) + Channel(c, 8) + Channel(c, 16);
    }
  }
  return sum / (3.0 * (right - left) * (bottom - top));
}

// A failed start is recorded as a non-fatal failure; the driver is still constructed, and started_
// keeps the result.
GameDriver::GameDriver(const std::string& save_folder, const std::string& install_folder)
    : session_(MakeOptions(save_folder, install_folder), stdout) {
  started_ = session_.Start();
  EXPECT_TRUE(started_) << "the sample game did not start";
}

// Finish must report 0; a nonzero status fails the test when the driver goes out of scope.
GameDriver::~GameDriver() {
  const int status = session_.Finish();
  EXPECT_EQ(status, 0) << "the run reported an error box or did not start";
}

CMorvane& GameDriver::App() const {
  return session_.app();
}

int32_t GameDriver::Stage() const {
  return App().Stages().stage_record.stage;
}

int32_t GameDriver::SubState(int32_t stage) const {
  return App().GetSubState(stage);
}

std::string GameDriver::Scene() const {
  return session_.SceneText();
}

int32_t GameDriver::Flag(int32_t index) const {
  return App().SPTGetFlagValue(index);
}

std::string GameDriver::Where() const {
  std::ostringstream s;
  s << "frame " << frame() << ", stage " << Stage() << " (sub-state " << SubState(Stage()) << "), scene " << Scene();
  return s.str();
}

// Steps exactly `frames` frames and fails at the first step the session refuses.
bool GameDriver::Run(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (!session_.Step()) {
      ADD_FAILURE() << "the game ended at " << Where();
      return false;
    }
  }
  return true;
}

// Checks done before each step, so it takes at most max_frames steps and checks max_frames + 1
// times. For max_frames 2 the order is check, step, check, step, check. When a step fails the loop
// breaks, and the final check still lets a condition that already holds succeed.
bool GameDriver::RunUntil(const std::function<bool()>& done, int max_frames, const std::string& what) {
  for (int i = 0; i <= max_frames; ++i) {
    if (done()) return true;
    if (i == max_frames || !session_.Step()) break;
  }
  if (done()) return true;
  ADD_FAILURE() << "waited " << max_frames << " frames for " << what << "; the game stands at " << Where();
  return false;
}

bool GameDriver::WaitFor(const headless_player::Wait& wait, int max_frames) {
  return RunUntil([&] { return session_.Holds(wait); }, max_frames, headless_player::Describe(wait));
}

bool GameDriver::RunUntilStage(int32_t stage, int max_frames) {
  return WaitFor(StageWait(stage), max_frames);
}

bool GameDriver::PageWaits() const {
  return session_.Holds(KindWait(headless_player::Wait::Kind::kPage));
}

bool GameDriver::RunUntilPageWaits(int max_frames) {
  return WaitFor(KindWait(headless_player::Wait::Kind::kPage), max_frames);
}

bool GameDriver::ChoiceWaits() const {
  return session_.Holds(KindWait(headless_player::Wait::Kind::kChoice));
}

bool GameDriver::RunUntilChoice(int max_frames) {
  return WaitFor(KindWait(headless_player::Wait::Kind::kChoice), max_frames);
}

// Reads on for up to 20 clicks until the select stage appears, waits for its choice to accept
// input, clicks the answer, and allows 60 frames for the stage to change.
bool GameDriver::AnswerTheNextChoice(int32_t x, int32_t y) {
  if (!ReadUntil([&] { return Stage() == GAMESTAGE_SELECT; }, 20, "a choice") || !RunUntilChoice()) return false;
  Click(x, y);
  return RunUntil([&] { return Stage() != GAMESTAGE_SELECT; }, 60, "the answer");
}

bool GameDriver::RunToTitleMenu() {
  // The title menu reacts once its buttons are up (sub-state 110).
  return WaitFor(StageWait(GAMESTAGE_TITLE, kTitleMenu), 1500) && Run(2);
}

bool GameDriver::InTitleMenu(int32_t menu) const {
  return Stage() == GAMESTAGE_TITLE && SubState(GAMESTAGE_TITLE) == menu;
}

// Every ready-wait gets a 300-frame budget; SCOPED_TRACE adds `what` to any failure raised inside
// it.
bool GameDriver::RunUntilReady(int32_t stage, int32_t sub_state, const std::string& what) {
  SCOPED_TRACE(what);
  return WaitFor(StageWait(stage, sub_state), 300);
}

bool GameDriver::StartNewGame() {
  if (!RunToTitleMenu()) return false;
  Click(at::kStartX, at::kStartY);
  return RunUntilPageWaits();
}

// After the extras menu appears, ten more frames pass before the fixed point (666, 487) is
// clicked. Success means the scene reads "G/0/0".
bool GameDriver::StartExtraScenario() {
  if (!RunToTitleMenu()) return false;
  Click(at::kExtrasX, at::kExtrasY);
  if (!RunUntil([&] { return InTitleMenu(kExtrasMenu); }, 120, "the extras menu") || !Run(10)) return false;
  Click(666, 487);
  return RunUntil([&] { return Scene() == "G/0/0"; }, 120, "the extra scenario");
}

// Plays a route: a new game, two choices answered at the Way's y positions with x fixed at 400,
// then a click on a map destination. It then waits for the ending scene in the script stage and
// reads until that stage ends. `decide` runs just before each of the three clicks, and `read`
// supplies how pages are advanced.
bool PlayWay(GameDriver& g, const Way& way, const ReadOn& read, const std::function<void()>& decide) {
  if (!g.StartNewGame()) return false;
  for (const int32_t answer : {way.first_answer_y, way.second_answer_y}) {
    if (!read([&] { return g.Stage() == GAMESTAGE_SELECT; }, "a choice") || !g.RunUntilChoice()) return false;
    if (decide) decide();
    g.Click(400, answer);
    if (!g.RunUntil([&] { return g.Stage() != GAMESTAGE_SELECT; }, 60, "the answer")) return false;
  }
  if (!read([&] { return g.Stage() == GAMESTAGE_MAP; }, "the map") ||
      !g.RunUntilReady(GAMESTAGE_MAP, 100, "the map's destinations")) {
    return false;
  }
  if (decide) decide();
  g.Click(way.map_x, way.map_y);
  return g.RunUntil([&] { return g.Scene() == way.ending && g.Stage() == GAMESTAGE_SCRIPT; }, 120, way.ending) &&
         read([&] { return g.Stage() != GAMESTAGE_SCRIPT; }, kTheEndingsEnd);
}

// Waits until the confirm stage reaches kConfirmReady, clicks Yes, and gives the click two frames.
bool GameDriver::AnswerYes(const std::string& question) {
  if (!RunUntilReady(GAMESTAGE_CONFIRM, kConfirmReady, question)) return false;
  Click(at::kYesX, at::kYesY);
  return Run(2);
}

// The order matters: open the system menu, wait until it is ready, pick its title entry, confirm,
// and then wait for the title menu to accept clicks.
bool GameDriver::BackToTitle() {
  Click(at::kMenuX, at::kMenuY);
  if (!RunUntilReady(GAMESTAGE_SYSTEMMENU, kMenuReady, "the system menu")) return false;
  Click(at::kMenuTitleX, at::kMenuTitleY);
  return AnswerYes("the back-to-title question") && RunToTitleMenu();
}

// Parks the pointer at (200, 40) and lets 40 frames pass. Frames compared afterwards then do not
// depend on where the last click left the pointer.
bool GameDriver::RestPointer() {
  Move(200, 40);
  return Run(40);
}

// Counts the date change as waiting only in kDateChangeShown, next to an ordinary page wait.
bool GameDriver::WaitsForClick() const {
  return PageWaits() || (Stage() == GAMESTAGE_DATECHANGE && SubState(GAMESTAGE_DATECHANGE) == kDateChangeShown);
}

// Steps one frame at a time and calls `look` after every frame. It clicks the text whenever a page
// or date change waits or text is typing. After each click it skips clicking for two frames so the
// click can take effect first. The limit counts frames, not clicks.
bool GameDriver::ReadEveryFrame(const std::function<void()>& look, const std::function<bool()>& done, int max_frames,
                                const std::string& what) {
  int settle = 0;
  for (int frame = 0; frame < max_frames; ++frame) {
    if (done()) return true;
    const bool typing = Stage() == GAMESTAGE_SCRIPT && SubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_TYPING;
    if (settle > 0) {
      --settle;
    } else if (WaitsForClick() || typing) {
      Click(kPageX, kPageY);
      settle = 2;
    }
    if (!Run(1)) return false;
    look();
  }
  ADD_FAILURE() << "did not reach " << what << " in " << max_frames << " frames; at " << Where();
  return false;
}

// Each round waits up to 1500 frames for done, a click-waiting point or typing text, then clicks
// the text and runs two frames. max_clicks bounds the rounds, and done is checked once more after
// the last one.
bool GameDriver::ReadUntil(const std::function<bool()>& done, int max_clicks, const std::string& what) {
  const auto typing = [&] { return Stage() == GAMESTAGE_SCRIPT && SubState(GAMESTAGE_SCRIPT) == SCRIPT_PAGE_TYPING; };
  for (int click = 0; click < max_clicks; ++click) {
    if (!RunUntil([&] { return done() || WaitsForClick() || typing(); }, 1500, what)) return false;
    if (done()) return true;
    Click(kPageX, kPageY);
    if (!Run(2)) return false;
  }
  if (done()) return true;
  ADD_FAILURE() << "clicked " << max_clicks << " times without reaching " << what << "; at " << Where();
  return false;
}

// Every pointer event goes through this one injection path; the frames that follow decide when the
// game sees it.
void GameDriver::Pointer(headless_player::InputEvent::Kind kind, int32_t x, int32_t y) {
  headless_player::InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  session_.Inject(e);
}

void GameDriver::Click(int32_t x, int32_t y) {
  Pointer(headless_player::InputEvent::Kind::kClick, x, y);
}

void GameDriver::RightClick(int32_t x, int32_t y) {
  Pointer(headless_player::InputEvent::Kind::kRightClick, x, y);
}

void GameDriver::Move(int32_t x, int32_t y) {
  Pointer(headless_player::InputEvent::Kind::kMove, x, y);
}

// A name the scancode table does not know fails the expectation, but the event is still injected
// with that scancode.
void GameDriver::Key(const char* name) {
  headless_player::InputEvent e;
  e.kind = headless_player::InputEvent::Kind::kKey;
  e.scancode = plat::ScancodeFromName(name);
  EXPECT_GT(e.scancode, 0) << name;
  session_.Inject(e);
}

bool GameDriver::ClickAndSettle(int32_t x, int32_t y, int frames) {
  Click(x, y);
  return Run(frames);
}

Picture GameDriver::Frame() const {
  Picture p;
  p.pixels = session_.PresentedPixels(&p.width, &p.height);
  return p;
}

// Does nothing unless MORVANE_TEST_SHOTS names a folder. It writes "<name>.png" there, skipping
// silently when no pixels were presented or PNG encoding fails.
void GameDriver::Shot(const std::string& name) const {
  const char* folder = std::getenv("MORVANE_TEST_SHOTS");
  if (folder == nullptr || *folder == 0) return;
  const Picture p = Frame();
  std::string png;
  if (p.pixels.empty() ||
      !plat::WritePng(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), p.pixels.data(), &png)) {
    return;
  }
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << png;
}

namespace {

// Delivers one scripted input; each of the three kinds maps to the matching driver call.
void Send(GameDriver& g, const Input& in) {
  switch (in.kind) {
    case Input::kClick:
      g.Click(in.x, in.y);
      break;
    case Input::kRightClick:
      g.RightClick(in.x, in.y);
      break;
    case Input::kKey:
      g.Key(in.key);
      break;
  }
}

}  // namespace

// Takes a frame with the pointer rested, sends the entering input, and waits 240 frames for the
// target stage (and sub-state, when one is set). After 30 frames it expects over 30% of the
// `shows` rectangle to differ. It then sends the leaving input, waits for the original stage to be
// ready again, and expects under 2% of the whole frame to differ from before.
void VisitScreen(GameDriver& g, const Visit& v, const std::function<bool()>& ready) {
  SCOPED_TRACE(v.name);
  ASSERT_TRUE(ready()) << "not ready to open " << v.name << " at " << g.Where();
  const int32_t from_stage = g.Stage();
  ASSERT_TRUE(g.RestPointer());
  const Picture before = g.Frame();
  Send(g, v.enter);
  ASSERT_TRUE(
      g.RunUntil([&] { return g.Stage() == v.stage && (v.sub_state < 0 || g.SubState(v.stage) == v.sub_state); }, 240,
                 std::string(v.name) + " opened"));
  ASSERT_TRUE(g.Run(30));
  g.Shot(std::string("screen-") + v.name);
  const Picture shown = g.Frame();
  EXPECT_GT(shown.Differs(before, v.shows.left, v.shows.top, v.shows.right, v.shows.bottom), 0.3)
      << v.name << " does not show";
  Send(g, v.leave);
  ASSERT_TRUE(
      g.RunUntil([&] { return g.Stage() == from_stage && ready(); }, 300, "the screen under " + std::string(v.name)));
  ASSERT_TRUE(g.RestPointer());
  EXPECT_LT(g.Frame().Differs(before), 0.02) << "the screen under " << v.name << " did not come back as it was";
  EXPECT_TRUE(ready());
}

// The parent gets the child's pid at once, or -1 if fork failed. The child runs `play`, writes its
// bytes to `file`, and exits 0 only if the write succeeded and there were bytes. _exit skips
// static destructors and atexit handlers in the forked copy.
pid_t StartInChild(const std::function<std::string()>& play, const std::string& file) {
  const pid_t child = fork();
  if (child != 0) return child;
  const std::string bytes = play();
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  _exit(out.good() && !bytes.empty() ? 0 : 1);
}

// Waits for the child and reads the file only if the child exited normally with status 0. A pid of
// -1, an abnormal end, a read error or an empty file all give false.
bool TakeFromChild(pid_t child, const std::string& file, std::string* bytes) {
  int status = 0;
  if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && !bytes->empty();
}

// *ok reflects only the tool's exit status; the returned text is whatever the tool printed.
std::string SaveDump(const std::string& file, bool* ok) {
  int status = -1;
  const std::string out = testing_support::RunTool("save dump " + file, &status);
  *ok = status == 0;
  return out;
}

// Returns the second word of the first line whose first word equals `name`, or an empty string if
// no line matches. For example, the line "money 1200" with name "money" gives "1200".
std::string DumpValue(const std::string& dump, const std::string& name) {
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != name) continue;
    std::string value;
    words >> value;
    return value;
  }
  return {};
}

}  // namespace sample_test
