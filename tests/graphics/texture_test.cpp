// Tiled textures: layouts over several device limits, clamping, pixel loading from KG and image
// files into every pool, out of video memory, and restoring after the device was lost.
#include "media/graphics/texture.h"

#include <gtest/gtest.h>

#include "media/graphics/kg_encoder.h"
#include "media/graphics/surface.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/video_memory.h"
#include "tests/support/gfx_support.h"
#include "tests/support/temp_dir.h"
#include "tools/fpk_writer.h"

using testing_support::ReadPixels;

namespace {

void UseMachine(uint32_t max_size, uint32_t texture_caps, std::vector<plat::Format> formats = {}) {
  // Installs one adapter profile with the given size limit, capability flags and, if given,
  // texture formats; devices created afterwards take it up.
  plat::AdapterProfile p = plat::DefaultAdapterProfile();
  p.caps.max_texture_width = p.caps.max_texture_height = max_size;
  p.caps.texture_caps = texture_caps;
  if (!formats.empty()) p.texture_formats = formats;
  plat::SetAdapterProfiles({p});
}

// The tile's picture pixels, read back from its texture(s) as 0xAARRGGBB.
std::vector<uint32_t> TilePixels(const TextureTile& t) {
  // Rows are read with the texture's own width as stride, since a padded tile texture can be wider
  // than the picture part it holds. With a separate alpha texture, alpha comes from that texture's
  // read-back top byte.
  const std::vector<uint32_t> colour = ReadPixels(t.colour->Level(0));
  const int32_t tex_w = static_cast<int32_t>(t.colour->Level(0)->desc().width);
  std::vector<uint32_t> alpha;
  if (t.alpha != nullptr) alpha = ReadPixels(t.alpha->Level(0));
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < t.rect.Height(); ++y) {
    for (int32_t x = 0; x < t.rect.Width(); ++x) {
      uint32_t p = colour[static_cast<size_t>(y) * tex_w + x];
      if (t.alpha != nullptr) p = (p & 0xFFFFFF) | (alpha[static_cast<size_t>(y) * tex_w + x] & 0xFF000000);
      out.push_back(p);
    }
  }
  return out;
}

// The picture as the tiles hold it.
std::vector<uint32_t> TexturePixels(const CDD9Texture& tex) {
  // The buffer uses the created size, so a clamped texture yields only the part it kept.
  std::vector<uint32_t> out(static_cast<size_t>(tex.GetCreatedWidth()) * tex.GetCreatedHeight());
  for (const TextureTile& t : tex.GetTiles()) {
    const std::vector<uint32_t> part = TilePixels(t);
    for (int32_t y = 0; y < t.rect.Height(); ++y)
      for (int32_t x = 0; x < t.rect.Width(); ++x)
        out[static_cast<size_t>(t.rect.top + y) * tex.GetCreatedWidth() + t.rect.left + x] =
            part[static_cast<size_t>(y) * t.rect.Width() + x];
  }
  return out;
}

// Holds the expected tile grid, the tile texture size, the picture rect of the last tile, and that
// tile's u/v extents, which are the share of its texture the picture covers.
struct LayoutCase {
  const char* name;
  int32_t w, h;
  uint32_t max_size, caps;
  int32_t columns, rows;
  uint32_t tile_w, tile_h;
  plat::GfxRect last_rect;
  float last_u, last_v;
};

