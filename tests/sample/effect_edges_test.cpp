// The sample game's pictures drawn over a scene light it only where they are meant to: no picture
// shows the edges of the rectangle it is drawn into. Every effect command of the sample's scripts
// (and every miscellaneous sub-operation that the interpreter's table gives to the effects, to the
// star and petal overlays, to the character cut-in's bands and portraits or to a character's aura)
// and every picture the scripts bring in as a picture cut-in, which then rests over the scene and
// its message window, is played over the background of the scene it stands in, with the character it names standing,
// and at every frame of its motion each picture drawn for it must leave the scene as it was just outside the
// sides of the rectangle it covers on the screen (as much of its source as its texture holds):
// where the light changes the scene just inside such a side but not just outside, the picture's
// square shows. The calendar's date, place and time plates are not walked: they are meant to be
// plates. A transition to the picture that is already shown must leave the scene as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/resource_table.h"
#include "engine/render/character_layer.h"
#include "engine/render/draw_command.h"
#include "engine/render/graphics_objects.h"
#include "engine/render/render_handoff.h"
#include "engine/script/script.h"
#include "engine/script/script_command.h"
#include "engine/script/script_state.h"
#include "platform/gfx/gfx_types.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;
using testing_support::TempDir;

constexpr int32_t W = 800, H = 600;
constexpr int32_t kAuraTexture = 22;  // where a character's aura is loaded
constexpr int32_t kCharacterCutIn = 55;

// Each probe in the story: the scene's picture, the character the command names put on the stage
// (or nothing) and awaited, a still moment (the scene without the effect), the command with every
// effect's length set by flag 41, time to watch it, then the effect, the overlays, the characters
// and the picture cut-in cleared.
constexpr int kProbeCommands = 11;
constexpr int kCommandAt = 5;  // the probed command's place among them
constexpr int kStillAt = 3;
constexpr int32_t kEffectMs = 2000;  // 120 frames, as long as the longest motion of an effect's pictures
constexpr int kWatchFrames = 126;

struct Probe {
  ScriptCommand command;
  int32_t background;
  std::string where;       // script and command number, for messages
  bool transition;         // a transition or a fade to a picture: played to the shown picture
  int32_t character = -1;  // the standing picture put where the command names a character, -1 none
};

// The miscellaneous sub-operations the interpreter's table gives to the effects, to the star and
// petal overlays, to the character cut-in and to the aura, read from the table's source; `aura`
// gets those that light a standing character.
std::set<int32_t> EffectMiscOperations(std::set<int32_t>* aura = nullptr) {
  std::ifstream in(std::string(testing_support::SourceDir()) + "/engine/script/opcodes.cpp");
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const std::regex entry(
      R"(\{\s*(\d+),\s*(\d+),\s*&(effect_opcodes::\w+|overlay_opcodes::(Stars|Petals|CharacterCutIn)|picture_opcodes::Aura)\s*\})");
  std::set<int32_t> operations;
  for (std::sregex_iterator m(source.begin(), source.end(), entry), end; m != end; ++m) {
    for (int32_t op = std::stoi((*m)[1]); op <= std::stoi((*m)[2]); ++op) {
      operations.insert(op);
      if (aura != nullptr && (*m)[3] == "picture_opcodes::Aura") aura->insert(op);
    }
  }
  return operations;
}

bool IsFadeToPicture(int32_t opcode) {
  return opcode == 22 || opcode == 24;
}

