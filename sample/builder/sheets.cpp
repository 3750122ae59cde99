#include "sample/builder/sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sample/builder/canvas.h"
#include "sample/builder/song_texts.h"

namespace sample {
namespace {

constexpr uint32_t kInk = 0xFF202840;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kFace = 0xFF6C8CD0;     // normal buttons
constexpr uint32_t kHover = 0xFFE89AB4;    // hovered
constexpr uint32_t kPressed = 0xFFB04A70;  // pressed
constexpr uint32_t kPanel = 0xE0F4F0FA;
constexpr uint32_t kTitleBand = 0xFF34405E;  // the title's bottom band, where the captions show

// A button in its three states: normal at `box`, hover and pressed moved by (dx, dy) and twice.
void ThreeStates(Canvas* c, Box box, int dx, int dy, const std::string& label) {
  const uint32_t faces[3] = {kFace, kHover, kPressed};
  for (int i = 0; i < 3; ++i) {
    c->Button({box.left + dx * i, box.top + dy * i, box.right + dx * i, box.bottom + dy * i}, label, faces[i], kWhite);
  }
}

// A screen background: gradient, title band and the screen's name.
Canvas Background(const std::string& title, uint32_t top, uint32_t bottom) {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, top, bottom);
  c.Fill({0, 0, 800, 70}, 0x80FFFFFF | (top & 0x00FFFFFF));
  c.Text(24, 18, 30, title, kInk);
  return c;
}

// The calendar plate of the top-left corner, one for each window kind, and its chips. The plate
// carries what does not change: the slash between the month (upper left) and the day (lower
// right), and a rule before the time of day and the place. The chips are bare glyphs on
// transparent ground, so one- and two-digit numbers and the slid plate all sit cleanly on it.
void CalendarChips(Canvas* c) {
  for (int kind = 0; kind < 2; ++kind) {
    const int left = 723, top = 416 + 110 * kind;
    const uint32_t edge = kind == 0 ? 0xFF8AA4E0 : 0xFFE0A0B8;
    c->Fill({left, top, left + 289, top + 110}, 0xFFFFFFFF);  // opaque: no scene shows through it
    c->Frame({left, top, left + 289, top + 110}, 2, edge);
    // Plate coordinates are the screen's less (1, 1): month digits at y 20..42, day digits at 38..60.
    c->Line(left + 64.5, top + 22, left + 51.5, top + 58, 2.5, kind == 0 ? 0xFF6078B0 : 0xFFB06080);
    c->Fill({left + 114, top + 16, left + 115, top + 94}, edge);
  }
  // Digits as large as the 21 x 22 chip holds, each drawn on its own so none reaches its neighbour.
  for (int d = 0; d < 10; ++d) {
    Canvas digit(21, 22, 0);
    digit.TextCentred({0, 0, 21, 22}, 26, std::to_string(d), kInk);
    c->Blit(digit, 967, 22 * d);
  }
  // Weekdays as round badges, Sunday red and Saturday blue as on a wall calendar.
  const char* weekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int w = 0; w < 7; ++w) {
    const Box box{988, 26 * w, 1014, 26 * w + 26};
    const uint32_t badge = w == 0 ? 0xFFD04860 : w == 6 ? 0xFF4870D0 : 0xFF505878;
    c->Fill(box, 0);
    c->Line(box.left + 13, box.top + 13, box.left + 13, box.top + 13, 24, badge);
    c->TextCentred(box, 16, weekdays[w], kWhite);
  }
  const auto chip = [&](const Box& box, int size, const std::string& text) {
    c->Fill(box, 0);
    c->TextCentred(box, size, text, kInk);
  };
  const char* times[9] = {"早朝", "朝", "昼", "午後", "放課後", "夕方", "夜", "深夜", "明け方"};
  for (int t = 0; t < 9; ++t) {
    const int left = 800 + 68 * (t % 3), top = 334 + 21 * (t / 3);
    chip({left, top, left + 68, top + 21}, 20, times[t]);
  }
  const char* places[26] = {"",     "家",     "坂道",   "学校", "川辺", "駅",     "商店街", "公園", "神社",
                            "屋上", "教室",   "図書室", "校庭", "土手", "橋",     "丘",     "海辺", "森",
                            "病院", "喫茶店", "本屋",   "花屋", "広場", "バス停", "港",     "町"};
  for (int p = 1; p <= 25; ++p) {
    Box box;
    if (p <= 9) {
      box = {755, 636 + 21 * (p - 1), 886, 657 + 21 * (p - 1)};
    } else if (p <= 18) {
      box = {886, 636 + 21 * (p - 10), 1017, 657 + 21 * (p - 10)};
    } else if (p <= 24) {
      box = {131 * (p - 18), 1000, 131 * (p - 17), 1019};
    } else {
      box = {0, 1000, 131, 1019};
    }
    chip(box, 17, places[p]);
  }
}

// The timed choice's gauge, in the rows below the window and calendar chips (the rows the choice
// screen reads): a frame with a groove, the bar that shortens in it, and the seconds and
// hundredths that count down beside it. The screen puts the frame at y 113 and the first choice
// bar at y 137, so every piece keeps its ink to the rows that land on 113..135; the rest of each
// chip stays clear.
void GaugeChips(Canvas* c) {
  const Box frame = {0, 1070, 752, 1093};
  c->Fill(frame, 0xE0182030);
  c->Frame(frame, 1, 0xFFD8E0F8);
  c->Fill({5, 1075, 627, 1089}, 0xFF0C1018);
  // The point between the seconds (large digits) and the hundredths (small digits).
  c->Line(703, 1088, 703, 1088, 4, kWhite);
  const Box bar = {0, 1108, 620, 1120};
  c->VerticalGradient(bar, 0xFFFFE08A, 0xFFE86A28);
  c->Fill({0, 1108, 620, 1110}, 0xFFFFF4D0);
  // Each digit is drawn in a box of its visible rows (`ink_top`, `ink_height`) inside its chip.
  const auto digit = [&](int d, int w, int ink_top, int ink_height, int size, int x, int y) {
    Canvas chip(w, ink_height, 0);
    chip.TextCentred({1, 1, w + 1, ink_height + 1}, size, std::to_string(d), 0xFF101828);
    chip.TextCentred({0, 0, w, ink_height}, size, std::to_string(d), kWhite);
    c->Blit(chip, x, y + ink_top);
  };
  for (int d = 0; d < 10; ++d) {
    digit(d, 27, 9, 21, 26, 754 + 27 * d, 1024);  // at y 105: rows 114..134
    digit(d, 16, 0, 11, 14, 754 + 16 * d, 1066);  // at y 124: rows 124..134
  }
}

Canvas MessageSheet() {
  Canvas c(1024, 1136, 0);
  // The window kinds' tint. The backdrop, drawn at the opacity setting (half by default), is the
  // text area; the window picture is the frame round it: the same tint, solid, with the
  // right-hand buttons on a rail parted from the text area by a rule. The window picture is drawn
  // solid whatever the setting, so nothing of it may look like the backdrop.
  // No name plate: the name is drawn straight on the panel and a narrator's page has none.
  // The text area is the backdrop left of x 687 and above the bottom row of buttons (y 566 on from
  // x 448); the buttons stand on the frame's tint beside it, parted from it by a rule.
  const uint32_t tints[2] = {0xFF1C2848, 0xFF3C1C34};
  for (int kind = 0; kind < 2; ++kind) {
    const int top = kind * 208;
    const uint32_t edge = kind == 0 ? 0xFF8AA4E0 : 0xFFE0A0B8;
    c.Fill({0, top, 800, top + 208}, tints[kind]);
    c.Fill({6, top + 6, 687, top + 202}, 0);
    c.Fill({448, top + 174, 687, top + 202}, tints[kind]);
    c.Fill({687, top + 6, 689, top + 174}, edge);
    c.Fill({448, top + 174, 689, top + 176}, edge);
    c.Frame({0, top, 800, top + 208}, 1, 0xC0101828);
    c.Frame({1, top + 1, 799, top + 207}, 2, edge);
  }
  // The backdrops (drawn at 6, 398, so their x and y are the screen's less 6 and 398 - 416 / 612).
  c.Fill({0, 416, 681, 612}, tints[0]);
  c.Fill({0, 612, 681, 807}, tints[1]);
  c.Fill({442, 584, 681, 612}, 0);
  c.Fill({442, 780, 681, 807}, 0);
  // The page-end cursor: a bouncing triangle over seven frames.
  for (int f = 0; f < 7; ++f) {
    const int x = 900 + 29 * (f % 4), y = 936 + 32 * (f / 4);
    const int lift = static_cast<int>(4 * std::sin(f * 0.9));
    for (int row = 0; row < 12; ++row)
      c.Fill({x + 4 + row / 2, y + 10 + row - lift, x + 25 - row / 2, y + 11 + row - lift}, kWhite);
  }
  // Window buttons (ids 1..3 at the bottom, 4 hide, 5..9 on the right, 10 the option button).
  const char* bottom[3] = {"ログ", "オート", "スキップ"};
  for (int i = 0; i < 3; ++i) ThreeStates(&c, {800, 271 + 21 * i, 868, 292 + 21 * i}, 68, 0, bottom[i]);
  ThreeStates(&c, {988, 182, 1012, 206}, 0, 24, "×");
  const char* side[5] = {"Qセーブ", "Qロード", "メニュー", "設定", "ボイス"};
  for (int i = 0; i < 5; ++i) ThreeStates(&c, {690, 900 + 20 * i, 760, 920 + 20 * i}, 70, 0, side[i]);
  // The status button (at 732, 398) keeps to 40 of its 47 pixels, clear of the hide button at 772, 438.
  ThreeStates(&c, {800, 0, 840, 40}, 47, 0, "状態");
  c.Button({958, 968, 998, 1008}, "！", 0xFFE0B040, kWhite);
  // The calendar's slide tab (363, 424 and down) lies inside the kind-0 backdrop, which is shown
  // on every page; nothing places the tab, so the backdrop keeps that ground.
  // Captions of the window's buttons, shown while hovered.
  const char* captions[12] = {"バックログ",     "オートモード",   "スキップ",         "ウィンドウを消す",
                              "クイックセーブ", "クイックロード", "システムメニュー", "設定",
                              "ボイス再生",     "ステータス",     "オート中",         "スキップ中"};
  const Box caption_boxes[12] = {{326, 895, 489, 926}, {326, 926, 489, 957}, {326, 957, 489, 988},
                                 {489, 895, 652, 926}, {0, 895, 163, 926},   {0, 926, 163, 957},
                                 {0, 957, 163, 988},   {163, 895, 326, 926}, {163, 926, 326, 957},
                                 {163, 957, 326, 988}, {489, 926, 652, 957}, {489, 957, 652, 988}};
  for (int i = 0; i < 12; ++i) c.Button(caption_boxes[i], captions[i], 0xFF405080, kWhite);
  // The system menu's panel and its five items; opaque, as nothing of the scene may show through.
  c.Fill({800, 47, 967, 271}, kPanel | 0xFF000000);
  c.Frame({800, 47, 967, 271}, 2, kFace);
  c.Text(810, 57, 14, "システムメニュー", kInk);  // left of the close button (x 935 on)
  const char* popup[5] = {"セーブ", "ロード", "設定", "タイトルへ", "終了"};
  for (int i = 0; i < 5; ++i) ThreeStates(&c, {151 * i, 808, 151 * i + 151, 837}, 0, 29, popup[i]);
  // Backlog parts.
  ThreeStates(&c, {902, 825, 994, 862}, 0, 37, "戻る");
  ThreeStates(&c, {800, 397, 819, 416}, 19, 0, "▲");
  ThreeStates(&c, {857, 397, 876, 416}, 19, 0, "▼");
  ThreeStates(&c, {755, 825, 902, 850}, 0, 25, "ボイス");
  c.Button({1004, 254, 1019, 309}, "", kFace, kWhite);
  c.Button({1004, 309, 1019, 364}, "", kPressed, kWhite);
  CalendarChips(&c);
  GaugeChips(&c);
  return c;
}

Canvas TitleSheet() {
  Canvas c(1024, 1024, 0);
  // Menu items by their source top; each 237 x 54 with hover and pressed to the right.
  const struct {
    int top;
    const char* label;
  } items[] = {{0, "つづきから"},
               {54, "はじめから"},
               {108, "ロード"},
               {162, "おまけ"},
               {216, "設定"},
               {270, "初期化"},
               {324, "終了"},
               {378, "ボイスメッセージ"},
               {432, "CGモード"},
               {486, "回想モード"},
               {540, "音楽モード"},
               {594, "エンディング"},
               {648, "おまけシナリオ"},
               {702, "もどる"},
               {756, "セーブデータ削除"},
               {810, "設定の初期化"}};
  // Each face is as wide as its button's rectangle (237), so that a click lands on it wherever the
  // button takes one (the lowest item, at x 573, runs past the screen's right edge as its
  // rectangle does), and fills the top 40 rows of its picture, the rows its button takes clicks on
  // (the next item begins 40 rows below); a face drawn lower would end over the next item's
  // rectangle.
  for (const auto& item : items) ThreeStates(&c, {0, item.top, 237, item.top + 40}, 237, 0, item.label);
  // Hover captions (19 pixels high) along the bottom of the screen.
  const struct {
    Box box;
    const char* text;
  } captions[] = {{{191, 864, 381, 883}, "最初から始めます"},
                  {{381, 864, 526, 883}, "続きを読みます"},
                  {{0, 864, 191, 883}, "前回の続きから"},
                  {{706, 864, 918, 883}, "設定を変えます"},
                  {{526, 864, 706, 883}, "おまけを見ます"},
                  {{0, 883, 183, 902}, "データの初期化"},
                  {{183, 883, 318, 902}, "終了します"},
                  {{613, 883, 805, 902}, "見たCGを見ます"},
                  {{805, 883, 956, 902}, "場面を見直します"},
                  {{0, 902, 194, 921}, "音楽を聴きます"},
                  {{318, 883, 613, 902}, "季節のボイスを聴きます"},
                  {{194, 902, 543, 921}, "見たエンディングの一覧です"},
                  {{543, 902, 772, 921}, "おまけのお話を読みます"},
                  {{772, 902, 929, 921}, "タイトルに戻ります"},
                  {{0, 921, 195, 940}, "セーブを消します"},
                  {{195, 921, 464, 940}, "設定を最初の状態に戻します"}};
  for (const auto& caption : captions) {
    c.Fill(caption.box, kTitleBand);
    c.TextCentred(caption.box, 15, caption.text, kWhite);
  }
  return c;
}

Canvas SelectSheet() {
  Canvas c(1024, 512, 0);
  // The choice bar in three states (the choice text is drawn over it by the screen). The bars
  // stand at x 20 and the timed choice's gauge (752 wide) at 26 above them: the face keeps to
  // the gauge's columns, the chip's first 6 and last 5 stay clear.
  const uint32_t bars[3] = {0xD0405890, 0xE0C06890, 0xF0903060};
  for (int i = 0; i < 3; ++i) {
    c.VerticalGradient({6, 56 * i, 758, 56 * i + 56}, bars[i] | 0x00202020, bars[i]);
    c.Frame({6, 56 * i, 758, 56 * i + 56}, 2, kWhite);
  }
  ThreeStates(&c, {763, 0, 889, 28}, 0, 28, "はい");
  ThreeStates(&c, {889, 0, 1015, 28}, 0, 28, "いいえ");
  c.Fill({0, 168, 292, 284}, 0xFFF4F0FA);  // opaque: the question sits over slot captions
  c.Frame({0, 168, 292, 284}, 3, kFace);
  const struct {
    int top;
    const char* text;
  } prompts[] = {{359, "タイトルに戻りますか？"}, {384, "ゲームを終了しますか？"}, {309, "セーブしますか？"},
                 {334, "ロードしますか？"},       {284, "上書きしますか？"},       {409, "初期化しますか？"}};
  for (const auto& p : prompts) c.TextCentred({0, p.top, 239, p.top + 25}, 18, p.text, kInk);
  return c;
}