TEST(TextureLayout, CutsPicturesIntoTilesTheDeviceAccepts) {
  const uint32_t pow2 = plat::kTextureCapsPow2, square = plat::kTextureCapsSquareOnly;
  // Worked: 800x600 at a 256 limit needs ceil(800/256) = 4 columns and 3 rows, and the last tile
  // covers 768..800 by 512..600, so u = 32/256 = 0.125 and v = 88/256 = 0.34375. At a 500 limit
  // with powers of two the tile is 256, so a 1000-wide picture takes 4 columns and the last holds
  // 232.
  const LayoutCase cases[] = {
      {"256 limit, powers of two", 800, 600, 256, pow2, 4, 3, 256, 256, {768, 512, 800, 600}, 0.125f, 0.34375f},
      {"2048 limit, powers of two", 800, 600, 2048, pow2, 1, 1, 1024, 1024, {0, 0, 800, 600}, 0.78125f, 0.5859375f},
      {"2048 limit, any size", 800, 600, 2048, 0, 1, 1, 800, 600, {0, 0, 800, 600}, 1.0f, 1.0f},
      {"square only", 300, 100, 2048, square, 1, 1, 300, 300, {0, 0, 300, 100}, 1.0f, 1.0f / 3.0f},
      {"square powers of two",
       300,
       100,
       2048,
       square | pow2,
       1,
       1,
       512,
       512,
       {0, 0, 300, 100},
       300.0f / 512,
       100.0f / 512},
      {"300 limit, any size", 800, 600, 300, 0, 3, 2, 300, 300, {600, 300, 800, 600}, 200.0f / 300, 1.0f},
      {"500 limit, powers of two, square",
       1000,
       100,
       500,
       pow2 | square,
       4,
       1,
       256,
       256,
       {768, 0, 1000, 100},
       232.0f / 256,
       100.0f / 256},
      {"tiny picture, powers of two", 1, 3, 4096, pow2, 1, 1, 2, 4, {0, 0, 1, 3}, 0.5f, 0.75f},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is set before the device is created, so each case gets its own limits.
    UseMachine(c.max_size, c.caps);
    CD3D9 d3d;
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
    CDD9Texture tex;
    ASSERT_TRUE(tex.Create(&d3d, c.w, c.h, false, false, plat::kFmtUnknown));
    EXPECT_EQ(tex.GetTileColumns(), c.columns);
    EXPECT_EQ(tex.GetTileRows(), c.rows);
    ASSERT_EQ(tex.GetTiles().size(), static_cast<size_t>(c.columns * c.rows));
    for (const TextureTile& t : tex.GetTiles()) {
      EXPECT_EQ(t.colour->Level(0)->desc().width, c.tile_w);
      EXPECT_EQ(t.colour->Level(0)->desc().height, c.tile_h);
      // None of these layouts gets a separate alpha texture.
      EXPECT_EQ(t.alpha, nullptr);
    }
    const TextureTile& last = tex.GetTiles().back();
    EXPECT_EQ(last.rect, c.last_rect);
    EXPECT_FLOAT_EQ(last.u_extent, c.last_u);
    EXPECT_FLOAT_EQ(last.v_extent, c.last_v);
    // GetWidth and GetHeight report the picture size, not the padded tile size.
    EXPECT_EQ(tex.GetWidth(), c.w);
    EXPECT_EQ(tex.GetHeight(), c.h);
  }
}

TEST(TextureLayout, ClampedCreationKeepsTheLogicalSize) {
  UseMachine(2048, 0);
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Texture tex;
  ASSERT_TRUE(tex.CreateClamped(&d3d, 3000, 600, false, false, plat::kFmtUnknown));
  EXPECT_TRUE(tex.IsClamped());
  // 3000 exceeds the 2048 limit, so only 2048 columns are created, in one tile, while the logical
  // width stays 3000.
  EXPECT_EQ(tex.GetCreatedWidth(), 2048);
  EXPECT_EQ(tex.GetWidth(), 3000);
  EXPECT_EQ(tex.GetHeight(), 600);
  EXPECT_EQ(tex.GetTiles().size(), 1u);
  // Creating again while tiles are held is refused and changes nothing.
  EXPECT_FALSE(tex.Create(&d3d, 10, 10, false, false, plat::kFmtUnknown));
  EXPECT_EQ(tex.GetWidth(), 3000);
  EXPECT_EQ(tex.GetCreatedWidth(), 2048);
  // Restored, it comes back at the clamped size, unclamped.
  tex.Release();
  EXPECT_TRUE(tex.GetTiles().empty());
  ASSERT_TRUE(tex.Restore(&d3d));
  // Restore rebuilds at the created 2048 width and no longer reports clamping, so the logical
  // width becomes 2048.
  EXPECT_FALSE(tex.IsClamped());
  EXPECT_EQ(tex.GetWidth(), 2048);
  CDD9Texture never;
  // A texture that was never created has nothing to restore.
  EXPECT_FALSE(never.Restore(&d3d));
}