// Every effect command of the sample's scripts once, with the background its scene shows there.
std::vector<Probe> SampleProbes() {
  ResourceTables tables;
  EXPECT_TRUE(tables.Load((sample_test::GameFolder() + "/data.fpk").c_str(), false));
  std::set<int32_t> aura;
  const std::set<int32_t> misc = EffectMiscOperations(&aura);
  EXPECT_GE(misc.size(), 10u) << "the effect entries of the misc table were not found";
  EXPECT_FALSE(aura.empty()) << "the aura's entry of the misc table was not found";
  std::vector<Probe> probes;
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>> seen;
  for (const std::string& name : sample_test::DataScriptNames()) {
    const std::vector<ScriptCommand> commands = sample_test::DataScript(name);
    int32_t background = 1;
    int32_t character = -1;  // the standing picture last put on the stage
    const auto is_picture = [&](int32_t id) {
      return id >= 0 && id < kPictureTableSize && tables.pictures[id].kind == RESOURCE_CG;
    };
    const auto is_character = [&](int32_t id) {
      return id >= 0 && id < kPictureTableSize && tables.pictures[id].kind == RESOURCE_KG;
    };
    for (size_t i = 0; i < commands.size(); ++i) {
      const ScriptCommand& c = commands[i];
      const bool transition = c.opcode == SC_TRANS || IsFadeToPicture(c.opcode);
      const bool effect =
          c.opcode == SC_EFFECT || (c.opcode == SC_MISC && misc.count(c.a7)) || (c.opcode == SC_CUTIN && c.a7 != -1);
      if (c.opcode == SC_CG && is_picture(c.a7)) background = c.a7;
      if ((c.opcode == SC_CG || c.opcode == SC_CHARA) && is_character(c.a7)) character = c.a7;
      // A transition is played to the picture shown, whichever it names.
      const int32_t named = c.opcode == SC_TRANS ? c.a5 : c.a7;
      if ((transition || effect) && seen.insert({c.opcode, c.a1, c.a2, c.a3, c.a4, c.opcode == SC_TRANS ? 0 : c.a5,
                                                 c.a6, IsFadeToPicture(c.opcode) ? 0 : c.a7})
                                        .second) {
        const bool lights_character = c.opcode == SC_MISC && aura.count(c.a7) != 0;
        probes.push_back({c, background, name + " command " + std::to_string(i), transition,
                          lights_character ? (character == -1 ? 100 : character) : -1});
      }
      if (transition && is_picture(named)) background = named;
    }
  }
  return probes;
}

std::string Story(const std::vector<Probe>& probes) {
  std::ostringstream s;
  s << "act A\ntext t: 　\nscene 0/0 next=end title=\"効果\"\n";
  for (const Probe& p : probes) {
    ScriptCommand c = p.command;
    if (c.opcode == SC_TRANS) c.a5 = p.background;
    if (IsFadeToPicture(c.opcode)) c.a7 = p.background;
    s << "  cg " << p.background << "\n";
    if (p.character != -1) {
      s << "  cg " << p.character << " " << c.a5 << "\n";
    } else {
      s << "  nop\n";
    }
    s << "  waitchara\n  wait 100\n  flag 41 " << kEffectMs << "\n  op " << c.opcode << " a1=" << c.a1 << " a2=" << c.a2
      << " a3=" << c.a3 << " a4=" << c.a4 << " a5=" << c.a5 << " a6=" << c.a6 << " a7=" << c.a7 << "\n  wait "
      << kWatchFrames * 100 / 6 << "\n  flag 41 0\n  misc 53\n  misc 30\n  cutin -1\n";
  }
  s << "  end\n";
  return s.str();
}

int Channel(uint32_t c, int shift) {
  return static_cast<int>(c >> shift & 0xFF);
}