// Digits 0..9 in boxes of one size laid out by `box_of`.
template <typename BoxOf>
void Digits(Canvas* c, BoxOf box_of, int size, uint32_t colour) {
  for (int d = 0; d < 10; ++d) c->TextCentred(box_of(d), size, std::to_string(d), colour);
}

Canvas StoryPicture(int n);

// The slot pictures 1..7 the scenario names in flag 50: each the middle of a story picture, as
// the slot shows where it was saved; pressed a shade darker, hovered a shade lighter.
constexpr int kSlotPictureColumns[8] = {0, 0, 444, 148, 222, 370, 296, 74};
constexpr int kSlotPictureStory[8] = {0, 0, 9, 1, 5, 2, 8, 7};

void SlotPictures(Canvas* c) {
  for (int p = 1; p <= 7; ++p) {
    Canvas square(600, 600);
    square.Blit(StoryPicture(kSlotPictureStory[p]), -100, 0);
    const Canvas small = square.Scaled(70, 70);
    for (int row = 0; row < 3; ++row) {
      const Box b{kSlotPictureColumns[p], 511 + 74 * row, kSlotPictureColumns[p] + 74, 585 + 74 * row};
      c->Blit(small, b.left + 2, b.top + 2);
      if (row != 0) c->BlitOver(Canvas(70, 70, row == 1 ? 0x50000000 : 0x40FFFFFF), b.left + 2, b.top + 2);
      c->Frame(b, 2, row == 0 ? kFace : row == 1 ? kPressed : kHover);
    }
  }
}

Canvas SaveLoadSheet() {
  Canvas c(1024, 1024, 0);
  const char* modes[2] = {"セーブ", "ロード"};
  for (int m = 0; m < 2; ++m) {
    const uint32_t faces[3] = {kFace, kHover, kPressed};
    for (int i = 0; i < 3; ++i) {
      const Box b{466 * m, 92 * i, 466 * m + 466, 92 * i + 92};
      c.VerticalGradient(b, faces[i] | 0x00303030, faces[i]);
      c.Text(b.left + 24, b.top + 22, 40, modes[m], kWhite);
      c.Text(b.left + 200, b.top + 40, 18, m == 0 ? "ロードへ切り替え" : "セーブへ切り替え", kWhite);
    }
  }
  // A slot's hover and pressed frames (chips 403 x 94, drawn at the slot's origin) hug the slot's
  // panel of the background (3..396, 3..88): the right column's ends inside the window.
  c.Frame({1, 277, 398, 365}, 4, kHover);
  c.Frame({404, 277, 801, 365}, 4, kPressed);
  Digits(
      &c,
      [](int d) {
        return Box{806 + 15 * d, 276, 821 + 15 * d, 292};
      },
      14, kInk);
  for (int n = 0; n < 10; ++n) {
    c.Button({932, 27 * n, 958, 27 * n + 27}, std::to_string(n + 1), kFace, kWhite);
    c.Button({958, 27 * n, 984, 27 * n + 27}, std::to_string(n + 1), kPressed, kWhite);
  }
  c.Button({956, 270, 995, 284}, "NEW", 0xFFE0A030, kWhite);
  const char* units[5] = {"年", "月", "日", "時", "分"};
  for (int i = 0; i < 5; ++i) c.Text(470 + 56 * i, 424, 16, units[i], kInk);
  c.Text(470, 443, 16, "作中の日付", kInk);
  c.Text(470 + 201, 443, 16, "月", kInk);
  c.Text(470 + 257, 443, 16, "日", kInk);
  // The slot pictures: 0 is "no picture", 1..9 scenes of the story, each normal, pressed, hover.
  const int columns[8] = {0, 0, 444, 148, 222, 370, 296, 74};
  const uint32_t tints[8] = {0, 0xFFF0C8D8, 0xFFC8E0F0, 0xFFF8E8B0, 0xFFD0F0C8, 0xFFE0D0F8, 0xFFF8D0B0, 0xFFC8F0F0};
  for (int p = 1; p <= 7; ++p) {
    for (int row = 0; row < 3; ++row) {
      const Box b{columns[p], 511 + 74 * row, columns[p] + 74, 585 + 74 * row};
      c.Fill(b, tints[p]);
      c.Frame(b, 2, row == 0 ? kFace : row == 1 ? kPressed : kHover);
      c.TextCentred(b, 20, "場面" + std::to_string(p), kInk);
    }
  }
  SlotPictures(&c);
  const Box none[3] = {{950, 950, 1024, 1024}, {806, 292, 880, 366}, {880, 292, 954, 366}};
  for (int i = 0; i < 3; ++i) {
    c.Fill(none[i], 0xFFE0E0E8);
    c.Frame(none[i], 2, i == 0 ? kFace : i == 1 ? kPressed : kHover);
    c.TextCentred(none[i], 14, "NO IMAGE", kInk);
  }
  // The page tabs stand in two rows 39 pixels apart (y 4 and 43), so each face keeps to the top 39
  // rows of its 47 x 47 chip and the rows below stay clear. The pressed chip is the lit tab of
  // the page shown.
  for (int page = 0; page < 10; ++page) {
    const std::string label = std::to_string(page + 1);
    c.Button({47 * page, 370, 47 * page + 47, 409}, label, kFace, kWhite);
    c.Button({47 * page, 417, 47 * page + 47, 456}, label, kHover, kWhite);
    c.Button({47 * page, 464, 47 * page + 47, 503}, label, 0xFFE0A030, kWhite);
  }
  ThreeStates(&c, {470, 370, 589, 424}, 119, 0, "戻る");
  for (int v = 0; v < 6; ++v) {
    c.Disc(51 * v + 25, 758, 22, 0xFFF0C8D8);
    c.TextCentred({51 * v, 733, 51 * v + 51, 784}, 14, "時計", kInk);
  }
  c.Button({0, 784, 51, 835}, "時計", kHover, kWhite);
  c.Button({51, 784, 102, 835}, "時計", kPressed, kWhite);
  Digits(
      &c,
      [](int d) {
        return Box{984, 26 * d, 1011, 26 * d + 26};
      },
      28, kInk);
  return c;
}

// The save/load background: a panel for each of the page's ten slots, so an empty slot shows where
// to click (a used slot's picture covers the "NO DATA" box), and the play time's label and units
// around its six digits (hours at 264, minutes at 408, seconds at 515, y 560).
Canvas SaveLoadBackground() {
  Canvas c = Background("セーブ／ロード", 0xFFB8D0F0, 0xFFF0E0F0);
  for (int n = 0; n < 10; ++n) {
    const int x = 1 + 399 * (n / 5), y = 95 + 89 * (n % 5);
    const Box panel{x + 3, y + 3, x + 396, y + 88};
    c.Fill(panel, 0xFFF4F2FA);
    c.Frame(panel, 2, 0xFF98A8D0);
    const Box picture{x + 28, y + 11, x + 102, y + 85};
    c.Fill(picture, 0xFFE4E6F0);
    c.Frame(picture, 1, 0xFFB0B8D0);
    c.TextCentred(picture, 12, "NO DATA", 0xFF8890A8);
  }
  c.Text(62, 562, 20, "プレイ時間", kInk);
  c.Text(326, 564, 18, "時間", kInk);
  c.Text(470, 564, 18, "分", kInk);
  c.Text(577, 564, 18, "秒", kInk);
  return c;
}

Canvas ConfigSheet() {
  Canvas c(1024, 1024, 0);
  // The page tabs: two of them show at once, one above the other, so their names share the size
  // that fits the longest within a tab's clear margin.
  const char* pages[3] = {"全般", "画面", "音"};
  int tab_size = 30;
  for (const char* page : pages) {
    while (tab_size > 8 && c.TextWidth(tab_size, page) > 51 - 12) --tab_size;
  }
  const uint32_t tab_faces[3] = {kFace, kHover, kPressed};
  for (int p = 0; p < 3; ++p) {
    for (int state = 0; state < 3; ++state) {
      const Box tab{744 + 51 * state, 190 + 51 * p, 795 + 51 * state, 241 + 51 * p};
      c.Button(tab, "", tab_faces[state], kWhite);
      c.TextCentred(tab, tab_size, pages[p], kWhite);
    }
  }
  // Full-width letters: the face's own, as キャンセル's beside it (half-width ones come from another).
  ThreeStates(&c, {0, 485, 119, 539}, 119, 0, "ＯＫ");
  ThreeStates(&c, {0, 539, 119, 593}, 119, 0, "キャンセル");
  // Option pictures: 138 x 29, hover and pressed to the right, lit at x + 414.
  const struct {
    int top;
    const char* label;
  } options[] = {{224, "する"},   {253, "しない"},     {282, "続ける"},         {311, "解除"}, {340, "既読のみ"},
                 {369, "すべて"}, {398, "ウィンドウ"}, {427, "フルスクリーン"}, {456, "拡大"}};
  // Two options stand 92 pixels apart: their faces fill the left 88 pixels, the rest stays clear.
  for (const auto& o : options) {
    const int width = o.top < 398 ? 88 : 138;
    ThreeStates(&c, {0, o.top, width, o.top + 29}, 138, 0, o.label);
    c.Button({414, o.top, 414 + width, o.top + 29}, o.label, 0xFFE0A030, kWhite);
  }
  // In the order of the right-click function's values; 0 and 1 both hide the window and differ in
  // what the next right click does while it is hidden (the menu, or the window back).
  const char* right_click[8] = {"消去／メニュー", "消去／再表示",   "メニュー", "スキップ",
                                "オート",         "セーブ／ロード", "設定",     "ボスキー"};
  for (int r = 0; r < 8; ++r) {
    ThreeStates(&c, {0, 28 * r, 178, 28 * r + 28}, 178, 0, right_click[r]);
    c.Button({534, 28 * r, 712, 28 * r + 28}, right_click[r], 0xFFE0A030, kWhite);
  }
  ThreeStates(&c, {712, 108, 764, 149}, 52, 0, "＜");
  ThreeStates(&c, {712, 149, 764, 190}, 52, 0, "＞");
  // Sound toggles: "on" at 712 (hover 920, pressed 972), "off" at 868 (hover 764, pressed 816).
  // Each face keeps to the middle 36 of its 52 pixels: the slider's knob at its right end reaches
  // 6 pixels into the toggle's place, and the sample button stands over its last 7. The sample
  // button (26 high) stands 18 pixels below a toggle's top, so the face fills the toggle's lowest
  // 26 rows and the two stand level.
  const struct {
    int left;
    const char* label;
    uint32_t face;
  } toggles[] = {{712, "ON", kFace},       {920, "ON", kHover},  {972, "ON", kPressed},
                 {868, "OFF", 0xFF808890}, {764, "OFF", kHover}, {816, "OFF", kPressed}};
  for (const auto& t : toggles) c.Button({t.left + 8, 82, t.left + 44, 108}, t.label, t.face, kWhite);
  ThreeStates(&c, {920, 36, 946, 62}, 26, 0, "♪");
  // Slider knobs (normal, held) and bars (their filled part grows from the left).
  c.Button({868, 137, 886, 188}, "", kFace, kWhite);
  c.Button({886, 137, 904, 188}, "", kPressed, kWhite);
  c.Button({904, 137, 922, 180}, "", kFace, kWhite);
  c.Button({922, 137, 940, 180}, "", kPressed, kWhite);
  c.VerticalGradient({712, 8, 992, 28}, 0xFFF0B8C8, kHover);
  c.VerticalGradient({712, 42, 912, 58}, 0xFFF0B8C8, kHover);
  return c;
}

Canvas BacklogBackground() {
  // Opaque: the entries are written where the message window's page lies beneath, and a page
  // showing through would read as a second copy of the newest entry.
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFF141C30, 0xFF0C1220);
  // The header band ends above the oldest entry shown, whose name row starts at y 47; the scroll
  // knob (55 high) travels from y 51 to 506.
  c.Fill({0, 0, 800, 44}, 0xFF283858);
  c.Text(24, 9, 24, "バックログ", kWhite);
  c.Fill({767, 51, 778, 506}, 0xFF404C68);
  return c;
}

// The date change: a calendar page with its digits, weekdays and event marks (DCChip1), the
// season's pictures (DCChip2) and a tall strip that pans (DCChip3).
constexpr int kDatePageMargin = 12;  // the page's clear margin from the screen's left and bottom
Canvas DateSheet() {
  Canvas c(1024, 1024, 0);
  // The calendar page at the bottom-left corner, drawn with a margin clear of the screen's left and
  // bottom edges; the season's picture covers (0, 7)-(463, 362) of it, so the page frames that
  // window and keeps its right-hand column for the binding rings.
  const Box page{kDatePageMargin, 0, 543, 362 - kDatePageMargin};
  c.Fill(page, 0xF0FFFFFF);
  c.Frame(page, 2, kFace);
  c.Frame({page.left, 2, 468, page.bottom}, 5, kFace);
  for (int ring = 0; ring < 6; ++ring) {
    const int y = 36 + 58 * ring;
    c.Disc(505, y, 11, 0xFF8AA4E0);
    c.Disc(505, y, 6, 0xFFF4F2FA);
  }
  Digits(
      &c,
      [](int d) {
        return Box{543 + 31 * d, 27, 574 + 31 * d, 59};
      },
      28, kInk);
  const char* weekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
  for (int w = 0; w < 7; ++w) {
    c.TextCentred({543 + 38 * w, 59, 581 + 38 * w, 96}, 28, weekdays[w],
                  w == 0   ? 0xFFD03040
                  : w == 6 ? 0xFF3050D0
                           : kInk);
  }
  c.Text(543, 100, 28, "月", kInk);
  c.Text(543 + 112, 100, 28, "日", kInk);
  c.TextCentred({543, 157, 583, 210}, 36, "↓", kPressed);
  for (int m = 1; m <= 13; ++m) {
    const int top = 362 + 37 * (m - 1);
    c.Button({0, top, 192, top + 37}, "行事 " + std::to_string(m), 0xFF808890, kWhite);
    c.Button({192, top, 384, top + 37}, "行事 " + std::to_string(m), kHover, kWhite);
  }
  return c;
}

// The date change's background. The old and the new date fill the top left and the panning strip
// stands at x 571..749, so the screen's name runs down the right-hand margin.
Canvas DateBackground() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFFB8D0F0, 0xFFF0E0F0);
  // The dates' plate keeps the calendar page's margin from the screen's edges and ends where the
  // page below it ends.
  const Box plate{kDatePageMargin, kDatePageMargin, 543, 200};
  c.Fill(plate, 0xFFF4F2FA);
  c.Frame(plate, 2, 0xFF98A8D0);
  c.Fill({749, 0, 800, 600}, kTitleBand);
  const char* heading[5] = {"日", "付", "の", "変", "更"};
  for (int i = 0; i < 5; ++i) c.TextCentred({749, 24 + 40 * i, 800, 64 + 40 * i}, 30, heading[i], kWhite);
  return c;
}

