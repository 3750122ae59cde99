// CDD9Texture's draws: every tile that meets the source rectangle becomes one pre-transformed quad
// drawn through the device with the texture's opacity, tint, rotation and filter.
#include <cstring>

#include "media/graphics/texture.h"
#include "media/graphics/texture_tile_quads.h"
#include "platform/gfx/raster/state_block.h"

using texture_geometry::Corner;
using texture_geometry::IntPoint;
using texture_geometry::IntRect;
using texture_geometry::RectPlacement;
using texture_geometry::TileArea;
namespace rs = plat::raster;

namespace {

// FVF codes handed to CreateVertexBuffer and SetFVF; each is used only with the vertex layout of
// the same texture count below.
constexpr uint32_t kFvfTwoTextures = 0x2C4;
constexpr uint32_t kFvfThreeTextures = 0x3C4;
constexpr uint32_t kTrue = 1, kFalse = 0;
constexpr uint32_t kFillSolid = 3;
constexpr uint32_t kMaterialColor1 = 1;

// Pre-transformed vertex with two coordinate sets: four floats, two colours and four floats make
// 40 bytes, so one quad needs the 160 bytes DrawRect and DrawQuad allocate.
struct TwoTextureVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float uv[2][2];
};
// The same with a third coordinate set for the mask: twelve four-byte fields, 48 bytes, 192 per
// quad as DrawMultiTexture allocates.
struct ThreeTextureVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float uv[3][2];
};
// The buffer sizes and the stride given to SetStreamSource rely on these layouts having no
// padding.
static_assert(sizeof(TwoTextureVertex) == 40 && sizeof(ThreeTextureVertex) == 48);

// In DrawRect, kDraw forces blend mode 0, while kDrawBlend takes the caller's mode and checks
// adapter caps for modes 2 and 3.
enum class Variant { kDraw, kDrawBlend, kDrawQuad, kMultiTexture };

IntRect ToIntRect(const plat::GfxRect& r) {
  return IntRect{r.left, r.top, r.right, r.bottom};
}

// Pairs a tile's picture rectangle with how much of its texture that rectangle fills, the form the
// geometry helpers take.
TileArea AreaOf(const TextureTile& t) {
  return TileArea{ToIntRect(t.rect), t.u_extent, t.v_extent};
}

// The device calls of one draw; every result also goes to the wrapper's last result.
class DrawCalls {
 public:
  // The device pointer is fetched once; state calls go straight to it and their results are not
  // checked.
  explicit DrawCalls(CD3D9* d3d) : d3d_(d3d), dev_(d3d->GetDevice()) {}
  // Records r as the wrapper's last result before testing it, so each checked call overwrites the
  // previous one's result.
  bool Ok(plat::GfxResult r) {
    d3d_->SetLastResult(r);
    return r == plat::kGfxOk;
  }
  void State(uint32_t state, uint32_t value) { dev_->SetRenderState(state, value); }
  void Stage(uint32_t stage, uint32_t type, uint32_t value) { dev_->SetTextureStageState(stage, type, value); }
  void Sampler(uint32_t sampler, uint32_t type, uint32_t value) { dev_->SetSamplerState(sampler, type, value); }
  // Writes only what the op reads: a disabled stage gets just the op, SelectArg1 no second
  // argument; arg2 defaults to the previous stage's result.
  void ColorStage(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2 = rs::kArgCurrent) {
    Stage(stage, rs::kTssColorOp, op);
    if (op == rs::kOpDisable) return;
    Stage(stage, rs::kTssColorArg1, arg1);
    if (op != rs::kOpSelectArg1) Stage(stage, rs::kTssColorArg2, arg2);
  }
  void AlphaStage(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2 = rs::kArgCurrent) {
    Stage(stage, rs::kTssAlphaOp, op);
    if (op == rs::kOpDisable) return;
    Stage(stage, rs::kTssAlphaArg1, arg1);
    if (op != rs::kOpSelectArg1) Stage(stage, rs::kTssAlphaArg2, arg2);
  }
  plat::Device* device() const { return dev_; }