int Change(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

// A side of a drawn picture that shows: where the light changes the scene just inside it and
// leaves it as it was just outside.
struct ShownSide {
  int points = 0, shown = 0;
};

class EdgeLook {
 public:
  EdgeLook(const Picture& still, const Picture& now) : still_(still), now_(now) {}

  // The four sides of a command's picture as it is drawn (turned about its pivot when rotated),
  // judged where no other picture of the effect lies (`others`, which light the scene too) and
  // nothing is drawn over the picture (`covered`: the message window over the lower list).
  std::string Sides(const DrawCommand& command, const plat::GfxRect& dest, const std::vector<plat::GfxRect>& others,
                    const plat::GfxRect& covered) const {
    if (command.kind != DRAW_IMAGE || dest.Width() <= 0 || dest.Height() <= 0) return "";
    const bool rotated = (command.angle & 0xFF) != 0;
    const double a = -command.angle * 2 * 3.14159265358979 / 256.0;
    const int32_t sw = std::abs(command.source.right - command.source.left);
    const int32_t sh = std::abs(command.source.bottom - command.source.top);
    const double cx = dest.left + (sw == 0 ? 0.0 : 1.0 * command.pivot_x * dest.Width() / sw);
    const double cy = dest.top + (sh == 0 ? 0.0 : 1.0 * command.pivot_y * dest.Height() / sh);
    const auto place = [&](double x, double y, int* px, int* py) {
      if (rotated) {
        const double dx = x - cx, dy = y - cy;
        x = dx * std::cos(a) - dy * std::sin(a) + cx;
        y = dx * std::sin(a) + dy * std::cos(a) + cy;
      }
      *px = static_cast<int>(std::floor(x));
      *py = static_cast<int>(std::floor(y));
    };
    // Each side: a point on it, its direction and the outward normal.
    const struct {
      const char* name;
      double x0, y0, dx, dy, nx, ny, length;
    } sides[4] = {
        {"left", double(dest.left), double(dest.top), 0, 1, -1, 0, double(dest.Height())},
        {"right", double(dest.right), double(dest.top), 0, 1, 1, 0, double(dest.Height())},
        {"top", double(dest.left), double(dest.top), 1, 0, 0, -1, double(dest.Width())},
        {"bottom", double(dest.left), double(dest.bottom), 1, 0, 0, 1, double(dest.Width())},
    };
    std::string shown;
    for (const auto& side : sides) {
      ShownSide look;
      // Unturned, only the part of a side on the screen is walked (an iris's sides are long).
      double first = 0.5, last = side.length;
      if (!rotated) {
        if (side.dx == 0 && (side.x0 < 0 || side.x0 > W)) continue;
        if (side.dy == 0 && (side.y0 < 0 || side.y0 > H)) continue;
        const double start = side.dx != 0 ? side.x0 : side.y0, extent = side.dx != 0 ? W : H;
        first = std::max(first, -start - 1.5);
        last = std::min(last, extent - start + 1.5);
      }
      for (double t = first; t < last; t += 1.0) {
        const double x = side.x0 + side.dx * t, y = side.y0 + side.dy * t;
        int ix, iy, ox, oy;
        place(x - side.nx * 0.5, y - side.ny * 0.5, &ix, &iy);
        place(x + side.nx * 1.5, y + side.ny * 1.5, &ox, &oy);
        if (!Inside(ix, iy) || !Inside(ox, oy) || In(covered, ix, iy) || In(covered, ox, oy)) continue;
        bool elsewhere = false;
        for (const plat::GfxRect& r : others) elsewhere = elsewhere || In(r, ix, iy) || In(r, ox, oy);
        if (elsewhere) continue;
        ++look.points;
        const bool lit_inside = Change(now_.At(ix, iy), still_.At(ix, iy)) > 12;
        const bool untouched_outside = Change(now_.At(ox, oy), still_.At(ox, oy)) <= 3;
        look.shown += lit_inside && untouched_outside;
      }
      if (look.shown >= 8 && look.shown * 4 > look.points) {
        char text[160];
        std::snprintf(text, sizeof text, " %s side of (%d, %d)-(%d, %d) shows at %d of %d points;", side.name,
                      dest.left, dest.top, dest.right, dest.bottom, look.shown, look.points);
        shown += text;
      }
    }
    return shown;
  }

 private:
  static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < W && y < H; }
  static bool In(const plat::GfxRect& r, int x, int y) {
    return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
  }
  const Picture& still_;
  const Picture& now_;
};

