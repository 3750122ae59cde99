// The configuration screen (stage 8): three pages (general, graphics, sound) of option buttons,
// sliders and the font chooser over the settings block. Changes take effect as they are made; OK
// keeps them, cancel puts the block back as it was on entry; leaving writes "system.dat".
#include "screens/config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "base/run_record.h"
#include "base/string_table.h"
#include "engine/app/morvane.h"
#include "engine/data/save_texts.h"
#include "engine/render/sprite_handles.h"
#include "platform/font/face_catalog.h"
#include "screens/screen_kit.h"
#include "screens/screen_texts.h"

namespace {

using screen_kit::ScreenPoint;

// Sub-states, kept in the stage record's slot for GAMESTAGE_CONFIG. The page states come in
// threes: PageState adds 100 per page, so running page 2 is 350.
enum ConfigSubState : int32_t {
  kSetUp = 0,
  // kClose turns into kLeave on the next step.
  kClose = 50,
  kOpenPage = 100,  // 100, 200, 300: open page 0, 1, 2
  // The first opening of a page; unlike kOpenPage, it has no earlier page context to pop.
  kFirstOpen = 110,
  kRunning = 150,   // 150, 250, 350
  kDragging = 160,  // 160, 260, 360
  kLeave = 900,
};
constexpr int32_t PageState(int32_t base, int32_t page) {
  return base + 100 * page;
}

// Ids 2 to 5 are the same on every page; each page's own controls start at 6.
enum ConfigId : int32_t { kTopTab = 2, kBottomTab = 3, kOk = 4, kCancel = 5 };

constexpr int32_t kChipTexture = 8;
constexpr char kChipPicture[] = "CFGChip.kg";
constexpr const char* kPageBackgrounds[3] = {"CFGGenB.bmp", "CFGGraB.bmp", "CFGSndB.bmp"};
constexpr const char* kPageMaps[3] = {"CFGGenM.hmp", "CFGGraM.hmp", "CFGSndM.hmp"};
constexpr char kContextName[] = "SysCFG";
constexpr char kHintFile[] = "hint.txt";
constexpr char kHintArchive[] = "data.fpk";

// The pages the two tabs open, by variant: (page, new variant) for the top tab, then the bottom.
struct TabTarget {
  int32_t page, variant;
};
// A variant names the page it is used on and, for each tab, the page that tab opens and the
// variant that page then takes. From variant 0 on page 0, the top tab opens page 1 as variant 1
// and the bottom tab opens page 2 as variant 5. The variant thus fixes which page sits on which
// tab.
struct TabVariant {
  int32_t page;
  TabTarget top, bottom;
};
constexpr TabVariant kTabVariants[6] = {
    {0, {1, 1}, {2, 5}}, {1, {0, 0}, {2, 2}}, {2, {0, 3}, {1, 1}},
    {0, {2, 2}, {1, 4}}, {1, {2, 5}, {0, 3}}, {2, {1, 4}, {0, 0}},
};

// The hit box is the size of the normal picture, placed at (x, y). The hover and pressed pictures
// are the normal one moved right by their steps. OK at (557,546) with picture {0,485,119,539} hits
// {557,546,676,600}, and its hover and pressed pictures both start at x 119.
ButtonDef MakeButton(int32_t id, int32_t x, int32_t y, const SpriteRect& normal, int32_t hover_dx, int32_t pressed_dx) {
  ButtonDef d{};
  d.id = id;
  d.hit = {x, y, x + normal.right - normal.left, y + normal.bottom - normal.top};
  d.chip[0] = d.chip[1] = d.chip[2] = kChipTexture;
  d.source[0] = normal;
  d.source[1] = {normal.left + hover_dx, normal.top, normal.right + hover_dx, normal.bottom};
  d.source[2] = {normal.left + pressed_dx, normal.top, normal.right + pressed_dx, normal.bottom};
  return d;
}

// ---- The controls every page has: the two tabs (each showing the page it opens), OK and cancel;
// and the font chooser's arrows on the graphics page.
struct FixedControl {
  int32_t id;
  ScreenPoint at;
  SpriteRect picture;
  int32_t hover_step;  // the hover and pressed pictures lie this far right of the normal one
};
// Tab pictures are 51-pixel squares stacked by page; page 1's is {744,241,795,292}.
constexpr SpriteRect TabPicture(int32_t page) {
  return {744, 190 + 51 * page, 795, 241 + 51 * page};
}
constexpr ScreenPoint kTopTabAt = {742, 7}, kBottomTabAt = {742, 56};
constexpr int32_t kTabHoverStep = 51;
constexpr FixedControl kOkCancel[] = {
    {kOk, {557, 546}, {0, 485, 119, 539}, 119},
    {kCancel, {678, 546}, {0, 539, 119, 593}, 119},
};
ButtonDef MakeButton(const FixedControl& c) {
  return MakeButton(c.id, c.at.x, c.at.y, c.picture, c.hover_step, c.hover_step);
}

// ---- Option groups: the selected option shows its lit picture, every other one is a button.
using Getter = int32_t (*)(const SettingsBlock&);
using Setter = void (*)(SettingsBlock&, int32_t);
// One setting shown as a row of options, which take the ids first_id to first_id+options-1 on
// their page. Ids repeat between pages, so every lookup also checks the page.
struct OptionGroup {
  int32_t page;
  int32_t first_id;
  int32_t options;
  std::array<ScreenPoint, 8> at;
  std::array<int32_t, 8> values;  // the setting's value of each option
  int32_t picture_top;            // two-option groups: the picture of option i at (0, picture_top + 29 i)
  Getter get;
  Setter set;
};
// The right-click group (id 18 on page 0) has 178 by 28 pictures from the top of the chip; every
// other group has 138 by 29 pictures from picture_top.
constexpr SpriteRect OptionPicture(const OptionGroup& g, int32_t i) {
  if (g.first_id == 18 && g.page == 0) return {0, 28 * i, 178, 28 * i + 28};  // right-click functions
  return {0, g.picture_top + 29 * i, 138, g.picture_top + 29 * i + 29};
}
int32_t OptionHoverStep(const OptionGroup& g) {
  return g.first_id == 18 && g.page == 0 ? 178 : 138;
}
// The lit picture lies three picture widths right of the normal one: 534 is 3×178 and 414 is
// 3×138.
SpriteRect LitPicture(const OptionGroup& g, int32_t i) {
  const SpriteRect n = OptionPicture(g, i);
  const int32_t dx = g.first_id == 18 && g.page == 0 ? 534 : 414;
  return {n.left + dx, n.top, n.right + dx, n.bottom};
}

// Each FIELD gives the group a capture-less getter and setter, which convert to the Getter and
// Setter pointers; the setter casts to the field's own type.
#define FIELD(name)                                         \
  [](const SettingsBlock& s) -> int32_t { return s.name; }, \
      [](SettingsBlock& s, int32_t v) { s.name = static_cast<decltype(s.name)>(v); }

// values maps each option to the value it sets: the read_text_coloured group gives its first
// option the value 1 and its second 0.
const OptionGroup kGroups[] = {
    {0, 8, 2, {{{570, 129}, {662, 129}}}, {0, 1}, 224, FIELD(quick_save_unasked)},
    {0, 6, 2, {{{570, 197}, {662, 197}}}, {0, 1}, 340, FIELD(skip_unread)},
    {0, 10, 2, {{{570, 265}, {662, 265}}}, {1, 0}, 224, FIELD(read_text_coloured)},
    {0, 12, 2, {{{164, 129}, {256, 129}}}, {1, 0}, 224, FIELD(calendar_shown)},
    {0, 16, 2, {{{164, 197}, {256, 197}}}, {1, 0}, 282, FIELD(modes_survive_choice)},
    {0,
     18,
     8,
     {{{211, 264}, {211, 295}, {211, 326}, {211, 357}, {211, 388}, {211, 419}, {211, 450}, {211, 481}}},
     {0, 1, 2, 3, 4, 5, 6, 7},
     0,
     FIELD(right_click_function)},
    {1, 6, 3, {{{349, 128}, {496, 128}, {643, 128}}}, {0, 1, 2}, 398, FIELD(screen_mode)},
    {1, 9, 2, {{{485, 198}, {632, 198}}}, {1, 0}, 224, FIELD(antialiased_fonts)},
    {1, 11, 2, {{{485, 267}, {632, 267}}}, {0, 1}, 224, FIELD(effects_off)},
    {1, 13, 2, {{{485, 336}, {632, 336}}}, {0, 1}, 224, FIELD(effects_cut_while_skipping)},
    {2, 10, 2, {{{164, 129}, {256, 129}}}, {1, 0}, 224, FIELD(voice_stops_on_page)},
};
#undef FIELD

// ---- The sound page's on/off toggles and sample buttons.
constexpr SpriteRect kToggleOn = {712, 64, 764, 108};
constexpr SpriteRect kToggleOff = {868, 64, 920, 108};
constexpr SpriteRect kSample = {920, 36, 946, 62};
constexpr int32_t kMusicToggle = 6, kEffectToggle = 7, kVoiceToggle = 8, kEffectSample = 9;
constexpr int32_t kFirstVoiceToggle = 12, kFirstVoiceSample = 27;
constexpr int32_t kVoiceToggles = 12, kVoiceSamples = 11;
// The character number passed to PlayVoice for sample button k, together with voice kSampleVoice.
constexpr int32_t kSampleCharacters[kVoiceSamples] = {2, 4, 6, 7, 5, 8, 12, 9, 10, 13, 11};
constexpr int32_t kSampleVoice = 9003;
constexpr int32_t kSampleHoverStep = 26;
constexpr FixedControl kEffectSampleButton = {kEffectSample, {751, 136}, kSample, kSampleHoverStep};
// The three main toggles: where each is and the setting that mutes it.
struct SoundToggle {
  int32_t id;
  ScreenPoint at;
  uint8_t SettingsBlock::*muted;
};
constexpr SoundToggle kSoundToggles[] = {
    {kMusicToggle, {300, 178}, &SettingsBlock::music_muted},
    {kEffectToggle, {706, 118}, &SettingsBlock::effects_muted},
    {kVoiceToggle, {706, 178}, &SettingsBlock::voices_muted},
};
// The on and off pictures each carry their own hover and pressed offsets.
ButtonDef ToggleButton(int32_t id, ScreenPoint at, bool on) {
  return on ? MakeButton(id, at.x, at.y, kToggleOn, 208, 260) : MakeButton(id, at.x, at.y, kToggleOff, -104, -52);
}
// Two columns of six, 46 pixels apart: k 7 is at (706, 284).
ScreenPoint VoiceToggleAt(int32_t k) {
  return k < 6 ? ScreenPoint{300, 238 + 46 * k} : ScreenPoint{706, 238 + 46 * (k - 6)};
}
ScreenPoint VoiceSampleAt(int32_t k) {
  return k < 6 ? ScreenPoint{345, 256 + 46 * k} : ScreenPoint{751, 256 + 46 * (k - 6)};
}

// ---- The font chooser.
constexpr int32_t kPreviousFace = 15, kNextFace = 16;
constexpr FixedControl kFaceArrows[] = {
    {kPreviousFace, {292, 473}, {712, 108, 764, 149}, 52},
    {kNextFace, {721, 473}, {712, 149, 764, 190}, 52},
};
constexpr ScreenPoint kFaceNameAt = {353, 483};
constexpr int32_t kFaceNameFont = 5;

// ---- Sliders.
constexpr int32_t kSliderCount = 21;
// Sliders 0 to 2 are 280 wide and 51 tall, and 3 to 17 are 200 wide and 43 tall. The last three
// are empty, and HitSlider turns them away by their zero right edge.
constexpr SpriteRect kSliderRects[kSliderCount] = {
    {463, 358, 743, 409},
    {463, 465, 743, 516},
    {463, 396, 743, 447},
    {97, 181, 297, 224},
    {503, 121, 703, 164},
    {503, 181, 703, 224},
    {97, 241, 297, 284},
    {97, 287, 297, 330},
    {97, 333, 297, 376},
    {97, 379, 297, 422},
    {97, 425, 297, 468},
    {97, 471, 297, 514},
    {503, 241, 703, 284},
    {503, 287, 703, 330},
    {503, 333, 703, 376},
    {503, 379, 703, 422},
    {503, 425, 703, 468},
    {503, 471, 703, 514},
    {},
    {},
    {},
};
// The knob is centred on the offset; the bar starts a little left of and below the track's corner.
constexpr int32_t kKnobHalfWidth = 9;
constexpr ScreenPoint kBarOffset = {-4, 11};
// The first three sliders use a knob as tall as their track, the rest a shorter one; the held and
// normal pictures sit side by side.
SpriteRect KnobPicture(int32_t s, bool held) {
  if (s <= 2) return held ? SpriteRect{886, 137, 904, 188} : SpriteRect{868, 137, 886, 188};
  return held ? SpriteRect{922, 137, 940, 180} : SpriteRect{904, 137, 922, 180};
}
// The bar is cut w pixels wide from the left of its row, so it grows with the offset.
SpriteRect BarPicture(int32_t s, int32_t w) {
  return s <= 2 ? SpriteRect{712, 0, 712 + w, 36} : SpriteRect{712, 36, 712 + w, 64};
}
// The sliders of each page: first and one past the last.
constexpr int32_t kPageSliders[3][2] = {{0, 2}, {2, 3}, {3, 18}};
// kPageSliders lists the sliders drawn on a page and kPageHitSliders those tested for a press; on
// page 2 the tested range goes on through the empty rects 18 to 20.
constexpr int32_t kPageHitSliders[3][2] = {{0, 2}, {2, 3}, {3, 21}};

// ---- Keyboard points per page.
constexpr ScreenPoint kPoints0[] = {{567, 556}, {688, 556}, {752, 17},  {752, 66},  {244, 139}, {336, 139},
                                    {244, 207}, {336, 207}, {650, 139}, {742, 139}, {650, 207}, {742, 207},
                                    {650, 275}, {742, 275}, {221, 274}, {221, 305}, {221, 336}, {221, 367},
                                    {221, 398}, {221, 429}, {221, 460}, {221, 491}};
constexpr ScreenPoint kPoints1[] = {{567, 556}, {688, 556}, {752, 17},  {752, 66},  {359, 138},
                                    {506, 138}, {653, 138}, {565, 208}, {712, 208}, {565, 277},
                                    {712, 277}, {565, 346}, {712, 346}, {303, 483}, {731, 483}};
constexpr ScreenPoint kPoints2[] = {{567, 556}, {688, 556}, {752, 17},  {752, 66},  {244, 139}, {336, 139}, {330, 208},
                                    {736, 148}, {736, 208}, {330, 268}, {330, 314}, {330, 360}, {330, 406}, {330, 452},
                                    {330, 498}, {736, 268}, {736, 314}, {736, 360}, {736, 406}, {736, 452}, {736, 498},
                                    {761, 146}, {355, 266}, {355, 312}, {355, 358}, {355, 404}, {355, 450}, {355, 496},
                                    {761, 266}, {761, 312}, {761, 358}, {761, 404}, {761, 450}, {761, 496}};
// Keyboard points per page. Each list starts with OK, cancel and the two tabs, each point ten
// pixels inside its control.
constexpr std::span<const ScreenPoint> kPagePoints[3] = {kPoints0, kPoints1, kPoints2};

// ---- Hints.
const char* HintKey(int32_t page, int32_t id) {
  // Ids 1 to 5 have the same key on every page; the other keys depend on the page, and an id with
  // no key gets an empty key.
  if (id >= 1 && id <= 3) return "cfgChangeMode";
  if (id == 4) return "cfgOk";
  if (id == 5) return "cfgCancel";
  switch (page) {
    case 0:
      if (id == 6 || id == 7) return "cfgGenSkip";
      if (id == 8 || id == 9) return "cfgGenConfirm";
      if (id == 10 || id == 11) return "cfgGenColor";
      if (id == 12 || id == 13) return "cfgGenShowDate";
      if (id == 16 || id == 17) return "cfgGenSelAuto";
      if (id >= 18 && id <= 25) return "cfgGenRButton";
      break;
    case 1:
      if (id >= 6 && id <= 8) return "cfgGraMode";
      if (id == 9 || id == 10) return "cfgGraAnti";
      if (id == 11 || id == 12) return "cfgGraFx";
      if (id == 13 || id == 14) return "cfgGraSkipFx";
      if (id == 15 || id == 16) return "cfgGraFont";
      break;
    case 2:
      if (id == 6) return "cfgSndBGM";
      if (id == 7 || id == 9) return "cfgSndSE";
      if (id == 8) return "cfgSndCV";
      if (id == 10 || id == 11) return "cfgSndCVCancel";
      if (id >= 12 && id <= 41) return "cfgSndChara";
      break;
    default:
      break;
  }
  return "";
}
constexpr ScreenPoint kHintAt[2] = {{23, 557}, {23, 573}};
constexpr int32_t kHintFont = 1;

// Handles: font name, 21 knobs (bank 1), 21 bars (bank 0), 4 hint lines (bank 1), 6 value pictures (bank 0).
constexpr int32_t kFaceNameHandle = 0;
constexpr int32_t kKnobHandle = 1;
constexpr int32_t kBarHandle = kKnobHandle + kSliderCount;
constexpr int32_t kHintHandle = kBarHandle + kSliderCount;
constexpr int32_t kValueHandle = kHintHandle + 4;
constexpr int32_t kValueCount = 6;
constexpr int32_t kConfigHandleCount = kValueHandle + kValueCount;

// State of one visit to the screen. SetUp resets it, and Leave drops the font lists and hints.
struct ConfigScreenData {
  int32_t page = 0;
  bool keep = false;
  // The slider being dragged, or -1; while it is set no other slider can be taken.
  int32_t held_slider = -1;
  std::vector<CQVString> fonts;
  std::vector<CQVString> shown_fonts;  // the name each face is shown by, in step with fonts
  // Index into fonts of the face shown and applied, or -1 when there are no fonts.
  int32_t selected_font = -1;
  int32_t default_font = -1;
  // Index into kTabVariants; the tabs change it along with the page.
  int32_t variant = 0;
  // The settings as they were on entry, put back by Leave on cancel.
  SettingsBlock copy{};
  // The window flag on entry, restored together with the screen mode on cancel.
  bool saved_window = true;
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kConfigHandleCount};
  // One a page, so a page opened again has its cursor where it was left.
  screen_kit::KeyboardCursor cursors[3];
  // Hover id at the last hint update. Starting at -1, a first hover on any control shows its hint.
  int32_t last_hover = -1;
  // The voice sample played last, or -1; slider 5 passes it to SetVoiceVolume.
  int32_t voice_sample = -1;
  CStringTable hints;
};

