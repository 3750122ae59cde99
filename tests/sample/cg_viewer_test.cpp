// The sample game's CG gallery with everything seen, walked tab by tab and page by page as a player
// does: every place of the gallery table has its thumbnail button, every picture of every place
// opens in the viewer and shows something, the first like the thumbnail that opened it; and the
// category picture of every tab stands clear of the translucent page bar (the "分類" plate) drawn
// over it. The music mode's card promises no song the list already plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/app/game_stage.h"
#include "engine/app/morvane.h"
#include "engine/data/resource_table.h"
#include "engine/ui/button_tables.h"
#include "sample/builder/song_texts.h"
#include "screens/gallery_page.h"
#include "screens/gallery_table.h"
#include "tests/sample/game_driver.h"

namespace {

using sample_test::GameDriver;
using sample_test::Picture;

constexpr int32_t kRunning = 100, kViewing = 450;
constexpr int32_t kFirstPlaceId = 14;
constexpr int32_t kThumbW = 68, kThumbH = 49;
constexpr int32_t kViewerTexture = 14;  // where the viewer loads a picture smaller than the screen
// The page bar's place on the screen.
constexpr int32_t kPlateX = 401, kPlateY = 472;

int32_t PlaceX(int32_t k) {
  return 14 + 97 * (k % 4);
}
int32_t PlaceY(int32_t k) {
  return 411 + 64 * (k / 4);
}

bool HasButton(GameDriver& g, int32_t id) {
  const ButtonContext* c = g.App().Ui().button_manager.GetCurrentContext();
  if (c == nullptr) return false;
  return std::any_of(c->buttons.begin(), c->buttons.end(), [&](const ButtonRecord& b) { return b.id == id; });
}

// The w x h block at (x, y) of a frame, colour by colour.
std::vector<uint32_t> Block(const Picture& p, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint32_t> out;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) out.push_back(p.At(x + i, y + j));
  }
  return out;
}

// The part of the viewer's screen a thumbnail shows: all of a full picture; round a smaller one,
// centred on black, its box widened or heightened to the thumbnail's proportions, so that the
// thumbnail shows the picture rather than the black around it.
struct Part {
  int32_t left, top, width, height;
};
Part ThumbnailPart(int32_t w, int32_t h) {
  if (w * kThumbH > h * kThumbW) {
    h = std::min(600, (w * kThumbH + kThumbW - 1) / kThumbW);
  } else {
    w = std::min(800, (h * kThumbW + kThumbH - 1) / kThumbH);
  }
  return {(800 - w) / 2, (600 - h) / 2, w, h};
}

// A part of the frame brought down to a thumbnail's size, each pixel the mean of the area it covers.
std::vector<uint32_t> Shrunk(const Picture& p, const Part& part) {
  std::vector<uint32_t> out;
  for (int32_t j = 0; j < kThumbH; ++j) {
    for (int32_t i = 0; i < kThumbW; ++i) {
      const int32_t x0 = part.left + i * part.width / kThumbW, x1 = part.left + (i + 1) * part.width / kThumbW;
      const int32_t y0 = part.top + j * part.height / kThumbH, y1 = part.top + (j + 1) * part.height / kThumbH;
      uint32_t sum[3] = {0, 0, 0}, n = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t px = p.At(x, y);
          for (int k = 0; k < 3; ++k) sum[k] += (px >> (8 * k)) & 0xFF;
          ++n;
        }
      }
      out.push_back(0xFF000000 | (sum[2] / n) << 16 | (sum[1] / n) << 8 | (sum[0] / n));
    }
  }
  return out;
}

// Mean difference of the colour channels, 0..255.
double MeanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  double total = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      total +=
          std::abs(static_cast<int32_t>((a[i] >> (8 * k)) & 0xFF) - static_cast<int32_t>((b[i] >> (8 * k)) & 0xFF));
    }
  }
  return total / (3.0 * static_cast<double>(a.size()));
}

// Share of the pixels that are not (nearly) black.
double Lit(const std::vector<uint32_t>& pixels) {
  size_t lit = 0;
  for (uint32_t px : pixels) {
    lit += ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) > 48;
  }
  return pixels.empty() ? 0 : static_cast<double>(lit) / static_cast<double>(pixels.size());
}

// The decoded pixels of the KG picture a texture slot was loaded from (empty when there is none).
using Sheet = sample_test::KgSheet;
const Sheet& SheetOrEmpty(const CDD9Texture& texture) {
  static const Sheet kNone;
  const Sheet* sheet = sample_test::SheetOf(texture);
  return sheet != nullptr ? *sheet : kNone;
}