// The rectangle an image command covers on the screen: its place, narrowed to the part of its
// source that its texture holds (a source wider than the picture draws only the picture).
bool DrawnRect(CMorvane& app, const DrawCommand& c, plat::GfxRect* drawn) {
  plat::GfxRect dest, source;
  if (!PlaceCommand(c, true, &dest, &source)) return false;
  *drawn = dest;
  if (c.kind != DRAW_IMAGE || c.slot >= kPackedSlotThreshold) return true;
  CDD9Texture* texture = app.GetTexture(c.slot);
  if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return true;
  const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
  if (sw <= 0 || sh <= 0) return true;
  const int64_t tw = texture->GetWidth(), th = texture->GetHeight();
  drawn->left = static_cast<int32_t>(dest.left + std::max<int64_t>(0, -source.left) * dest.Width() / sw);
  drawn->right = static_cast<int32_t>(dest.right - std::max<int64_t>(0, source.right - tw) * dest.Width() / sw);
  drawn->top = static_cast<int32_t>(dest.top + std::max<int64_t>(0, -source.top) * dest.Height() / sh);
  drawn->bottom = static_cast<int32_t>(dest.bottom - std::max<int64_t>(0, source.bottom - th) * dest.Height() / sh);
  return drawn->right > drawn->left && drawn->bottom > drawn->top;
}

// The aura of each lit character as an image command: its picture (texture 22) drawn from the top
// of the screen, centred on where the character stands.
std::vector<DrawCommand> Auras(CMorvane& app) {
  std::vector<DrawCommand> auras;
  CDD9Texture* aura = app.GetTexture(kAuraTexture);
  if (aura == nullptr || aura->GetWidth() <= 0) return auras;
  const RenderHandoff& h = app.Handoff();
  for (const CharacterSlot& k : h.render_character_slots) {
    if (k.used == 0 || k.aura == 0) continue;
    char name[sizeof k.name + 1] = {};
    std::memcpy(name, k.name, sizeof k.name);
    CDD9Texture* picture = app.Graphics().kg_manager.Get(CQVString(name));
    if (picture == nullptr) continue;
    const CharacterPose pose = GetCharacterPose(k, h.snapshot_frame.load(), picture->GetWidth(), picture->GetHeight());
    DrawCommand c;
    c.kind = DRAW_IMAGE;
    c.active = true;
    c.slot = kAuraTexture;
    c.x = pose.x - aura->GetWidth() / 2;
    c.y = 0;
    c.width = aura->GetWidth();
    c.height = aura->GetHeight();
    c.source = {0, 0, aura->GetWidth(), aura->GetHeight()};
    auras.push_back(c);
  }
  return auras;
}

bool Listed(const DrawList& list, const DrawCommand& command) {
  for (const DrawCommand& c : list) {
    if (c == command) return true;
  }
  return false;
}

// The message window's place while it shows; nothing while it is hidden.
plat::GfxRect ShownWindowRect(CMorvane& app) {
  const MessageWindow& window = app.Scenario().message_window;
  return window.visible ? plat::GfxRect{window.x, window.y, window.x + window.width, window.y + window.height}
                        : plat::GfxRect{};
}

// The pictures of both draw lists that `wanted` takes and that land on the screen, then the auras
// (drawn with the characters, under the message window), each with the place it is drawn at.
struct DrawnPictures {
  std::vector<std::pair<int, DrawCommand>> pictures;  // draw list, command
  std::vector<plat::GfxRect> rects;
};
DrawnPictures PicturesDrawn(CMorvane& app, const std::function<bool(int, const DrawCommand&)>& wanted) {
  DrawnPictures d;
  for (int i = 0; i < 2; ++i) {
    for (const DrawCommand& c : app.Handoff().draw_lists[i]) {
      plat::GfxRect drawn;
      if (!wanted(i, c) || !DrawnRect(app, c, &drawn)) continue;
      d.pictures.push_back({i, c});
      d.rects.push_back(drawn);
    }
  }
  for (const DrawCommand& c : Auras(app)) {
    plat::GfxRect drawn;
    if (!DrawnRect(app, c, &drawn)) continue;
    d.pictures.push_back({kLowerDrawList, c});
    d.rects.push_back(drawn);
  }
  return d;
}