 private:
  CD3D9* d3d_;
  plat::Device* dev_;
};

// States every variant sets before its tiles.
void SetCommonStates(DrawCalls& c, bool cull_none, uint32_t factor_alpha) {
  c.State(rs::kRsZEnable, kFalse);
  c.State(rs::kRsFillMode, kFillSolid);
  c.State(rs::kRsShadeMode, rs::kShadeFlat);
  // Rectangle draws cull counter-clockwise triangles; DrawQuad passes true because its caller's
  // corners can wind either way.
  c.State(rs::kRsCullMode, cull_none ? rs::kCullNone : rs::kCullCCW);
  // The factor's alpha carries the tint amount (or DrawMultiTexture's level) and its colour stays
  // white: amount 128 gives 0x80FFFFFF.
  c.State(rs::kRsTextureFactor, (factor_alpha & 0xFF) << 24 | 0xFFFFFF);
  c.State(rs::kRsColorVertex, kTrue);
  c.State(rs::kRsDiffuseMaterialSource, kMaterialColor1);
  // Only sampler 0 is set to clamp; the other samplers keep the addressing they had.
  c.Sampler(0, rs::kSampAddressU, rs::kAddressClamp);
  c.Sampler(0, rs::kSampAddressV, rs::kAddressClamp);
}

void SetBlend(DrawCalls& c, bool blend, int32_t mode) {
  // Turning blending off still resets the op to add.
  if (!blend) {
    c.State(rs::kRsAlphaBlendEnable, kFalse);
    c.State(rs::kRsBlendOp, rs::kBlendOpAdd);
    return;
  }
  // A mode outside 0..3 returns before touching any blend state, so the previous draw's blending
  // stays in force.
  if (mode < 0 || mode > 3) return;  // no blend state at all
  c.State(rs::kRsAlphaBlendEnable, kTrue);
  c.State(rs::kRsSrcBlend, rs::kBlendSrcAlpha);
  // Mode 0 is ordinary alpha blending; modes 1 to 3 weight the destination by one, then add,
  // subtract the destination from the source (2) or the source from the destination (3).
  c.State(rs::kRsDestBlend, mode == 0 ? rs::kBlendInvSrcAlpha : rs::kBlendOne);
  c.State(rs::kRsBlendOp, mode == 2 ? rs::kBlendOpSubtract : mode == 3 ? rs::kBlendOpRevSubtract : rs::kBlendOpAdd);
}

// Magnification and minification filters of samplers 0 and 1.
void SetFilters(DrawCalls& c, const CD3D9* d3d, int32_t filter, bool rotated) {
  auto both = [&](uint32_t type, uint32_t value) {
    c.Sampler(0, type, value);
    c.Sampler(1, type, value);
  };
  // A non-zero filter is passed unchanged as both filters of samplers 0 and 1.
  if (filter != 0) {
    both(rs::kSampMagFilter, static_cast<uint32_t>(filter));
    both(rs::kSampMinFilter, static_cast<uint32_t>(filter));
  } else if (rotated) {
    const AdapterInfo* info = d3d->GetCurrentAdapterInfo();
    const uint32_t caps = info != nullptr ? info->caps.texture_filter_caps : 0;
    if (caps & plat::kFilterCapsMagLinear) both(rs::kSampMagFilter, rs::kFilterLinear);
    if (caps & plat::kFilterCapsMinLinear) both(rs::kSampMinFilter, rs::kFilterLinear);
  } else {
    both(rs::kSampMagFilter, rs::kFilterPoint);
    both(rs::kSampMinFilter, rs::kFilterPoint);
  }
}