// The seasons' pictures, each 463 x 355 and drawn at the calendar page's window, whose frame the
// picture's left columns and bottom rows lie on (the page stands in the screen's bottom-left
// corner, its margin short of the edges): each season keeps a clear margin all round inside the
// window and has a frame of its own, so that it shows whole with the page's frame beside it.
Canvas SeasonSheet() {
  Canvas c(1024, 512, 0);
  const auto season = [&c](int left, uint32_t top, uint32_t bottom, const char* name, uint32_t ink) {
    const Box picture{left + kDatePageMargin + 14, 9, left + 454, 341 - kDatePageMargin};
    c.VerticalGradient(picture, top, bottom);
    c.Frame(picture, 2, kFace);
    // The name stays clear of what a July date puts on the picture (from 127 down).
    c.TextCentred({picture.left, picture.top + 12, picture.right, picture.top + 72}, 40, name, ink);
  };
  season(0, 0xFF60B0F0, 0xFFF0F8FF, "夏", kWhite);
  season(463, 0xFFF8C8D8, 0xFFFFF8F0, "春", kInk);
  // Drawn at 68, 508: it ends short of the summer picture's frame.
  c.Button({0, 355, 376, 414}, "夏休み", 0xFF50A0E0, kWhite);
  c.Disc(427, 387, 30, 0xFFFFE060);
  c.Disc(489, 384, 28, 0xFFF08040);
  return c;
}

Canvas PanoramaStrip() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 400, 600}, 0xFF3090E0, 0xFFE0F0FF);
  c.VerticalGradient({400, 0, 800, 600}, 0xFFF0B0C8, 0xFFFFF0F4);
  for (int i = 0; i < 12; ++i) c.Disc(420 + (i * 61) % 380, 80 + (i * 47) % 500, 10, 0xFFFFE0EC);
  return c;
}

// Petals: three shapes for the far and the near layer, five frames each turning over.
Canvas PetalSheet() {
  Canvas c(256, 256, 0);
  const struct {
    int width, top, bottom;
  } rows[6] = {{20, 56, 68}, {12, 68, 86}, {15, 124, 143}, {40, 0, 21}, {27, 21, 56}, {30, 86, 124}};
  for (const auto& r : rows) {
    for (int f = 0; f < 5; ++f) {
      const int left = r.width * f, h = r.bottom - r.top;
      const int rx = std::max(1, (r.width / 2 - 1) * (5 - (f % 3)) / 5);
      c.Ellipse(left + r.width / 2, r.top + h / 2, rx, h / 2 - 1, f % 2 ? 0xF0F8C0D0 : 0xF0FFD8E4);
    }
  }
  return c;
}

Canvas Character(const std::string& name, uint32_t hair, bool smile);

// A destination or button picture in two states, the second right below the first.
void TwoStatesBelow(Canvas* c, Box box, const std::string& label) {
  c->Button(box, label, kFace, kWhite);
  c->Button({box.left, box.bottom, box.right, box.bottom + box.Height()}, label, kHover, kWhite);
}

void Glow(Canvas* c, int x, int y, int radius, uint32_t rgb);

// The town under the destinations at night, when the story opens the map: dark fields, the river
// with the moon on it, the roads lit by their lamps.
Canvas MapBackground() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFF18243A, 0xFF14202C);
  for (int x = 0; x < 800; ++x) {
    const int y = 300 + static_cast<int>(60 * std::sin(x / 130.0));
    c.Fill({x, y, x + 1, y + 36}, 0xFF24406C);
  }
  c.Fill({0, 180, 800, 196}, 0xFF3C4050);
  c.Fill({380, 0, 396, 600}, 0xFF3C4050);
  for (int x = 20; x < 800; x += 80) Glow(&c, x, 188, 14, 0xFFD890);
  for (int y = 60; y < 600; y += 80) Glow(&c, 388, y, 14, 0xFFD890);
  // The heading keeps right of the calendar plate (x 0..290).
  c.Fill({300, 0, 800, 40}, 0xFF2C3450);
  c.Text(316, 7, 24, "夜の町の地図　行き先を選んでください", 0xFFF4F2FA);
  return c;
}

Canvas MapSheet() {
  Canvas c(1024, 1024, 0);
  const struct {
    Box box;
    const char* name;
  } places[] = {{{144, 0, 345, 232}, "家"},  {{0, 0, 144, 235}, "学校"},     {{492, 0, 654, 228}, "駅"},
                {{654, 0, 797, 234}, "橋"},  {{345, 0, 492, 241}, "商店街"}, {{0, 470, 178, 706}, "公園"},
                {{797, 0, 938, 235}, "神社"}};
  for (const auto& p : places) TwoStatesBelow(&c, p.box, p.name);
  c.Button({178, 464, 302, 502}, "戻る", kFace, kWhite);
  c.Button({178, 502, 302, 540}, "戻る", kHover, kWhite);
  return c;
}

Canvas EndingSheet() {
  Canvas c(1024, 1024, 0);
  for (int i = 0; i < 3; ++i)
    c.Button({870, 54 * i, 989, 54 * i + 54}, "戻る", i == 0 ? kFace : i == 1 ? kHover : kPressed, kWhite);
  for (int k = 0; k < 11; ++k) {
    const char* titles[3] = {"　家へ", "　学校へ", "　橋へ"};
    const std::string name = "エンディング " + std::to_string(k + 1) + (k < 3 ? titles[k] : "");
    c.Button({0, 218 + 32 * k, 478, 250 + 32 * k}, name, kFace, kWhite);
    c.Button({478, 218 + 32 * k, 956, 250 + 32 * k}, name, kHover, kWhite);
    c.Button({0, 602 + 32 * k, 478, 634 + 32 * k}, name, kPressed, kWhite);
  }
  for (int k = 0; k < 6; ++k) {
    ThreeStates(&c, {0, 31 * k, 290, 31 * k + 31}, 290, 0,
                "おまけ " + std::to_string(k + 1) + (k == 0 ? "　おまけシナリオ" : ""));
  }
  return c;
}

// The ending list's background: a place for each ending of the game (the three endings at 314,
// 134 + 36k and the extra one at 10, 134), which its button covers once it is seen.
Canvas EndingListBackground() {
  Canvas c = Background("エンディングリスト", 0xFFB8D0F0, 0xFFF0E0F0);
  const Box places[4] = {{314, 134, 792, 166}, {314, 170, 792, 202}, {314, 206, 792, 238}, {10, 134, 300, 165}};
  // Each column says what it lists, so the extra ending's place does not stand there unexplained.
  c.Text(314, 100, 20, "エンディング", kInk);
  c.Text(10, 100, 20, "おまけ", kInk);
  c.Fill({314, 126, 792, 128}, 0xFF98A8D0);
  c.Fill({10, 126, 300, 128}, 0xFF98A8D0);
  for (const Box& b : places) {
    c.Fill(b, 0xFFE8E6F0);
    c.Frame(b, 1, 0xFF98A8D0);
    c.TextCentred(b, 16, "？？？", 0xFF8890A8);
  }
  return c;
}

Canvas Logo() {
  Canvas c(800, 600, kWhite);
  c.Disc(400, 250, 70, 0xFF8AA4E0);
  c.Disc(430, 230, 56, kWhite);
  c.TextCentred({0, 340, 800, 400}, 36, "Morvane Sample Works", kInk);
  c.TextCentred({0, 400, 800, 440}, 18, "この作品はエンジンの見本として作られました", 0xFF606880);
  return c;
}

Canvas Title() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFF9CC8F0, 0xFFF8D8E8);
  for (int i = 0; i < 40; ++i) c.Disc((i * 137) % 800, 300 + (i * 71) % 300, 4 + i % 5, 0xFFFFE0EC);
  // The band along the bottom where the hovered item's caption appears (at y 579, right-hand).
  c.Fill({0, 572, 800, 573}, 0xFFFFFFFF);
  c.Fill({0, 573, 800, 600}, kTitleBand);
  c.Text(16, 580, 14, "Morvane Sample Works", 0xFFB8C4E0);
  c.Text(40, 60, 72, "トビルナ", kInk);
  c.Text(48, 150, 22, "〜 春の約束 〜　サンプルゲーム", 0xFF404870);
  return c;
}

Canvas Mask(int n) {
  Canvas c(800, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      int v = 0;
      switch (n % 5) {
        case 0:
          v = x * 255 / 799;
          break;
        case 1:
          v = y * 255 / 599;
          break;
        case 2:
          v = static_cast<int>(std::hypot(x - 400, y - 300) * 255 / 500);
          break;
        case 3:
          v = (x + y) * 255 / 1398;
          break;
        default:
          v = ((x / 40 + y / 40) % 2) * 128 + (x % 40) * 127 / 39;
          break;
      }
      if (n >= 5) v = 255 - v;
      const uint32_t g = static_cast<uint32_t>(std::min(v, 255));
      c.Fill({x, y, x + 1, y + 1}, 0xFF000000 | g << 16 | g << 8 | g);
    }
  }
  return c;
}

// The place's name as a tag in the top-right corner, clear of the calendar plate: a place where the
// story happens (the calendar's, or one of the recollection's places), maybe after a "…の" that
// says which; never what the picture shows there.
void PlaceTag(Canvas* c, const std::string& label) {
  const int width = c->TextWidth(16, label);
  const Box tag{800 - 24 - width, 12, 800 - 8, 38};
  c->Fill(tag, 0xFFF4F0FA);
  c->Frame(tag, 1, 0xFF8AA4E0);
  c->TextCentred(tag, 16, label, kInk);
}

// The horizon lies above the message window's top (y 392), so the panel shows one ground
// through it; the place's name is a tag in the top-right corner, clear of the calendar plate.
Canvas Scene(const std::string& label, uint32_t sky, uint32_t ground, int kind) {
  Canvas c(800, 600);
  constexpr int kHorizon = 350;
  c.VerticalGradient({0, 0, 800, kHorizon}, sky, 0xFFFFFFFF);
  c.VerticalGradient({0, kHorizon, 800, 600}, ground, 0xFF303030 | ground);
  if (kind == 0) {  // a room: window and floor
    c.Fill({480, 80, 720, 300}, 0xFFBFE0FF);
    c.Frame({480, 80, 720, 300}, 8, 0xFF806040);
  } else if (kind == 1) {  // a street with trees
    for (int i = 0; i < 5; ++i) {
      c.Fill({60 + i * 160, 260, 80 + i * 160, kHorizon + 10}, 0xFF705030);
      c.Disc(70 + i * 160, 240, 60, 0xFFF0B8C8);
    }
  } else {  // night: stars
    for (int i = 0; i < 80; ++i) c.Disc((i * 97) % 800, (i * 53) % (kHorizon - 10), 1 + i % 2, 0xFFFFFFE0);
  }
  if (!label.empty()) PlaceTag(&c, label);
  return c;
}

// A soft light round (x, y) fading out at `radius`; `rgb` without alpha. Its strength falls
// continuously from the middle and reaches nothing with no slope left, so it shows neither rings
// nor a rim.
void Glow(Canvas* c, int x, int y, int radius, uint32_t rgb) {
  constexpr double kMiddle = 0.36;  // the light's opacity at the middle
  Canvas light(2 * radius, 2 * radius, 0);
  for (int py = 0; py < 2 * radius; ++py) {
    for (int px = 0; px < 2 * radius; ++px) {
      const double t = std::hypot(px + 0.5 - radius, py + 0.5 - radius) / radius;
      if (t >= 1) continue;
      const double fall = 1 - t * t * (3 - 2 * t);  // level at the middle and at the end
      const auto alpha = static_cast<uint32_t>(std::lround(255 * kMiddle * fall));
      if (alpha != 0) light.Put(px, py, alpha << 24 | (rgb & 0xFFFFFF));
    }
  }
  c->BlitOver(light, x - radius, y - radius);
}

// The night scenes of the endings: a dark sky with a moon and stars down to the horizon, and the
// cherry trees lit pale against it, as the text has them.
void NightSky(Canvas* c, int horizon) {
  c->VerticalGradient({0, 0, 800, horizon}, 0xFF080C28, 0xFF2C3468);
  for (int i = 0; i < 90; ++i) {
    const int x = (i * 97 + 31) % 800, y = (i * 53 + 7) % std::max(horizon - 40, 1);
    c->Line(x, y, x, y, 1.5 + i % 3 * 0.6, i % 4 == 0 ? 0xFFFFFFE0 : 0xB0E0E8FF);
  }
  Glow(c, 636, 84, 40, 0xFFF4C8);
  c->Disc(636, 84, 26, 0xFFFFF4C8);
}

// A cherry tree: a dark trunk from `base` up, a crown of blossom clusters, lit from below.
void CherryTree(Canvas* c, int x, int base, int size, uint32_t blossom) {
  c->Line(x, base, x, base - size, size / 7.0, 0xFF2A1C1C);
  c->Line(x, base - size * 2 / 3, x - size / 2, base - size, size / 12.0, 0xFF2A1C1C);
  c->Line(x, base - size * 2 / 3, x + size / 2, base - size * 11 / 10, size / 12.0, 0xFF2A1C1C);
  for (int k = 0; k < 11; ++k) {
    const int dx = (k * 37) % (size + 1) - size / 2, dy = (k * 23) % (size / 2 + 1) - size / 4;
    const uint32_t shade = k % 3 == 0 ? 0xFFFFE8F0 : k % 3 == 1 ? blossom : 0xFFC890B0;
    c->Line(x + dx, base - size + dy, x + dx, base - size + dy, size * 0.55, shade);
  }
}

Canvas NightRiver() {
  Canvas c(800, 600);
  constexpr int kHorizon = 250, kWater = 300, kNearBank = 470;
  NightSky(&c, kHorizon);
  c.VerticalGradient({0, kHorizon, 800, kWater}, 0xFF1C2234, 0xFF141A28);
  c.VerticalGradient({0, kWater, 800, kNearBank}, 0xFF1C2C54, 0xFF0C1838);
  c.VerticalGradient({0, kNearBank, 800, 600}, 0xFF1E2620, 0xFF101410);
  // The trees of the far bank, their lanterns, and both mirrored in the water below.
  for (int i = 0; i < 6; ++i) {
    const int x = 40 + i * 150, size = 110 + (i % 2) * 20;
    for (int k = 0; k < 9; ++k) {  // the crown's reflection, broken into ripples
      const int y = kWater + 8 + k * 11, half = size / 2 - k * 3 + (k % 2) * 8;
      c.Line(x - half, y, x + half, y, 5, static_cast<uint32_t>(0x70 - k * 8) << 24 | 0xF0B8D0);
    }
    CherryTree(&c, x, kWater - 10, size, 0xFFF4C8DA);
    Glow(&c, x + 60, kWater - 40, 22, 0xFFB060);
    c.Line(x + 60, kWater - 40, x + 60, kWater - 40, 9, 0xFFFFC070);
    c.Line(x + 60, kWater + 40, x + 60, kWater + 66, 3, 0x80FFB060);
  }
  // The moon's path on the water, and petals drifting on it.
  for (int k = 0; k < 8; ++k) {
    const int y = kWater + 20 + k * 18, half = 40 - k * 3;
    c.Line(636 - half, y, 636 + half, y, 3, 0x90FFF4C8);
  }
  for (int k = 0; k < 70; ++k) {
    const int x = (k * 131) % 800, y = kWater + 8 + (k * 67) % (kNearBank - kWater - 16);
    c.Line(x, y, x + 4, y + 1, 3, 0xD0F8D0E0);
  }
  // The bridge's railing in front, above the message window's top (y 392), where one looks down
  // on the water.
  constexpr int kRail = 356;
  c.VerticalGradient({0, kNearBank, 800, 600}, 0xFF3A3034, 0xFF241C20);
  for (int x = 30; x < 800; x += 110) c.Fill({x, kRail + 12, x + 14, 600}, 0xFF4A3C38);
  c.Fill({0, kRail, 800, kRail + 12}, 0xFF6A5850);
  c.Fill({0, kRail + 12, 800, kRail + 15}, 0xFF3A2E2A);
  c.Line(0, kRail + 70, 800, kRail + 70, 4, 0xFF5A4A44);
  PlaceTag(&c, "夜桜の橋");
  return c;
}