class ConfigScreen {
 public:
  static ConfigScreen& Get() { return RunRecord<ConfigScreen>(); }
  ConfigScreenData& Data() { return c_; }
  void Step(CMorvane& app);

  void PushContext(CMorvane& app, int32_t page, int32_t variant);
  void UpdateButton(CMorvane& app, int32_t page, int32_t id);
  // The six value pictures (bank 0): marked empty without freeing / freed and marked empty.
  void ResetValueHandles();
  void FreeValueSprites();
  int32_t SliderWidth(CMorvane& app, int32_t slider);
  void ShowSliders(CMorvane& app);
  void FreeSliders();
  void SetSlider(CMorvane& app, int32_t slider, int32_t x);
  bool HitSlider(CMorvane& app, int32_t slider);
  void FreeHintSprites();

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void OpenPage(CMorvane& app, int32_t& sub_state);
  void Running(CMorvane& app, int32_t& sub_state);
  void Dragging(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);
  // The action of a click on the current page; false when the id is none of the page's controls.
  bool Action(CMorvane& app, int32_t id, int32_t& sub_state);
  bool OptionAction(CMorvane& app, int32_t id);
  bool SoundAction(CMorvane& app, int32_t id);
  void ShowConfigHint(CMorvane& app, int32_t id);
  void PlaceSlider(CMorvane& app, int32_t slider, int32_t offset, bool held);
  void ShowFaceName(CMorvane& app);
  void ApplyFace(CMorvane& app);

