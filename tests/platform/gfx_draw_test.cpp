// The device's drawing entry points: states by number, bound textures and streams, strips from
// vertex buffers and from memory, inside scenes only, and draws on a lost device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/gfx/direct3d.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/raster/state_block.h"
#include "tests/support/picture_support.h"

using testing_support::RawPixel;
namespace rs = plat::raster;

namespace {

// The vertex layout used for every strip and buffer here; its size is the stride passed to the
// draws.
struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v, u2, v2;
};

// Quad over pixels [x0, x1) × [y0, y1) showing the whole texture.
void Quad(Vertex* q, float x0, float y0, float x1, float y1) {
  // The corner order (x0,y0), (x1,y0), (x0,y1), (x1,y1) forms a two-triangle strip. The −0.5 shift
  // puts texel centres on pixel centres, so the quad covers exactly [x0, x1) × [y0, y1).
  const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i)
    q[i] = {xs[i] - 0.5f, ys[i] - 0.5f, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, us[i], vs[i], us[i], vs[i]};
}

// Each test gets a 32 × 16 target cleared to black and a 2 × 2 managed texture on stage 0. The
// stage outputs the texture's colour and alpha, blended with source alpha over inverse source
// alpha.
class GfxDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d_ = plat::Direct3D::Create(plat::kGraphicsSdkVersion);
    ASSERT_NE(d3d_, nullptr);
    plat::PresentParameters params;
    params.back_buffer_width = 32;
    params.back_buffer_height = 16;
    ASSERT_EQ(d3d_->CreateDevice(0, plat::DeviceType::kHal, nullptr, plat::kCreateSoftwareVertexProcessing, &params,
                                 &device_),
              plat::kGfxOk);
    // The opaque-black clear makes undrawn pixels read 0xFF000000 and gives the half-transparent
    // texel a known background.
    device_->Clear(0, nullptr, plat::kClearTarget, 0xFF000000, 0, 0);
    // A 2 × 2 picture: red, green / blue, half-transparent white.
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, plat::kFmtA8R8G8B8, plat::Pool::kManaged, &texture_, nullptr),
              plat::kGfxOk);
    plat::LockedRect lr;
    ASSERT_EQ(texture_->LockRect(0, &lr, nullptr, 0), plat::kGfxOk);
    const uint32_t px[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    // Copies 8 bytes, two pixels, per row, stepping by the locked pitch, which may exceed 8.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, px + y * 2, 8);
    texture_->UnlockRect(0);
    device_->SetTextureStageState(0, rs::kTssColorOp, rs::kOpSelectArg1);
    device_->SetTextureStageState(0, rs::kTssColorArg1, rs::kArgTexture);
    device_->SetTextureStageState(0, rs::kTssAlphaOp, rs::kOpSelectArg1);
    device_->SetRenderState(rs::kRsAlphaBlendEnable, 1);
    device_->SetRenderState(rs::kRsSrcBlend, rs::kBlendSrcAlpha);
    device_->SetRenderState(rs::kRsDestBlend, rs::kBlendInvSrcAlpha);
    device_->SetTexture(0, texture_);
    device_->SetFVF(0x2C4);
  }
  void TearDown() override {
    if (texture_ != nullptr) texture_->Release();
    if (device_ != nullptr) device_->Release();
    d3d_->Release();
  }
  uint32_t Pixel(int x, int y) {
    plat::Surface* rt = nullptr;
    // GetRenderTarget adds a reference, which is released after the read.
    device_->GetRenderTarget(0, &rt);
    uint32_t v = RawPixel(rt, x, y);
    rt->Release();
    return v;
  }
  plat::Direct3D* d3d_ = nullptr;
  plat::Device* device_ = nullptr;
  plat::Texture* texture_ = nullptr;
};