// For the category picture and its shadow (the tall pictures of the gallery's sheets; every other
// part is a strip or a button), the lowest row of the page bar's columns (x 401 on) their visible
// pixels reach, when they reach the bar's top or below it.
std::vector<std::string> UnderThePlate(CMorvane& app) {
  app.WaitRenderIdle();
  app.BuildRenderSnapshot();
  DrawList list = app.Handoff().draw_lists[kLowerDrawList];
  const DrawList& upper = app.Handoff().draw_lists[kUpperDrawList];
  list.insert(list.end(), upper.begin(), upper.end());
  std::vector<std::string> found;
  bool bar = false;
  int32_t figures = 0;
  for (const DrawCommand& c : list) {
    if (c.kind != DRAW_IMAGE || (c.slot != kGalleryChip && c.slot != kGalleryChip2)) continue;
    if (c.slot == kGalleryChip && c.source == kGalleryPageBar && c.x == kPlateX && c.y == kPlateY) bar = true;
    if (c.source.bottom - c.source.top < 300 || c.alpha <= 0) continue;
    ++figures;
    const Sheet& sheet = SheetOrEmpty(*app.GetTexture(c.slot));
    if (sheet.pixels.empty()) {
      found.push_back("texture " + std::to_string(c.slot) + " cannot be read");
      continue;
    }
    int32_t lowest = -1;
    for (int32_t sy = c.source.top; sy < std::min(c.source.bottom, sheet.height); ++sy) {
      const int32_t y = c.y + sy - c.source.top;
      if (y < kPlateY) continue;
      for (int32_t sx = c.source.left; sx < std::min(c.source.right, sheet.width); ++sx) {
        const int32_t x = c.x + sx - c.source.left;
        const uint32_t px = sheet.pixels[static_cast<size_t>(sy) * sheet.width + sx];
        if (x >= kPlateX && x < 800 && (px >> 24) * static_cast<uint32_t>(std::min(c.alpha, 255)) / 255 >= 16) {
          lowest = y;
        }
      }
    }
    if (lowest >= 0) {
      found.push_back("texture " + std::to_string(c.slot) + " (" + std::to_string(c.source.left) + "," +
                      std::to_string(c.source.top) + ") at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                      " shows down to y " + std::to_string(lowest));
    }
  }
  if (!bar) found.push_back("no page bar drawn");
  if (figures != 2)
    found.push_back(std::to_string(figures) + " category pictures drawn, not the picture and its shadow");
  return found;
}

TEST(SampleScreens, EveryCGOfEveryTabOpensInTheViewerLikeItsThumbnailAndClearsThePlate) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  for (int32_t cell = 0; cell < 8000; ++cell) app.Scenario().persistent_cells.Set(cell, 1);
  app.PushStage(GAMESTAGE_CGMODE);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CGMODE, kRunning, "the CG gallery"));
  const GalleryTable& table = GetGalleryTable();
  // The last tab is all of the gallery: every picture the other tabs list, each on a place of its
  // own.
  std::vector<int32_t> listed, all;
  for (int32_t category = 0; category < kCGCategories; ++category) {
    for (const auto& page : table.cells[category]) {
      for (const CGTableEntry& cell : page) {
        if (cell.IsEmpty()) continue;
        for (int32_t n = 0; n < cell.count; ++n) {
          (category + 1 < kCGCategories ? listed : all).push_back(cell.index + n);
        }
        if (category + 1 == kCGCategories) {
          EXPECT_EQ(cell.count, 1) << "picture " << cell.index << " of the last tab";
        }
      }
    }
  }
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, listed) << "the last tab does not list what the others list";
  int32_t views = 0, opened = 0;
  for (int32_t category = 0; category < kCGCategories; ++category) {
    for (int32_t page = 0; page < table.pages[category]; ++page) {
      const std::string view = "category " + std::to_string(category) + " page " + std::to_string(page);
      SCOPED_TRACE(view);
      if (views > 0) {
        // The next page, or the next category's first: the right key.
        g.Key("Right");
        ASSERT_TRUE(g.Run(2));
        ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CGMODE, kRunning, "the next view"));
      }
      ++views;
      g.Move(760, 300);
      ASSERT_TRUE(g.Run(40));  // the category picture and its shadow come to rest
      g.Shot("cg-viewer-" + std::to_string(category) + "-" + std::to_string(page));
      for (const std::string& line : UnderThePlate(app)) ADD_FAILURE() << view << ": " << line;
      const Picture gallery = g.Frame();
      for (int32_t k = 0; k < kCGPlaces; ++k) {
        const CGTableEntry& cell = table.cells[category][page][k];
        const std::string place = view + " place " + std::to_string(k);
        if (cell.IsEmpty()) {
          EXPECT_FALSE(HasButton(g, kFirstPlaceId + k)) << place << " is empty and opens";
          continue;
        }
        if (!HasButton(g, kFirstPlaceId + k)) {
          ADD_FAILURE() << place << ": seen and not a button";
          continue;
        }
        const std::vector<uint32_t> thumbnail = Block(gallery, PlaceX(k) + 6, PlaceY(k) + 6, kThumbW, kThumbH);
        // A thumbnail shows its picture, not black round a small one.
        EXPECT_GT(Lit(thumbnail), 0.6) << place << "'s thumbnail is mostly black";
        ASSERT_TRUE(g.ClickAndSettle(PlaceX(k) + 40, PlaceY(k) + 34));
        for (int32_t n = 0; n < cell.count; ++n) {
          const std::string picture = place + " picture " + std::to_string(cell.index + n);
          ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CGMODE, kViewing, picture + " in the viewer"));
          ASSERT_TRUE(g.Run(3));
          const Picture shown = g.Frame();
          g.Shot("cg-viewer-" + std::to_string(category) + "-" + std::to_string(page) + "-" + std::to_string(k) + "-" +
                 std::to_string(n));
          ++opened;
          EXPECT_GT(Lit(shown.pixels), 0.05) << picture << " opens black";
          if (n == 0) {
            Part part{0, 0, 800, 600};
            if (app.Scenario().resource_tables.pictures[cell.index].kind != RESOURCE_CG) {
              const CDD9Texture* viewed = app.GetTexture(kViewerTexture);
              part = ThumbnailPart(viewed->GetWidth(), viewed->GetHeight());
            }
            EXPECT_LT(MeanDifference(Shrunk(shown, part), thumbnail), 12.0)
                << picture << " is not what its thumbnail shows";
          }
          g.Click(400, 300);  // the next picture, or back to the page after the last
          ASSERT_TRUE(g.Run(2));
        }
        ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_CGMODE, kRunning, place + ": the page after the viewer"));
        ASSERT_TRUE(g.Run(3));
      }
    }
  }
  EXPECT_EQ(views, [&] {
    int32_t n = 0;
    for (int32_t p : table.pages) n += p;
    return n;
  }());
  EXPECT_GT(opened, 10);
  EXPECT_TRUE(g.Boxes().empty()) << g.Boxes().front();
}