  ConfigScreenData c_;
};

}  // namespace

// Long sliders 0..2 run from 0 to 280 pixels, short ones from 0 to 200.
int32_t ClampSliderOffset(int32_t offset, bool short_slider) {
  return std::clamp(offset, 0, short_slider ? 200 : 280);
}

// Returns the number of faces offered. selected_font ends on the face named by current_face, else
// on the default face, else on the first.
int32_t EnumConfigFonts(const char* current_face) {
  ConfigScreenData& c = ConfigScreen::Get().Data();
  c.fonts.clear();
  c.shown_fonts.clear();
  c.selected_font = c.default_font = -1;
  const std::string current = current_face != nullptr ? current_face : "";
  // Without regard to case, for the ASCII letters of the names.
  auto same = [](const std::string& a, const char* b) {
    const std::string other = b;
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
             const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
             return lower(x) == lower(y);
           });
  };
  // Several names can lead to one installed face (the system names the settings hold stand for
  // the faces installed here): each face is offered once, under the name the settings hold when
  // it is one of them, else under the default face's name, else under its first; and shown by its
  // own name, so the player reads the name of the face the text is drawn with.
  std::vector<std::pair<std::string, int>> faces_seen;  // file and index of each offered face
  for (const std::string& face : plat::EnumerateFixedPitchFaces()) {
    // Names that are empty or begin with '@' or '$' are skipped.
    if (face.empty() || face[0] == '@' || face[0] == '$') continue;
    plat::FaceMatch match;
    // A name whose face the lookup substitutes counts as not found. Such names are always offered
    // separately, recorded with an empty file and index -1.
    const bool found = plat::FindFace(face, &match) && !match.substituted;
    const auto seen = found ? std::find(faces_seen.begin(), faces_seen.end(), std::make_pair(match.file, match.index))
                            : faces_seen.end();
    if (seen != faces_seen.end()) {
      const size_t at = static_cast<size_t>(seen - faces_seen.begin());
      const std::string held = c.fonts[at].GetString();
      // A later name for a face already offered replaces the held name when it matches the current
      // face and the held one does not, or when it is the default face and the held name is not
      // the current one. With A held and B current for one face, B takes the slot, and the default
      // cannot displace it afterwards.
      const bool better = (same(face, current.c_str()) && !same(held, current.c_str())) ||
                          (same(face, save_texts::kDefaultFontFace) && !same(held, current.c_str()));
      if (better) c.fonts[at] = CQVString(face.c_str());
      continue;
    }
    faces_seen.emplace_back(found ? match.file : std::string(), found ? match.index : -1);
    c.fonts.emplace_back(face.c_str());
    // The displayed name is the face's own name from the lookup when it has one, else the
    // enumerated name.
    c.shown_fonts.emplace_back(found && !match.name.empty() ? match.name.c_str() : face.c_str());
  }
  for (size_t i = 0; i < c.fonts.size(); ++i) {
    const std::string face = c.fonts[i].GetString();
    const int32_t index = static_cast<int32_t>(i);
    // Only the first match counts for each index.
    if (c.selected_font == -1 && same(face, current.c_str())) c.selected_font = index;
    if (c.default_font == -1 && same(face, save_texts::kDefaultFontFace)) c.default_font = index;
  }
  if (!c.fonts.empty() && c.selected_font == -1) c.selected_font = c.default_font != -1 ? c.default_font : 0;
  return static_cast<int32_t>(c.fonts.size());
}

