#include "sample/builder/sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sample/builder/canvas.h"

namespace sample {
namespace {

constexpr uint32_t kInk = 0xFF202840;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kFace = 0xFF6C8CD0;     // normal buttons
constexpr uint32_t kHover = 0xFFE89AB4;    // hovered
constexpr uint32_t kPressed = 0xFFB04A70;  // pressed
constexpr uint32_t kPanel = 0xE0F4F0FA;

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

// A sheet whose layout is not drawn part by part yet: its name and a labelled grid, so a screen
// that uses it shows where each part comes from.
Canvas Placeholder(const std::string& name, int width, int height) {
  Canvas c(width, height, 0xC0E8ECF8);
  for (int y = 0; y < height; y += 64) c.Fill({0, y, width, y + 1}, 0xFF9098B8);
  for (int x = 0; x < width; x += 64) c.Fill({x, 0, x + 1, height}, 0xFF9098B8);
  for (int y = 0; y < height; y += 128) {
    for (int x = 0; x < width; x += 256) c.Text(x + 4, y + 4, 14, name, kInk);
  }
  return c;
}

Canvas MessageSheet() {
  Canvas c(1024, 1024, 0);
  // Window pictures of the two kinds: a frame with a name plate; the backdrop below fills it.
  for (int kind = 0; kind < 2; ++kind) {
    const int top = kind * 208;
    const uint32_t edge = kind == 0 ? 0xFF8AA4E0 : 0xFFE0A0B8;
    c.Frame({4, top + 4, 796, top + 204}, 3, edge);
    c.Fill({20, top + 8, 200, top + 44}, (edge & 0x00FFFFFF) | 0xD0000000);
    c.Frame({20, top + 8, 200, top + 44}, 2, kWhite);
  }
  c.Fill({0, 416, 723, 612}, 0xB0182040);
  c.Fill({0, 612, 723, 807}, 0xB0402030);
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
  ThreeStates(&c, {800, 0, 847, 47}, 47, 0, "状態");
  c.Button({958, 968, 1005, 1013}, "！", 0xFFE0B040, kWhite);
  ThreeStates(&c, {363, 424, 375, 459}, 0, 35, "");
  // Captions of the window's buttons, shown while hovered.
  const char* captions[12] = {"バックログ",     "オートモード",   "スキップ",         "ウィンドウを消す",
                              "クイックセーブ", "クイックロード", "システムメニュー", "設定",
                              "ボイス再生",     "ステータス",     "オート中",         "スキップ中"};
  const Box caption_boxes[12] = {{326, 895, 489, 926}, {326, 926, 489, 957}, {326, 957, 489, 988},
                                 {489, 895, 652, 926}, {0, 895, 163, 926},   {0, 926, 163, 957},
                                 {0, 957, 163, 988},   {163, 895, 326, 926}, {163, 926, 326, 957},
                                 {163, 957, 326, 988}, {489, 926, 652, 957}, {489, 957, 652, 988}};
  for (int i = 0; i < 12; ++i) c.Button(caption_boxes[i], captions[i], 0xFF405080, kWhite);
  // The system menu's panel and its five items.
  c.Fill({800, 47, 967, 271}, kPanel);
  c.Frame({800, 47, 967, 271}, 2, kFace);
  c.Text(812, 56, 16, "システムメニュー", kInk);
  const char* popup[5] = {"セーブ", "ロード", "設定", "タイトルへ", "終了"};
  for (int i = 0; i < 5; ++i) ThreeStates(&c, {151 * i, 808, 151 * i + 151, 837}, 0, 29, popup[i]);
  // Backlog parts.
  ThreeStates(&c, {902, 825, 994, 862}, 0, 37, "戻る");
  ThreeStates(&c, {800, 397, 819, 416}, 19, 0, "▲");
  ThreeStates(&c, {857, 397, 876, 416}, 19, 0, "▼");
  ThreeStates(&c, {755, 825, 902, 850}, 0, 25, "ボイス");
  c.Button({1004, 254, 1019, 309}, "", kFace, kWhite);
  c.Button({1004, 309, 1019, 364}, "", kPressed, kWhite);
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
  for (const auto& item : items) ThreeStates(&c, {0, item.top + 7, 237, item.top + 47}, 237, 0, item.label);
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
    c.Fill(caption.box, 0xC0203050);
    c.TextCentred(caption.box, 15, caption.text, kWhite);
  }
  return c;
}

Canvas SelectSheet() {
  Canvas c(1024, 512, 0);
  // The choice bar in three states (the choice text is drawn over it by the screen).
  const uint32_t bars[3] = {0xD0405890, 0xE0C06890, 0xF0903060};
  for (int i = 0; i < 3; ++i) {
    c.VerticalGradient({0, 56 * i, 763, 56 * i + 56}, bars[i] | 0x00202020, bars[i]);
    c.Frame({0, 56 * i, 763, 56 * i + 56}, 2, kWhite);
  }
  ThreeStates(&c, {763, 0, 889, 28}, 0, 28, "はい");
  ThreeStates(&c, {889, 0, 1015, 28}, 0, 28, "いいえ");
  c.Fill({0, 168, 292, 284}, kPanel);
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
  c.Frame({0, 276, 403, 370}, 4, kHover);
  c.Frame({403, 276, 806, 370}, 4, kPressed);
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
  const Box none[3] = {{950, 950, 1024, 1024}, {806, 292, 880, 366}, {880, 292, 954, 366}};
  for (int i = 0; i < 3; ++i) {
    c.Fill(none[i], 0xFFE0E0E8);
    c.Frame(none[i], 2, i == 0 ? kFace : i == 1 ? kPressed : kHover);
    c.TextCentred(none[i], 14, "NO IMAGE", kInk);
  }
  for (int page = 0; page < 10; ++page) {
    ThreeStates(&c, {47 * page, 370, 47 * page + 47, 417}, 0, 47, std::to_string(page + 1));
    c.Button({47 * page, 464, 47 * page + 47, 511}, std::to_string(page + 1), 0xFFE0A030, kWhite);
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
      22, kInk);
  return c;
}

Canvas ConfigSheet() {
  Canvas c(1024, 1024, 0);
  const char* pages[3] = {"全般", "画面", "音"};
  for (int p = 0; p < 3; ++p) {
    c.Button({744, 190 + 51 * p, 795, 241 + 51 * p}, pages[p], kFace, kWhite);
    c.Button({795, 190 + 51 * p, 846, 241 + 51 * p}, pages[p], kHover, kWhite);
    c.Button({846, 190 + 51 * p, 897, 241 + 51 * p}, pages[p], kPressed, kWhite);
  }
  ThreeStates(&c, {0, 485, 119, 539}, 119, 0, "OK");
  ThreeStates(&c, {0, 539, 119, 593}, 119, 0, "キャンセル");
  // Option pictures: 138 x 29, hover and pressed to the right, lit at x + 414.
  const struct {
    int top;
    const char* label;
  } options[] = {{224, "する"},   {253, "しない"},     {282, "表示する"},       {311, "表示しない"}, {340, "既読のみ"},
                 {369, "すべて"}, {398, "ウィンドウ"}, {427, "フルスクリーン"}, {456, "拡大"}};
  for (const auto& o : options) {
    ThreeStates(&c, {0, o.top, 138, o.top + 29}, 138, 0, o.label);
    c.Button({414, o.top, 552, o.top + 29}, o.label, 0xFFE0A030, kWhite);
  }
  const char* right_click[8] = {"メニュー", "ウィンドウ消去", "バックログ",     "オート",
                                "スキップ", "クイックセーブ", "クイックロード", "セーブ／ロード"};
  for (int r = 0; r < 8; ++r) {
    ThreeStates(&c, {0, 28 * r, 178, 28 * r + 28}, 178, 0, right_click[r]);
    c.Button({534, 28 * r, 712, 28 * r + 28}, right_click[r], 0xFFE0A030, kWhite);
  }
  ThreeStates(&c, {712, 108, 764, 149}, 52, 0, "＜");
  ThreeStates(&c, {712, 149, 764, 190}, 52, 0, "＞");
  // Sound toggles: "on" at 712 (hover 920, pressed 972), "off" at 868 (hover 764, pressed 816).
  c.Button({712, 64, 764, 108}, "ON", kFace, kWhite);
  c.Button({920, 64, 972, 108}, "ON", kHover, kWhite);
  c.Button({972, 64, 1024, 108}, "ON", kPressed, kWhite);
  c.Button({868, 64, 920, 108}, "OFF", 0xFF808890, kWhite);
  c.Button({764, 64, 816, 108}, "OFF", kHover, kWhite);
  c.Button({816, 64, 868, 108}, "OFF", kPressed, kWhite);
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

Canvas GallerySheet(bool recollection) {
  Canvas c(1024, 512, 0);
  const char* tabs[7] = {"イベント", "背景", "ミナ", "ソラ", "その他", "おまけ", "すべて"};
  const int tab_left[7] = {0, 98, 588, 196, 294, 392, 490};
  for (int t = 0; t < 7; ++t) {
    const int right = t == 2 ? 779 : tab_left[t] + 98;
    ThreeStates(&c, {tab_left[t], 0, right, 29}, 0, 29, tabs[t]);
  }
  ThreeStates(&c, {0, 307, 119, 361}, 119, 0, "戻る");
  ThreeStates(&c, {784, 0, 843, 59}, 59, 0, "CG");
  ThreeStates(&c, {784, 59, 843, 118}, 59, 0, "音楽");
  ThreeStates(&c, {784, 118, 843, 177}, 59, 0, "回想");
  ThreeStates(&c, {618, 146, 670, 187}, 52, 0, "前");
  ThreeStates(&c, {618, 187, 670, 228}, 52, 0, "次");
  c.Frame({698, 228, 778, 297}, 4, kHover);
  c.Text(8, 120, 20, recollection ? "回想モードの部品" : "CGモードの部品", kInk);
  return c;
}

Canvas SongSheet() {
  Canvas c(1024, 1024, 0);
  for (int k = 0; k < 15; ++k) {
    const std::string title = "曲 " + std::to_string(k + 1) + "　春の約束 その" + std::to_string(k + 1);
    c.Button({0, 23 * k, 371, 23 * k + 23}, title, kFace, kWhite);
    c.Button({371, 23 * k, 742, 23 * k + 23}, title, kHover, kWhite);
    c.Button({0, 345 + 23 * k, 371, 368 + 23 * k}, title, kPressed, kWhite);
  }
  c.Button({904, 228, 1023, 282}, "戻る", kFace, kWhite);
  c.Button({904, 282, 1023, 335}, "戻る", kHover, kWhite);
  c.Button({904, 335, 1023, 389}, "戻る", kPressed, kWhite);
  const struct {
    int top;
    const char* label;
  } controls[] = {{177, "＜＜"}, {213, "＞"}, {285, "■"}, {321, "＞＞"}, {357, "||"}};
  for (const auto& b : controls) ThreeStates(&c, {742, b.top, 777, b.top + 36}, 35, 0, b.label);
  ThreeStates(&c, {801, 0, 860, 59}, 0, 59, "回想");
  ThreeStates(&c, {742, 0, 801, 59}, 0, 59, "CG");
  return c;
}

Canvas BacklogBackground() {
  Canvas c(800, 600, 0xD0101828);
  c.Fill({0, 0, 800, 64}, 0xE0283858);
  c.Text(24, 16, 28, "バックログ", kWhite);
  c.Fill({767, 75, 778, 531}, 0xFF404C68);
  return c;
}

// The date change: a calendar page with its digits, weekdays and event marks (DCChip1), the
// season's pictures (DCChip2) and a tall strip that pans (DCChip3).
Canvas DateSheet() {
  Canvas c(1024, 1024, 0);
  c.Fill({0, 0, 543, 362}, 0xF0FFFFFF);
  c.Frame({0, 0, 543, 362}, 4, kFace);
  c.Fill({0, 0, 543, 30}, kFace);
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

Canvas SeasonSheet() {
  Canvas c(1024, 512, 0);
  c.VerticalGradient({0, 0, 463, 355}, 0xFF60B0F0, 0xFFF0F8FF);
  c.TextCentred({0, 0, 463, 355}, 40, "夏", kWhite);
  c.VerticalGradient({463, 0, 926, 355}, 0xFFF8C8D8, 0xFFFFF8F0);
  c.TextCentred({463, 0, 926, 355}, 40, "春", kInk);
  c.Button({0, 355, 394, 420}, "夏休み", 0xFF50A0E0, kWhite);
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

Canvas MapSheet() {
  Canvas c(1024, 1024, 0);
  const struct {
    Box box;
    const char* name;
  } places[] = {{{144, 0, 345, 232}, "家"},   {{0, 0, 144, 235}, "学校"},     {{492, 0, 654, 228}, "駅"},
                {{654, 0, 797, 234}, "公園"}, {{345, 0, 492, 241}, "商店街"}, {{0, 470, 178, 706}, "川辺"},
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
    const std::string name = "エンディング " + std::to_string(k + 1) + (k == 0 ? "　春の約束" : "");
    c.Button({0, 218 + 32 * k, 478, 250 + 32 * k}, name, kFace, kWhite);
    c.Button({478, 218 + 32 * k, 956, 250 + 32 * k}, name, kHover, kWhite);
    c.Button({0, 602 + 32 * k, 478, 634 + 32 * k}, name, kPressed, kWhite);
  }
  for (int k = 0; k < 6; ++k) ThreeStates(&c, {0, 31 * k, 290, 31 * k + 31}, 290, 0, "おまけ " + std::to_string(k + 1));
  return c;
}

Canvas VoiceMessageSheet() {
  Canvas c(1024, 1024, 0);
  for (int i = 0; i < 3; ++i)
    c.Button({810, 54 * i, 929, 54 * i + 54}, "戻る", i == 0 ? kFace : i == 1 ? kHover : kPressed, kWhite);
  for (int k = 1; k <= 10; ++k) {
    for (int state = 0; state < 3; ++state) {
      const Box b{81 * (k - 1), 225 * state, 81 * k, 225 * (state + 1)};
      c.VerticalGradient(b, state == 0 ? 0xFFE8ECF8 : state == 1 ? 0xFFF8D8E4 : 0xFFE0A0B8, 0xFFFFFFFF);
      c.Frame(b, 2, kFace);
      c.Disc(b.left + 40, b.top + 80, 28, 0xFFFFE4D0);
      c.TextCentred({b.left, b.top + 150, b.right, b.top + 190}, 16, "ボイス" + std::to_string(k), kInk);
    }
  }
  return c;
}

// The status screen's parts: page tabs and titles by character, level marks and the back button
// (stchip, or stchip3 later in the story); its character pictures (stchip2, stchip4).
Canvas StatusSheet(bool later) {
  Canvas c(1024, 1024, 0);
  const char* names[11] = {"ソラ",   "ミナ",   "カイ", "ユキ",   "ハル", "レン",
                           "アオイ", "ツムギ", "先生", "ヒカリ", "ナギ"};
  for (int p = 0; p < 11; ++p) {
    c.Button({58 * p, 0, 58 * p + 58, 27}, names[p], kFace, kWhite);
    c.Button({58 * p, 27, 58 * p + 58, 54}, names[p], kHover, kWhite);
    c.Button({58 * p, 81, 58 * p + 58, 108}, names[p], later ? 0xFFB06080 : 0xFFE0A030, kWhite);
  }
  ThreeStates(&c, {638, 0, 757, 54}, 119, 0, "戻る");
  for (int k = 0; k < 5; ++k) {
    c.Disc(658 + 41 * k, 67, 10, 0xFFB0B8C8);
    c.Disc(658 + 41 * k, 93, 10, 0xFFF0C040);
  }
  // Item pictures: labelled cells over the rest of the sheet.
  for (int y = 120; y + 34 <= 1024; y += 34) {
    for (int x = 0; x + 51 <= 1024; x += 51) c.Button({x, y, x + 51, y + 34}, "項目", 0xFF8090B0, kWhite);
  }
  return c;
}

Canvas StatusPictures() {
  Canvas c(1024, 1024, 0);
  for (int i = 0; i < 8; ++i) {
    const int x = (i % 4) * 256, y = (i / 4) * 512;
    c.Blit(Character("", 0xFF405070 + 0x101000 * i, i % 2 == 0), x - 22, y - 40);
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
  c.Fill({0, 480, 420, 600}, 0xFF88B088);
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

Canvas Scene(const std::string& label, uint32_t sky, uint32_t ground, int kind) {
  Canvas c(800, 600);
  c.VerticalGradient({0, 0, 800, 420}, sky, 0xFFFFFFFF);
  c.VerticalGradient({0, 420, 800, 600}, ground, 0xFF303030 | ground);
  if (kind == 0) {  // a room: window and floor
    c.Fill({480, 80, 720, 300}, 0xFFBFE0FF);
    c.Frame({480, 80, 720, 300}, 8, 0xFF806040);
  } else if (kind == 1) {  // a street with trees
    for (int i = 0; i < 5; ++i) {
      c.Fill({60 + i * 160, 260, 80 + i * 160, 430}, 0xFF705030);
      c.Disc(70 + i * 160, 240, 60, 0xFFF0B8C8);
    }
  } else {  // night: stars
    for (int i = 0; i < 80; ++i) c.Disc((i * 97) % 800, (i * 53) % 400, 1 + i % 2, 0xFFFFFFE0);
  }
  c.Text(16, 560, 16, label, 0xFF202020);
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
  c.Fill({100, 520, 200, 552}, 0xC0FFFFFF);
  c.TextCentred({100, 520, 200, 552}, 20, name, kInk);
  return c;
}

}  // namespace

std::vector<NamedFile> ChipSheets() {
  std::vector<NamedFile> files;
  files.push_back({"MesChip.kg", MessageSheet().EncodeKg()});
  files.push_back({"titlechip.kg", TitleSheet().EncodeKg()});
  files.push_back({"selchip.kg", SelectSheet().EncodeKg()});
  files.push_back({"slchip.kg", SaveLoadSheet().EncodeKg()});
  files.push_back({"CFGChip.kg", ConfigSheet().EncodeKg()});
  files.push_back({"cgchip.kg", GallerySheet(false).EncodeKg()});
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
  Canvas star(64, 64, 0);
  star.Disc(19, 19, 18, 0xFFFFF0A0);
  star.Disc(19, 19, 8, kWhite);
  files.push_back({"star.kg", star.EncodeKg()});
  files.push_back({"hanachip.kg", PetalSheet().EncodeKg()});
  files.push_back({"mapchip.kg", MapSheet().EncodeKg()});
  files.push_back({"EDChip.KG", EndingSheet().EncodeKg()});
  files.push_back({"VMChip.kg", VoiceMessageSheet().EncodeKg()});
  files.push_back({"stchip.kg", StatusSheet(false).EncodeKg()});
  files.push_back({"stchip3.kg", StatusSheet(true).EncodeKg()});
  files.push_back({"stchip2.kg", StatusPictures().EncodeKg()});
  files.push_back({"stchip4.kg", StatusPictures().EncodeKg()});
  // Screens whose parts are not laid out one by one yet: named sheets and backgrounds.
  const struct {
    const char* name;
    int width, height;
  } sheets[] = {{"songchip2.kg", 1024, 512}, {"cgchip2.kg", 1024, 512},      {"bosschip.kg", 512, 512},
                {"VMChip2.kg", 1024, 512},   {"VMChip3.kg", 1024, 512},      {"wav.kg", 256, 256},
                {"ray.kg", 256, 256},        {"rad2.kg", 256, 256},          {"mask.kg", 256, 256},
                {"fx.kg", 256, 256},         {"holechip.kg", 256, 256},      {"bullet.kg", 64, 64},
                {"kiaiyuge.kg", 256, 256},   {"kiaiyuge_mask.kg", 256, 256}, {"SONGTHM1.KG", 948, 944},
                {"SONGTHM2.KG", 948, 236},   {"CGTM0100.KG", 1024, 512},     {"CGTML0100.KG", 1024, 512},
                {"CGTM0200.KG", 1024, 512},  {"CGTML0200.KG", 1024, 512},    {"RMTM0100.KG", 1024, 512},
                {"RMTML0100.KG", 1024, 512}};
  for (const auto& s : sheets) files.push_back({s.name, Placeholder(s.name, s.width, s.height).EncodeKg()});
  const struct {
    const char* name;
    const char* title;
  } backgrounds[] = {{"cgbase.bmp", "CGモード"},      {"slbase.bmp", "セーブ／ロード"},
                     {"song.bmp", "音楽モード"},      {"mapbase.bmp", "地図"},
                     {"CFGGenB.bmp", "設定：全般"},   {"CFGGraB.bmp", "設定：画面"},
                     {"CFGSndB.bmp", "設定：音"},     {"EDBase.BMP", "エンディングリスト"},
                     {"DCBase.BMP", "日付の変更"},    {"VMBase.bmp", "ボイスメッセージ"},
                     {"bossbg.bmp", "盤上遊戯"},      {"status_m.bmp", "ステータス"},
                     {"status_f.bmp", "ステータス"},  {"status2_m.bmp", "ステータス"},
                     {"status2_f.bmp", "ステータス"}, {"BG500001.BMP", "おしまい"},
                     {"BG500002.BMP", "スタッフ"},    {"BG500005.BMP", "Morvane"}};
  for (const auto& b : backgrounds) files.push_back({b.name, Background(b.title, 0xFFB8D0F0, 0xFFF0E0F0).EncodeBmp()});
  return files;
}

std::vector<NamedFile> ScenePictures() {
  return {{"BG001.BMP", Scene("ソラの部屋", 0xFFFFE8C0, 0xFFB08050, 0).EncodeBmp()},
          {"BG002.BMP", Scene("坂道", 0xFF9CC8F0, 0xFF80A070, 1).EncodeBmp()},
          {"BG003.PNG", Scene("夜の川辺", 0xFF101838, 0xFF203040, 2).EncodePng()},
          {"EV001.BMP", Scene("玄関の扉", 0xFFF0D0A0, 0xFF806040, 0).EncodeBmp()},
          {"EV002.BMP", Scene("春の布団", 0xFFFFF0F0, 0xFFE0C0D0, 0).EncodeBmp()},
          {"EV003.BMP", Scene("花びらの川", 0xFFF8D0E0, 0xFF6080C0, 1).EncodeBmp()}};
}

std::vector<NamedFile> CharacterPictures() {
  return {{"MINA_A.KG", Character("ミナ", 0xFF603020, false).EncodeKg()},
          {"MINA_B.KG", Character("ミナ", 0xFF603020, true).EncodeKg()},
          {"SORA_A.KG", Character("ソラ", 0xFF202840, true).EncodeKg()}};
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
  line(10, "EV001.BMP");
  line(11, "EV002.BMP");
  line(12, "EV003.BMP");
  line(100, "MINA_A.KG");
  line(101, "MINA_B.KG");
  line(102, "SORA_A.KG");
  return table;
}

std::vector<NamedFile> CutInPictures() {
  Canvas band(800, 200, 0);
  band.VerticalGradient({0, 40, 800, 160}, 0xC0F0A0C0, 0xC0A060A0);
  Canvas portrait = Character("ミナ", 0xFF603020, true);
  return {{"cutinbase.kg", band.EncodeKg()}, {"CUTIN0102.KG", portrait.EncodeKg()}};
}

}  // namespace sample