// Stages of the single-texture draws, by whether tiles carry alpha textures and whether tinted.
void SetPictureStages(DrawCalls& c, bool alpha_texture, bool tint) {
  // With an alpha texture, stage 0 samples it (DrawRect binds it there): colour is the diffuse
  // tint colour, alpha the opacity times the alpha texture.
  if (alpha_texture) {
    c.ColorStage(0, rs::kOpSelectArg1, rs::kArgDiffuse);
    c.AlphaStage(0, rs::kOpModulate, rs::kArgDiffuse, rs::kArgTexture);
    // Stage 1 samples the colour texture; tinting mixes the tint colour with it by the texture
    // factor's alpha, so tint amount 255 gives the plain tint colour and 0 the picture.
    if (tint) {
      c.ColorStage(1, rs::kOpBlendFactorAlpha, rs::kArgCurrent, rs::kArgTexture);
    } else {
      c.ColorStage(1, rs::kOpSelectArg1, rs::kArgTexture);
    }
    c.AlphaStage(1, rs::kOpSelectArg1, rs::kArgCurrent);
  } else {
    // Without an alpha texture the colour texture sits on stage 0, its alpha multiplied by the
    // opacity, and stage 1 is switched off.
    if (tint) {
      c.ColorStage(0, rs::kOpBlendFactorAlpha, rs::kArgDiffuse, rs::kArgTexture);
    } else {
      c.ColorStage(0, rs::kOpSelectArg1, rs::kArgTexture);
    }
    c.AlphaStage(0, rs::kOpModulate, rs::kArgTexture, rs::kArgDiffuse);
    c.ColorStage(1, rs::kOpDisable, 0);
    c.AlphaStage(1, rs::kOpDisable, 0);
  }
}

// Source and destination of a rectangle draw with the defaults, the source in created pixels.
void Rectangles(const CDD9Texture& tex, const plat::GfxRect* dest, const plat::GfxRect* source, IntRect* s,
                IntRect* d) {
  const CD3D9* d3d = tex.GetDevice();
  *d = dest != nullptr ? ToIntRect(*dest) : IntRect{0, 0, d3d->GetBackBufferWidth(), d3d->GetBackBufferHeight()};
  *s = source != nullptr ? ToIntRect(*source) : IntRect{0, 0, tex.GetWidth(), tex.GetHeight()};
  // A clamped texture takes sources in logical pixels, scaled here to created pixels: left 100
  // with logical width 200 and created width 256 becomes 100*256/200 = 128; the 64-bit products
  // keep large coordinates from overflowing.
  if (tex.IsClamped()) {
    const int64_t cw = tex.GetCreatedWidth(), ch = tex.GetCreatedHeight();
    const int64_t lw = tex.GetWidth(), lh = tex.GetHeight();
    s->left = static_cast<int32_t>(s->left * cw / lw);
    s->right = static_cast<int32_t>(s->right * cw / lw);
    s->top = static_cast<int32_t>(s->top * ch / lh);
    s->bottom = static_cast<int32_t>(s->bottom * ch / lh);
  }
}