bool LoadConfigHints() {
  ConfigScreenData& c = ConfigScreen::Get().Data();
  c.hints.Clear();
  CFPK archive;
  // Hints are cleared first, so a failure opening data.fpk or hint.txt, a negative size or a short
  // read returns false with no hints; an empty file parses an empty text.
  if (!archive.Create(kHintArchive) || !archive.Open(kHintFile)) return false;
  const int32_t size = archive.GetFileSize();
  if (size < 0) return false;
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && archive.Read(text.data(), size) != size) return false;
  c.hints.Parse(CQVString(text.c_str()));
  return true;
}

void FreeConfigHintSprites() {
  ConfigScreen::Get().FreeHintSprites();
}

void ConfigScreen::FreeHintSprites() {
  // ShowConfigHint allocates only the first two of these four handles.
  for (int32_t i = 0; i < 4; ++i) c_.handles.Free(kHintHandle + i);
}

void ConfigScreen::ShowConfigHint(CMorvane& app, int32_t id) {
  ConfigScreenData& c = c_;
  // Old hint lines are freed first; -1 (nothing hovered) just clears them.
  FreeHintSprites();
  if (id == -1) return;
  // An id outside 0..49 is looked up as id 0.
  if (id < 0 || id > 49) id = 0;
  const std::string text = c.hints.Get(CQVString(HintKey(c.page, id)));
  if (text.empty()) return;
  // A '$' splits the hint into two lines; without one, the whole text is the first line and the
  // second is empty.
  const size_t split = text.find('$');
  const std::string lines[2] = {text.substr(0, split), split == std::string::npos ? "" : text.substr(split + 1)};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t index = c.handles.Alloc(kHintHandle + i, 1);
    if (index == -1) continue;
    app.SetSpriteText(1, index, kHintFont, kHintAt[i].x, kHintAt[i].y, lines[i].c_str());
    SpriteSlot* s = c.handles.Get(kHintHandle + i);
    // Both the tint and its end value are zeroed on every channel of each line.
    s->tint_red = s->tint_green = s->tint_blue = 0;
    s->tint_red_end = s->tint_green_end = s->tint_blue_end = 0;
  }
}

