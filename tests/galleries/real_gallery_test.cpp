// The CG gallery in a real window under an X server of its own: the opened thumbnail, the empty
// place's frame and the background, read back from the screen and kept as
// build/screenshots/cg_gallery.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/image/image_file.h"
#include "tests/galleries/gallery_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/support/real_display_game.h"

namespace gallery_test {
namespace {

class RealGallery : public testing_support::RealDisplayGame {};

TEST_F(RealGallery, SeenThumbnailsOnTheScreen) {
  WriteGalleryData(h_);
  ASSERT_TRUE(h_.Start());
  CMorvane& app = h_.App();
  for (int32_t id : {0, 2}) app.Scenario().persistent_cells.Set(id, 1);
  app.SetStage(GAMESTAGE_LOGO);
  app.PushStage(GAMESTAGE_CGMODE);
  for (int i = 0; i < 40 && app.GetSubState(GAMESTAGE_CGMODE) != 100; ++i) h_.Step();
  ASSERT_EQ(app.GetSubState(GAMESTAGE_CGMODE), 100);
  h_.Step(5);
  const std::vector<uint32_t> shown = testing_support::SettledClientScreen(h_, display());
  ASSERT_EQ(shown.size(), 800u * 600u);
  const auto at = [&](int32_t x, int32_t y) { return shown[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(40, 435), 0xC0C0C0u) << "place 0's thumbnail";
  EXPECT_EQ(at(140, 435), 0x808080u) << "place 1 shows only its frame";
  EXPECT_EQ(at(300, 300), 0x000040u) << "the gallery's background";
  std::filesystem::create_directories(std::string(testing_support::BinaryDir()) + "/screenshots");
  std::string png;
  ASSERT_TRUE(plat::WritePng(800, 600, shown.data(), &png));
  std::ofstream(std::string(testing_support::BinaryDir()) + "/screenshots/cg_gallery.png", std::ios::binary) << png;
  EXPECT_TRUE(h_.Boxes().empty());
}

}  // namespace
}  // namespace gallery_test
