// The software graphics device itself: what each pool allows, transfers with point and linear
// filtering, video memory and injected failures, presents kept in memory when headless.
#include <gtest/gtest.h>

#include "platform/gfx/direct3d.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/video_memory.h"
#include "tests/support/picture_support.h"

using testing_support::RawPixel;

namespace {

// Each test gets a fresh Direct3D object and a 32 × 16 device. The helpers below create off-screen
// surfaces and write single pixels without going through LockRect.
class GfxDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_ = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
    ASSERT_NE(d3d_, nullptr);
    plat::PresentParameters params;
    params.back_buffer_width = 32;
    params.back_buffer_height = 16;
    // Software vertex processing is requested because creation with no vertex-processing flag is
    // refused, as the first test shows.
    ASSERT_EQ(d3d_->CreateDevice(0, plat::DeviceType::kHal, nullptr, plat::kCreateSoftwareVertexProcessing, &params,
                                 &device_),
              plat::kGfxOk);
  }
  void TearDown() override {
    // A refused CreateDevice leaves device_ null, so only a device that was made is released.
    if (device_ != nullptr) device_->Release();
    d3d_->Release();
  }
  plat::Surface* Surface(uint32_t w, uint32_t h, plat::Format f, plat::Pool pool) {
    plat::Surface* s = nullptr;
    // A refused creation is recorded as a test failure and returns null.
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(w, h, f, pool, &s, nullptr), plat::kGfxOk);
    return s;
  }
  // Writes one 32-bit pixel through the surface's pixel view, so it also reaches default-pool
  // surfaces that LockRect refuses. Rows are pitch bytes apart and x indexes 32-bit words, so it
  // suits only 32-bit formats.
  void Set(plat::Surface* s, int32_t x, int32_t y, uint32_t argb) {
    // The graphics mutex is held for the write so it cannot interleave with device work on another
    // thread.
    plat::GraphicsLock lock(plat::GraphicsMutex());
    const plat::PixelView v = s->Pixels();
    reinterpret_cast<uint32_t*>(v.bits + y * v.pitch)[x] = argb;
  }
  plat::Direct3D* d3d_ = nullptr;
  plat::Device* device_ = nullptr;
};

TEST_F(GfxDeviceTest, SdkVersionAndCreationArgumentsAreChecked) {
  // Any SDK version other than kGraphicsSdkVersion yields no object.
  EXPECT_EQ(plat::Direct3D::Create(31), nullptr);
  plat::PresentParameters params;
  params.back_buffer_width = 800;
  params.back_buffer_height = 600;
  plat::Device* other = nullptr;
  // Behaviour flags of 0 name no vertex processing, so even valid windowed parameters are refused.
  EXPECT_EQ(d3d_->CreateDevice(0, plat::DeviceType::kHal, nullptr, 0, &params, &other), plat::kGfxErrInvalidCall);
  params.windowed = false;
  params.back_buffer_format = plat::kFmtX8R8G8B8;
  params.back_buffer_width = 1024;  // no such full-screen mode
  EXPECT_EQ(d3d_->CreateDevice(0, plat::DeviceType::kHal, nullptr, plat::kCreateMixedVertexProcessing, &params, &other),
            plat::kGfxErrInvalidCall);
  // The same parameters on adapter 1 are refused as well.
  EXPECT_EQ(d3d_->CreateDevice(1, plat::DeviceType::kHal, nullptr, plat::kCreateMixedVertexProcessing, &params, &other),
            plat::kGfxErrInvalidCall);
  // None of the refusals writes a device into other.
  EXPECT_EQ(other, nullptr);
  plat::DisplayMode mode;
  // Mode index 1 exists at 75 Hz and index 2 does not, so the default adapter lists exactly two
  // X8R8G8B8 modes.
  EXPECT_EQ(d3d_->EnumAdapterModes(0, plat::kFmtX8R8G8B8, 1, &mode), plat::kGfxOk);
  EXPECT_EQ(mode.refresh_rate, 75u);
  EXPECT_NE(d3d_->EnumAdapterModes(0, plat::kFmtX8R8G8B8, 2, &mode), plat::kGfxOk);
  EXPECT_EQ(d3d_->GetAdapterModeCount(0, plat::kFmtR5G6B5), 0u);
}

