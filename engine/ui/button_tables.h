// The screens' button tables: for each button its id, where it is hit, the texture slot of its
// picture sheet and the three rectangles it is cut from. Slots: 5 the message-window sheet, 6 the
// choice bars, 8 the current screen's own sheet, 9 the confirmation sheet.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/button_manager.h"

namespace button_tables {

constexpr SpriteRect Moved(SpriteRect r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// A button with a picture for each state.
constexpr ButtonDef Button(int32_t id, SpriteRect hit, int32_t normal_chip, int32_t hover_chip, int32_t pressed_chip,
                           SpriteRect normal, SpriteRect hover, SpriteRect pressed) {
  return ButtonDef{id, hit, 0, {normal_chip, hover_chip, pressed_chip}, {normal, hover, pressed}, {}};
}

// The usual sheet layout: the hover picture (dx, dy) from the normal one, the pressed one twice that.
constexpr ButtonDef Stepped(int32_t id, SpriteRect hit, int32_t chip, SpriteRect normal, int32_t dx, int32_t dy) {
  return Button(id, hit, chip, chip, chip, normal, Moved(normal, dx, dy), Moved(normal, 2 * dx, 2 * dy));
}

// In a context hit-tested by map only the left and top of the rectangle count; the rest is the
// picture's extent, so tools and tests see where the button shows.
constexpr SpriteRect At(int32_t left, int32_t top, SpriteRect picture) {
  return {left, top, left + picture.right - picture.left, top + picture.bottom - picture.top};
}

constexpr ButtonDef Placed(int32_t id, int32_t left, int32_t top, int32_t chip, SpriteRect normal, int32_t dx,
                           int32_t dy) {
  return Stepped(id, At(left, top, normal), chip, normal, dx, dy);
}

// A button drawn only while hovered or pressed.
constexpr ButtonDef Unseen(ButtonDef def) {
  def.chip[0] = -1;
  return def;
}

// ---- "Message" (map "meswindow.hmp"): the message window's buttons; entries 10 and 11 are the
// side button's two faces.
inline constexpr std::array<ButtonDef, 12> kMessageButtons = {
    Placed(1, 454, 572, 5, {800, 271, 868, 292}, 68, 0),  Placed(2, 528, 572, 5, {800, 292, 868, 313}, 68, 0),
    Placed(3, 602, 572, 5, {800, 313, 868, 334}, 68, 0),  Placed(4, 772, 438, 5, {988, 182, 1012, 206}, 0, 24),
    Placed(5, 693, 458, 5, {690, 900, 760, 920}, 70, 0),  Placed(6, 693, 479, 5, {690, 920, 760, 940}, 70, 0),
    Placed(7, 693, 500, 5, {690, 940, 760, 960}, 70, 0),  Placed(8, 693, 521, 5, {690, 960, 760, 980}, 70, 0),
    Placed(9, 693, 542, 5, {690, 980, 760, 1000}, 70, 0), Unseen(Placed(10, 732, 398, 5, {800, 0, 847, 47}, 47, 0)),
    Placed(11, 732, 398, 5, {800, 0, 847, 47}, 47, 0),    Placed(12, 155, 4, 5, {363, 424, 375, 459}, 0, 35),
};
inline constexpr int32_t kMessageOptionEntry = 9;
inline constexpr int32_t kMessageOptionId = 10;

// ---- "Popup" (map "popup.hmp"): the system menu's panel.
constexpr ButtonDef PopupItem(int32_t id) {
  const int32_t k = id - 2;
  return Placed(id, 325, 149 + 36 * k, 5, {151 * k, 808, 151 * k + 151, 837}, 0, 29);
}
inline constexpr std::array<ButtonDef, 6> kPopupButtons = {
    Placed(1, 455, 125, 5, {988, 182, 1012, 206}, 0, 24),
    PopupItem(2),
    PopupItem(3),
    PopupItem(4),
    PopupItem(5),
    PopupItem(6),
};

// ---- "Title", "Omake", "Init" (no map): the title menus, a staircase of 237 x 54 pictures whose
// rows are 40 pixels apart. The last row reaches past the screen's right edge.
constexpr ButtonDef MenuItem(int32_t id, SpriteRect hit, int32_t source_top) {
  return Stepped(id, hit, 8, {0, source_top, 237, source_top + 54}, 237, 0);
}
inline constexpr std::array<ButtonDef, 7> kTitleButtons = {
    MenuItem(1, {448, 307, 685, 347}, 54),  MenuItem(2, {473, 347, 710, 387}, 108),
    MenuItem(4, {523, 427, 760, 467}, 216), MenuItem(6, {548, 467, 785, 507}, 270),
    MenuItem(7, {573, 507, 810, 547}, 324), MenuItem(3, {423, 247, 660, 287}, 0),
    MenuItem(5, {498, 387, 735, 427}, 162),
};
inline constexpr std::array<ButtonDef, 7> kOmakeButtons = {
    MenuItem(1, {448, 307, 685, 347}, 432), MenuItem(2, {473, 347, 710, 387}, 486),
    MenuItem(3, {498, 387, 735, 427}, 540), MenuItem(5, {523, 427, 760, 467}, 594),
    MenuItem(6, {548, 467, 785, 507}, 648), MenuItem(7, {573, 507, 810, 547}, 702),
    MenuItem(4, {423, 247, 660, 287}, 378),
};
inline constexpr std::array<ButtonDef, 3> kInitButtons = {
    MenuItem(1, {448, 307, 685, 347}, 756),
    MenuItem(2, {473, 347, 710, 387}, 810),
    MenuItem(3, {573, 507, 810, 547}, 702),
};

// ---- "Query" (no map): yes and no of the confirmation. Yes is as wide as its 126-pixel picture;
// a rectangle 4 pixels wider would reach under the no button.
inline constexpr std::array<ButtonDef, 2> kQueryButtons = {
    Stepped(1, {273, 183, 399, 211}, 9, {763, 0, 889, 28}, 0, 28),
    Stepped(2, {401, 183, 527, 211}, 9, {889, 0, 1015, 28}, 0, 28),
};

// ---- "SELECT" (no map): five choice bars, the three bars of a three-way choice, then the
// message window's buttons with full rectangles.
constexpr ButtonDef ChoiceBar(int32_t id, int32_t top) {
  return Stepped(id, {20, top, 783, top + 56}, 6, {0, 0, 763, 56}, 0, 56);
}
constexpr ButtonDef WindowMenuItem(int32_t id) {
  const int32_t k = id - 5;
  return Stepped(id, {693, 458 + 21 * k, 763, 478 + 21 * k}, 5, {690, 900 + 20 * k, 760, 920 + 20 * k}, 70, 0);
}
inline constexpr std::array<ButtonDef, 18> kSelectButtons = {
    ChoiceBar(13, 137),
    ChoiceBar(14, 195),
    ChoiceBar(15, 253),
    ChoiceBar(16, 311),
    ChoiceBar(17, 369),
    ChoiceBar(13, 165),
    ChoiceBar(14, 223),
    ChoiceBar(15, 281),
    Stepped(4, {772, 438, 796, 462}, 5, {988, 182, 1012, 206}, 0, 24),
    WindowMenuItem(5),
    WindowMenuItem(6),
    WindowMenuItem(7),
    WindowMenuItem(8),
    WindowMenuItem(9),
    Stepped(1, {454, 572, 522, 593}, 5, {800, 271, 868, 292}, 68, 0),
    Stepped(2, {528, 572, 596, 593}, 5, {800, 292, 868, 313}, 68, 0),
    Stepped(3, {602, 572, 670, 593}, 5, {800, 313, 868, 334}, 68, 0),
    Stepped(10, {732, 398, 779, 445}, 5, {800, 0, 847, 47}, 47, 0),
};
inline constexpr int32_t kSelectBarCount = 5;
inline constexpr int32_t kSelectThreeBarsEntry = 5;
inline constexpr int32_t kSelectWindowEntry = 8;

// ---- "BACKLOG" (no map), and the template of the voice buttons beside its four lines.
inline constexpr std::array<ButtonDef, 3> kBacklogButtons = {
    Stepped(1, {698, 544, 790, 581}, 5, {902, 825, 994, 862}, 0, 37),
    Stepped(2, {763, 27, 782, 46}, 5, {800, 397, 819, 416}, 19, 0),
    Stepped(3, {763, 511, 782, 530}, 5, {857, 397, 876, 416}, 19, 0),
};
inline constexpr ButtonDef kBacklogVoiceButton = Stepped(4, {0, 0, 147, 25}, 5, {755, 825, 902, 850}, 0, 25);

// ---- "SAVELOAD" (map "slmask.hmp"): back and the ten page tabs in a zigzag, the mode title, and
// the ten slots (seen only while hovered or pressed; the right column ends 3 pixels past the screen).
constexpr ButtonDef PageTab(int32_t id) {
  const int32_t k = id - 2;
  return Placed(id, 490 + 29 * k, id % 2 == 0 ? 4 : 43, 8, {47 * k, 370, 47 * k + 47, 417}, 0, 47);
}
inline constexpr std::array<ButtonDef, 11> kSaveLoadPageButtons = {
    Placed(1, 678, 546, 8, {470, 370, 589, 424}, 119, 0),
    PageTab(2),
    PageTab(3),
    PageTab(4),
    PageTab(5),
    PageTab(6),
    PageTab(7),
    PageTab(8),
    PageTab(9),
    PageTab(10),
    PageTab(11),
};
inline constexpr ButtonDef kSaveLoadModeSave = Placed(12, 10, 0, 8, {0, 0, 466, 92}, 0, 92);
inline constexpr ButtonDef kSaveLoadModeLoad = Placed(12, 10, 0, 8, {466, 0, 932, 92}, 0, 92);
constexpr ButtonDef SaveSlot(int32_t slot) {
  constexpr SpriteRect kHover = {0, 276, 403, 370}, kPressed = {403, 276, 806, 370};
  return Button(13 + slot, At(slot < 5 ? 1 : 400, 95 + 89 * (slot % 5), kHover), -1, 8, 8, kHover, kHover, kPressed);
}
inline constexpr std::array<ButtonDef, 10> kSaveSlotButtons = {
    SaveSlot(0), SaveSlot(1), SaveSlot(2), SaveSlot(3), SaveSlot(4),
    SaveSlot(5), SaveSlot(6), SaveSlot(7), SaveSlot(8), SaveSlot(9),
};
inline constexpr int32_t kSaveSlotFirstId = 13;

// ---- "SONG" (map "song.hmp"): back, the player's five keys, the fifteen titles and two
// mode buttons. The back button's hover row on the sheet is one pixel shorter than its neighbours.
constexpr ButtonDef SongTitle(int32_t id) {
  const int32_t k = id - 12;
  constexpr int32_t kTitleHeight = 23;
  const SpriteRect normal = {0, kTitleHeight * k, 371, kTitleHeight * k + kTitleHeight};
  return Button(id, At(421, 111 + 28 * k, normal), 8, 8, 8, normal, Moved(normal, 371, 0), Moved(normal, 0, 345));
}
inline constexpr std::array<ButtonDef, 23> kSongButtons = {
    Button(1, At(678, 546, {904, 228, 1023, 282}), 8, 8, 8, {904, 228, 1023, 282}, {904, 282, 1023, 335},
           {904, 335, 1023, 389}),
    Placed(4, 31, 554, 8, {742, 285, 777, 321}, 35, 0),
    Placed(2, 83, 554, 8, {742, 177, 777, 213}, 35, 0),
    Placed(6, 128, 554, 8, {742, 213, 777, 249}, 35, 0),
    Placed(3, 178, 554, 8, {742, 321, 777, 357}, 35, 0),
    Placed(5, 229, 554, 8, {742, 357, 777, 393}, 35, 0),
    SongTitle(12),
    SongTitle(13),
    SongTitle(14),
    SongTitle(15),
    SongTitle(16),
    SongTitle(17),
    SongTitle(18),
    SongTitle(19),
    SongTitle(20),
    SongTitle(21),
    SongTitle(22),
    SongTitle(23),
    SongTitle(24),
    SongTitle(25),
    SongTitle(26),
    Placed(9, 739, 35, 8, {801, 0, 860, 59}, 0, 59),
    Placed(8, 678, 35, 8, {742, 0, 801, 59}, 0, 59),
};
// The music mode adds these itself: continuous play (id 7) in the face of its setting, off then
// on, both in one place; and the extra picture's button (id 10) once it is unlocked.
inline constexpr std::array<ButtonDef, 2> kSongLoopButtons = {
    Button(7, At(276, 554, {742, 249, 777, 285}), 8, 8, 8, {742, 249, 777, 285}, {777, 249, 812, 285},
           {812, 249, 847, 285}),
    Button(7, At(276, 554, {847, 249, 882, 285}), 8, 8, 8, {847, 249, 882, 285}, {777, 249, 812, 285},
           {812, 249, 847, 285}),
};
inline constexpr ButtonDef kSongExtraButton = Placed(10, 462, 41, 8, {742, 417, 956, 464}, 0, 47);

// ---- The CG gallery and the recollection (one map, "cgmode.hmp", serves both): back, the two
// other galleries, the category tabs, page keys and the thumbnails.
constexpr ButtonDef Thumbnail(int32_t id, int32_t left, int32_t top) {
  constexpr SpriteRect kFrame = {698, 228, 778, 297};
  return Button(id, At(left, top, kFrame), -1, 8, 8, kFrame, kFrame, kFrame);
}
constexpr ButtonDef CategoryTab(int32_t id, int32_t left, int32_t top, SpriteRect normal) {
  return Placed(id, left, top, 8, normal, 0, 29);
}
inline constexpr ButtonDef kGalleryBack = Placed(11, 678, 546, 8, {0, 307, 119, 361}, 119, 0);
inline constexpr ButtonDef kGalleryMusic = Placed(10, 739, 35, 8, {784, 59, 843, 118}, 59, 0);
inline constexpr ButtonDef kGalleryPrevious = Placed(12, 77, 552, 8, {618, 146, 670, 187}, 52, 0);
inline constexpr ButtonDef kGalleryNext = Placed(13, 270, 552, 8, {618, 187, 670, 228}, 52, 0);
inline constexpr std::array<ButtonDef, 20> kCGModeButtons = {
    kGalleryBack,
    Placed(9, 678, 35, 8, {784, 0, 843, 59}, 59, 0),
    kGalleryMusic,
    CategoryTab(1, 13, 101, {0, 0, 98, 29}),
    CategoryTab(2, 106, 101, {98, 0, 196, 29}),
    CategoryTab(3, 199, 101, {588, 0, 779, 29}),
    CategoryTab(4, 13, 131, {196, 0, 294, 29}),
    CategoryTab(5, 106, 131, {294, 0, 392, 29}),
    CategoryTab(6, 199, 131, {392, 0, 490, 29}),
    CategoryTab(7, 292, 131, {490, 0, 588, 29}),
    kGalleryPrevious,
    kGalleryNext,
    Thumbnail(14, 14, 411),
    Thumbnail(15, 111, 411),
    Thumbnail(16, 208, 411),
    Thumbnail(17, 305, 411),
    Thumbnail(18, 14, 475),
    Thumbnail(19, 111, 475),
    Thumbnail(20, 208, 475),
    Thumbnail(21, 305, 475),
};
inline constexpr int32_t kCGModeFixedCount = 12;
inline constexpr int32_t kCGModeThumbnailEntry = 12;
inline constexpr std::array<ButtonDef, 14> kReminiscenceButtons = {
    kGalleryBack,
    Placed(9, 678, 35, 8, {784, 118, 843, 177}, 59, 0),
    kGalleryMusic,
    CategoryTab(1, 13, 101, {0, 0, 98, 29}),
    CategoryTab(2, 106, 101, {98, 0, 196, 29}),
    CategoryTab(3, 199, 101, {588, 0, 779, 29}),
    CategoryTab(4, 13, 131, {196, 0, 294, 29}),
    CategoryTab(5, 106, 131, {294, 0, 392, 29}),
    kGalleryPrevious,
    kGalleryNext,
    Thumbnail(18, 14, 475),
    Thumbnail(19, 111, 475),
    Thumbnail(20, 208, 475),
    Thumbnail(21, 305, 475),
};
inline constexpr int32_t kReminiscenceFixedCount = 10;
inline constexpr int32_t kReminiscenceSceneEntry = 10;
// Tab ids are the category + 1.
inline constexpr int32_t kFirstTabEntry = 3;

// ---- "MAP" and "MAP2" (maps "map.hmp" and "mapmask.hmp"): back, then the seven destinations,
// whose hover and pressed pictures both lie right under the normal one.
constexpr ButtonDef Destination(int32_t id, int32_t left, int32_t top, SpriteRect normal) {
  const SpriteRect below = Moved(normal, 0, normal.bottom - normal.top);
  return Button(id, At(left, top, normal), 8, 8, 8, normal, below, below);
}
inline constexpr std::array<ButtonDef, 8> kMapButtons = {
    Placed(1, 662, 541, 8, {178, 464, 302, 502}, 0, 38), Destination(4, 53, 338, {144, 0, 345, 232}),
    Destination(5, 475, 248, {0, 0, 144, 235}),          Destination(6, 323, 9, {492, 0, 654, 228}),
    Destination(7, 633, 127, {654, 0, 797, 234}),        Destination(8, 495, 3, {345, 0, 492, 241}),
    Destination(9, 267, 239, {0, 470, 178, 706}),        Destination(10, 110, 45, {797, 0, 938, 235}),
};
inline constexpr int32_t kMapDestinationCount = 7;

// ---- "ENDLIST" (map "ed.hmp"): back, the eleven endings and the six extra endings.
constexpr ButtonDef Ending(int32_t id) {
  const int32_t k = id - 2;
  const SpriteRect normal = {0, 218 + 32 * k, 478, 250 + 32 * k};
  return Button(id, At(314, 134 + 36 * k, normal), 8, 8, 8, normal, Moved(normal, 478, 0), Moved(normal, 0, 384));
}
constexpr ButtonDef ExtraEnding(int32_t id) {
  const int32_t k = id - 17;
  return Placed(id, 10, 134 + 71 * k, 8, {0, 31 * k, 290, 31 * k + 31}, 290, 0);
}
inline constexpr std::array<ButtonDef, 18> kEndListButtons = {
    Placed(1, 678, 546, 8, {870, 0, 989, 54}, 0, 54),
    Ending(2),
    Ending(3),
    Ending(4),
    Ending(5),
    Ending(6),
    Ending(7),
    Ending(8),
    Ending(9),
    Ending(10),
    Ending(11),
    Ending(12),
    ExtraEnding(17),
    ExtraEnding(18),
    ExtraEnding(19),
    ExtraEnding(20),
    ExtraEnding(21),
    ExtraEnding(22),
};

// ---- "STATUS" (map "status.hmp"): back and eleven page tabs.
constexpr ButtonDef StatusTab(int32_t id, int32_t left) {
  const int32_t k = id - 2;
  return Placed(id, left, 53, 8, {58 * k, 0, 58 * k + 58, 27}, 0, 27);
}
inline constexpr std::array<ButtonDef, 12> kStatusButtons = {
    Placed(1, 678, 546, 8, {638, 0, 757, 54}, 119, 0),
    StatusTab(2, 301),
    StatusTab(3, 347),
    StatusTab(4, 395),
    StatusTab(5, 449),
    StatusTab(6, 496),
    StatusTab(7, 535),
    StatusTab(8, 575),
    StatusTab(9, 615),
    StatusTab(10, 655),
    StatusTab(11, 695),
    StatusTab(12, 742),
};

// ---- "VoiceMessage" (no map): back, then ten characters, five to a row.
constexpr ButtonDef VoiceCharacter(int32_t id) {
  const int32_t m = (id - 1) % 5, n = (id - 1) / 5;
  return Stepped(id, {2 + 78 * m, 96 + 222 * n, 78 + 78 * m, 316 + 222 * n}, 8, {81 * (id - 1), 0, 81 * id, 225}, 0,
                 225);
}
inline constexpr std::array<ButtonDef, 11> kVoiceMessageButtons = {
    Stepped(14, {678, 546, 797, 600}, 8, {810, 0, 929, 54}, 0, 54),
    VoiceCharacter(1),
    VoiceCharacter(2),
    VoiceCharacter(3),
    VoiceCharacter(4),
    VoiceCharacter(5),
    VoiceCharacter(6),
    VoiceCharacter(7),
    VoiceCharacter(8),
    VoiceCharacter(9),
    VoiceCharacter(10),
};

}  // namespace button_tables