TEST(TextureLayout, RenderTargetsUseTheBackBufferFormat) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Texture tex;
  // With both flags set, the tiles take the back-buffer format, have no separate alpha texture and
  // live in the default pool.
  ASSERT_TRUE(tex.Create(&d3d, 800, 600, true, true, plat::kFmtUnknown));
  EXPECT_EQ(tex.GetTextureFormat(), plat::kFmtX8R8G8B8);
  EXPECT_EQ(tex.GetTiles()[0].alpha, nullptr);
  EXPECT_EQ(tex.GetTiles()[0].colour->pool(), plat::Pool::kDefault);
}

TEST(TextureMemory, OutOfVideoMemoryRetriesInTheManagedPoolAndOtherFailuresCleanUp) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Texture tex;
  // The next video-memory allocation fails as if the card were full, and Create then retries the
  // tile in the managed pool.
  plat::InjectOutOfVideoMemory(1);
  ASSERT_TRUE(tex.Create(&d3d, 64, 64, false, false, plat::kFmtUnknown));
  EXPECT_EQ(tex.GetTiles()[0].colour->pool(), plat::Pool::kManaged);
  tex.Release();
  // A whole card full: both tries fail only when the managed retry fails too, which it cannot here;
  // a format the device refuses fails at once and leaves nothing.
  const uint64_t before = d3d.GetDevice()->video_memory_used();
  // This device refuses R5G6B5 with kGfxErrInvalidCall, which is not an out-of-memory case, so
  // Create fails at once and gives back any memory it took.
  EXPECT_FALSE(tex.Create(&d3d, 64, 64, false, false, plat::kFmtR5G6B5));
  EXPECT_TRUE(tex.GetTiles().empty());
  EXPECT_FALSE(tex.IsCreated());
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrInvalidCall);
  EXPECT_EQ(d3d.GetDevice()->video_memory_used(), before);
}

TEST(TextureMemory, ReleasedTilesGiveTheirVideoMemoryBack) {
  plat::AdapterProfile p = plat::DefaultAdapterProfile();
  p.caps.max_texture_width = p.caps.max_texture_height = 256;
  p.video_memory = 5 * 256 * 256 * 4;  // room for five tiles
  plat::SetAdapterProfiles({p});
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Texture tex;
  ASSERT_TRUE(tex.Create(&d3d, 800, 600, false, false, plat::kFmtUnknown));  // 12 tiles: 7 go managed
  int managed = 0;
  for (const TextureTile& t : tex.GetTiles()) managed += t.colour->pool() == plat::Pool::kManaged;
  // The first five tiles fit in video memory; each later one hits the limit and is retried in the
  // managed pool.
  EXPECT_EQ(managed, 7);
  tex.Release();
  // Release returns every byte the default-pool tiles used.
  EXPECT_EQ(d3d.GetDevice()->video_memory_used(), 0u);
}

// Each load test runs twice, with the managed pool off and on; the parameter also sets the pool
// the tiles are expected in.
class TextureLoadTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d_));
    d3d_.SetManagedPool(GetParam());
  }
  CD3D9 d3d_;
  testing_support::TempDir dir_;
};

TEST_P(TextureLoadTest, KGPicturesArriveInEveryTile) {
  UseMachine(128, plat::kTextureCapsPow2);
  // A second device is needed because d3d_ was created in SetUp, before the 128 limit was
  // installed.
  CD3D9 small;
  ASSERT_TRUE(testing_support::CreateTestDevice(&small));
  small.SetManagedPool(GetParam());
  const std::vector<uint32_t> pic = testing_support::TestPicture(300, 130);
  const std::string path = dir_.Write("a.kg", EncodeKG(300, 130, pic.data()));
  CDD9Texture tex;
  ASSERT_TRUE(tex.LoadKG(&small, path.c_str(), nullptr, false));
  EXPECT_TRUE(tex.IsFromKG());
  // 300x130 at a 128 power-of-two limit needs 3 columns and 2 rows.
  EXPECT_EQ(tex.GetTiles().size(), 6u);
  EXPECT_EQ(tex.GetTiles()[0].colour->pool(), GetParam() ? plat::Pool::kManaged : plat::Pool::kDefault);
  EXPECT_EQ(TexturePixels(tex), pic);
}