// The promise by the river at night: the water across the middle under a dark sky, far lights
// on the other bank, and cherry trees along the near bank on either side of where the two stand,
// their blossom pale in the lamplight.
Canvas PromiseRiver() {
  Canvas c(800, 600);
  constexpr int kHorizon = 220, kWater = 250, kNearBank = 345;
  NightSky(&c, kHorizon);
  // The far bank: low roofs with a few lit windows, dark against the sky.
  c.VerticalGradient({0, kHorizon - 6, 800, kWater}, 0xFF141A2C, 0xFF0E1220);
  for (int i = 0; i < 14; ++i) {
    const int left = i * 60 - 8, top = kHorizon - 18 + (i * 29) % 16;
    c.Fill({left, top, left + 44, kWater}, 0xFF10141E);
    if (i % 3 != 1) c.Fill({left + 14, top + 8, left + 22, top + 14}, 0xFFFFD890);
  }
  // The river: dark water, the far lights and the moon drawn out in ripples on it.
  c.VerticalGradient({0, kWater, 800, kNearBank}, 0xFF182A58, 0xFF0C1634);
  for (int k = 0; k < 9; ++k) {
    const int y = kWater + 6 + k * 10;
    c.Line(0, y, 800, y, 1, 0x30A0B8F0);
    const int half = 34 - k * 3;
    c.Line(636 - half, y, 636 + half, y, 3, 0x90FFF4C8);
    for (int i = 0; i < 14; i += 3) c.Line(i * 60 + 12, y, i * 60 + 24, y, 2, 0x60FFD890);
  }
  // The near bank: a grassy slope with a path along it, where the two stand.
  c.VerticalGradient({0, kNearBank, 800, 600}, 0xFF1E2A22, 0xFF0C120E);
  c.VerticalGradient({0, kNearBank + 40, 800, kNearBank + 70}, 0xFF3A3A44, 0xFF2C2C36);
  for (int x = 0; x < 800; x += 6) c.Line(x, kNearBank + 2, x + 3, kNearBank - 6 - x % 5, 2, 0xFF2C3A2C);
  // Cherry trees small along the far bank, and those of the near bank on either side of the
  // middle (where the river shows between the two standing there), each with a lamp beside it.
  for (int i = 0; i < 7; ++i) CherryTree(&c, 60 + i * 115, kWater + 4, 52, 0xFFE8B8CC);
  for (const int x : {40, 170, 640, 770}) {
    CherryTree(&c, x, kNearBank + 30, 120, 0xFFF4C8DA);
    Glow(&c, x + 40, kNearBank - 40, 22, 0xFFB060);
    c.Line(x + 40, kNearBank - 40, x + 40, kNearBank + 30, 4, 0xFF303840);
    c.Line(x + 40, kNearBank - 40, x + 40, kNearBank - 40, 9, 0xFFFFC070);
  }
  for (int k = 0; k < 60; ++k) {
    const int x = (k * 131 + 17) % 800, y = 60 + (k * 67) % 520;
    c.Line(x, y, x + 4, y + 2, 3, 0xD0F8D0E0);
  }
  PlaceTag(&c, "夜の川辺");
  return c;
}

// The entrance seen from inside: the front door in the middle with its frosted pane (lit by the
// morning outside), the step up to the hall, shoes on the tiles. `close` is the event picture's
// nearer look at the door.
Canvas Entrance(bool close) {
  Canvas c(800, 600);
  const int grow = close ? 40 : 0;
  c.VerticalGradient({0, 0, 800, 420}, 0xFFF4E4C8, 0xFFD8C4A0);
  // The door and its frame.
  const Box frame{270 - grow, 40 - grow / 2, 530 + grow, 420};
  c.Fill(frame, 0xFF5A3C24);
  const Box door{frame.left + 14, frame.top + 14, frame.right - 14, 420};
  c.VerticalGradient(door, 0xFF9A6A40, 0xFF7A5030);
  const Box pane{door.left + 36, door.top + 30, door.right - 36, door.top + 170 + grow};
  c.VerticalGradient(pane, 0xFFFFF8E8, 0xFFE8E0D0);
  c.Frame(pane, 6, 0xFF5A3C24);
  c.Fill({(pane.left + pane.right) / 2 - 3, pane.top, (pane.left + pane.right) / 2 + 3, pane.bottom}, 0xFF5A3C24);
  c.Frame({door.left + 24, pane.bottom + 30, door.right - 24, 400}, 4, 0xFF6A4428);
  c.Disc(door.right - 30, 290, 9, 0xFFE0C060);
  c.Disc(door.right - 30, 290, 5, 0xFFB89040);
  // The tiled floor of the entrance, the wooden step up to the hall and a pair of shoes.
  c.VerticalGradient({0, 420, 800, 500}, 0xFF9C948C, 0xFF847C74);
  for (int x = -40; x < 840; x += 80) c.Line(x, 420, x - 20, 500, 2, 0xFF746C64);
  c.Line(0, 460, 800, 460, 2, 0xFF746C64);
  c.VerticalGradient({0, 500, 800, 600}, 0xFFC8985C, 0xFFA87840);
  c.Fill({0, 500, 800, 508}, 0xFF6A4428);
  for (const int x : {330, 372}) c.Ellipse(x, 470, 18, 8, 0xFF3A4A7A);
  // A shoe cupboard on the left, a coat hook on the right.
  c.Fill({30, 250, 200, 420}, 0xFFB08858);
  c.Frame({30, 250, 200, 420}, 3, 0xFF6A4428);
  c.Line(115, 256, 115, 414, 2, 0xFF6A4428);
  c.Line(640 + grow, 160, 740, 160, 6, 0xFF6A4428);
  PlaceTag(&c, "玄関");
  return c;
}

// The school's gate in the morning: the building behind, the gate's pillars and the cherries
// along its wall.
Canvas SchoolGate() {
  Canvas c(800, 600);
  constexpr int kGround = 430;
  c.VerticalGradient({0, 0, 800, kGround}, 0xFF9CC8F0, 0xFFFFFFFF);
  // The school: a long block with rows of windows and a clock over the middle.
  c.Fill({120, 120, 680, kGround}, 0xFFE8E4DC);
  c.Frame({120, 120, 680, kGround}, 3, 0xFFA09888);
  for (int row = 0; row < 3; ++row) {
    for (int x = 150; x + 50 <= 660; x += 70) c.Fill({x, 190 + 70 * row, x + 50, 230 + 70 * row}, 0xFF8AB0D8);
  }
  c.Disc(400, 150, 22, 0xFFFFFFFF);
  c.Disc(400, 150, 18, 0xFF505870);
  c.Disc(400, 150, 15, 0xFFFFFFFF);
  c.Line(400, 150, 400, 138, 2, 0xFF303030);
  // The wall with cherries over it, and the open gate between two stone pillars.
  c.Fill({0, 360, 260, kGround}, 0xFFB0A898);
  c.Fill({540, 360, 800, kGround}, 0xFFB0A898);
  for (int x : {40, 150, 650, 760}) c.Disc(x, 330, 50, 0xFFF0B8C8);
  for (int x : {240, 520}) {
    c.Fill({x, 300, x + 40, kGround}, 0xFF909088);
    c.Frame({x, 300, x + 40, kGround}, 2, 0xFF606058);
  }
  c.VerticalGradient({0, kGround, 800, 600}, 0xFFC8BCA8, 0xFFA89C88);
  PlaceTag(&c, "学校");
  return c;
}

Canvas NightRooftop() {
  Canvas c(800, 600);
  constexpr int kHorizon = 230, kFence = 340, kFloor = 400;
  NightSky(&c, kHorizon);
  // The town: roofs and lit windows, and its cherry trees in the middle, where the view starts.
  c.VerticalGradient({0, kHorizon, 800, kFence + 20}, 0xFF202844, 0xFF181C30);
  for (int i = 0; i < 16; ++i) {
    const int left = i * 52 - 10, top = kHorizon - 30 + (i * 41) % 60, right = left + 40 + (i * 13) % 20;
    c.Fill({left, top, right, kFence + 20}, 0xFF141828);
    for (int wy = top + 8; wy < kFence; wy += 16) {
      for (int wx = left + 6; wx + 6 < right; wx += 12) {
        if ((wx * 7 + wy * 3 + i) % 5 < 2) c.Fill({wx, wy, wx + 6, wy + 8}, 0xFFFFD890);
      }
    }
  }
  for (int i = 0; i < 5; ++i) CherryTree(&c, 270 + i * 65, 330 - (i % 2) * 12, 70, 0xFFF4C8DA);
  // The rooftop: the fence in front of the town, the concrete floor below.
  c.VerticalGradient({0, kFloor, 800, 600}, 0xFF3A4254, 0xFF202634);
  c.Fill({0, kFloor - 4, 800, kFloor}, 0xFF5A6474);
  for (int x = 8; x < 800; x += 24) c.Line(x, kFence, x, kFloor - 4, 3, 0xFF7A8894);
  c.Line(0, kFence, 800, kFence, 6, 0xFF8A98A4);
  c.Line(0, kFence + 30, 800, kFence + 30, 3, 0xFF7A8894);
  PlaceTag(&c, "夜の屋上");
  return c;
}

Canvas HomeAtNight() {
  Canvas c(800, 600);
  constexpr int kGround = 380;
  NightSky(&c, kGround);
  c.VerticalGradient({0, kGround, 800, 600}, 0xFF1C2420, 0xFF0C100C);
  // The house: walls, a roof drawn row by row, warm windows and the lit door.
  const Box wall{300, 210, 620, kGround};
  c.Fill(wall, 0xFF5A5068);
  for (int y = 120; y < wall.top; ++y) {
    const int half = (y - 120) * 190 / (wall.top - 120);
    c.Fill({460 - half, y, 460 + half, y + 1}, 0xFF3A2C3C);
  }
  c.Fill({280, wall.top - 6, 640, wall.top}, 0xFF2C2030);
  for (const Box& w : {Box{330, 240, 400, 300}, Box{520, 240, 590, 300}, Box{430, 150, 490, 195}}) {
    Glow(&c, (w.left + w.right) / 2, (w.top + w.bottom) / 2, w.Width(), 0xFFD890);
    c.Fill(w, 0xFFFFD890);
    c.Fill({(w.left + w.right) / 2 - 2, w.top, (w.left + w.right) / 2 + 2, w.bottom}, 0xFF6A5040);
    c.Frame(w, 3, 0xFF6A5040);
  }
  c.Fill({430, 300, 490, kGround}, 0xFF8A6040);
  c.Line(482, 340, 482, 340, 6, 0xFFFFD890);
  for (int y = kGround; y < 600; ++y) {  // the path to the door, widening towards us
    const int half = 30 + (y - kGround) * 90 / (600 - kGround);
    c.Fill({460 - half, y, 460 + half, y + 1}, 0xFF34362E);
  }
  CherryTree(&c, 170, kGround + 10, 170, 0xFFF4C8DA);
  // A street lamp, and the petals it shows falling.
  c.Line(720, kGround + 20, 720, 220, 6, 0xFF404850);
  Glow(&c, 720, 218, 60, 0xFFE8B0);
  c.Line(720, 218, 720, 218, 18, 0xFFFFE8B0);
  for (int k = 0; k < 40; ++k) {
    const int x = 60 + (k * 89) % 720, y = 120 + (k * 151) % 440;
    c.Line(x, y, x + 4, y + 2, 3, 0xD0F8D0E0);
  }
  PlaceTag(&c, "家");
  return c;
}

Canvas Character(const std::string& name, uint32_t hair, bool smile) {
  Canvas c(300, 560, 0);
  c.Fill({90, 200, 210, 560}, hair & 0xFF7F7FFF);
  c.Disc(150, 130, 80, hair);
  c.Disc(150, 145, 66, 0xFFFFE4D0);
  c.Disc(125, 140, 7, kInk);
  c.Disc(175, 140, 7, kInk);
  c.Fill({130, smile ? 178 : 182, 170, smile ? 184 : 185}, 0xFFC04050);
  // The name high on the chest, above the message window's top where she stands and where she
  // sits down lower (sample/stage.txt keeps these rows).
  if (!name.empty()) {
    c.Fill({100, 236, 200, 266}, 0xFFFFFFFF);  // opaque: no scene shows through the name
    c.TextCentred({100, 236, 200, 266}, 20, name, kInk);
  }
  return c;
}

// The galleries' first sheet: category tabs (normal, hover, pressed, lit rows), the percentage and
// page digits, the page bar, the keys and frames, the category pictures of categories 0, 1 and 4,
// the two titles and the recollection's scene captions.
const char* const kGalleryTabs[7] = {"イベント", "背景", "ミナ", "ソラ", "その他", "おまけ", "すべて"};
constexpr int kGalleryTabLeft[7] = {0, 98, 588, 196, 294, 392, 490};

// A category's picture: a figure or a landscape on a clear ground under its name on a plate (the
// page bar passes in front of its lower part). The galleries draw the pictures at different places
// in different sizes; the name plate stands at one place on the screen, inside the narrowest of
// them, whichever category is shown. `at` is where the galleries draw the picture.
// The galleries draw a card twice, its grey shadow 20 pixels right of it; the first and third
// cards reach the screen's right edge, so every card keeps 28 pixels on its right clear and its
// shadow ends on the screen.
// The page bar (the "分類" plate) is translucent and stands at y 472 on the screen: a figure ends
// above it, its body fading out over its last pixels, or it would show through the plate and stop
// flat under it.
constexpr Box kCardNamePlate = {497, 122, 657, 164};  // on the screen
constexpr int kPageBarTop = 472;                      // on the screen
void CategoryCard(Canvas* c, Box box, int at_x, int at_y, const std::string& name, uint32_t hair, int kind) {
  const int right = box.right - 28;
  const Box plate{kCardNamePlate.left - at_x + box.left, kCardNamePlate.top - at_y + box.top,
                  kCardNamePlate.right - at_x + box.left, kCardNamePlate.bottom - at_y + box.top};
  const int below = plate.bottom + 8;
  if (kind == 0) {
    // The figure keeps its proportions (300 x 560) within the card's width less its right margin.
    const int bottom = std::min(box.bottom, kPageBarTop - at_y + box.top) - 6;
    const int height = std::min(bottom - below, (right - box.left) * 560 / 300);
    const int width = height * 300 / 560;
    Canvas figure = Character("", hair, true).Scaled(width, height);
    constexpr int kFade = 36;
    for (int y = std::max(0, height - kFade); y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t px = figure.pixels()[static_cast<size_t>(y) * width + x];
        const uint32_t alpha = (px >> 24) * static_cast<uint32_t>(height - y) / (kFade + 1);
        figure.Put(x, y, alpha << 24 | (px & 0xFFFFFF));
      }
    }
    c->BlitOver(figure, box.left + (right - box.left - width) / 2, bottom - height);
  } else {
    const Canvas scene =
        Scene("", 0xFF9CC8F0, 0xFF80A070, kind == 1 ? 1 : 2).Scaled(right - box.left - 8, box.Height() / 2);
    c->Blit(scene, box.left + 8, below);
    c->Frame({box.left + 8, below, right, below + box.Height() / 2}, 3, kWhite);
  }
  c->Fill(plate, 0xE0304070);
  c->TextCentred(plate, 26, name, kWhite);
}