// Every song of the music mode's list plays from the first start: a fresh profile lists all fifteen
// (each but the selected one a button). The card that the promise opens (flag 18) must then not
// offer one of them as its reward, by its title or on its button; it shows its own picture.
TEST(SampleScreens, TheMusicModesCardOffersNoSongTheListAlreadyPlays) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  ASSERT_EQ(app.SPTGetFlagValue(18), 0);
  app.PushStage(GAMESTAGE_SONG);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, kRunning, "the music mode"));
  for (int32_t song = 1; song < 15; ++song) EXPECT_TRUE(HasButton(g, 12 + song)) << "song " << song + 1 << " locked";
  EXPECT_FALSE(HasButton(g, 10)) << "the card before the promise";
  const Picture fresh = g.Frame();

  std::vector<std::string> words(std::begin(sample::kExtraCardLines), std::end(sample::kExtraCardLines));
  words.push_back(sample::kExtraCardTitle);
  words.push_back(sample::kExtraButtonLabel);
  // A song is named as the list names it: its title alone, or quoted (with its number or not).
  for (const std::string& word : words) {
    for (int32_t song = 0; song < 15; ++song) {
      const std::string title = sample::kSongTitles[song];
      const bool named = word == title || word.find("「" + title + "」") != std::string::npos ||
                         word.find("．" + title + "」") != std::string::npos;
      EXPECT_FALSE(named) << "the card's 「" << word << "」 offers song " << song + 1
                          << ", which a fresh profile plays";
    }
  }

  // After the promise: the card's button, and the card over the player.
  g.RightClick(400, 300);
  ASSERT_TRUE(g.RunUntil([&] { return g.InTitleMenu(sample_test::kTitleMenu); }, 300, "the title"));
  app.SPTSetFlagValue(18, 1);
  app.PushStage(GAMESTAGE_SONG);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, kRunning, "the music mode after the promise"));
  ASSERT_TRUE(HasButton(g, 10));
  g.Click(462 + 107, 41 + 23);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_SONG, 500, "the card"));
  ASSERT_TRUE(g.Run(5));
  g.Shot("music-card");
  EXPECT_GT(g.Frame().Differs(fresh), 0.5) << "the card does not show";
}