TEST_F(GfxDeviceTest, StretchRectFiltersByPointOrLinear) {
  plat::Surface* src = Surface(2, 1, plat::kFmtX8R8G8B8, plat::Pool::kDefault);
  plat::Surface* dst = Surface(4, 1, plat::kFmtX8R8G8B8, plat::Pool::kDefault);
  Set(src, 0, 0, 0xFF000000);
  Set(src, 1, 0, 0xFFFFFFFF);
  // Point filtering from 2 to 4 pixels repeats each source pixel twice.
  ASSERT_EQ(device_->StretchRect(src, nullptr, dst, nullptr, plat::TextureFilter::kPoint), plat::kGfxOk);
  EXPECT_EQ(testing_support::ReadPixels(dst), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
  ASSERT_EQ(device_->StretchRect(src, nullptr, dst, nullptr, plat::TextureFilter::kLinear), plat::kGfxOk);
  // The linear results match sampling source x = (dx + 0.5) × 2 / 4 − 0.5, clamped to the edges.
  // dx 1 gives 0.25, and 0.25 × 255 ≈ 63 = 0x3F; dx 2 gives 0.75, and ≈ 191 = 0xBF; the end pixels
  // stay pure black and white.
  EXPECT_EQ(testing_support::ReadPixels(dst), (std::vector<uint32_t>{0xFF000000, 0xFF3F3F3F, 0xFFBFBFBF, 0xFFFFFFFF}));
  // Format conversion on the way: X8R8G8B8 into R5G6B5.
  plat::Surface* small = Surface(1, 1, plat::kFmtR5G6B5, plat::Pool::kDefault);
  const plat::GfxRect right{1, 0, 2, 1};
  // Only the right source pixel, which is white, is taken. In R5G6B5 every channel at full gives
  // 0xFFFF.
  ASSERT_EQ(device_->StretchRect(src, &right, small, nullptr, plat::TextureFilter::kNone), plat::kGfxOk);
  EXPECT_EQ(RawPixel(small, 0, 0), 0xFFFFu);
  // Refusals: rectangles outside, the same surface, system memory.
  const plat::GfxRect outside{0, 0, 3, 1};
  // The rectangle's right edge, 3, lies past the 2-pixel source width.
  EXPECT_EQ(device_->StretchRect(src, &outside, dst, nullptr, plat::TextureFilter::kNone), plat::kGfxErrInvalidCall);
  EXPECT_EQ(device_->StretchRect(src, nullptr, src, nullptr, plat::TextureFilter::kNone), plat::kGfxErrInvalidCall);
  plat::Surface* sys = Surface(2, 1, plat::kFmtX8R8G8B8, plat::Pool::kSystemMem);
  // A system-memory source is refused by StretchRect, unlike by UpdateSurface below.
  EXPECT_EQ(device_->StretchRect(sys, nullptr, dst, nullptr, plat::TextureFilter::kNone), plat::kGfxErrInvalidCall);
  sys->Release();
  small->Release();
  src->Release();
  dst->Release();
}

TEST_F(GfxDeviceTest, UpdatesGoFromSystemMemoryToTheDefaultPoolUnscaled) {
  plat::Surface* sys = Surface(2, 2, plat::kFmtA8R8G8B8, plat::Pool::kSystemMem);
  plat::Surface* vid = Surface(4, 4, plat::kFmtA8R8G8B8, plat::Pool::kDefault);
  Set(sys, 1, 1, 0x80112233);
  const plat::GfxPoint at{2, 2};
  // UpdateSurface copies unscaled, so source (1,1) lands at the point plus (1,1), which is (3,3).
  ASSERT_EQ(device_->UpdateSurface(sys, nullptr, vid, &at), plat::kGfxOk);
  EXPECT_EQ(RawPixel(vid, 3, 3), 0x80112233u);
  const plat::GfxPoint too_far{3, 3};
  // A 2 × 2 source placed at (3,3) would need columns 3 and 4 of a 4-wide surface.
  EXPECT_EQ(device_->UpdateSurface(sys, nullptr, vid, &too_far), plat::kGfxErrInvalidCall);
  // Updates go only from system memory to the default pool, never back.
  EXPECT_EQ(device_->UpdateSurface(vid, nullptr, sys, nullptr), plat::kGfxErrInvalidCall);
  plat::Surface* other_format = Surface(4, 4, plat::kFmtX8R8G8B8, plat::Pool::kDefault);
  // The formats must match; A8R8G8B8 into X8R8G8B8 is refused.
  EXPECT_EQ(device_->UpdateSurface(sys, nullptr, other_format, nullptr), plat::kGfxErrInvalidCall);

  plat::Texture* staging = nullptr;
  plat::Texture* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, plat::kFmtA8R8G8B8, plat::Pool::kSystemMem, &staging, nullptr),
            plat::kGfxOk);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, plat::kFmtA8R8G8B8, plat::Pool::kDefault, &texture, nullptr),
            plat::kGfxOk);
  plat::LockedRect locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), plat::kGfxErrInvalidCall);  // default pool: not lockable
  ASSERT_EQ(staging->LockRect(0, &locked, nullptr, plat::kLockNoSysLock), plat::kGfxOk);
  // In an 8-pixel-wide 32-bit level, element 9 is pixel (1,1) only when the pitch is 32 bytes,
  // which the read-back at (1,1) below relies on.
  static_cast<uint32_t*>(locked.bits)[9] = 0x12345678;
  EXPECT_EQ(device_->UpdateTexture(staging, texture), plat::kGfxErrInvalidCall);  // still locked
  staging->UnlockRect(0);
  ASSERT_EQ(device_->UpdateTexture(staging, texture), plat::kGfxOk);
  EXPECT_EQ(RawPixel(texture->Level(0), 1, 1), 0x12345678u);
  // A level handed out keeps its texture alive.
  plat::Surface* level = nullptr;
  // GetSurfaceLevel adds a reference that outlives the texture's own Release.
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), plat::kGfxOk);
  texture->Release();
  EXPECT_EQ(RawPixel(level, 1, 1), 0x12345678u);
  level->Release();
  staging->Release();
  other_format->Release();
  sys->Release();
  vid->Release();
}