// Texts put on a background: where, how large, what.
struct Label {
  int x, y, size;
  const char* text;
};
void PutLabels(Canvas* c, std::span<const Label> labels) {
  for (const Label& l : labels) c->Text(l.x, l.y, l.size, l.text, kInk);
}

// The configuration pages' backgrounds: the name of every row of options, slider and toggle.
Canvas ConfigBackground(int page) {
  const char* titles[3] = {"設定：全般", "設定：画面", "設定：音"};
  Canvas c = Background(titles[page], 0xFFB8D0F0, 0xFFF0E0F0);
  static constexpr Label kPage0[] = {{20, 133, 18, "日付の表示"},    {20, 201, 18, "選択後のオート"},
                                     {20, 268, 18, "右クリック"},    {420, 133, 18, "Qセーブ確認"},
                                     {420, 201, 18, "スキップ"},     {420, 269, 18, "既読の色"},
                                     {463, 336, 18, "オートの速さ"}, {463, 443, 18, "文字の速さ"}};
  // One left edge for the rows' names, clear of the face chooser's left arrow (x 292).
  static constexpr Label kPage1[] = {{180, 132, 18, "画面モード"}, {180, 202, 18, "なめらかな文字"},
                                     {180, 271, 18, "画面効果"},   {180, 340, 18, "スキップ中の効果"},
                                     {180, 414, 18, "窓の濃さ"},   {180, 485, 18, "文字の書体"}};
  // The sliders' names stand level with their bars (the bar's middle 25 pixels below the slider's
  // top).
  static constexpr Label kPage2[] = {
      {20, 133, 18, "声を止める"}, {20, 198, 18, "音楽"}, {420, 138, 18, "効果音"}, {420, 198, 18, "音声"}};
  PutLabels(&c, page == 0   ? std::span<const Label>(kPage0)
                : page == 1 ? std::span<const Label>(kPage1)
                            : std::span<const Label>(kPage2));
  // The sliders' tracks, under the bars that fill them from the left (bars at the slider's left
  // less 4 and its top plus 11; the long ones' fill 20 pixels high 8 pixels down, the short ones'
  // 16 high 6 down).
  const auto track = [&c](int left, int top, bool long_slider) {
    const Box box =
        long_slider ? Box{left - 4, top + 19, left + 276, top + 39} : Box{left - 4, top + 17, left + 196, top + 33};
    c.Fill(box, 0xFFE8E6F0);
    c.Frame(box, 1, 0xFF98A8D0);
  };
  if (page == 0) {
    track(463, 358, true);
    track(463, 465, true);
  } else if (page == 1) {
    track(463, 396, true);
  } else {
    track(97, 181, false);
    track(503, 121, false);
    track(503, 181, false);
    for (int i = 0; i < 6; ++i) {
      track(97, 241 + 46 * i, false);
      track(503, 241 + 46 * i, false);
    }
  }
  if (page == 1) {
    // The chosen face's name is written in white between the arrows: a dark field keeps it legible.
    c.Fill({348, 475, 716, 511}, 0xFF384262);
    c.Frame({348, 475, 716, 511}, 1, kInk);
  }
  if (page == 2) {
    const char* names[12] = {"ミナ", "ソラ",   "ユキ",   "ハル",   "カイ",   "レン",
                             "ナギ", "アオイ", "ツムギ", "コハク", "ヒカリ", "その他"};
    for (int k = 0; k < 12; ++k) c.Text(k < 6 ? 20 : 420, 257 + 46 * (k % 6), 18, names[k], kInk);
  }
  return c;
}

// The galleries' background: the title comes from the sheet; the completion's "%" and the page
// count's slash stand by their digits.
Canvas GalleryBackground() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFFB8D0F0, 0xFFF0E0F0);
  c.Fill({0, 0, 800, 90}, 0x80FFFFFF);
  static constexpr Label kLabels[] = {{400, 50, 20, "達成率"}, {624, 48, 32, "％"}, {184, 558, 28, "／"}};
  PutLabels(&c, kLabels);
  return c;
}

// The recollection's scenes, category by category in the order the screen lists them: the
// caption's sheet (1 or 2) and place there, and the story picture of the scene's thumbnail and
// preview. The captions are text alone, on the bare page bar shown under them.
struct RecollectionScene {
  int category, sheet, left, top;
  const char* caption;
  int picture;
};
constexpr RecollectionScene kRecollectionScenes[] = {{0, 1, 400, 724, "桜並木", 5},
                                                     {0, 1, 704, 724, "布団の中", 4},
                                                     {0, 1, 400, 758, "息を切らして", 1},
                                                     {0, 1, 704, 758, "四月一日の朝", 0},
                                                     {0, 2, 304, 932, "玄関を飛び出して", 3},
                                                     {0, 2, 304, 966, "坂道の上で", 1},
                                                     {0, 1, 400, 792, "校門", 10},
                                                     {0, 1, 704, 792, "川辺の約束", 2},
                                                     {0, 1, 400, 826, "橋から見た夜桜", 6},
                                                     {0, 1, 704, 826, "家に帰って", 8},
                                                     {1, 1, 400, 860, "ソラの部屋", 0},
                                                     {1, 1, 704, 860, "玄関", 9},
                                                     {1, 2, 608, 898, "坂道", 1},
                                                     {1, 1, 400, 894, "夜の川辺", 2},
                                                     {1, 1, 704, 894, "夜の屋上", 7},
                                                     {1, 1, 400, 928, "夜の家", 8},
                                                     {2, 1, 704, 928, "ミナ「おはよう！」", 0},
                                                     {2, 1, 400, 962, "ミナ「置いていくからね！」", 4},
                                                     {2, 1, 704, 962, "ミナ「寄り道しない？」", 1},
                                                     {2, 2, 0, 880, "ミナ「また来年も」", 2},
                                                     {3, 2, 0, 914, "ソラ「あと五分だけ」", 0},
                                                     {3, 2, 0, 948, "ソラ「今行く！」", 0},
                                                     {3, 2, 0, 982, "ソラ「ありがとう！」", 2},
                                                     {4, 2, 304, 898, "おまけシナリオ", 2}};

void RecollectionCaptions(Canvas* c, int sheet) {
  for (const RecollectionScene& k : kRecollectionScenes) {
    if (k.sheet == sheet) c->TextCentred({k.left, k.top, k.left + 304, k.top + 34}, 20, k.caption, kWhite);
  }
}

Canvas GallerySheet() {
  Canvas c(1024, 1024, 0);
  for (int t = 0; t < 7; ++t) {
    const int right = t == 2 ? 779 : kGalleryTabLeft[t] + 98;
    ThreeStates(&c, {kGalleryTabLeft[t], 0, right, 29}, 0, 29, kGalleryTabs[t]);
    c.Button({kGalleryTabLeft[t], 87, right, 116}, kGalleryTabs[t], 0xFFE0A030, kWhite);
  }
  Digits(
      &c,
      [](int d) {
        return Box{44 * d, 116, 44 * d + 44, 158};
      },
      34, kInk);
  for (int n = 1; n <= 9; ++n)
    c.TextCentred({440 + 29 * (n - 1), 116, 469 + 29 * (n - 1), 146}, 24, std::to_string(n), kInk);
  c.Fill({440, 152, 508, 158}, kHover);
  // The page bar is a bare plate: the recollection shows it again under the hovered scene's caption.
  c.Fill({0, 158, 370, 212}, 0xD0304070);
  ThreeStates(&c, {618, 146, 670, 187}, 52, 0, "前");
  ThreeStates(&c, {618, 187, 670, 228}, 52, 0, "次");
  // A place's frame (and its hovered look) is as thick on every side: it closes round the
  // thumbnail (68 x 49 at 6, 6), and the progress bar (rows 57..62) hangs under it, inside the
  // rows' pitch of 64, so that a full page's second row never covers the first.
  for (const auto& [left, colour] : {std::pair{618, kFace}, std::pair{698, kHover}}) {
    c.Frame({left + 4, 232, left + 76, 285}, 2, colour);
  }
  ThreeStates(&c, {784, 0, 843, 59}, 59, 0, "回想");  // from the CG gallery
  ThreeStates(&c, {784, 59, 843, 118}, 59, 0, "音楽");
  ThreeStates(&c, {784, 118, 843, 177}, 59, 0, "CG");  // from the recollection
  ThreeStates(&c, {0, 307, 119, 361}, 119, 0, "戻る");
  CategoryCard(&c, {0, 361, 400, 810}, 400, 94, "イベント", 0xFF603020, 1);
  CategoryCard(&c, {400, 297, 687, 720}, 446, 120, "背景", 0xFF603020, 2);
  CategoryCard(&c, {687, 297, 932, 724}, 467, 116, "その他", 0xFF406040, 0);
  c.Fill({0, 810, 323, 894}, 0xE0FFFFFF);
  c.Text(12, 826, 44, "CGモード", kInk);
  c.Fill({0, 894, 323, 978}, 0xE0FFFFFF);
  c.Text(12, 910, 44, "回想モード", kInk);
  RecollectionCaptions(&c, 1);
  return c;
}

// The second sheet: the category captions of the page bar, the pictures of categories 2, 3, 5 and
// 6 and the rest of the scene captions.
Canvas GallerySheet2() {
  Canvas c(1024, 1024, 0);
  // A caption is "分類" and the category's name; the galleries put the third category's caption
  // further left (at 473, the others at 525) in a wider strip, so its words stand further in and
  // land where the others' do.
  for (int k = 0; k < 7; ++k) {
    const int in = k == 2 ? 525 - 473 : 0;
    const int right = k == 2 ? 298 : 246;
    c.TextCentred({in + 4, 34 * k, in + 60, 34 * k + 34}, 22, "分類", kWhite);
    c.TextCentred({in + 64, 34 * k, right, 34 * k + 34}, 24, kGalleryTabs[k], kWhite);
  }
  CategoryCard(&c, {408, 449, 820, 898}, 388, 94, "ミナ", 0xFF603020, 0);
  CategoryCard(&c, {675, 0, 892, 442}, 478, 101, "ソラ", 0xFF202840, 0);
  CategoryCard(&c, {0, 449, 211, 877}, 476, 115, "おまけ", 0xFF805090, 0);
  CategoryCard(&c, {211, 449, 408, 880}, 493, 112, "すべて", 0xFF308080, 0);
  RecollectionCaptions(&c, 2);
  return c;
}

// A picture smaller than the screen as the CG gallery's viewer shows it: centred on black.
Canvas OnBlack(const Canvas& picture) {
  Canvas c(800, 600, 0xFF000000);
  c.BlitOver(picture, (800 - picture.width()) / 2, (600 - picture.height()) / 2);
  return c;
}

// A gallery page's thumbnails (68 x 49, four to a row) and previews (316 x 236, three to a row)
// of the given pictures.
Canvas Thumbnails(const std::vector<Canvas>& pictures, int columns) {
  Canvas c(512, 256, 0);
  for (size_t k = 0; k < pictures.size(); ++k) {
    const int x = static_cast<int>(k) % columns * 68, y = static_cast<int>(k) / columns * 49;
    c.Blit(pictures[k].Scaled(68, 49), x, y);
  }
  return c;
}
Canvas Previews(const std::vector<Canvas>& pictures) {
  Canvas c(1024, 1024, 0);
  for (size_t k = 0; k < pictures.size(); ++k) {
    const int x = static_cast<int>(k) % 3 * 316, y = static_cast<int>(k) / 3 * 236;
    c.Blit(pictures[k].Scaled(316, 236), x, y);
  }
  return c;
}

Canvas SongSheet() {
  Canvas c(1024, 1024, 0);
  const auto& names = kSongTitles;
  for (int k = 0; k < 15; ++k) {
    const std::string title = std::to_string(k + 1) + ".　" + names[k];
    c.Button({0, 23 * k, 371, 23 * k + 23}, title, kFace, kWhite);
    c.Button({371, 23 * k, 742, 23 * k + 23}, title, kHover, kWhite);
    c.Button({0, 345 + 23 * k, 371, 368 + 23 * k}, title, kPressed, kWhite);
    c.Button({371, 345 + 23 * k, 742, 368 + 23 * k}, title, 0xFFE0A030, kWhite);  // the playing one
    const Box plate =
        k <= 12 ? Box{0, 690 + 24 * k, 374, 714 + 24 * k} : Box{374, 690 + 24 * (k - 13), 748, 714 + 24 * (k - 13)};
    c.Fill(plate, 0xE0FFFFFF);
    c.TextCentred(plate, 18, std::string("曲名：") + names[k], kInk);
  }
  c.Button({904, 228, 1023, 282}, "戻る", kFace, kWhite);
  c.Button({904, 282, 1023, 335}, "戻る", kHover, kWhite);
  c.Button({904, 335, 1023, 389}, "戻る", kPressed, kWhite);
  const struct {
    int top;
    const char* label;
  } controls[] = {{177, "＞"}, {213, "||"}, {285, "＜＜"}, {321, "■"}, {357, "＞＞"}};
  for (const auto& b : controls) ThreeStates(&c, {742, b.top, 777, b.top + 36}, 35, 0, b.label);
  c.Button({847, 177, 882, 213}, "＞", 0xFFE0A030, kWhite);
  c.Button({847, 213, 882, 249}, "||", 0xFFE0A030, kWhite);
  ThreeStates(&c, {742, 249, 777, 285}, 35, 0, "∞");
  c.Button({847, 249, 882, 285}, "∞", 0xFFE0A030, kWhite);
  Digits(
      &c,
      [](int d) {
        return Box{882, 177 + 20 * d, 904, 197 + 20 * d};
      },
      18, kInk);
  c.VerticalGradient({742, 393, 943, 417}, 0xFFF0B8C8, kHover);
  c.Button({847, 285, 861, 321}, "", kFace, kWhite);
  c.Button({861, 285, 875, 321}, "", kPressed, kWhite);
  const char* hints[6] = {"前の曲", "再生", "一時停止", "停止", "次の曲", "リピート"};
  for (int n = 1; n <= 6; ++n) {
    const Box b{919, 38 * (n - 1), 1010, 38 * n};
    c.Fill(b, 0xE0203050);
    c.TextCentred(b, 16, hints[n - 1], kWhite);
  }
  for (int i = 0; i < 3; ++i) {
    c.Button({742, 417 + 47 * i, 956, 464 + 47 * i}, kExtraButtonLabel,
             i == 0   ? kFace
             : i == 1 ? kHover
                      : kPressed,
             kWhite);
  }
  ThreeStates(&c, {742, 0, 801, 59}, 0, 59, "回想");
  ThreeStates(&c, {801, 0, 860, 59}, 0, 59, "CG");
  c.Put(0, 0, 0);  // the blank tens digit of the track number is this one pixel
  return c;
}