// The voice message screen's figures (texture slots 13 and 14, drawn under the caption) stand
// clear of the translucent caption plate (401, 472 on, 370 wide) drawn over them: each figure's
// lowest visible row in the caption's columns, when it reaches the caption.
std::vector<std::string> UnderTheCaption(CMorvane& app) {
  constexpr int32_t kCaptionX = 401, kCaptionY = 472, kCaptionRight = 401 + 370;
  std::vector<std::string> found;
  for (const DrawCommand& c : app.Handoff().draw_lists[kLowerDrawList]) {
    if (c.kind != DRAW_IMAGE || (c.slot != 13 && c.slot != 14) || c.alpha <= 0) continue;
    const Sheet& sheet = SheetOrEmpty(*app.GetTexture(c.slot));
    if (sheet.pixels.empty()) {
      found.push_back("texture " + std::to_string(c.slot) + " cannot be read");
      continue;
    }
    int32_t lowest = -1;
    for (int32_t sy = std::max(c.source.top, 0); sy < std::min(c.source.bottom, sheet.height); ++sy) {
      const int32_t y = c.y + sy - c.source.top;
      if (y < kCaptionY) continue;
      for (int32_t sx = std::max(c.source.left, 0); sx < std::min(c.source.right, sheet.width); ++sx) {
        const int32_t x = c.x + sx - c.source.left;
        const uint32_t px = sheet.pixels[static_cast<size_t>(sy) * sheet.width + sx];
        if (x >= kCaptionX && x < kCaptionRight &&
            (px >> 24) * static_cast<uint32_t>(std::min(c.alpha, 255)) / 255 >= 16) {
          lowest = y;
        }
      }
    }
    if (lowest >= 0) {
      found.push_back("texture " + std::to_string(c.slot) + " (" + std::to_string(c.source.left) + "," +
                      std::to_string(c.source.top) + ") drawn from y " + std::to_string(c.y) + " shows down to y " +
                      std::to_string(lowest));
    }
  }
  return found;
}

// Every character of the voice message screen pointed at, every frame of its picture's slide and
// fade watched: no figure runs under the caption plate.
TEST(SampleScreens, EveryFigureOfTheVoiceMessagesEndsAboveItsCaption) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  app.PushStage(GAMESTAGE_VOICEMESSAGE);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_VOICEMESSAGE, kRunning, "the voice messages"));
  std::map<std::string, int32_t> found;  // what, and in how many frames
  for (size_t item = 1; item < button_tables::kVoiceMessageButtons.size(); ++item) {
    const SpriteRect& hit = button_tables::kVoiceMessageButtons[item].hit;
    g.Move((hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2);
    for (int frame = 0; frame < 36; ++frame) {
      ASSERT_TRUE(g.Run(1));
      for (const std::string& line : UnderTheCaption(app)) ++found["item " + std::to_string(item - 1) + ": " + line];
    }
    g.Shot("voice-message-" + std::to_string(item - 1));
  }
  for (const auto& [line, frames] : found) ADD_FAILURE() << line << " (" << frames << " frames)";
}

// The recollection shows the galleries' category pictures under the same page bar: every view of
// it, paged with the right key through every category, leaves the bar clear of the figures.
TEST(SampleScreens, EveryViewOfTheRecollectionLeavesThePageBarClear) {
  GameDriver g;
  ASSERT_TRUE(g.RunToTitleMenu());
  CMorvane& app = g.App();
  for (int32_t mark = 100; mark < 150; ++mark)
    app.Scenario().persistent_cells.Set(PersistentCells::kEndingBase + mark, 1);
  app.PushStage(GAMESTAGE_REMINISCENCE);
  ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_REMINISCENCE, kRunning, "the recollection"));
  // More presses than the recollection has views: the right key wraps round to the first.
  for (int view = 0; view < 12; ++view) {
    if (view > 0) {
      g.Key("Right");
      ASSERT_TRUE(g.Run(2));
      ASSERT_TRUE(g.RunUntilReady(GAMESTAGE_REMINISCENCE, kRunning, "the next view"));
    }
    g.Move(760, 300);
    ASSERT_TRUE(g.Run(40));  // the category picture and its shadow come to rest
    g.Shot("recollection-" + std::to_string(view));
    for (const std::string& line : UnderThePlate(app)) ADD_FAILURE() << "view " << view << ": " << line;
  }
}

}  // namespace