TEST_P(TextureLoadTest, SeparateAlphaTexturesCarryTheAlpha) {
  UseMachine(4096, 0, {plat::kFmtX8R8G8B8, plat::kFmtA8});
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  d3d.SetManagedPool(GetParam());
  // Offering only X8R8G8B8 and A8 leaves A8 as the alpha texture format.
  ASSERT_EQ(d3d.GetAlphaTextureFormat(), plat::kFmtA8);
  const std::vector<uint32_t> pic = testing_support::TestPicture(50, 20);
  const std::string path = dir_.Write("b.kg", EncodeKG(50, 20, pic.data()));
  CDD9Texture tex;
  ASSERT_TRUE(tex.LoadKG(&d3d, path.c_str(), nullptr, false));
  const TextureTile& t = tex.GetTiles()[0];
  ASSERT_NE(t.alpha, nullptr);
  EXPECT_EQ(TexturePixels(tex), pic);
  // The alpha texture holds exactly the alpha bytes.
  for (int32_t x = 0; x < 50; ++x) EXPECT_EQ(testing_support::RawPixel(t.alpha->Level(0), x, 5), pic[5 * 50 + x] >> 24);
}

TEST_P(TextureLoadTest, SixteenBitTilesHoldConvertedPixels) {
  UseMachine(4096, 0, {plat::kFmtA4R4G4B4});
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  d3d.SetManagedPool(GetParam());
  const std::vector<uint32_t> pic = {0x80F08040, 0x00000000, 0xFF123456, 0x10FFFFFF};
  const std::string path = dir_.Write("c.kg", EncodeKG(2, 2, pic.data()));
  CDD9Texture tex;
  ASSERT_TRUE(tex.LoadKG(&d3d, path.c_str(), nullptr, false));
  const plat::Surface* level = tex.GetTiles()[0].colour->Level(0);
  // Each channel keeps its top four bits, so 0x80F08040 becomes 0x8F84 and 0xFF123456 becomes
  // 0xF135.
  EXPECT_EQ(testing_support::RawPixel(level, 0, 0), 0x8F84u);
  EXPECT_EQ(testing_support::RawPixel(level, 1, 0), 0x0000u);
  EXPECT_EQ(testing_support::RawPixel(level, 0, 1), 0xF135u);
  EXPECT_EQ(testing_support::RawPixel(level, 1, 1), 0x1FFFu);
}

TEST_P(TextureLoadTest, ImageFilesAreCopiedIntoTheTiles) {
  // A 64 limit without power-of-two rules splits 100x70 into 2 columns and 2 rows.
  UseMachine(64, 0);
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  d3d.SetManagedPool(GetParam());
  std::vector<uint32_t> pic = testing_support::TestPicture(100, 70);
  for (uint32_t& p : pic) p |= 0xFF000000;  // BMP pictures are opaque
  const std::string path = dir_.Write("d.bmp", testing_support::MakeBmp(100, 70, 24, pic));
  CDD9Texture tex;
  ASSERT_TRUE(tex.LoadImageFile(&d3d, path.c_str(), nullptr, 0xFFFF00, false));
  EXPECT_EQ(tex.GetTiles().size(), 4u);
  EXPECT_EQ(TexturePixels(tex), pic);
  // With clamping only the top-left part the device allows is kept, not scaled.
  CDD9Texture clamped;
  ASSERT_TRUE(clamped.LoadImageFile(&d3d, path.c_str(), nullptr, 0, true));
  EXPECT_EQ(clamped.GetWidth(), 100);
  EXPECT_EQ(clamped.GetCreatedWidth(), 64);
  const std::vector<uint32_t> part = TexturePixels(clamped);
  EXPECT_EQ(part[63], pic[63]);
  // Clamped rows are 64 wide against the picture's 100, so pixel (10,63) sits at index 63 * 64 +
  // 10 in one and 63 * 100 + 10 in the other.
  EXPECT_EQ(part[63 * 64 + 10], pic[63 * 100 + 10]);
  EXPECT_FALSE(tex.LoadImageFile(&d3d, path.c_str(), nullptr, 0, false));  // tiles still held
}