TEST(SampleEffects, NoEffectPictureShowsItsEdgesAndATransitionToTheShownPictureChangesNothing) {
  const std::vector<Probe> probes = SampleProbes();
  ASSERT_GT(probes.size(), 10u);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(sample_test::WriteSampleWithStory(dir, Story(probes), &error)) << error;
  GameDriver g("", dir.File("game"));
  ASSERT_TRUE(g.RunToTitleMenu());
  g.Click(sample_test::at::kStartX, sample_test::at::kStartY);
  ASSERT_TRUE(g.RunUntil([&] { return g.Stage() == GAMESTAGE_SCRIPT; }, 300, "the story"));

  Picture still;
  DrawList still_lists[2];
  std::set<size_t> drawn;  // probes whose pictures were looked at
  int64_t watched = 0;
  size_t last_probe = SIZE_MAX;
  // A picture cut-in runs as its own stage for its entry, then rests while the script goes on.
  const auto in_story = [&] { return g.Stage() == GAMESTAGE_SCRIPT || g.Stage() == GAMESTAGE_CUTIN; };
  for (int frame = 0; frame < static_cast<int>(probes.size()) * 400 && in_story(); ++frame) {
    ASSERT_TRUE(g.Run(1));
    const int32_t at = g.App().Scenario().script.GetPosition() - 1;
    if (at < 0) continue;
    const size_t k = static_cast<size_t>(at / kProbeCommands);
    const int step = at % kProbeCommands;
    if (k >= probes.size()) break;
    if (step == kStillAt) {
      still = g.Frame();
      for (int i = 0; i < 2; ++i) still_lists[i] = g.App().Handoff().draw_lists[i];
      watched = 0;
      continue;
    }
    if (step != kCommandAt && step != kCommandAt + 1) continue;
    last_probe = k;
    if (++watched == kWatchFrames / 2) g.Shot("effect-" + std::to_string(k) + "-half-way");
    if (still.pixels.empty()) continue;
    const Probe& p = probes[k];
    // Under a sanitizer the game still runs every frame, and every fourth is looked at: composing
    // and comparing the pictures of each is minutes there, and the ordinary build looks at them all.
    const bool looked_at = !testing_support::kSanitized || watched % 4 == 0;
    if (p.transition) {
      if (!looked_at) continue;
      EXPECT_LT(g.Frame().Differs(still), 0.002)
          << p.where << " (opcode " << p.command.opcode << ") changes the shown picture " << watched << " frames in";
      continue;
    }
    const plat::GfxRect window_rect = ShownWindowRect(g.App());
    // The pictures drawn for the effect: those the scene without it did not draw, and the auras.
    auto [pictures, rects] = PicturesDrawn(g.App(), [&](int i, const DrawCommand& c) {
      // A picture at alpha 0 (an after-image waiting its turn) draws nothing and hides no side.
      const bool invisible = c.alpha == 0 && c.slot < kPackedSlotThreshold;
      return c.active && !invisible && !Listed(still_lists[i], c);
    });
    if (!pictures.empty()) drawn.insert(k);
    if (!looked_at) continue;
    const Picture now = g.Frame();
    const EdgeLook look(still, now);
    for (size_t n = 0; n < pictures.size(); ++n) {
      std::vector<plat::GfxRect> others = rects;
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(n));
      const auto& [list, c] = pictures[n];
      const std::string shown = look.Sides(c, rects[n], others, list == kLowerDrawList ? window_rect : plat::GfxRect{});
      if (!shown.empty()) g.Shot("effect-" + std::to_string(k) + "-edge");
      EXPECT_EQ(shown, "") << p.where << " (opcode " << p.command.opcode << ", " << p.command.a7 << ") over picture "
                           << p.background << ", " << watched << " frames in:" << shown;
    }
  }
  EXPECT_EQ(last_probe, probes.size() - 1) << "the story stopped at " << g.Where();
  // The effects that draw pictures were looked at: the ray, the light wheels, stars, petals...
  EXPECT_GT(drawn.size(), 6u);
  // ...and the aura, the character cut-in's bands and every picture cut-in among them.
  int picture_cut_ins = 0;
  for (size_t k = 0; k < probes.size(); ++k) {
    const ScriptCommand& c = probes[k].command;
    picture_cut_ins += c.opcode == SC_CUTIN;
    if (probes[k].character != -1 || (c.opcode == SC_MISC && c.a7 == kCharacterCutIn) || c.opcode == SC_CUTIN) {
      EXPECT_TRUE(drawn.count(k)) << probes[k].where << " (opcode " << c.opcode << ", " << c.a7 << ") drew nothing";
    }
  }
  EXPECT_GT(picture_cut_ins, 0) << "the scripts' picture cut-ins were not found";
}