void ConfigScreen::ResetValueHandles() {
  ConfigScreenData& c = c_;
  for (int32_t i = 0; i < kValueCount; ++i) c.handles.Forget(kValueHandle + i, 0);
}

void ConfigScreen::FreeValueSprites() {
  ConfigScreenData& c = c_;
  for (int32_t i = 0; i < kValueCount; ++i) c.handles.Free(kValueHandle + i);
}

// Turns a setting into a knob offset in pixels, the inverse of SetSlider. auto_wait and text_speed
// run backwards: auto_wait 150 gives 280 - 140 = 140, and text_speed 15 also gives 140. Volumes
// 0..100 map to 0..200.
int32_t ConfigScreen::SliderWidth(CMorvane& app, int32_t s) {
  const SettingsBlock& b = app.Scenario().settings;
  switch (s) {
    case 0:
      return 280 - b.auto_wait * 280 / 300;
    case 1:
      return 280 - b.text_speed * 280 / 30;
    case 2:
      return b.window_opacity * 280 / 100;
    case 3:
      return 2 * b.music_volume;
    case 4:
      return 2 * b.effect_volume;
    case 5:
      return 2 * b.voice_volume;
    default:
      return s >= 6 && s <= 20 ? 2 * b.character_voice_volume[s - 6] : 0;
  }
}

// w is the knob's offset from the track's left edge. The knob goes in bank 1, centred on it; the
// bar goes in bank 0 and is freed at width 0 or below.
void ConfigScreen::PlaceSlider(CMorvane& app, int32_t s, int32_t w, bool held) {
  ConfigScreenData& c = c_;
  const SpriteRect& r = kSliderRects[s];
  const SpriteRect knob = KnobPicture(s, held);
  if (c.handles.Alloc(kKnobHandle + s, 1) != -1) {
    app.SetSpriteImage(1, c.handles.Index(kKnobHandle + s), kChipTexture, r.left + w - kKnobHalfWidth, r.top, &knob);
  }
  const SpriteRect bar = BarPicture(s, w);
  if (w > 0 && c.handles.Alloc(kBarHandle + s, 0) != -1) {
    app.SetSpriteImage(0, c.handles.Index(kBarHandle + s), kChipTexture, r.left + kBarOffset.x, r.top + kBarOffset.y,
                       &bar);
  } else if (w <= 0) {
    c.handles.Free(kBarHandle + s);
  }
}

void ConfigScreen::FreeSliders() {
  ConfigScreenData& c = c_;
  for (int32_t s = 0; s < kSliderCount; ++s) {
    c.handles.Free(kKnobHandle + s);
    c.handles.Free(kBarHandle + s);
  }
}

void ConfigScreen::ShowSliders(CMorvane& app) {
  ConfigScreenData& c = c_;
  // Every slider is freed first, so those of a page left behind disappear.
  FreeSliders();
  for (int32_t s = kPageSliders[c.page][0]; s < kPageSliders[c.page][1]; ++s) {
    PlaceSlider(app, s, SliderWidth(app, s), false);
  }
}

// x is in game coordinates. The offset is clamped, turned into the setting and applied at once,
// and the knob is drawn as held. On slider 4 (left 503), x 603 gives offset 100 and effect volume
// 50; on slider 1, offset 140 gives text speed (8400-4200)/280 = 15.
void ConfigScreen::SetSlider(CMorvane& app, int32_t s, int32_t x) {
  if (s < 0 || s >= kSliderCount) return;
  ConfigScreenData& c = c_;
  const int32_t w = ClampSliderOffset(x - kSliderRects[s].left, s > 2);
  SettingsBlock& b = app.Scenario().settings;
  switch (s) {
    case 0:
      b.auto_wait = (280 - w) * 300 / 280;
      break;
    case 1:
      b.text_speed = (8400 - 30 * w) / 280;
      break;
    case 2:
      b.window_opacity = w * 100 / 280;
      break;
    case 3:
      b.music_volume = w * 100 / 200;
      app.SetBGMVolume(b.music_volume);
      break;
    case 4:
      b.effect_volume = w * 100 / 200;
      app.SetSystemSEVolume(b.effect_volume);
      break;
    case 5:
      b.voice_volume = w * 100 / 200;
      app.SetVoiceVolume(b.voice_volume, c.voice_sample);
      break;
    default:
      // Sliders 6 and up set one character's volume; SetVoiceVolume gets the overall voice volume
      // and the character's index.
      b.character_voice_volume[s - 6] = w * 100 / 200;
      app.SetVoiceVolume(b.voice_volume, s - 6);
      break;
  }
  // The interpreter reads its copy of the reading settings: it follows at once.
  app.ApplyReadingSettings();
  PlaceSlider(app, s, w, true);
}

// The hit area reaches half a knob beyond each end, so a knob at 0 or at full can be grabbed.
// Returns whether the pointer is over the slider even when no drag starts. A drag starts only on a
// fresh press while no slider is held.
bool ConfigScreen::HitSlider(CMorvane& app, int32_t s) {
  ConfigScreenData& c = c_;
  const SpriteRect& r = kSliderRects[s];
  if (r.right == 0) return false;
  const plat::Point client = app.Input().mouse.GetCursorPoint();
  const plat::GfxPoint p = app.Graphics().d3d.ClientToGame(client.x, client.y);
  const bool over = p.x > r.left - kKnobHalfWidth && p.x < r.right + kKnobHalfWidth && p.y >= r.top && p.y < r.bottom;
  if (over && c.held_slider == -1 && app.IsPressed(kInputMouse0)) {
    c.held_slider = s;
    PlaceSlider(app, s, SliderWidth(app, s), true);
    screen_kit::HoldPointer(app, true);
  }
  return over;
}

void ConfigScreen::ShowFaceName(CMorvane& app) {
  ConfigScreenData& c = c_;
  c.handles.Free(kFaceNameHandle);
  // Nothing is shown when selected_font is out of range.
  if (c.selected_font < 0 || c.selected_font >= static_cast<int32_t>(c.fonts.size())) return;
  const int32_t index = c.handles.Alloc(kFaceNameHandle, 1);
  if (index != -1)
    app.SetSpriteText(1, index, kFaceNameFont, kFaceNameAt.x, kFaceNameAt.y,
                      c.shown_fonts[static_cast<size_t>(c.selected_font)].GetString());
}