// The parameter names the instances Managed or Default.
INSTANTIATE_TEST_SUITE_P(Pools, TextureLoadTest, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "Managed" : "Default"; });

TEST(TextureKG, SingleTextureModeShrinksByNearestNeighbour) {
  UseMachine(1024, 0);
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  // Single-texture mode keeps the whole picture in one texture, so a 2048-wide picture above the
  // 1024 limit is shrunk instead of tiled.
  d3d.SetSingleTexture(true);
  std::vector<uint32_t> pic(2048 * 600);
  // Each pixel stores its column in the low bits, so a shrunk column shows which source column it
  // came from.
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = 0xFF000000u | static_cast<uint32_t>(i % 2048);
  testing_support::TempDir dir;
  const std::string path = dir.Write("wide.kg", EncodeKG(2048, 600, pic.data()));
  CDD9Texture tex;
  ASSERT_TRUE(tex.LoadKG(&d3d, path.c_str(), nullptr, false));
  EXPECT_EQ(tex.GetTiles().size(), 1u);
  EXPECT_EQ(tex.GetCreatedWidth(), 1024);
  EXPECT_EQ(tex.GetWidth(), 2048);
  const std::vector<uint32_t> got = TexturePixels(tex);
  // Halving the width by nearest neighbour makes column x hold source column 2x, for example 194
  // at x = 97; the height of 600 already fits and is kept.
  for (int32_t x = 0; x < 1024; x += 97) EXPECT_EQ(got[599 * 1024 + x], 0xFF000000u | static_cast<uint32_t>(2 * x));
}

TEST(TextureKG, DamagedFilesCreateNothing) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  testing_support::TempDir dir;
  const std::string path = dir.Write("bad.kg", "GCGK\x00\x00\x01\x00\x04\x00\x00\x00");
  CDD9Texture tex;
  // The failed load creates no tiles and leaves nothing for Restore to reload.
  EXPECT_FALSE(tex.LoadKG(&d3d, path.c_str(), nullptr, false));
  EXPECT_FALSE(tex.IsCreated());
  EXPECT_TRUE(tex.GetTiles().empty());
  EXPECT_FALSE(tex.Restore(&d3d));
}

TEST(TextureSurface, UpdateFromSurfaceSpreadsOverTilesAndAttachSurfaceGivesTheFirstLevel) {
  UseMachine(256, 0);
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  // Clear takes 0x00BBGGRR, so the back buffer reads 0xFF804020 and the spot 0xFFFF0000.
  ASSERT_TRUE(d3d.Clear(0x00204080, nullptr, 0));
  // The 10x10 spot straddles x and y = 256, the tile boundary at this limit, so pixels 255 and 256
  // come from different tiles.
  const plat::GfxRect spot{250, 250, 260, 260};
  ASSERT_TRUE(d3d.Clear(0x000000FF, &spot, 1));
  CDD9Surface back;
  ASSERT_TRUE(d3d.GetBackBuffer(&back, 0));
  CDD9Texture capture;
  ASSERT_TRUE(capture.Create(&d3d, 800, 600, false, true, plat::kFmtUnknown));
  ASSERT_TRUE(capture.UpdateFromSurface(&back, 0, 0, nullptr));
  back.Detach();
  const std::vector<uint32_t> got = TexturePixels(capture);
  EXPECT_EQ(got[0], 0xFF804020u);
  EXPECT_EQ(got[255 * 800 + 255], 0xFFFF0000u);
  EXPECT_EQ(got[256 * 800 + 256], 0xFFFF0000u);
  EXPECT_EQ(got[260 * 800 + 260], 0xFF804020u);
  EXPECT_EQ(got[599 * 800 + 799], 0xFF804020u);
  CDD9Surface level;
  // AttachSurface attaches level 0 of the first tile, 256 wide at this limit, and returns the
  // surface passed in.
  ASSERT_EQ(capture.AttachSurface(&level), &level);
  EXPECT_EQ(level.GetWidth(), 256);
  level.Detach();
  CDD9Texture empty;
  // A texture without tiles gives no surface and refuses updates.
  EXPECT_EQ(empty.AttachSurface(&level), nullptr);
  EXPECT_FALSE(empty.UpdateFromSurface(&level, 0, 0, nullptr));
}