// Every frame of the routes as a reader plays them: the pictures of the cut-ins, the effects, the
// overlays and the aura (the texture slots they load their pictures into) are looked at in the
// state the story has reached, each with what it draws: a side of the rectangle it is drawn into
// shows where the picture's own pixels along it are not clear, inside the screen and not hidden.
// The character cut-in's bands and portraits also stay above the message window (its lower band
// ends where the window begins).
constexpr int32_t kPortraitSlots[] = {14, 15};
constexpr char kBandPicture[] = "cutinbase.kg";
constexpr int32_t kEffectPictureSlots[] = {13, 14, 15, 22};
constexpr int kShownAlpha = 48;  // of 255: an edge this opaque reads as a cut

bool IsEffectPicture(const DrawCommand& c) {
  if (!c.active || c.kind != DRAW_IMAGE || c.slot >= kPackedSlotThreshold || c.alpha <= 0) return false;
  return std::find(std::begin(kEffectPictureSlots), std::end(kEffectPictureSlots), c.slot) !=
         std::end(kEffectPictureSlots);
}

// How much of a source pixel a command puts on the screen, 0..255.
int Shown(const DrawCommand& c, uint32_t px) {
  int a = static_cast<int>(px >> 24) * std::min(c.alpha, 255) / 255;
  if (c.blend_mode == 1) a = a * std::max({Channel(px, 0), Channel(px, 8), Channel(px, 16)}) / 255;
  return a;
}

// A command's picture mapped onto the screen: source pixel coordinates to screen coordinates.
class Placed {
 public:
  Placed(const DrawCommand& c, const plat::GfxRect& dest, const plat::GfxRect& source)
      : c_(c), dest_(dest), source_(source) {
    sw_ = source.right - source.left;
    sh_ = source.bottom - source.top;
    cx_ = dest.left + (sw_ == 0 ? 0.0 : 1.0 * c.pivot_x * dest.Width() / sw_);
    cy_ = dest.top + (sh_ == 0 ? 0.0 : 1.0 * c.pivot_y * dest.Height() / sh_);
    a_ = -c.angle * 2 * 3.14159265358979 / 256.0;
  }
  bool Valid() const { return sw_ > 0 && sh_ > 0 && dest_.Width() > 0 && dest_.Height() > 0; }
  void Map(double sx, double sy, double* x, double* y) const {
    *x = dest_.left + (sx - source_.left) * dest_.Width() / sw_;
    *y = dest_.top + (sy - source_.top) * dest_.Height() / sh_;
    if ((c_.angle & 0xFF) != 0) {
      const double dx = *x - cx_, dy = *y - cy_;
      *x = dx * std::cos(a_) - dy * std::sin(a_) + cx_;
      *y = dx * std::sin(a_) + dy * std::cos(a_) + cy_;
    }
  }

 private:
  const DrawCommand& c_;
  plat::GfxRect dest_, source_;
  int32_t sw_ = 0, sh_ = 0;
  double cx_ = 0, cy_ = 0, a_ = 0;
};

bool InRect(const plat::GfxRect& r, double x, double y) {
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}
bool OnScreen(double x, double y) {
  return x >= 0 && y >= 0 && x < W && y < H;
}