// Builds a page's context from the page map: the two tabs showing the pages they open under the
// variant, OK and cancel, the page's options and the page's own controls. Pages outside 0..2 are
// refused.
void ConfigScreen::PushContext(CMorvane& app, int32_t page, int32_t variant) {
  if (page < 0 || page > 2) return;
  ConfigScreenData& c = c_;
  // The last page's lit pictures are freed before new ones are made.
  FreeValueSprites();
  app.Ui().button_manager.Push(kContextName);
  app.Ui().button_manager.Load(kPageMaps[page], kButtonMapArchive);
  const TabVariant& v = kTabVariants[std::clamp(variant, 0, 5)];
  app.AddButtonDef(MakeButton({kTopTab, kTopTabAt, TabPicture(v.top.page), kTabHoverStep}));
  app.AddButtonDef(MakeButton({kBottomTab, kBottomTabAt, TabPicture(v.bottom.page), kTabHoverStep}));
  for (const FixedControl& control : kOkCancel) app.AddButtonDef(MakeButton(control));
  int32_t value = 0;
  // The option holding the setting's value is drawn lit in bank 0 and is not a button, so it
  // cannot be clicked again. Each group takes the next value handle, and page 0's six groups use
  // all six. A setting that matches no option leaves every option a button.
  for (const OptionGroup& g : kGroups) {
    if (g.page != page) continue;
    const int32_t current = g.get(app.Scenario().settings);
    for (int32_t i = 0; i < g.options; ++i) {
      if (g.values[i] == current) {
        const SpriteRect lit = LitPicture(g, i);
        if (c.handles.Alloc(kValueHandle + value, 0) != -1) {
          app.SetSpriteImage(0, c.handles.Index(kValueHandle + value), kChipTexture, g.at[i].x, g.at[i].y, &lit);
        }
      } else {
        const int32_t step = OptionHoverStep(g);
        app.AddButtonDef(MakeButton(g.first_id + i, g.at[i].x, g.at[i].y, OptionPicture(g, i), step, step));
      }
    }
    ++value;
  }
  if (page == 1) {
    for (const FixedControl& control : kFaceArrows) app.AddButtonDef(MakeButton(control));
  } else if (page == 2) {
    const SettingsBlock& settings = app.Scenario().settings;
    // A toggle shows as on while its muted flag is clear.
    for (const SoundToggle& t : kSoundToggles) app.AddButtonDef(ToggleButton(t.id, t.at, settings.*t.muted == 0));
    app.AddButtonDef(MakeButton(kEffectSampleButton));
    for (int32_t k = 0; k < kVoiceToggles; ++k) {
      app.AddButtonDef(ToggleButton(kFirstVoiceToggle + k, VoiceToggleAt(k), settings.voice_off[k] == 0));
    }
    for (int32_t k = 0; k < kVoiceSamples; ++k) {
      const ScreenPoint at = VoiceSampleAt(k);
      app.AddButtonDef(MakeButton({kFirstVoiceSample + k, at, kSample, kSampleHoverStep}));
    }
  }
}

// One control's value changed: the page's buttons and lit pictures are made again from the settings.
void ConfigScreen::UpdateButton(CMorvane& app, int32_t page, int32_t) {
  // The page's context is popped and pushed again, so every lit picture and toggle follows the
  // settings just changed.
  ConfigScreenData& c = c_;
  app.Ui().button_manager.Pop();
  PushContext(app, page, c.variant);
  app.Ui().button_manager.SetEnable(true);
}

void ConfigScreen::ApplyFace(CMorvane& app) {
  ConfigScreenData& c = c_;
  // Out-of-range selections change nothing.
  if (c.selected_font < 0 || c.selected_font >= static_cast<int32_t>(c.fonts.size())) return;
  app.SetFontName(c.fonts[c.selected_font].GetString(), true);
}

bool ConfigScreen::Action(CMorvane& app, int32_t id, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  switch (id) {
    // OK sets keep and cancel clears it; Leave uses keep to decide whether to restore the copy.
    case kOk:
      app.PlaySystemSE(0);
      c.keep = true;
      sub_state = kLeave;
      return true;
    case kCancel:
      app.PlaySystemSE(1);
      c.keep = false;
      sub_state = kLeave;
      return true;
    case kTopTab:
    case kBottomTab: {
      app.PlaySystemSE(0);
      FreeHintSprites();
      // The face name exists only on page 1.
      if (c.page == 1) c.handles.Free(kFaceNameHandle);
      const TabVariant& v = kTabVariants[std::clamp(c.variant, 0, 5)];
      const TabTarget t = id == kTopTab ? v.top : v.bottom;
      c.page = t.page;
      c.variant = t.variant;
      // The page opens through kOpenPage, which first pops the current page's context.
      sub_state = PageState(kOpenPage, t.page);
      return true;
    }
    default:
      break;
  }
  // Option groups are tried first; the face arrows only on page 1, and the sound controls only on
  // page 2.
  if (OptionAction(app, id)) return true;
  if (c.page == 1 && (id == kPreviousFace || id == kNextFace)) {
    const int32_t n = static_cast<int32_t>(c.fonts.size());
    // With fewer than two faces the arrows do nothing, though the click still counts as handled.
    if (n < 2) return true;
    // The arrows wrap: with four faces, previous from 0 gives 3 and next from 3 gives 0.
    c.selected_font = id == kPreviousFace ? (c.selected_font <= 0 ? n - 1 : c.selected_font - 1)
                                          : (c.selected_font + 1 >= n ? 0 : c.selected_font + 1);
    ShowFaceName(app);
    ApplyFace(app);
    return true;
  }
  if (c.page != 2) return false;
  return SoundAction(app, id);
}

