// Tile placement for the texture draws.
#include "media/graphics/texture_tile_quads.h"

#include <cmath>
#include <utility>

namespace texture_geometry {
namespace {

// Two pi in single precision, prepared once from pi.
const float kTwoPi = 3.14159265358979f * 2.0f;

// The tile's rectangle clipped to the source and its texture coordinates; false when skipped.
bool ClipTile(const IntRect& s, const TileArea& tile, IntRect* r, float* ul, float* ur, float* vt, float* vb) {
  *r = tile.rect;
  // A tile is rejected only when it lies wholly outside the source; a tile whose edge merely
  // touches the source's edge passes and comes out with no width or height.
  if (r->right < s.left || r->left > s.right || r->top > s.bottom || r->bottom < s.top) return false;
  *ul = 0, *ur = tile.u_extent, *vt = 0, *vb = tile.v_extent;
  // t still refers to the unclipped tile rectangle, while r is the copy that is being clipped; the
  // right and bottom fractions are measured from t because r's left or top may already have moved.
  const IntRect& t = tile.rect;
  if (r->left < s.left) {
    *ul = static_cast<float>(s.left - r->left) * tile.u_extent / static_cast<float>(r->right - r->left);
    r->left = s.left;
  }
  if (r->right > s.right) {
    *ur = static_cast<float>(s.right - t.left) * tile.u_extent / static_cast<float>(r->right - t.left);
    r->right = s.right;
  }
  if (r->top < s.top) {
    *vt = static_cast<float>(s.top - r->top) * tile.v_extent / static_cast<float>(r->bottom - r->top);
    r->top = s.top;
  }
  if (r->bottom > s.bottom) {
    *vb = static_cast<float>(s.bottom - t.top) * tile.v_extent / static_cast<float>(r->bottom - t.top);
    r->bottom = s.bottom;
  }
  return true;
}

}  // namespace

bool PlaceRect(IntRect source, IntRect dest, bool allow_mirror, int32_t rotation, int32_t pivot_x, int32_t pivot_y,
               RectPlacement* out) {
  RectPlacement p;
  // A reversed edge pair is put in order and remembered as a mirror. Without allow_mirror the pair
  // is kept as given.
  if (allow_mirror && source.right < source.left) {
    std::swap(source.left, source.right);
    p.mirror_x = true;
  }
  if (allow_mirror && source.bottom < source.top) {
    std::swap(source.top, source.bottom);
    p.mirror_y = true;
  }
  const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
  // Only a zero width or height is rejected, which also protects the divisions by sw and sh below
  // and in TileCorners.
  if (sw == 0 || sh == 0) return false;
  p.source = source;
  p.dest = dest;
  // Only the low byte decides whether a rotation applies. Rotation 256 has a low byte of 0, so it
  // counts as unrotated, which matches a full turn.
  p.rotated = (rotation & 0xFF) != 0;
  if (p.rotated) {
    const int32_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // The pivot is scaled from source pixels to destination pixels; the 64-bit product keeps pivot
    // * width from overflowing. Example: pivot_x 10, dw 200, sw 100 gives 20 + dest.left.
    p.centre_x = static_cast<int32_t>(static_cast<int64_t>(pivot_x) * dw / sw) + dest.left;
    p.centre_y = static_cast<int32_t>(static_cast<int64_t>(pivot_y) * dh / sh) + dest.top;
    // In 1/256 turns: rotation 64 gives 64 * 2π / 256 = π/2, a quarter turn.
    const float a = static_cast<float>(rotation) * kTwoPi / 256.0f;
    // The angle is negated before sin and cos are taken, so the turn applied to the corners runs
    // against the sign of a.
    p.sin_a = std::sin(-a);
    p.cos_a = std::cos(-a);
  }
  *out = p;
  return true;
}

bool TileCorners(const RectPlacement& p, const TileArea& tile, Corner out[4]) {
  IntRect r;
  float ul, ur, vt, vb;
  // Corners are only produced for the clipped part of the tile, with its texture range already cut
  // to match.
  if (!ClipTile(p.source, tile, &r, &ul, &ur, &vt, &vb)) return false;
  const IntRect& s = p.source;
  const IntRect& d = p.dest;
  // Pixels of destination per pixel of source. The divisor is never zero for a placement that
  // PlaceRect accepted.
  const float sx = static_cast<float>(d.right - d.left) / static_cast<float>(s.right - s.left);
  const float sy = static_cast<float>(d.bottom - d.top) / static_cast<float>(s.bottom - s.top);
  // A mirrored tile is measured from the opposite edge of the source.
  const int32_t from_x = p.mirror_x ? s.right - r.right : r.left - s.left;
  const int32_t from_y = p.mirror_y ? s.bottom - r.bottom : r.top - s.top;
  // Example: a source of 0..100, a destination of 0..200 (so sx = 2) and a tile clipped to 30..60.
  // Unmirrored, fx0 = 60 and fx1 = 120. Mirrored, from_x = 100 - 60 = 40, so fx0 = 80 and fx1 =
  // 140.
  const float fx0 = static_cast<float>(d.left) + static_cast<float>(from_x) * sx;
  const float fx1 = fx0 + static_cast<float>(r.right - r.left) * sx;
  const float fy0 = static_cast<float>(d.top) + static_cast<float>(from_y) * sy;
  const float fy1 = fy0 + static_cast<float>(r.bottom - r.top) * sy;
  // The corners are truncated to whole pixels before any rotation, so neighbouring tiles share
  // exact edges.
  const int32_t x0 = static_cast<int32_t>(fx0), x1 = static_cast<int32_t>(fx1);
  const int32_t y0 = static_cast<int32_t>(fy0), y1 = static_cast<int32_t>(fy1);
  // Swapping the coordinates flips the tile's content inside its mirrored place.
  if (p.mirror_x) std::swap(ul, ur);
  if (p.mirror_y) std::swap(vt, vb);
  const int32_t px[4] = {x0, x1, x0, x1}, py[4] = {y0, y0, y1, y1};
  const float us[4] = {ul, ur, ul, ur}, vs[4] = {vt, vt, vb, vb};
  for (int i = 0; i < 4; ++i) {
    if (p.rotated) {
      const float dx = static_cast<float>(px[i] - p.centre_x), dy = static_cast<float>(py[i] - p.centre_y);
      // The corner is turned about the centre; then the half-pixel shift that every corner gets is
      // applied.
      out[i].x = dx * p.cos_a - dy * p.sin_a + static_cast<float>(p.centre_x) - 0.5f;
      out[i].y = dx * p.sin_a + dy * p.cos_a + static_cast<float>(p.centre_y) - 0.5f;
    } else {
      // Unrotated corners only get the half-pixel shift.
      out[i].x = static_cast<float>(px[i]) - 0.5f;
      out[i].y = static_cast<float>(py[i]) - 0.5f;
    }
    out[i].u = us[i];
    out[i].v = vs[i];
  }
  return true;
}

bool TileCornersInQuad(const IntPoint points[4], const IntRect& s, const TileArea& tile, Corner out[4]) {
  IntRect r;
  float ul, ur, vt, vb;
  // The quad is treated as the whole source, and the tile is clipped against that source.
  if (!ClipTile(s, tile, &r, &ul, &ur, &vt, &vb)) return false;
  const float sw = static_cast<float>(s.right - s.left), sh = static_cast<float>(s.bottom - s.top);
  // A source with no width or height is caught here, after clipping, before it is used as a
  // divisor.
  if (sw == 0 || sh == 0) return false;
  // The tile's edges as fractions of the source. A tile at 25..50 in a source of 0..100 gives fx0
  // = 0.25 and fx1 = 0.5.
  const float fx0 = static_cast<float>(r.left - s.left) / sw, fx1 = static_cast<float>(r.right - s.left) / sw;
  const float fy0 = static_cast<float>(r.top - s.top) / sh, fy1 = static_cast<float>(r.bottom - s.top) / sh;
  struct F {
    float x, y;
  };
  auto at = [](F a, F b, float f) { return F{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; };
  const F p0{static_cast<float>(points[0].x), static_cast<float>(points[0].y)};
  const F p1{static_cast<float>(points[1].x), static_cast<float>(points[1].y)};
  const F p2{static_cast<float>(points[2].x), static_cast<float>(points[2].y)};
  const F p3{static_cast<float>(points[3].x), static_cast<float>(points[3].y)};
  // Points are interpolated along the top edge (p0 to p1) and the bottom edge (p2 to p3). For p0
  // (0,0), p1 (100,0) and fx0 0.5, t0 is (50,0).
  const F t0 = at(p0, p1, fx0), t1 = at(p0, p1, fx1), b0 = at(p2, p3, fx0), b1 = at(p2, p3, fx1);
  // Each corner is then interpolated between its top and bottom points by the vertical fraction,
  // which places the tile inside a quadrilateral that need not be a rectangle.
  const F c[4] = {at(t0, b0, fy0), at(t1, b1, fy0), at(t0, b0, fy1), at(t1, b1, fy1)};
  const float us[4] = {ul, ur, ul, ur}, vs[4] = {vt, vt, vb, vb};
  // The same half-pixel shift as TileCorners, with the clipped texture range.
  for (int i = 0; i < 4; ++i) out[i] = {c[i].x - 0.5f, c[i].y - 0.5f, us[i], vs[i]};
  return true;
}

}  // namespace texture_geometry