TEST_F(GfxDrawTest, StripsFromMemoryAndFromVertexBuffersDrawInsideAScene) {
  Vertex q[4];
  Quad(q, 4, 2, 8, 6);  // each texel 2 × 2 pixels
  // A draw outside BeginScene and EndScene is refused.
  EXPECT_EQ(device_->DrawPrimitiveUP(rs::kPrimitiveTriangleStrip, 2, q, sizeof(Vertex)), plat::kGfxErrInvalidCall);
  ASSERT_EQ(device_->BeginScene(), plat::kGfxOk);
  ASSERT_EQ(device_->DrawPrimitiveUP(rs::kPrimitiveTriangleStrip, 2, q, sizeof(Vertex)), plat::kGfxOk);
  EXPECT_EQ(Pixel(4, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(7, 2), 0xFF00FF00u);
  EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
  // Texel alpha 0x80 blends white over black to about 0x80 in each colour channel.
  EXPECT_EQ(Pixel(7, 5), 0xFF808080u);  // half white over black
  // Column 8 lies just past [4, 8), so it stays black.
  EXPECT_EQ(Pixel(8, 2), 0xFF000000u);

  plat::VertexBuffer* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(Vertex) * 8, 0, 0x2C4, plat::Pool::kSystemMem, &vb, nullptr),
            plat::kGfxOk);
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), plat::kGfxOk);
  Vertex two[8];
  Quad(two, 0, 0, 2, 2);
  Quad(two + 4, 20, 10, 22, 12);
  std::memcpy(data, two, sizeof(two));
  vb->Unlock();
  ASSERT_EQ(device_->SetStreamSource(0, vb, 0, sizeof(Vertex)), plat::kGfxOk);
  vb->Release();  // the device keeps it while bound
  // Start vertex 4 with two triangles uses vertices 4 to 7, only the second quad, so (0,0) under
  // the first quad stays black.
  ASSERT_EQ(device_->DrawPrimitive(rs::kPrimitiveTriangleStrip, 4, 2), plat::kGfxOk);
  EXPECT_EQ(Pixel(20, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  // Vertices past the end of the buffer, other primitive types and unknown states are refused.
  EXPECT_EQ(device_->DrawPrimitive(rs::kPrimitiveTriangleStrip, 5, 2), plat::kGfxErrInvalidCall);
  EXPECT_EQ(device_->DrawPrimitive(4, 0, 2), plat::kGfxErrInvalidCall);
  // kRenderStateCount is one past the last valid state number.
  EXPECT_EQ(device_->SetRenderState(rs::kRenderStateCount, 0), plat::kGfxErrInvalidCall);
  EXPECT_EQ(device_->SetStreamSource(1, nullptr, 0, 0), plat::kGfxErrInvalidCall);
  device_->SetRenderState(rs::kRsAlphaTestEnable, 1);
  EXPECT_EQ(device_->DrawPrimitive(rs::kPrimitiveTriangleStrip, 0, 2), plat::kGfxErrInvalidCall);
  EXPECT_EQ(device_->EndScene(), plat::kGfxOk);
}

TEST_F(GfxDrawTest, BoundTexturesStayAliveUntilUnboundAndStatesReadBack) {
  texture_->Release();  // only the device holds it now
  texture_ = nullptr;
  Vertex q[4];
  Quad(q, 0, 0, 2, 2);
  ASSERT_EQ(device_->BeginScene(), plat::kGfxOk);
  ASSERT_EQ(device_->DrawPrimitiveUP(rs::kPrimitiveTriangleStrip, 2, q, sizeof(Vertex)), plat::kGfxOk);
  // Red at (0,0) shows the device's own reference kept the texture alive after the test released
  // it.
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
  // Unbinding drops that last reference.
  EXPECT_EQ(device_->SetTexture(0, nullptr), plat::kGfxOk);
  device_->EndScene();
  uint32_t v = 0;
  ASSERT_EQ(device_->GetRenderState(rs::kRsDestBlend, &v), plat::kGfxOk);
  EXPECT_EQ(v, rs::kBlendInvSrcAlpha);
  // Stage 1 was never set, so it reads its default, disabled; likewise the sampler's address mode
  // reads wrap.
  ASSERT_EQ(device_->GetTextureStageState(1, rs::kTssColorOp, &v), plat::kGfxOk);
  EXPECT_EQ(v, rs::kOpDisable);
  ASSERT_EQ(device_->GetSamplerState(0, rs::kSampAddressU, &v), plat::kGfxOk);
  EXPECT_EQ(v, rs::kAddressWrap);
}

TEST_F(GfxDrawTest, ALostDeviceAcceptsDrawsAndDrawsNothing) {
  Vertex q[4];
  Quad(q, 0, 0, 4, 4);
  ASSERT_EQ(device_->BeginScene(), plat::kGfxOk);
  device_->ForceState(plat::DeviceState::kLost);
  // A lost device reports success but writes nothing, so (1,1), inside the quad, keeps the cleared
  // black.
  EXPECT_EQ(device_->DrawPrimitiveUP(rs::kPrimitiveTriangleStrip, 2, q, sizeof(Vertex)), plat::kGfxOk);
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
  // The state is set back to kOk before EndScene.
  device_->ForceState(plat::DeviceState::kOk);
  device_->EndScene();
}

TEST_F(GfxDrawTest, DrawsWaitForTheGraphicsLock) {
  Vertex q[4];
  Quad(q, 0, 0, 4, 4);
  ASSERT_EQ(device_->BeginScene(), plat::kGfxOk);
  std::atomic<bool> drawn{false};
  std::thread other;
  {
    // While this scope holds the graphics mutex, the draw on the other thread must block, so 50 ms
    // later drawn is still false.
    plat::GraphicsLock lock(plat::GraphicsMutex());
    other = std::thread([&] {
      device_->DrawPrimitiveUP(rs::kPrimitiveTriangleStrip, 2, q, sizeof(Vertex));
      drawn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(drawn.load());
  }
  // Leaving the scope released the lock; join waits for the draw, which then shows red at (1,1).
  other.join();
  EXPECT_TRUE(drawn.load());
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
  device_->EndScene();
}

}  // namespace