// The music mode's background: the labels of the track number, the time and the volume.
Canvas SongBackground() {
  Canvas c = Background("音楽モード", 0xFFB8D0F0, 0xFFF0E0F0);
  static constexpr Label kLabels[] = {
      {120, 127, 20, "曲番号"}, {210, 505, 18, "再生時間"}, {346, 500, 20, "："}, {330, 565, 18, "音量"}};
  PutLabels(&c, kLabels);
  // The volume bar's track (the bar fills it from the left, 201 pixels at full volume).
  c.Fill({378, 563, 579, 587}, 0xFFE8E6F0);
  c.Frame({378, 563, 579, 587}, 1, 0xFF98A8D0);
  return c;
}

// The music mode's overlay over the whole screen: the card of the extra-picture button, a picture
// of the river night the promise is kept on. Its thumbnails: a picture per song, twelve on the
// first sheet and three on the second, 316 x 236 each, three to a row.
Canvas SongOverlay() {
  Canvas c(800, 600, 0);
  c.Fill({0, 0, 800, 600}, 0x80101828);
  const Box panel{130, 40, 670, 560};
  c.Fill(panel, 0xFFFFFFFF);
  c.Frame(panel, 4, kFace);
  c.TextCentred({130, 52, 670, 92}, 28, kExtraCardTitle, kInk);
  c.Blit(PromiseRiver().Scaled(480, 360), 160, 100);
  c.Frame({160, 100, 640, 460}, 2, kFace);
  c.TextCentred({130, 468, 670, 494}, 20, kExtraCardLines[0], 0xFF606880);
  c.TextCentred({130, 496, 670, 522}, 20, kExtraCardLines[1], 0xFF606880);
  c.TextCentred({130, 528, 670, 550}, 16, "クリックで戻ります", 0xFF8088A0);
  return c;
}
Canvas ClosingPicture(int n);

// A picture laid over with one translucent colour: the light of another time of day.
Canvas Tinted(Canvas c, uint32_t colour) {
  Canvas tint(c.width(), c.height(), colour);
  c.BlitOver(tint, 0, 0);
  return c;
}

// Each song's picture shows what its title names, from the story's own places where it has them.
Canvas SongPicture(int song) {
  switch (song) {
    case 0:  // 春の約束: the game's own title picture
      return Title();
    case 1:  // 朝の光: the room in the morning sun
      return StoryPicture(0);
    case 2:  // 坂道
      return StoryPicture(1);
    case 3:  // 花びら: the river of petals
      return StoryPicture(5);
    case 4:  // 川辺: the river where the promise is made
    case 7:  // 約束の場所: the same river
      return StoryPicture(2);
    case 5:  // 夜桜: the cherries over the river at night
      return StoryPicture(6);
    case 6: {  // 星空: the night sky over a dark field
      Canvas c(800, 600);
      NightSky(&c, 480);
      c.VerticalGradient({0, 480, 800, 600}, 0xFF1C2420, 0xFF0C100C);
      return c;
    }
    case 8:  // 放課後: the school's gate in the afternoon light
      return Tinted(StoryPicture(10), 0x50FF9040);
    case 9:  // 帰り道: the street at dusk
      return Tinted(StoryPicture(1), 0x70E06030);
    case 10:  // 思い出: the room, faded
      return Tinted(StoryPicture(0), 0x80C0A080);
    case 11: {  // 風の歌: petals blown along the street
      Canvas c = StoryPicture(1);
      for (int k = 0; k < 90; ++k) {
        const int x = (k * 131 + 17) % 800, y = 40 + (k * 67) % 520;
        c.Line(x, y, x + 10, y + 4, 5, 0xE0FFD8E4);
      }
      return c;
    }
    case 12:  // 小さな鐘: the school's clock over its gate
      return StoryPicture(10);
    case 13:  // 夜風: the rooftop at night
      return StoryPicture(7);
    default:  // エンディング
      return ClosingPicture(0);
  }
}

Canvas SongThumbnails(int first, int count, int height) {
  Canvas c(948, height, 0);
  for (int k = 0; k < count; ++k) {
    Canvas tile = SongPicture(first + k).Scaled(316, 236);
    const Box plate{8, 188, 308, 228};
    tile.Fill(plate, 0xC0FFFFFF);
    tile.TextCentred(plate, 22, kSongTitles[first + k], kInk);
    c.Blit(tile, k % 3 * 316, k / 3 * 236);
  }
  return c;
}

// The voice-message screen: ten characters (normal, hover, pressed rows), back, and the caption of
// each character's message; its pictures are on two more sheets.
struct VoiceCharacter {
  const char* name;
  uint32_t hair;
};
constexpr VoiceCharacter kVoiceCharacters[10] = {{"ミナ", 0xFF603020},  {"ソラ", 0xFF202840},   {"ユキ", 0xFF909098},
                                                 {"ハル", 0xFFA06030},  {"カイ", 0xFF304060},   {"コハク", 0xFFB08040},
                                                 {"レン", 0xFF403030},  {"ヒカリ", 0xFFD0A040}, {"アオイ", 0xFF305080},
                                                 {"ツムギ", 0xFF804060}};

Canvas VoiceMessageSheet() {
  Canvas c(1024, 1024, 0);
  for (int i = 0; i < 3; ++i)
    c.Button({810, 54 * i, 929, 54 * i + 54}, "戻る", i == 0 ? kFace : i == 1 ? kHover : kPressed, kWhite);
  for (int k = 1; k <= 10; ++k) {
    const VoiceCharacter& who = kVoiceCharacters[k - 1];
    const Canvas face = Character("", who.hair, true).Scaled(75, 140);
    for (int state = 0; state < 3; ++state) {
      const Box b{81 * (k - 1), 225 * state, 81 * k, 225 * (state + 1)};
      c.VerticalGradient(b, state == 0 ? 0xFFE8ECF8 : state == 1 ? 0xFFF8D8E4 : 0xFFE0A0B8, 0xFFFFFFFF);
      c.Frame(b, 2, kFace);
      c.BlitOver(face, b.left + 3, b.top + 20);
      c.TextCentred({b.left, b.top + 170, b.right, b.top + 205}, 18, who.name, kInk);
    }
  }
  // Captions: the items in screen order; their pictures' sheets follow the same order.
  const Box captions[10] = {{0, 675, 370, 729},   {0, 729, 370, 783},  {0, 783, 370, 837},   {0, 837, 370, 891},
                            {0, 891, 370, 945},   {0, 945, 370, 999},  {370, 675, 740, 729}, {370, 729, 740, 783},
                            {370, 783, 740, 837}, {370, 837, 740, 891}};
  for (int k = 0; k < 10; ++k) {
    c.Fill(captions[k], 0xE0FFFFFF);
    c.Frame(captions[k], 2, kFace);
    c.TextCentred(captions[k], 22, std::string(kVoiceCharacters[k].name) + "からのメッセージ", kInk);
  }
  return c;
}

// A standing figure fitted into `box`, which the screen draws with its top at `at_y`. The caption
// below it names the character: it is translucent and stands at y 472 like the galleries' page
// bar, so the figure ends above it, its body fading out over its last pixels, or it would show
// through the caption and stop flat under it.
void Portrait(Canvas* c, Box box, int at_y, const VoiceCharacter& who) {
  const int w = box.Width();
  const int h = std::min(box.Height(), kPageBarTop - 6 - at_y);
  Canvas figure = Character("", who.hair, true).Scaled(std::min(w, h * 300 / 560), h);
  constexpr int kFade = 36;
  for (int y = std::max(0, h - kFade); y < h; ++y) {
    for (int x = 0; x < figure.width(); ++x) {
      const uint32_t px = figure.pixels()[static_cast<size_t>(y) * figure.width() + x];
      const uint32_t alpha = (px >> 24) * static_cast<uint32_t>(h - y) / (kFade + 1);
      figure.Put(x, y, alpha << 24 | (px & 0xFFFFFF));
    }
  }
  c->BlitOver(figure, box.left + (w - figure.width()) / 2, box.top);
}

// The voice-message pictures: the first sheet holds items 0..5 and 8, the second 6, 7 and 9.
Canvas VoicePictures(bool second) {
  Canvas c(1024, second ? 512 : 1024, 0);
  // Each item's place in its sheet and the y the screen draws it at.
  const struct {
    int item;
    bool second;
    Box box;
    int at_y;
  } pictures[] = {{0, false, {0, 0, 400, 449}, 94},       {1, false, {0, 449, 287, 872}, 120},
                  {2, false, {400, 0, 812, 449}, 94},     {3, false, {287, 449, 526, 898}, 94},
                  {4, false, {526, 449, 743, 891}, 101},  {5, false, {812, 0, 1022, 428}, 115},
                  {8, false, {743, 449, 1013, 885}, 107}, {6, true, {0, 0, 245, 428}, 115},
                  {7, true, {245, 0, 618, 434}, 109},     {9, true, {618, 0, 923, 437}, 106}};
  for (const auto& p : pictures) {
    if (p.second == second) Portrait(&c, p.box, p.at_y, kVoiceCharacters[p.item]);
  }
  return c;
}

// The boss-key screen: a board game under another title; the board is drawn on the background.
Canvas BossBackground() {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFF2E5D3A, 0xFF1C3A24);
  c.Text(24, 18, 30, "五目ならべ", kWhite);
  // Seven by seven points, 57 pixels apart: a stone's picture is put at its cell's corner with
  // the stone's centre 31 right and 27 down, so the lines run through those centres.
  const int left = 205, top = 99, cell = 57, cx = left + 31, cy = top + 27, span = 6 * cell;
  c.Fill({left - 10, top - 10, left + 7 * cell + 10, top + 7 * cell + 10}, 0xFFD8B070);
  for (int i = 0; i < 7; ++i) {
    c.Fill({cx + i * cell - 1, cy - 1, cx + i * cell + 1, cy + span + 1}, 0xFF604020);
    c.Fill({cx - 1, cy + i * cell - 1, cx + span + 1, cy + i * cell + 1}, 0xFF604020);
  }
  return c;
}
Canvas BossSheet() {
  Canvas c(512, 512, 0);
  c.Disc(31, 27, 25, 0xFF202020);
  c.Disc(24, 20, 6, 0xFF606060);
  c.Disc(93, 27, 25, 0xFFF8F8F0);
  c.Disc(86, 20, 6, kWhite);
  const char* sides[2] = {"黒", "白"};
  for (int side = 0; side < 2; ++side) {
    for (int waiting = 0; waiting < 2; ++waiting) {
      const Box b{0, 55 + 158 * side + 79 * waiting, 139, 134 + 158 * side + 79 * waiting};
      c.Button(b, waiting ? std::string(sides[side]) + "は待ち" : std::string(sides[side]) + "の番",
               waiting ? 0xFF808890 : 0xFFE0A030, kWhite);
    }
  }
  const char* results[3] = {"黒の勝ち！", "白の勝ち！", "引き分け"};
  for (int r = 0; r < 3; ++r) {
    const Box b{139, 84 * r, 492, 84 * r + 84};
    c.Fill(b, 0xF0FFFFFF);
    c.Frame(b, 4, kPressed);
    c.TextCentred(b, 40, results[r], kInk);
  }
  return c;
}

// The status screen's parts: page tabs and titles by character, level marks, the back button and
// the item labels (stchip, or stchip3 later in the story); its character pictures (stchip2,
// stchip4).
// The three-letter names have the pages whose tabs show the most of themselves.
const char* const kStatusNames[11] = {"ソラ", "ミナ", "アオイ", "ユキ",   "ハル",  "レン",
                                      "カイ", "ナギ", "先生",   "ヒカリ", "ツムギ"};
constexpr uint32_t kStatusHair[11] = {0xFF202840, 0xFF603020, 0xFF305080, 0xFF909098, 0xFFA06030, 0xFF403030,
                                      0xFF304060, 0xFF307060, 0xFF505050, 0xFFD0A040, 0xFF804060};
// How much of each page's tab shows: the tabs stand at x 301, 347, 395, 449, 496, 535, 575, 615,
// 655, 695 and 742, each over its left neighbour's right end.
constexpr int kStatusTabShown[11] = {46, 48, 54, 47, 39, 40, 40, 40, 40, 47, 58};

// A figure drawn to fill a tall, narrow rectangle: head at the top, body down to the foot, the
// name on a plate.
void TallFigure(Canvas* c, Box box, const char* name, uint32_t hair) {
  const int w = box.Width(), cx = box.left + w / 2, r = w * 2 / 5;
  c->Fill({cx - w * 3 / 10, box.top + 2 * r, cx + w * 3 / 10, box.bottom}, hair & 0xFF7F7FFF);
  c->Disc(cx, box.top + r + 4, r, hair);
  c->Disc(cx, box.top + r + 12, r * 5 / 6, 0xFFFFE4D0);
  c->Disc(cx - r / 3, box.top + r + 8, std::max(2, r / 10), kInk);
  c->Disc(cx + r / 3, box.top + r + 8, std::max(2, r / 10), kInk);
  c->Fill({cx - r / 4, box.top + r + r / 2 + 4, cx + r / 4, box.top + r + r / 2 + 8}, 0xFFC04050);
  const Box plate{cx - w / 3, box.bottom - 44, cx + w / 3, box.bottom - 8};
  c->Fill(plate, 0xC0FFFFFF);
  c->TextCentred(plate, 20, name, kInk);
}