// One tile's quad into the vertex buffer and through the device; false when any call failed.
template <class V>
bool DrawTile(DrawCalls& c, plat::VertexBuffer* vb, uint32_t fvf, const Corner (&corners)[4], uint32_t diffuse,
              uint32_t specular, bool mask_set, plat::Texture* const* bind, int bind_count) {
  void* data = nullptr;
  // Offset and size 0 lock the whole buffer; every tile rewrites the same four vertices.
  if (!c.Ok(vb->Lock(0, 0, &data, 0))) return false;
  V v[4];
  // Mask coordinates run 0..1 across the quad in corner order top-left, top-right, bottom-left,
  // bottom-right, so the mask stretches over each tile's quad, not over the whole picture.
  static const float kMaskUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    std::memset(&v[i], 0, sizeof(V));
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    // z and rhw of 1 give already-transformed screen positions; depth testing is off, so z does
    // not decide visibility.
    v[i].z = 1.0f;
    v[i].rhw = 1.0f;
    v[i].diffuse = diffuse;
    v[i].specular = specular;
    constexpr int kSets = sizeof(v[i].uv) / sizeof(v[i].uv[0]);
    int set = 0;
    // With a mask, set 0 holds the mask coordinates and the tile's u, v fill the rest; otherwise
    // every set gets the tile's u, v, so the alpha and colour textures are sampled at the same
    // spot.
    if (mask_set) {
      v[i].uv[0][0] = kMaskUV[i][0];
      v[i].uv[0][1] = kMaskUV[i][1];
      set = 1;
    }
    for (; set < kSets; ++set) {
      v[i].uv[set][0] = corners[i].u;
      v[i].uv[set][1] = corners[i].v;
    }
  }
  std::memcpy(data, v, sizeof(v));
  vb->Unlock();
  plat::Device* dev = c.device();
  if (!c.Ok(dev->SetFVF(fvf))) return false;
  if (!c.Ok(dev->SetStreamSource(0, vb, 0, sizeof(V)))) return false;
  // Only the first bind_count stages are bound; any stage past them keeps its earlier texture.
  for (int i = 0; i < bind_count; ++i) dev->SetTexture(static_cast<uint32_t>(i), bind[i]);
  // The four corners as a strip make two triangles.
  return c.Ok(dev->DrawPrimitive(rs::kPrimitiveTriangleStrip, 0, 2));
}

// A system-memory buffer made per draw and released at its end; null, with the result recorded,
// when creation fails.
plat::VertexBuffer* MakeVertexBuffer(CD3D9* d3d, uint32_t bytes, uint32_t fvf) {
  plat::VertexBuffer* vb = nullptr;
  plat::GfxResult r = d3d->GetDevice()->CreateVertexBuffer(bytes, 0, fvf, plat::Pool::kSystemMem, &vb, nullptr);
  d3d->SetLastResult(r);
  return r == plat::kGfxOk ? vb : nullptr;
}

// Draw, DrawBlend and the rectangle part of DrawMultiTexture share this.
bool DrawRect(CDD9Texture& tex, const plat::GfxRect* dest, const plat::GfxRect* source, bool blend, int32_t mode,
              Variant variant) {
  CD3D9* d3d = tex.GetDevice();
  const std::vector<TextureTile>& tiles = tex.GetTiles();
  // No tiles or no device gives false before any state is changed.
  if (tiles.empty() || d3d == nullptr || d3d->GetDevice() == nullptr) return false;
  IntRect s, d;
  Rectangles(tex, dest, source, &s, &d);
  RectPlacement place;
  if (!texture_geometry::PlaceRect(s, d, true, tex.GetRotation(), tex.GetPivot().x, tex.GetPivot().y, &place)) {
    // PlaceRect finding nothing to place counts as success.
    return true;  // nothing to draw
  }
  plat::VertexBuffer* vb = MakeVertexBuffer(d3d, 160, kFvfTwoTextures);
  if (vb == nullptr) return false;
  DrawCalls c(d3d);
  // The first tile decides the stage setup for every tile.
  const bool alpha_texture = tiles[0].alpha != nullptr;
  const bool tint = tex.GetTintAmount() > 0;
  SetCommonStates(c, false, static_cast<uint32_t>(tex.GetTintAmount()));
  SetPictureStages(c, alpha_texture, tint);
  // Subtract modes fall back to ordinary blending when the adapter reports no blend-op support.
  if (variant == Variant::kDrawBlend && (mode == 2 || mode == 3)) {
    const AdapterInfo* info = d3d->GetCurrentAdapterInfo();
    if (info == nullptr || (info->caps.primitive_misc_caps & plat::kMiscCapsBlendOp) == 0) mode = 0;
  }
  SetBlend(c, blend, variant == Variant::kDraw ? 0 : mode);
  SetFilters(c, d3d, tex.GetFilter(), place.rotated);
  const uint32_t diffuse = tex.PackDrawColour();
  // Opacity in the top byte over white.
  const uint32_t specular = static_cast<uint32_t>(tex.GetAlpha() & 0xFF) << 24 | 0xFFFFFF;
  bool ok = true;
  // Tiles outside the placement are skipped; a failing tile makes the result false, but the
  // remaining tiles are still drawn.
  for (const TextureTile& t : tiles) {
    Corner corners[4];
    if (!texture_geometry::TileCorners(place, AreaOf(t), corners)) continue;
    // A tile with an alpha texture shows it on stage 0 and its colour on stage 1, as the stages
    // were set up.
    plat::Texture* bind[2] = {t.alpha != nullptr ? t.alpha : t.colour, t.colour};
    int count = t.alpha != nullptr ? 2 : 1;
    if (!DrawTile<TwoTextureVertex>(c, vb, kFvfTwoTextures, corners, diffuse, specular, false, bind, count)) ok = false;
  }
  vb->Release();
  return ok;
}

}  // namespace