TEST_F(GfxDeviceTest, TexturesFollowTheDeviceLimits) {
  // Only the device created after SetAdapterProfiles is checked here. The fixture's device was
  // made before this profile was installed.
  plat::AdapterProfile p = plat::DefaultAdapterProfile();
  p.caps.texture_caps = plat::kTextureCapsPow2 | plat::kTextureCapsSquareOnly;
  p.caps.max_texture_width = p.caps.max_texture_height = 256;
  plat::SetAdapterProfiles({p});
  plat::Direct3D* d3d = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
  plat::PresentParameters params;
  params.back_buffer_width = 8;
  params.back_buffer_height = 8;
  plat::Device* device = nullptr;
  ASSERT_EQ(
      d3d->CreateDevice(0, plat::DeviceType::kHal, nullptr, plat::kCreateSoftwareVertexProcessing, &params, &device),
      plat::kGfxOk);
  plat::Texture* t = nullptr;
  const struct {
    uint32_t w, h;
    plat::Format f;
    bool ok;
  } cases[] = {{256, 256, plat::kFmtA8R8G8B8, true},  {512, 512, plat::kFmtA8R8G8B8, false},
               {100, 100, plat::kFmtA8R8G8B8, false}, {128, 64, plat::kFmtA8R8G8B8, false},
               {64, 64, plat::kFmtR5G6B5, false},     {64, 64, plat::kFmtA8, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(device->CreateTexture(c.w, c.h, 1, 0, c.f, plat::Pool::kManaged, &t, nullptr) == plat::kGfxOk, c.ok)
        << c.w << "x" << c.h << " " << c.f;
    // t is reset to null each round, so a refused creation never releases the previous round's
    // texture again.
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  device->Release();
  d3d->Release();
}

TEST_F(GfxDeviceTest, InjectedOutOfVideoMemoryHitsOnlyTheDefaultPool) {
  // Two failures are armed. The system-memory surface still succeeds, the next two default-pool
  // creations fail, and the third succeeds, so only the default pool uses them up.
  plat::InjectOutOfVideoMemory(2);
  plat::Surface* s = nullptr;
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(4, 4, plat::kFmtX8R8G8B8, plat::Pool::kSystemMem, &s, nullptr),
            plat::kGfxOk);
  s->Release();
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(4, 4, plat::kFmtX8R8G8B8, plat::Pool::kDefault, &s, nullptr),
            plat::kGfxErrOutOfVideoMemory);
  plat::Texture* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, plat::kFmtA8R8G8B8, plat::Pool::kDefault, &t, nullptr),
            plat::kGfxErrOutOfVideoMemory);
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, plat::kFmtA8R8G8B8, plat::Pool::kDefault, &t, nullptr), plat::kGfxOk);
  // 4 × 4 pixels × 4 bytes = 64 bytes are counted; releasing the texture returns the count to 0.
  EXPECT_EQ(device_->video_memory_used(), 64u);
  t->Release();
  EXPECT_EQ(device_->video_memory_used(), 0u);
}