// A click on an option of one of the page's groups.
bool ConfigScreen::OptionAction(CMorvane& app, int32_t id) {
  ConfigScreenData& c = c_;
  for (const OptionGroup& g : kGroups) {
    if (g.page != c.page || id < g.first_id || id >= g.first_id + g.options) continue;
    const int32_t option = id - g.first_id;
    app.PlaySystemSE(0);
    if (g.page == 1 && g.first_id == 6) {
      // Screen modes: 0 window, 1 full screen, 2 stretched window; one not available changes nothing.
      const bool windowed = option != 1;
      if (windowed ? !app.Scenario().ini_config.windowed_mode_available
                   : !app.Scenario().ini_config.fullscreen_mode_available)
        return true;
      app.Scenario().ini_config.window = windowed;
      // Full screen leaves stretched_window as it was; the two window modes set it to 0 or 1.
      if (option != 1) app.Scenario().settings.stretched_window = option == 2 ? 1 : 0;
      app.Scenario().settings.screen_mode = option;
      app.ChangeScreenMode(windowed, app.Scenario().settings.stretched_window != 0, -1, false);
    } else {
      g.set(app.Scenario().settings, g.values[option]);
    }
    // The smoothing group (id 9 on page 1) remakes the fonts with the new setting.
    if (g.page == 1 && g.first_id == 9) ApplyFace(app);
    app.ApplyReadingSettings();
    // Rebuilding the context moves the lit picture to the option just chosen.
    UpdateButton(app, c.page, id);
    return true;
  }
  return false;
}

// A click on a toggle or a sample button of the sound page.
bool ConfigScreen::SoundAction(CMorvane& app, int32_t id) {
  ConfigScreenData& c = c_;
  if (id == kMusicToggle || id == kEffectToggle || id == kVoiceToggle ||
      (id >= kFirstVoiceToggle && id < kFirstVoiceToggle + kVoiceToggles)) {
    app.PlaySystemSE(0);
    if (id == kMusicToggle) {
      app.Scenario().settings.music_muted = app.Scenario().settings.music_muted != 0 ? 0 : 1;
      // The stage's music is played again once the flag has flipped.
      app.PlayBGM(app.Stages().stage_record.music);
    } else if (id == kEffectToggle) {
      app.Scenario().settings.effects_muted = app.Scenario().settings.effects_muted != 0 ? 0 : 1;
      // Muting effects also stops the effects now playing.
      if (app.Scenario().settings.effects_muted != 0) app.StopSE();
    } else if (id == kVoiceToggle) {
      app.Scenario().settings.voices_muted = app.Scenario().settings.voices_muted != 0 ? 0 : 1;
    } else {
      uint8_t& off = app.Scenario().settings.voice_off[id - kFirstVoiceToggle];
      off = off != 0 ? 0 : 1;
    }
    app.ApplyReadingSettings();
    UpdateButton(app, c.page, id);
    return true;
  }
  if (id == kEffectSample) {
    app.PlaySystemSE(5);
    return true;
  }
  if (id >= kFirstVoiceSample && id < kFirstVoiceSample + kVoiceSamples) {
    const int32_t k = id - kFirstVoiceSample;
    app.PlayVoice(kSampleCharacters[k], kSampleVoice);
    // Remembered so the voice-volume slider acts on the sample last heard.
    c.voice_sample = k;
    return true;
  }
  return false;
}

void ConfigScreen::Running(CMorvane& app, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  int32_t id = app.UpdateButtons();
  const int32_t hover = app.Ui().button_manager.GetHoverId();
  // The hint changes only when the hovered id does.
  if (hover != c.last_hover) {
    c.last_hover = hover;
    ShowConfigHint(app, hover);
  }
  // Right-click or the cancel key acts as the cancel button.
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) id = kCancel;
  c.cursors[c.page].Update(app, kPagePoints[c.page]);
  // The boss key pushes its stage and skips the frame's actions.
  if (app.IsPressed(INPUT_BOSS)) {
    app.PushStage(GAMESTAGE_BOSS);
    return;
  }
  if (id != -1 && Action(app, id, sub_state)) return;
  // Sliders are tried only when no button was acted on; the first slider pressed begins the drag.
  for (int32_t s = kPageHitSliders[c.page][0]; s < kPageHitSliders[c.page][1]; ++s) {
    HitSlider(app, s);
    if (c.held_slider != -1) {
      sub_state = PageState(kDragging, c.page);
      return;
    }
  }
}

void ConfigScreen::OpenPage(CMorvane& app, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  PushContext(app, c.page, c.variant);
  app.Ui().button_manager.SetEnable(true);
  ShowSliders(app);
  // The page's background goes into surface 0.
  app.LoadSurface(kPageBackgrounds[c.page], 0, nullptr);
  c.held_slider = -1;
  if (c.page == 1) ShowFaceName(app);
  // Rendering, suspended since SetUp, resumes once the page is built.
  app.SetRenderSuspended(false);
  sub_state = PageState(kRunning, c.page);
}

void ConfigScreen::Leave(CMorvane& app, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  if (!c.keep) {
    // On cancel, a screen mode changed here goes back to the window flag and stretch held on
    // entry.
    if (app.Scenario().settings.screen_mode != c.copy.screen_mode) {
      app.Scenario().ini_config.window = c.saved_window;
      app.ChangeScreenMode(c.saved_window, c.copy.stretched_window != 0, -1, false);
    }
    // Compared before the block is restored, since the changed values are lost afterwards.
    const bool music_changed = app.Scenario().settings.music_muted != c.copy.music_muted;
    const uint8_t antialiased = app.Scenario().settings.antialiased_fonts;
    app.Scenario().settings = c.copy;
    if (music_changed) app.PlayBGM(app.Stages().stage_record.music);
    // The fonts were made with the face and smoothing of the screen; they follow the restored block
    // below.
    if (antialiased != app.Scenario().settings.antialiased_fonts) ApplyFace(app);
    // Volumes are handed to the players again, since the sliders applied their own directly.
    app.SetBGMVolume(app.Scenario().settings.music_volume);
    app.SetSEVolume(app.Scenario().settings.effect_volume);
    app.SetSystemSEVolume(app.Scenario().settings.effect_volume);
    app.ApplyReadingSettings();
  }
  // The face chosen stays, whatever way the screen is left. It goes into the block itself: the
  // fonts were made with it already, so the name check of SetFontName would leave a restored block
  // naming the old face, and the fonts would follow that one on the next frame.
  if (c.selected_font >= 0 && c.selected_font < static_cast<int32_t>(c.fonts.size()) &&
      std::strcmp(c.fonts[c.selected_font].GetString(), c.copy.font_face) != 0) {
    std::snprintf(app.Scenario().settings.font_face, sizeof app.Scenario().settings.font_face, "%s",
                  c.fonts[c.selected_font].GetString());
    ApplyFace(app);
  }
  screen_kit::LeaveScreen(app, c.handles, {}, sub_state);
  app.Ui().button_manager.SetEnable(false);
  // The settings are saved whichever way the screen is left.
  app.SaveSysSave(nullptr);
  // The stage's background picture, if any (-1 is none), is loaded again in place of the page
  // background.
  if (app.Stages().stage_record.background != -1) app.LoadCG(app.Stages().stage_record.background, 0);
  c.fonts.clear();
  c.shown_fonts.clear();
  c.hints.Clear();
}

void ConfigScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_CONFIG];
  switch (sub_state) {
    case kSetUp:
      SetUp(app, sub_state);
      break;
    case kClose:
      sub_state = kLeave;
      break;
    // Moving from one page to another: the old page's context and lit pictures go before the next
    // page opens.
    case PageState(kOpenPage, 0):
    case PageState(kOpenPage, 1):
    case PageState(kOpenPage, 2):
      app.Ui().button_manager.Pop();
      FreeValueSprites();
      OpenPage(app, sub_state);
      break;
    case kFirstOpen:
      OpenPage(app, sub_state);
      break;
    case PageState(kRunning, 0):
    case PageState(kRunning, 1):
    case PageState(kRunning, 2):
      Running(app, sub_state);
      break;
    case PageState(kDragging, 0):
    case PageState(kDragging, 1):
    case PageState(kDragging, 2):
      Dragging(app, sub_state);
      break;
    case kLeave:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

void ConfigScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  app.WaitRenderIdle();
  // Rendering is suspended until OpenPage resumes it.
  app.SetRenderSuspended(true);
  app.StopEffect();
  c.page = 0;
  c.variant = 0;
  c.held_slider = -1;
  // Every handle empty: the screen's own in bank 1, the value pictures in bank 0.
  c.handles.Reset();
  ResetValueHandles();
  c.last_hover = -1;
  c.voice_sample = -1;
  c.keep = false;
  // The fonts are listed before the copy is taken.
  EnumConfigFonts(app.Scenario().settings.font_face);
  LoadConfigHints();
  c.copy = app.Scenario().settings;
  c.saved_window = app.Scenario().ini_config.window;
  app.LoadTexture(kChipPicture, kChipTexture, nullptr);
  app.Ui().button_manager.SetEnable(false);
  for (screen_kit::KeyboardCursor& cursor : c.cursors) cursor.Reset();
  if (c.fonts.empty()) {
    app.ErrorBox(screen_texts::kNoFont);
    // Nothing was pushed yet: leaving must not pop the screen below's buttons.
    c.keep = true;
    c.hints.Clear();
    // Resetting to kSetUp makes the next visit start over.
    sub_state = kSetUp;
    app.PopStage();
    app.SetRenderSuspended(true);
    return;
  }
  sub_state = kFirstOpen;
}

void ConfigScreen::Dragging(CMorvane& app, int32_t& sub_state) {
  ConfigScreenData& c = c_;
  const plat::Point client = app.Input().mouse.GetCursorPoint();
  // The knob follows the pointer every frame while the button is down, changing the setting as it
  // moves.
  SetSlider(app, c.held_slider, app.Graphics().d3d.ClientToGame(client.x, client.y).x);
  if (!app.IsHeld(kInputMouse0)) {
    // On release the knob is drawn unheld at the stored value, the hint is cleared and the pointer
    // is let go.
    PlaceSlider(app, c.held_slider, SliderWidth(app, c.held_slider), false);
    FreeHintSprites();
    c.held_slider = -1;
    screen_kit::HoldPointer(app, false);
    sub_state = PageState(kRunning, c.page);
  }
}

void CMorvane::StageConfig() {
  ConfigScreen::Get().Step(*this);
}

void CMorvane::PushConfigContext(int32_t page, int32_t variant) {
  ConfigScreen::Get().PushContext(*this, page, variant);
}

void CMorvane::UpdateConfigButton(int32_t page, int32_t id) {
  ConfigScreen::Get().UpdateButton(*this, page, id);
}

// The six value pictures (bank 0) marked empty without freeing.
void CMorvane::ResetConfigValueHandles() {
  ConfigScreen::Get().ResetValueHandles();
}

// The six value pictures freed and marked empty.
void CMorvane::FreeConfigValueSprites() {
  ConfigScreen::Get().FreeValueSprites();
}

int32_t CMorvane::GetConfigSliderWidth(int32_t slider) {
  return ConfigScreen::Get().SliderWidth(*this, slider);
}

void CMorvane::ShowConfigSliders() {
  ConfigScreen::Get().ShowSliders(*this);
}

void CMorvane::FreeConfigSliders() {
  ConfigScreen::Get().FreeSliders();
}

void CMorvane::SetConfigSlider(int32_t slider, int32_t x) {
  ConfigScreen::Get().SetSlider(*this, slider, x);
}

bool CMorvane::HitConfigSlider(int32_t slider) {
  return ConfigScreen::Get().HitSlider(*this, slider);
}

// A fixed list of every control a page can have, independent of the settings: all options as
// buttons, both tabs with page 0's picture, and every toggle on.
std::vector<ButtonDef> ConfigPageControls(int32_t page) {
  std::vector<ButtonDef> out;
  if (page < 0 || page > 2) return out;
  out.push_back(MakeButton({kTopTab, kTopTabAt, TabPicture(0), kTabHoverStep}));
  out.push_back(MakeButton({kBottomTab, kBottomTabAt, TabPicture(0), kTabHoverStep}));
  for (const FixedControl& control : kOkCancel) out.push_back(MakeButton(control));
  for (const OptionGroup& g : kGroups) {
    if (g.page != page) continue;
    for (int32_t i = 0; i < g.options; ++i) {
      const int32_t step = OptionHoverStep(g);
      out.push_back(MakeButton(g.first_id + i, g.at[i].x, g.at[i].y, OptionPicture(g, i), step, step));
    }
  }
  if (page == 1) {
    for (const FixedControl& control : kFaceArrows) out.push_back(MakeButton(control));
  } else if (page == 2) {
    for (const SoundToggle& t : kSoundToggles) out.push_back(ToggleButton(t.id, t.at, true));
    out.push_back(MakeButton(kEffectSampleButton));
    for (int32_t k = 0; k < kVoiceToggles; ++k)
      out.push_back(ToggleButton(kFirstVoiceToggle + k, VoiceToggleAt(k), true));
    for (int32_t k = 0; k < kVoiceSamples; ++k) {
      out.push_back(MakeButton({kFirstVoiceSample + k, VoiceSampleAt(k), kSample, kSampleHoverStep}));
    }
  }
  return out;
}