// The sides of a command's picture that show: along each side of the part of its source that its
// picture holds, the pixels that the command draws visibly where the screen goes on beyond the side
// (neither the screen's edge, nor another effect picture, nor `covered`, which is drawn over it).
std::string OpaqueSides(CMorvane& app, const DrawCommand& c, const std::vector<plat::GfxRect>& others,
                        const plat::GfxRect& covered) {
  const sample_test::KgSheet* sheet = sample_test::SheetOf(*app.GetTexture(c.slot));
  plat::GfxRect dest, source;
  if (sheet == nullptr || !PlaceCommand(c, true, &dest, &source)) return "";
  const Placed placed(c, dest, source);
  if (!placed.Valid()) return "";
  const int32_t l = std::max(source.left, 0), r = std::min(source.right, sheet->width);
  const int32_t t = std::max(source.top, 0), b = std::min(source.bottom, sheet->height);
  if (l >= r || t >= b) return "";
  const struct {
    const char* name;
    bool vertical;   // the side runs down the picture
    int32_t at;      // its source column or row
    double edge;     // its boundary in source coordinates
    double outward;  // +1 or -1 along the other axis
  } sides[4] = {{"left", true, l, double(l), -1},
                {"right", true, r - 1, double(r), 1},
                {"top", false, t, double(t), -1},
                {"bottom", false, b - 1, double(b), 1}};
  std::string shown;
  for (const auto& side : sides) {
    int points = 0, opaque = 0;
    const int32_t from = side.vertical ? t : l, to = side.vertical ? b : r;
    for (int32_t k = from; k < to; ++k) {
      const double along = k + 0.5;
      // The boundary point, and one a little way out: screen pixels just inside and just outside.
      double bx, by, fx, fy;
      if (side.vertical) {
        placed.Map(side.edge, along, &bx, &by);
        placed.Map(side.edge + side.outward, along, &fx, &fy);
      } else {
        placed.Map(along, side.edge, &bx, &by);
        placed.Map(along, side.edge + side.outward, &fx, &fy);
      }
      const double len = std::hypot(fx - bx, fy - by);
      if (len <= 0) continue;
      const double nx = (fx - bx) / len, ny = (fy - by) / len;
      const double ix = bx - 0.5 * nx, iy = by - 0.5 * ny, ox = bx + 1.5 * nx, oy = by + 1.5 * ny;
      if (!OnScreen(ix, iy) || !OnScreen(ox, oy) || InRect(covered, ix, iy) || InRect(covered, ox, oy)) continue;
      bool elsewhere = false;
      for (const plat::GfxRect& o : others) elsewhere = elsewhere || InRect(o, ox, oy);
      if (elsewhere) continue;
      ++points;
      const int32_t sx = side.vertical ? side.at : k, sy = side.vertical ? k : side.at;
      opaque += Shown(c, sheet->pixels[static_cast<size_t>(sy) * sheet->width + sx]) >= kShownAlpha;
    }
    if (opaque >= 8) {
      char text[200];
      std::snprintf(text, sizeof text, " %s side of (%d, %d)-(%d, %d) shows at %d of %d points;", side.name, dest.left,
                    dest.top, dest.right, dest.bottom, opaque, points);
      shown += text;
    }
  }
  return shown;
}

// The lowest screen row at or below the window's top where a cut-in's picture draws visibly over
// the window (-1: none).
int32_t IntoTheWindow(CMorvane& app, const DrawCommand& c, const plat::GfxRect& window) {
  if (window.Width() <= 0 || (c.angle & 0xFF) != 0) return -1;
  const sample_test::KgSheet* sheet = sample_test::SheetOf(*app.GetTexture(c.slot));
  plat::GfxRect dest, source;
  if (sheet == nullptr || !PlaceCommand(c, true, &dest, &source)) return -1;
  const Placed placed(c, dest, source);
  if (!placed.Valid()) return -1;
  int32_t lowest = -1;
  for (int32_t sy = std::max(source.top, 0); sy < std::min(source.bottom, sheet->height); ++sy) {
    for (int32_t sx = std::max(source.left, 0); sx < std::min(source.right, sheet->width); sx += 2) {
      double x, y;
      placed.Map(sx + 0.5, sy + 0.5, &x, &y);
      if (!InRect(window, x, y)) continue;
      if (Shown(c, sheet->pixels[static_cast<size_t>(sy) * sheet->width + sx]) >= 16) {
        lowest = std::max(lowest, static_cast<int32_t>(y));
      }
    }
  }
  return lowest;
}

// Looks at every frame it is given; what it finds is told once per scene and fault, with the
// first frame it was seen at and how many frames showed it.
class MotionWatch {
 public:
  explicit MotionWatch(GameDriver& g) : g_(g) {}
  ~MotionWatch() {
    for (const auto& [fault, seen] : found_) {
      ADD_FAILURE() << fault << ": first at frame " << seen.first << ", in " << seen.second << " frames";
    }
  }