Canvas StatusSheet(bool later) {
  Canvas c(1024, 1024, 0);
  // Each tab's face is the part of the strip between its place and its right neighbour's, the
  // rest of its chip clear: the lit tab of the page shown lies beneath all the other tabs, so a
  // face reaching under a neighbour would be covered by it. The names share one size, the
  // largest that leaves a margin in the narrowest face.
  int size = 17;
  for (int p = 0; p < 11; ++p) {
    while (size > 8 && c.TextWidth(size, kStatusNames[p]) > kStatusTabShown[p] - 8) --size;
  }
  auto tab = [&c, size](Box box, int p, uint32_t face) {
    const Box shown{box.left, box.top, box.left + kStatusTabShown[p], box.bottom};
    c.Button(shown, "", face, kWhite);
    c.TextCentred(shown, size, kStatusNames[p], kWhite);
  };
  for (int p = 0; p < 11; ++p) {
    tab({58 * p, 0, 58 * p + 58, 27}, p, kFace);
    tab({58 * p, 27, 58 * p + 58, 54}, p, kHover);
    tab({58 * p, 81, 58 * p + 58, 108}, p, later ? 0xFFB06080 : 0xFFE0A030);
  }
  ThreeStates(&c, {638, 0, 757, 54}, 119, 0, "戻る");
  for (int k = 0; k < 5; ++k) {
    c.Disc(658 + 41 * k, 67, 10, 0xFFB0B8C8);
    c.Disc(658 + 41 * k, 93, 10, 0xFFF0C040);
  }
  // The sex's two chips are 34 high on item rows 30 apart: the faces keep to the middle 26.
  c.Button({894, 58, 945, 84}, "男", 0xFF5080C0, kWhite);
  c.Button({843, 58, 894, 84}, "女", 0xFFD06080, kWhite);
  // Item labels, 140 x 28 cells from y 108, thirty to a column: the names, the years, the clubs,
  // the four stages of the story, then five runs of fourteen plain labels and five levels.
  // Name, year and club are by page; a page's cell is its picture number, which is the page
  // number except on pages 8, 9 and 10 (pictures 10, 8 and 9).
  const char* years[11] = {"一年生", "二年生", "三年生", "一年生", "二年生", "三年生",
                           "一年生", "二年生", "先生",   "三年生", "一年生"};
  const char* clubs[11] = {"帰宅部", "美術部", "陸上部", "合唱部", "園芸部", "写真部",
                           "放送部", "手芸部", "顧問",   "天文部", "茶道部"};
  constexpr int kPageOfCell[11] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8};
  std::vector<std::string> labels;
  for (const char* const* column : std::initializer_list<const char* const*>{kStatusNames, years, clubs}) {
    for (int cell = 0; cell < 11; ++cell) labels.push_back(column[kPageOfCell[cell]]);
  }
  // Stage 0 is where ソラ's own page stands (he has no relation to himself) and the pages of those
  // he has not met: no stage yet.
  for (const char* stage : {"―", "友だち", "なかよし", "親友"}) labels.push_back(stage);
  // A trait's plain labels describe it; its level shows as stars and as the lit mark of its row.
  const char* plain[14] = {"ふつう",   "ひかえめ", "そこそこ", "なかなか", "のんびり", "しっかり", "まっすぐ",
                           "おだやか", "げんき",   "ほどほど", "きまぐれ", "ひみつ",   "ゆったり", "まじめ"};
  // Plain label 1 is ソラ's alone, and his page's labels never follow the levels: they show the
  // marks the story gives him (scenario.txt, flags 105..108) as stars; his page has no row of
  // marks for 運, so his 運 is not rated. The other male page (先生) shows 運's plain label 0,
  // which is not rated either; the female pages rate 運 (scenario.txt sets every page's levels).
  constexpr int kSoraLevels[5] = {3, 2, 4, 3, 0};
  constexpr int kLuck = 4;
  auto stars = [](int level) {
    std::string s;
    for (int i = 0; i < level; ++i) s += "★";
    return level > 0 ? s : std::string("―");
  };
  for (int trait = 0; trait < 5; ++trait) {
    for (int k = 0; k < 14; ++k) {
      if (k == 1)
        labels.push_back(stars(kSoraLevels[trait]));
      else if (k == 0 && trait == kLuck)
        labels.push_back(stars(0));
      else
        labels.push_back(plain[k]);
    }
    for (int level = 1; level <= 5; ++level) labels.push_back(stars(level));
  }
  for (size_t cell = 0; cell < labels.size(); ++cell) {
    const int x = static_cast<int>(cell) / 30 * 140, y = 108 + static_cast<int>(cell) % 30 * 28;
    c.Fill({x + 1, y + 1, x + 139, y + 27}, 0xE0FFFFFF);
    c.Text(x + 6, y + 5, 17, labels[cell], kInk);
  }
  // Page 8's picture lies on this sheet.
  TallFigure(&c, {824, 108, 1024, 620}, kStatusNames[8], kStatusHair[8]);
  return c;
}

Canvas StatusPictures() {
  Canvas c(1024, 1024, 0);
  const struct {
    int page;
    Box box;
  } pictures[] = {{0, {693, 0, 819, 514}},    {1, {0, 0, 242, 518}},      {2, {242, 0, 470, 516}},
                  {3, {470, 0, 693, 512}},    {4, {819, 0, 1010, 510}},   {5, {0, 514, 170, 1020}},
                  {6, {170, 514, 380, 1018}}, {7, {380, 514, 619, 1020}}, {9, {764, 514, 990, 1016}},
                  {10, {619, 514, 764, 1022}}};
  // The rectangles of the two rows share a few lines (ミナ's reaches 518, the lower row starts at
  // 514): each figure keeps to the lines that are its own, the shared ones stay clear, so no page
  // shows the foot of the picture above it.
  for (const auto& p : pictures) {
    Box own = p.box;
    for (const auto& q : pictures) {
      const Box& o = q.box;
      if (&q == &p || o.left >= own.right || o.right <= own.left) continue;
      if (o.top > p.box.top && o.top < own.bottom) own.bottom = o.top;
      if (o.top < p.box.top && o.bottom > own.top) own.top = o.bottom;
    }
    TallFigure(&c, own, kStatusNames[p.page], kStatusHair[p.page]);
  }
  return c;
}

// The status backgrounds: the items' names left of their labels and the marks' rows.
Canvas StatusBackground(bool later, bool female) {
  Canvas c = Background(later ? "ステータス（後半）" : "ステータス", female ? 0xFFF8D0E0 : 0xFFC0D8F8, 0xFFF8F0F8);
  const char* items[10] = {"名前", "性別", "学年", "部活", "関係", "体力", "知力", "やさしさ", "勇気", "運"};
  for (int i = 0; i < 10; ++i) {
    c.Fill({400, 93 + 30 * i, 640, 121 + 30 * i}, 0x60FFFFFF);
    c.Text(408, 97 + 30 * i, 18, items[i], kInk);
  }
  // A male page's grid has four rows.
  for (int j = 0; j < (female ? 5 : 4); ++j) c.Text(404, 400 + 30 * j, 16, items[5 + j], kInk);
  return c;
}

// The effects' pictures: light wheels, the ray with its flare, the water and the iris shapes.
Canvas RadialWheel() {
  Canvas c(256, 256, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double dx = x - 127.5, dy = y - 127.5, r = std::hypot(dx, dy) / 128.0;
      if (r > 1) continue;
      // Two wheels are added over the picture: thin spokes leave it readable.
      const double spoke = std::pow(std::fabs(std::cos(6 * std::atan2(dy, dx))), 24);
      const int v = static_cast<int>(160 * spoke * (1 - r));
      c.Put(x, y, static_cast<uint32_t>(v) << 24 | 0xFFFFFF);  // the wheels are tinted: the shape is in alpha
    }
  }
  return c;
}
Canvas RaySheet() {
  Canvas c(256, 512, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The beams fan out from the corner and fade out before the square's sides: the ray is added
      // over the scene, so anything but black at a side would show the square.
      const double a = std::atan2(y + 1.0, x + 1.0), r = std::hypot(x + 0.5, y + 0.5) / 248.0;
      const double beam = std::pow(std::fabs(std::sin(9 * a)), 6), fade = r >= 1 ? 0 : (1 - r * r) * (1 - r * r);
      const int v = static_cast<int>(std::min(255.0, 255 * beam * fade + 80 * fade));
      c.Put(x, y, 0xFF000000 | static_cast<uint32_t>(v) * 0x010101u);
      const double f = std::hypot(x - 127.5, y - 127.5) / 128.0;
      const int w = f > 1 ? 0 : static_cast<int>(255 * (1 - f) * (1 - f));
      c.Put(x, 256 + y, static_cast<uint32_t>(w) << 24 | 0xFFFFFF);  // the flare: white, fading out
    }
  }
  return c;
}
// The ripples lie over the river of the night scene only (screen rows 300 to 470 of the sheet
// stretched over 600): the sky and the banks stay clear. Thin light crests, not a wash.
Canvas WaveSheet() {
  Canvas c(512, 256, 0);
  constexpr double kTop = 300 * 256 / 600.0, kBottom = 470 * 256 / 600.0;
  for (int y = 0; y < 256; ++y) {
    const double edge = std::clamp(std::min(y - kTop, kBottom - y) / 6.0, 0.0, 1.0);
    for (int x = 0; x < 512; ++x) {
      const double v = std::sin(x * 2 * 3.14159265 / 128 + std::sin(y / 3.0) * 2) * 0.5 + 0.5;
      const int a = static_cast<int>(110 * edge * std::max(0.0, v - 0.55) / 0.45);
      c.Put(x, y, static_cast<uint32_t>(a) << 24 | 0xC8E0F8);
    }
  }
  return c;
}
Canvas IrisSheet() {
  Canvas c(512, 512, 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // A round hole, and a diamond one; black all around.
      const double r = std::hypot(x - 127.5, y - 127.5);
      const int round = static_cast<int>(std::clamp((r - 126) * 128, 0.0, 255.0));
      const double d = std::fabs(x - 127.5) + std::fabs(y - 127.5);
      const int diamond = static_cast<int>(std::clamp((d - 126) * 128, 0.0, 255.0));
      c.Put(x, y, static_cast<uint32_t>(round) << 24);
      c.Put(256 + x, y, static_cast<uint32_t>(diamond) << 24);
    }
  }
  c.Fill({256, 256, 264, 264}, 0xFF000000);
  return c;
}
// A flame of light round a standing character: widest and brightest about its body, fading out
// well inside the picture's sides and bottom, so that no edge of the 256 x 512 picture shows where
// it is drawn from the top of the screen.
Canvas AuraSheet(bool mask) {
  Canvas c(256, 512, 0);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double dx = (x - 127.5) / 128.0, rise = y / 512.0;
      const double across = std::max(0.0, 1 - std::fabs(dx) / (0.35 + 0.5 * rise));
      const double bottom = std::clamp((496.0 - y) / 112.0, 0.0, 1.0);
      // Tongues of flame rise up the picture; bands across it would read over the figure as the
      // scene's own stripes seen through it.
      const double flicker = 1 + 0.2 * std::sin(x / 9.0 + y / 90.0);
      const double flame = across * across * (0.3 + 0.7 * rise) * bottom * bottom * flicker;
      const int v = static_cast<int>(255 * std::clamp(flame, 0.0, 1.0));
      c.Put(x, y, mask ? 0xFF000000 | static_cast<uint32_t>(v) * 0x010101u : static_cast<uint32_t>(v) << 24 | 0xFFD060);
    }
  }
  return c;
}

// The story's backgrounds and event pictures ("cg.fpk"), by their place in kStoryPictureNames.
constexpr const char* kStoryPictureNames[11] = {"BG001.BMP", "BG002.BMP", "BG003.PNG", "EV001.BMP",
                                                "EV002.BMP", "EV003.BMP", "BG004.BMP", "BG005.BMP",
                                                "BG006.BMP", "BG007.BMP", "BG008.BMP"};
Canvas StoryPicture(int n) {
  switch (n) {
    case 0:
      return Scene("ソラの部屋", 0xFFFFE8C0, 0xFFB08050, 0);
    case 1:
      return Scene("坂道", 0xFF9CC8F0, 0xFF80A070, 1);
    case 2:
      return PromiseRiver();
    case 3:
      return Entrance(true);
    case 4:
      return Scene("ソラの部屋", 0xFFFFF0F0, 0xFFE0C0D0, 0);  // under the blanket, in his room
    case 5:
      return Scene("桜並木の川辺", 0xFFF8D0E0, 0xFF6080C0, 1);
    case 6:
      return NightRiver();
    case 7:
      return NightRooftop();
    case 8:
      return HomeAtNight();
    case 9:
      return Entrance(false);
    default:
      return SchoolGate();
  }
}

// The pictures shown after the ending: "the end", the staff and the engine's mark.
Canvas ClosingPicture(int n) {
  // A night sky dark all the way down, so the white lines read wherever they stand.
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 600}, 0xFF0C1430, 0xFF2C2C64);
  for (int i = 0; i < 90; ++i) c.Disc((i * 97) % 800, (i * 53) % 600, 1 + i % 2, 0xFFFFFFE0);
  if (n == 0) {
    c.TextCentred({0, 220, 800, 320}, 64, "おしまい", kWhite);
    c.TextCentred({0, 330, 800, 370}, 22, "トビルナ　〜 春の約束 〜", 0xFFF0D0E0);
  } else if (n == 1) {
    const char* lines[] = {"スタッフ", "シナリオ　見本の書き手", "絵　図形の生成器", "音楽　音の合成器",
                           "声　音声合成"};
    for (int i = 0; i < 5; ++i) c.TextCentred({0, 150 + 60 * i, 800, 200 + 60 * i}, i == 0 ? 40 : 26, lines[i], kWhite);
  } else {
    c.Disc(400, 250, 70, 0xFF8AA4E0);
    c.Disc(430, 230, 56, 0xFF181D44);
    c.TextCentred({0, 360, 800, 420}, 36, "Morvane", kWhite);
  }
  return c;
}
// The standing characters ("kg.fpk"; "cg.fpk" too, for what loads them by picture number).
struct CharacterPicture {
  const char* file;
  const char* name;
  uint32_t hair;
  bool smile;
};
constexpr CharacterPicture kCharacterPictures[] = {{"MINA_A.KG", "ミナ", 0xFF603020, false},
                                                   {"MINA_B.KG", "ミナ", 0xFF603020, true},
                                                   {"SORA_A.KG", "ソラ", 0xFF202840, true}};
Canvas CharacterOf(const CharacterPicture& p) {
  return Character(p.name, p.hair, p.smile);
}

// ミナ's picture for the picture cut-in, which rests centred at (400, 200) over the scene, where
// she stands: a close-up of her, half as large again as her standing picture, smiling with her
// eyes shut in a pink light, so the moment reads as a cut-in and not as her standing picture
// again. Everything fades out before the picture's edges, the bottom above the message window (a
// standing picture there would end flat across the window). No name plate: she stands on the page
// with her own below it.
Canvas MinaCutIn() {
  constexpr int kW = 440, kH = 372;
  constexpr uint32_t kHair = 0xFF603020, kSkin = 0xFFFFE4D0, kCheek = 0xFFF4A8B4, kLips = 0xFFC04050;
  Canvas c(kW, kH, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Brightest round her face, pinker outwards, an oval that fades into the scene: no corner of
      // the picture shows.
      const double t = std::hypot((x + 0.5 - kW / 2.0) / (kW / 2.0), (y + 0.5 - kH / 2.0) / (kH / 2.0));
      const double level = std::clamp((1.1 - t) / 0.4, 0.0, 1.0);
      const auto alpha = static_cast<uint32_t>(std::lround(232 * level * level * (3 - 2 * level)));
      const auto channel = [t](int middle, int edge) {
        return static_cast<uint32_t>(std::lround(middle + (edge - middle) * std::min(1.0, t)));
      };
      if (alpha != 0)
        c.Put(x, y, alpha << 24 | channel(0xFF, 0xF0) << 16 | channel(0xF4, 0xB8) << 8 | channel(0xF8, 0xD8));
    }
  }
  for (const auto& [x, y, r] : {std::tuple{70, 90, 12}, std::tuple{372, 70, 15}, std::tuple{388, 210, 10},
                                std::tuple{58, 240, 9}, std::tuple{120, 40, 8}, std::tuple{330, 300, 8}}) {
    c.Line(x - r, y, x + r, y, 2.2, 0xE0FFFFFF);
    c.Line(x, y - r, x, y + r, 2.2, 0xE0FFFFFF);
  }
  c.Ellipse(220, 200, 140, 165, kHair);       // her long hair behind
  c.Ellipse(220, 392, 176, 100, 0xFF5A6AB0);  // shoulders in her uniform
  c.Fill({198, 250, 242, 300}, kSkin);        // neck
  c.Line(150, 300, 220, 340, 8, kWhite);      // collar
  c.Line(290, 300, 220, 340, 8, kWhite);
  c.Ellipse(220, 178, 100, 108, kSkin);  // face
  c.Ellipse(220, 94, 112, 44, kHair);    // fringe
  c.Ellipse(126, 176, 20, 74, kHair);    // side locks
  c.Ellipse(314, 176, 20, 74, kHair);
  for (const int eye : {182, 258}) {  // eyes shut in a smile
    c.Line(eye - 16, 192, eye, 178, 5, kInk);
    c.Line(eye, 178, eye + 16, 192, 5, kInk);
  }
  c.Ellipse(160, 216, 18, 9, kCheek);
  c.Ellipse(280, 216, 18, 9, kCheek);
  c.Line(202, 232, 220, 244, 4, kLips);
  c.Line(220, 244, 238, 232, 4, kLips);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double below = std::clamp((kH - 16.0 - y) / 56.0, 0.0, 1.0);
      const double sides = std::clamp((std::min({x, kW - 1 - x, y}) - 8) / 24.0, 0.0, 1.0);
      const uint32_t p = c.pixels()[static_cast<size_t>(y) * kW + x];
      c.Put(x, y, (p & 0xFFFFFF) | static_cast<uint32_t>((p >> 24) * below * below * sides) << 24);
    }
  }
  return c;
}