bool CDD9Texture::Draw(const plat::GfxRect* dest, const plat::GfxRect* source, bool blend) {
  return DrawRect(*this, dest, source, blend, 0, Variant::kDraw);
}

bool CDD9Texture::DrawBlend(const plat::GfxRect* dest, const plat::GfxRect* source, bool blend, int32_t blend_mode) {
  return DrawRect(*this, dest, source, blend, blend_mode, Variant::kDrawBlend);
}

bool CDD9Texture::DrawQuad(const plat::GfxPoint* points, const plat::GfxRect* source, bool blend, int32_t blend_mode) {
  if (tiles_.empty() || points == nullptr || d3d_ == nullptr || d3d_->GetDevice() == nullptr) return false;
  IntRect s, unused;
  // Only the source is needed; the default destination is computed and not used.
  Rectangles(*this, nullptr, source, &s, &unused);
  // An empty source draws nothing and succeeds.
  if (s.right == s.left || s.bottom == s.top) return true;
  // No rotation or pivot applies: the four points place the picture directly.
  const IntPoint pts[4] = {
      {points[0].x, points[0].y}, {points[1].x, points[1].y}, {points[2].x, points[2].y}, {points[3].x, points[3].y}};
  plat::VertexBuffer* vb = MakeVertexBuffer(d3d_, 160, kFvfTwoTextures);
  if (vb == nullptr) return false;
  DrawCalls c(d3d_);
  SetCommonStates(c, true, static_cast<uint32_t>(tint_amount_));
  SetPictureStages(c, tiles_[0].alpha != nullptr, tint_amount_ > 0);
  SetBlend(c, blend, blend_mode);
  const uint32_t diffuse = PackDrawColour();
  const uint32_t specular = static_cast<uint32_t>(opacity_ & 0xFF) << 24 | 0xFFFFFF;
  bool ok = true;
  for (const TextureTile& t : tiles_) {
    Corner corners[4];
    // Tiles the quad helper does not map are skipped.
    if (!texture_geometry::TileCornersInQuad(pts, s, AreaOf(t), corners)) continue;
    plat::Texture* bind[2] = {t.alpha != nullptr ? t.alpha : t.colour, t.colour};
    int count = t.alpha != nullptr ? 2 : 1;
    if (!DrawTile<TwoTextureVertex>(c, vb, kFvfTwoTextures, corners, diffuse, specular, false, bind, count)) ok = false;
  }
  vb->Release();
  return ok;
}