  void Look() {
    ++frames;
    CMorvane& app = g_.App();
    const plat::GfxRect window_rect = ShownWindowRect(app);
    auto [pictures, rects] = PicturesDrawn(app, [](int, const DrawCommand& c) { return IsEffectPicture(c); });
    looked += !pictures.empty();
    // Every 15th frame with effect pictures, to look at the motion by eye.
    if (!pictures.empty() && ++shown_frames % 15 == 1) {
      std::string scene = g_.Scene();
      std::replace(scene.begin(), scene.end(), '/', '-');
      g_.Shot("motion-" + scene + "-frame-" + std::to_string(g_.frame()));
    }
    for (size_t n = 0; n < pictures.size(); ++n) {
      std::vector<plat::GfxRect> others = rects;
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(n));
      const auto& [list, c] = pictures[n];
      const std::string what =
          g_.Scene() + ": texture " + std::to_string(c.slot) + " (" + app.GetTexture(c.slot)->GetFileName() + ")";
      const std::string sides = OpaqueSides(app, c, others, list == kLowerDrawList ? window_rect : plat::GfxRect{});
      if (!sides.empty()) Found(what + " cut straight:" + sides, "edge");
      const bool cut_in =
          std::find(std::begin(kPortraitSlots), std::end(kPortraitSlots), c.slot) != std::end(kPortraitSlots) ||
          (c.slot == 13 && std::strcmp(app.GetTexture(c.slot)->GetFileName(), kBandPicture) == 0);
      const int32_t into = cut_in ? IntoTheWindow(app, c, window_rect) : -1;
      if (into >= 0) Found(what + " reaches into the message window", "window");
    }
  }

  int64_t frames = 0, looked = 0;

 private:
  void Found(const std::string& fault, const char* shot) {
    auto [it, added] = found_.try_emplace(fault, g_.frame(), 0);
    ++it->second.second;
    if (added) g_.Shot("motion-" + std::to_string(found_.size()) + "-" + shot);
  }

  GameDriver& g_;
  int64_t shown_frames = 0;
  std::map<std::string, std::pair<int64_t, int64_t>> found_;
};

void PlayLookingAtEveryFrame(const sample_test::Way& way) {
  SCOPED_TRACE(way.name);
  GameDriver g;
  MotionWatch watch(g);
  ASSERT_TRUE(sample_test::PlayWay(g, way, [&](const std::function<bool()>& done, const char* what) {
    return g.ReadEveryFrame([&] { watch.Look(); }, done, 20000, what);
  }));
  // The cut-ins, the stars and the petals were drawn on the way.
  EXPECT_GT(watch.looked, 100) << "of " << watch.frames << " frames";
}

TEST(SampleEffects, EveryFrameOfTheRiverRouteShowsNoEffectPicturesEdge) {
  PlayLookingAtEveryFrame(sample_test::ways::kUpRiverRiverAtNight);
}

TEST(SampleEffects, EveryFrameOfTheSleepySchoolRouteShowsNoEffectPicturesEdge) {
  PlayLookingAtEveryFrame(sample_test::ways::kAsleepSchoolHome);
}

TEST(SampleEffects, EveryFrameOfTheRooftopRouteShowsNoEffectPicturesEdge) {
  PlayLookingAtEveryFrame(sample_test::ways::kUpSchoolRooftop);
}

// The extra scenario: the ray, the glow, the light wheels, the rings and the iris.
TEST(SampleEffects, EveryFrameOfTheExtraScenarioShowsNoEffectPicturesEdge) {
  GameDriver g;
  MotionWatch watch(g);
  ASSERT_TRUE(g.StartExtraScenario());
  ASSERT_TRUE(
      g.ReadEveryFrame([&] { watch.Look(); }, [&] { return g.Stage() == GAMESTAGE_LOGO; }, 40000, "the logo after it"));
  EXPECT_GT(watch.looked, 100) << "of " << watch.frames << " frames";
}

}  // namespace