TEST_F(GfxDeviceTest, VertexBuffersLockWithinTheirSize) {
  plat::VertexBuffer* vb = nullptr;
  // 160 bytes hold 40 floats; the FVF is stored as given and read back from desc().
  ASSERT_EQ(device_->CreateVertexBuffer(160, 0, 0x2C4, plat::Pool::kSystemMem, &vb, nullptr), plat::kGfxOk);
  void* data = nullptr;
  // An offset of 100 plus a size of 61 reaches byte 161, one past the 160-byte buffer.
  EXPECT_EQ(vb->Lock(100, 61, &data, 0), plat::kGfxErrInvalidCall);
  // A size of 0 locks the whole buffer. Float 39 covers bytes 156 to 159, the last four.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), plat::kGfxOk);
  static_cast<float*>(data)[39] = 1.5f;
  // A second lock while the buffer is locked is refused, and so is a second unlock.
  EXPECT_EQ(vb->Lock(0, 0, &data, 0), plat::kGfxErrInvalidCall);
  EXPECT_EQ(vb->Unlock(), plat::kGfxOk);
  EXPECT_EQ(vb->Unlock(), plat::kGfxErrInvalidCall);
  EXPECT_EQ(reinterpret_cast<const float*>(vb->Data())[39], 1.5f);
  EXPECT_EQ(vb->desc().fvf, 0x2C4u);
  vb->Release();
}

TEST_F(GfxDeviceTest, HeadlessPresentKeepsTheFrameAndTheBackBuffer) {
  plat::Surface* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, 0, &back), plat::kGfxOk);
  plat::LockedRect locked;
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), plat::kGfxErrInvalidCall);  // not a lockable back buffer
  const plat::GfxRect r{0, 0, 16, 16};
  // Clears only the left 16 × 16 of the 32 × 16 back buffer to green.
  ASSERT_EQ(device_->Clear(1, &r, plat::kClearTarget, 0xFF00FF00, 0, 0), plat::kGfxOk);
  const plat::GfxRect src{8, 4, 24, 12};
  const plat::GfxRect dst{100, 100, 200, 150};
  // The source rectangle 8..24 × 4..12 yields a 16 × 8 frame. The destination rectangle is
  // recorded as given, not used to scale.
  ASSERT_EQ(device_->Present(&src, &dst, nullptr, nullptr), plat::kGfxOk);
  const plat::PresentedFrame frame = device_->GetPresentedFrame();
  EXPECT_EQ(frame.width, 16);
  EXPECT_EQ(frame.height, 8);
  EXPECT_EQ(frame.destination, dst);
  // Frame pixel 0 is back-buffer (8,4), inside the cleared area; pixel 15 is (23,4), outside it.
  EXPECT_EQ(frame.pixels[0], 0xFF00FF00u);
  EXPECT_EQ(frame.pixels[15], 0xFF000000u);  // the X8 back buffer reads opaque
  EXPECT_EQ(RawPixel(back, 0, 0) & 0xFFFFFF, 0x00FF00u);
  device_->ForceState(plat::DeviceState::kLost);
  // A present on a lost device fails and records no frame, so the count stays 1.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), plat::kGfxErrDeviceLost);
  EXPECT_EQ(device_->GetPresentedFrame().count, 1u);
  back->Release();
}

}  // namespace