TEST(DeviceLoss, EverythingComesBackAfterTheDeviceIsRebuilt) {
  UseMachine(256, plat::kTextureCapsPow2);
  testing_support::TempDir dir;
  const std::vector<uint32_t> kg_pic = testing_support::TestPicture(300, 200, 3);
  // The character comes from an archive, as the engine's do.
  std::string archive, error;
  // The entry is stored as C.KG and loaded below as c.kg, so the archive lookup must ignore case
  // for that load to succeed.
  ASSERT_TRUE(fpk::BuildArchive({{"C.KG", EncodeKG(300, 200, kg_pic.data()), fpk::Packing::kZlc2}}, fpk::WriteOptions{},
                                &archive, nullptr, &error));
  const std::string archive_path = dir.Write("kg.fpk", archive);
  std::vector<uint32_t> bmp_pic = testing_support::TestPicture(40, 30, 4);
  for (uint32_t& p : bmp_pic) p |= 0xFF000000;
  const std::string bmp_path = dir.Write("p.bmp", testing_support::MakeBmp(40, 30, 32, bmp_pic));

  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Texture chara, picture, blank;
  CDD9Surface background, layer;
  ASSERT_TRUE(chara.LoadKG(&d3d, "c.kg", archive_path.c_str(), false));
  ASSERT_TRUE(picture.LoadImageFile(&d3d, bmp_path.c_str(), nullptr, 0xFFFF00, false));
  ASSERT_TRUE(blank.Create(&d3d, 100, 50, true, false, plat::kFmtUnknown));
  ASSERT_TRUE(background.Load(&d3d, plat::kFmtX8R8G8B8, bmp_path.c_str(), nullptr, false));
  ASSERT_TRUE(layer.Create(&d3d, 800, 600, plat::kFmtUnknown, false));

  plat::LoseGraphicsDevices(false);
  EXPECT_EQ(d3d.TestCooperativeLevel(), -1);
  plat::LoseGraphicsDevices(true);
  ASSERT_EQ(d3d.TestCooperativeLevel(), 1);
  // The screen-mode rebuild: release everything, re-create the device, restore everything.
  chara.Release();
  picture.Release();
  blank.Release();
  background.Release();
  layer.Release();
  // Every texture and surface is released before the device itself.
  d3d.Release();
  ASSERT_TRUE(d3d.CreateDevice(0, true, 1));
  EXPECT_EQ(d3d.TestCooperativeLevel(), 0);
  // Restore reloads the KG entry from the archive and the BMP from its file, and brings back
  // created objects at their sizes.
  ASSERT_TRUE(chara.Restore(&d3d));
  ASSERT_TRUE(picture.Restore(&d3d));
  ASSERT_TRUE(blank.Restore(&d3d));
  ASSERT_TRUE(background.Restore(&d3d));
  ASSERT_TRUE(layer.Restore(&d3d));

  EXPECT_EQ(TexturePixels(chara), kg_pic);
  // 300x200 at a 256 power-of-two limit fits in 2 columns of one row.
  EXPECT_EQ(chara.GetTiles().size(), 2u);
  EXPECT_EQ(TexturePixels(picture), bmp_pic);
  EXPECT_EQ(blank.GetWidth(), 100);
  EXPECT_EQ(ReadPixels(background.GetSurface()), bmp_pic);
  EXPECT_EQ(layer.GetWidth(), 800);
  // layer was created with kFmtUnknown and keeps the back-buffer format after restoring.
  EXPECT_EQ(layer.GetFormat(), plat::kFmtX8R8G8B8);
}

}  // namespace