bool CDD9Texture::DrawMultiTexture(const plat::GfxRect* dest, const plat::GfxRect* source, CDD9Texture* mask,
                                   int32_t level) {
  if (tiles_.empty() || mask == nullptr || d3d_ == nullptr || d3d_->GetDevice() == nullptr) return false;
  IntRect s, d;
  Rectangles(*this, dest, source, &s, &d);
  RectPlacement place;
  if (!texture_geometry::PlaceRect(s, d, false, rotation_, pivot_x_, pivot_y_, &place)) return true;
  plat::VertexBuffer* vb = MakeVertexBuffer(d3d_, 192, kFvfThreeTextures);
  if (vb == nullptr) return false;
  DrawCalls c(d3d_);
  // The texture factor's alpha carries level here, so the tint blend below also mixes by the level
  // rather than the tint amount.
  SetCommonStates(c, false, static_cast<uint32_t>(level));
  const bool alpha_texture = tiles_[0].alpha != nullptr;
  const bool tint = tint_amount_ > 0;
  // Stage 0: the mask's alpha plus the level minus one half.
  c.ColorStage(0, rs::kOpSelectArg1, rs::kArgDiffuse);
  // AddSigned clamps to 0..1: level 0 with mask alpha 255 gives 0 + 1 - 0.5 = 0.5, level 255 with
  // mask alpha 128 about 1 + 0.5 - 0.5 = 1, fully shown.
  c.AlphaStage(0, rs::kOpAddSigned, rs::kArgTFactor, rs::kArgTexture);
  // Textures are bound as the mask on stage 0, then the alpha texture when present, then the
  // colour texture on picture_stage.
  const uint32_t picture_stage = alpha_texture ? 2 : 1;
  if (alpha_texture) {
    // Stage 1 keeps the diffuse colour and multiplies the masked alpha by the alpha texture.
    c.ColorStage(1, rs::kOpSelectArg1, rs::kArgCurrent);
    c.AlphaStage(1, rs::kOpModulate, rs::kArgCurrent, rs::kArgTexture);
  }
  if (tint) {
    c.ColorStage(picture_stage, rs::kOpBlendFactorAlpha, rs::kArgCurrent, rs::kArgTexture);
  } else {
    c.ColorStage(picture_stage, rs::kOpSelectArg1, rs::kArgTexture);
  }
  if (alpha_texture) {
    c.AlphaStage(2, rs::kOpSelectArg1, rs::kArgCurrent);
  } else {
    // Without an alpha texture, stage 1 multiplies the colour texture's alpha into the masked
    // alpha and stage 2 is switched off.
    c.AlphaStage(1, rs::kOpModulate, rs::kArgTexture, rs::kArgCurrent);
    c.ColorStage(2, rs::kOpDisable, 0);
    c.AlphaStage(2, rs::kOpDisable, 0);
  }
  // This draw always uses ordinary alpha blending.
  SetBlend(c, true, 0);
  SetFilters(c, d3d_, filter_, place.rotated);
  const uint32_t diffuse = PackDrawColour();
  const uint32_t specular = static_cast<uint32_t>(opacity_ & 0xFF) << 24 | 0xFFFFFF;
  const std::vector<TextureTile>& mask_tiles = mask->GetTiles();
  // Only the mask's first tile is used, stretched over each picture tile; a mask with no tiles
  // draws nothing and the call still returns true.
  plat::Texture* mask_texture = mask_tiles.empty() ? nullptr : mask_tiles[0].colour;
  bool ok = true;
  for (const TextureTile& t : tiles_) {
    Corner corners[4];
    if (!texture_geometry::TileCorners(place, AreaOf(t), corners)) continue;
    if (mask_texture == nullptr) continue;
    plat::Texture* bind[3] = {mask_texture, t.alpha != nullptr ? t.alpha : t.colour, t.colour};
    int count = t.alpha != nullptr ? 3 : 2;
    if (!DrawTile<ThreeTextureVertex>(c, vb, kFvfThreeTextures, corners, diffuse, specular, true, bind, count)) {
      ok = false;
    }
  }
  vb->Release();
  // Leave the device as the single-texture draws expect it.
  c.ColorStage(1, rs::kOpDisable, 0);
  // These resets run whether or not the tiles drew; alpha testing is also turned off and all three
  // texture stages are unbound.
  c.AlphaStage(1, rs::kOpDisable, 0);
  c.ColorStage(2, rs::kOpDisable, 0);
  c.AlphaStage(2, rs::kOpDisable, 0);
  c.State(rs::kRsAlphaTestEnable, kFalse);
  for (uint32_t i = 0; i < 3; ++i) c.device()->SetTexture(i, nullptr);
  return ok;
}