// A picture as the CG gallery's viewer shows it (a story picture whole, a character or portrait
// centred on black) and the part of that screen its thumbnail shows: all of a story picture; round
// a smaller picture, its own box widened or heightened to the thumbnail's proportions (68 x 49), so
// the thumbnail shows the picture and not the black around it. False for a name that is neither.
Box ThumbnailPart(int width, int height) {
  int w = width, h = height;
  if (w * 49 > h * 68) {
    h = std::min(600, (w * 49 + 67) / 68);
  } else {
    w = std::min(800, (h * 68 + 48) / 49);
  }
  return {(800 - w) / 2, (600 - h) / 2, (800 - w) / 2 + w, (600 - h) / 2 + h};
}
bool ViewedPicture(const std::string& name, Canvas* out, Box* part) {
  *part = {0, 0, 800, 600};
  for (int n = 0; n < static_cast<int>(std::size(kStoryPictureNames)); ++n) {
    if (name == kStoryPictureNames[n]) {
      *out = StoryPicture(n);
      return true;
    }
  }
  const auto centred = [&](const Canvas& picture) {
    *out = OnBlack(picture);
    *part = ThumbnailPart(picture.width(), picture.height());
    return true;
  };
  for (const CharacterPicture& p : kCharacterPictures) {
    if (name == p.file) return centred(CharacterOf(p));
  }
  if (name == "MINA_C.KG") return centred(MinaCutIn());
  return false;
}

}  // namespace

std::vector<NamedFile> ChipSheets() {
  std::vector<NamedFile> files;
  files.push_back({"MesChip.kg", MessageSheet().EncodeKg()});
  files.push_back({"titlechip.kg", TitleSheet().EncodeKg()});
  files.push_back({"selchip.kg", SelectSheet().EncodeKg()});
  files.push_back({"slchip.kg", SaveLoadSheet().EncodeKg()});
  files.push_back({"CFGChip.kg", ConfigSheet().EncodeKg()});
  files.push_back({"songchip.kg", SongSheet().EncodeKg()});
  files.push_back({"histback.kg", BacklogBackground().EncodeKg()});
  files.push_back({"DCChip1.KG", DateSheet().EncodeKg()});
  files.push_back({"DCChip2.KG", SeasonSheet().EncodeKg()});
  files.push_back({"DCChip3.KG", PanoramaStrip().EncodeKg()});
  files.push_back({"logo.bmp", Logo().EncodeBmp()});
  files.push_back({"title.bmp", Title().EncodeBmp()});
  for (int n = 0; n < 10; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Mask%02d.KG", n);
    files.push_back({name, Mask(n).EncodeKg()});
  }
  // A sparkle for additive drawing in the 38 x 38 cell the star overlay shows: a faint warm halo
  // that grows brighter towards a small white core, and four fine rays. A flat disc would add up
  // to a white blob over a light picture.
  Canvas star(64, 64, 0);
  for (int r : {12, 8, 5}) star.Line(19, 19, 19, 19, 2 * r, 0x18FFF0B0);
  star.Line(19, 1, 19, 37, 1.6, 0xC0FFFFFF);
  star.Line(1, 19, 37, 19, 1.6, 0xC0FFFFFF);
  star.Line(12, 12, 26, 26, 1.2, 0x70FFFFFF);
  star.Line(26, 12, 12, 26, 1.2, 0x70FFFFFF);
  star.Line(19, 19, 19, 19, 7, kWhite);
  files.push_back({"star.kg", star.EncodeKg()});
  files.push_back({"hanachip.kg", PetalSheet().EncodeKg()});
  files.push_back({"mapchip.kg", MapSheet().EncodeKg()});
  files.push_back({"EDChip.KG", EndingSheet().EncodeKg()});
  files.push_back({"VMChip.kg", VoiceMessageSheet().EncodeKg()});
  files.push_back({"stchip.kg", StatusSheet(false).EncodeKg()});
  files.push_back({"stchip3.kg", StatusSheet(true).EncodeKg()});
  files.push_back({"stchip2.kg", StatusPictures().EncodeKg()});
  files.push_back({"stchip4.kg", StatusPictures().EncodeKg()});
  files.push_back({"cgchip.kg", GallerySheet().EncodeKg()});
  files.push_back({"cgchip2.kg", GallerySheet2().EncodeKg()});
  // The recollection's pages of four scenes, each page's thumbnails and previews on its own sheets.
  std::map<std::pair<int, int>, std::vector<Canvas>> recollection_pages;
  int scene = 0;
  for (size_t k = 0; k < std::size(kRecollectionScenes); ++k) {
    const RecollectionScene& r = kRecollectionScenes[k];
    scene = k > 0 && kRecollectionScenes[k - 1].category == r.category ? scene + 1 : 0;
    recollection_pages[{r.category, scene / 4}].push_back(StoryPicture(r.picture));
  }
  for (const auto& [page, pictures] : recollection_pages) {
    char name[32];
    std::snprintf(name, sizeof name, "RMTM%02d%02d.KG", page.first + 1, page.second);
    files.push_back({name, Thumbnails(pictures, 4).EncodeKg()});
    std::snprintf(name, sizeof name, "RMTML%02d%02d.KG", page.first + 1, page.second);
    files.push_back({name, Previews(pictures).EncodeKg()});
  }
  files.push_back({"songchip2.kg", SongOverlay().EncodeKg()});
  files.push_back({"SONGTHM1.KG", SongThumbnails(0, 12, 944).EncodeKg()});
  files.push_back({"SONGTHM2.KG", SongThumbnails(12, 3, 236).EncodeKg()});
  files.push_back({"VMChip2.kg", VoicePictures(false).EncodeKg()});
  files.push_back({"VMChip3.kg", VoicePictures(true).EncodeKg()});
  files.push_back({"bosschip.kg", BossSheet().EncodeKg()});
  files.push_back({"bossbg.bmp", BossBackground().EncodeBmp()});
  files.push_back({"rad2.kg", RadialWheel().EncodeKg()});
  files.push_back({"ray.kg", RaySheet().EncodeKg()});
  files.push_back({"wav.kg", WaveSheet().EncodeKg()});
  files.push_back({"mask.kg", IrisSheet().EncodeKg()});
  files.push_back({"kiaiyuge.kg", AuraSheet(false).EncodeKg()});
  files.push_back({"kiaiyuge_mask.kg", AuraSheet(true).EncodeKg()});
  for (int later = 0; later < 2; ++later) {
    for (int female = 0; female < 2; ++female) {
      const std::string name = std::string(later ? "status2_" : "status_") + (female ? "f" : "m") + ".bmp";
      files.push_back({name, StatusBackground(later != 0, female != 0).EncodeBmp()});
    }
  }
  files.push_back({"BG500001.BMP", ClosingPicture(0).EncodeBmp()});
  files.push_back({"BG500002.BMP", ClosingPicture(1).EncodeBmp()});
  files.push_back({"BG500005.BMP", ClosingPicture(2).EncodeBmp()});
  const struct {
    const char* name;
    const char* title;
  } backgrounds[] = {{"VMBase.bmp", "ボイスメッセージ"}};
  for (const auto& b : backgrounds) files.push_back({b.name, Background(b.title, 0xFFB8D0F0, 0xFFF0E0F0).EncodeBmp()});
  files.push_back({"slbase.bmp", SaveLoadBackground().EncodeBmp()});
  files.push_back({"EDBase.BMP", EndingListBackground().EncodeBmp()});
  files.push_back({"DCBase.BMP", DateBackground().EncodeBmp()});
  files.push_back({"cgbase.bmp", GalleryBackground().EncodeBmp()});
  files.push_back({"song.bmp", SongBackground().EncodeBmp()});
  files.push_back({"mapbase.bmp", MapBackground().EncodeBmp()});
  files.push_back({"CFGGenB.bmp", ConfigBackground(0).EncodeBmp()});
  files.push_back({"CFGGraB.bmp", ConfigBackground(1).EncodeBmp()});
  files.push_back({"CFGSndB.bmp", ConfigBackground(2).EncodeBmp()});
  return files;
}

std::vector<NamedFile> ScenePictures() {
  std::vector<NamedFile> files;
  for (int n = 0; n < static_cast<int>(std::size(kStoryPictureNames)); ++n) {
    files.push_back({kStoryPictureNames[n], n == 2 ? StoryPicture(n).EncodePng() : StoryPicture(n).EncodeBmp()});
  }
  // The picture cut-in loads its picture by number from this archive.
  files.push_back({"MINA_C.KG", MinaCutIn().EncodeKg()});
  return files;
}

std::vector<NamedFile> CharacterPictures() {
  std::vector<NamedFile> files;
  for (const CharacterPicture& p : kCharacterPictures) files.push_back({p.file, CharacterOf(p).EncodeKg()});
  return files;
}

bool GalleryPages(const std::string& cg_def, std::vector<NamedFile>* files, std::string* error) {
  // The places of each category in the order the gallery fills them, eight to a page: the first
  // picture of each entry, or nothing for an entry that shows none.
  std::vector<std::vector<Canvas>> categories(1);
  size_t at = 0;
  while (at < cg_def.size()) {
    size_t end = cg_def.find('\n', at);
    if (end == std::string::npos) end = cg_def.size();
    std::string line = cg_def.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (line[0] == '#' || line[0] == ';' || line[0] == '/') continue;
    if (line[0] == '*') {
      categories.emplace_back();
      continue;
    }
    const std::string name = line.substr(0, line.find(','));
    const int count = std::atoi(line.substr(std::min(line.size(), name.size() + 1)).c_str());
    Canvas viewed(68, 49, 0);
    Box part{0, 0, 68, 49};
    if (count > 0 && !ViewedPicture(name, &viewed, &part)) {
      *error = "CG.DEF names " + name + ", which is no picture of cg.fpk";
      return false;
    }
    Canvas shown(part.Width(), part.Height(), 0);
    shown.Blit(viewed, -part.left, -part.top);
    categories.back().push_back(shown);
  }
  for (size_t category = 0; category < categories.size() && category < 7; ++category) {
    const std::vector<Canvas>& places = categories[category];
    for (size_t page = 0; page * 8 < places.size(); ++page) {
      const std::vector<Canvas> shown(places.begin() + static_cast<ptrdiff_t>(page * 8),
                                      places.begin() + static_cast<ptrdiff_t>(std::min(places.size(), page * 8 + 8)));
      char name[32];
      std::snprintf(name, sizeof name, "CGTM%02zu%02zu.KG", category + 1, page);
      files->push_back({name, Thumbnails(shown, 4).EncodeKg()});
      std::snprintf(name, sizeof name, "CGTML%02zu%02zu.KG", category + 1, page);
      files->push_back({name, Previews(shown).EncodeKg()});
    }
  }
  return true;
}

std::string PictureTable() {
  // Line n names picture n; lines end in CR LF.
  std::string table;
  auto line = [&](int id, const char* name) {
    int lines = 0;
    for (char ch : table) lines += ch == '\r';
    while (lines < id) {
      table += "\r\n";
      ++lines;
    }
    table += std::string(name) + "\r\n";
  };
  line(1, "BG001.BMP");
  line(2, "BG002.BMP");
  line(3, "BG003.PNG");
  line(4, "BG004.BMP");
  line(5, "BG005.BMP");
  line(6, "BG006.BMP");
  line(7, "BG007.BMP");
  line(8, "BG008.BMP");
  line(10, "EV001.BMP");
  line(11, "EV002.BMP");
  line(12, "EV003.BMP");
  line(100, "MINA_A.KG");
  line(101, "MINA_B.KG");
  line(102, "SORA_A.KG");
  line(103, "MINA_C.KG");
  return table;
}

std::vector<NamedFile> CutInPictures() {
  // Two bands, one in each half (the cut-in draws rows 0..150 and 150..300, 1000 wide, so that a
  // band at rest reaches past both sides of the screen); each fades out at its ends and keeps
  // clear of its half's top and bottom rows. A band is as tall as the bust it carries, so the
  // bust begins and ends on it; the lower one still ends above the message window.
  constexpr int kBandClear = 8;
  Canvas band(1000, 300, 0);
  for (int half = 0; half < 2; ++half) {
    band.VerticalGradient({0, half * 150 + kBandClear, 1000, half * 150 + 150 - kBandClear}, 0xC0F0A0C0, 0xC0A060A0);
  }
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const double end = std::clamp(std::min(x, 999 - x) / 40.0, 0.0, 1.0);
      const uint32_t p = band.pixels()[static_cast<size_t>(y) * 1000 + x];
      band.Put(x, y, (p & 0xFFFFFF) | static_cast<uint32_t>((p >> 24) * end * end) << 24);
    }
  }
  // The names ride on the bands, not on the busts: a bust trails after-images, and a name on it
  // would run on into its copies ("ミナミナ"). The story's cut-in of two carries ミナ on the upper
  // band and ソラ on the lower; each name stands right of its bust's head (which ends at x 405
  // with the bust at rest at x 400; the bands' pivots are 452 and 548). The upper band rests
  // before ミナ does; the lower one still slides in while ソラ rests (some 70 pixels short of its
  // place when he stops, 30 when he leaves), so his name stands that much further right.
  const struct {
    const char* name;
    int pivot, top;
    int left;  // on the screen, with the band at rest
  } names[] = {{"ミナ", 452, 52, 446}, {"ソラ", 548, 150 + 52, 500}};
  for (const auto& n : names) {
    const int left = n.left - 400 + n.pivot;
    const Box plate{left, n.top, left + 80, n.top + 32};
    band.Fill(plate, 0xE0FFFFFF);
    band.TextCentred(plate, 20, n.name, kInk);
  }
  // The portraits are busts drawn into their band: the cut-in centres each on its band's middle
  // row, so a picture the band's height (150) stays inside it, and the lower band ends where the
  // message window begins. Head and shoulders fade out before every edge of the picture and before
  // the band's own bottom, so no side of it shows while it and its after-images slide over the
  // scene.
  auto bust = [](uint32_t hair) {
    constexpr int kW = 300, kH = 150, kFaded = 150 - kBandClear - 8;
    Canvas c(kW, kH, 0);
    // The standing figure at half size (150 x 280), its head and shoulders.
    c.BlitOver(Character("", hair, true).Scaled(150, 280), 40, -8);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The shoulders fade out over the lower rows; every side keeps a clear margin.
        const double body = std::clamp((kFaded - y) / 40.0, 0.0, 1.0);
        const double side = std::clamp((std::min({x, kW - 1 - x, y}) - 4) / 12.0, 0.0, 1.0);
        const double keep = body * body * side;
        const uint32_t p = c.pixels()[static_cast<size_t>(y) * kW + x];
        c.Put(x, y, (p & 0xFFFFFF) | static_cast<uint32_t>((p >> 24) * keep) << 24);
      }
    }
    return c;
  };
  return {{"cutinbase.kg", band.EncodeKg()},
          {"CUTIN0002.KG", bust(0xFF603020).EncodeKg()},
          {"CUTIN0004.KG", bust(0xFF202840).EncodeKg()}};
}

}  // namespace sample
