// Tile placement of the texture draws: clipping to the source, mirroring, rotation, quadrilaterals.
#include "media/graphics/texture_tile_quads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace texture_geometry;

// The tiles of a picture cut into tile × tile textures, rows outer.
std::vector<TileArea> Tiles(int w, int h, int tile) {
  std::vector<TileArea> t;
  for (int top = 0; top < h; top += tile)
    for (int left = 0; left < w; left += tile) {
      TileArea a;
      // Edge tiles are clipped to the picture. For 800 × 600 in 256-pixel tiles, the last column
      // runs from 768 to 800 and the last row from 512 to 600.
      a.rect = {left, top, std::min(w, left + tile), std::min(h, top + tile)};
      // The extents are the share of the tile's texture that holds picture. For that last column
      // it is (800 - 768) / 256 = 0.125.
      a.u_extent = static_cast<float>(a.rect.right - left) / static_cast<float>(tile);
      a.v_extent = static_cast<float>(a.rect.bottom - top) / static_cast<float>(tile);
      t.push_back(a);
    }
  return t;
}

TEST(TileQuads, SourceColumnInsideOneTileColumnDrawsOnlyThoseTiles) {
  RectPlacement p;
  // Source columns 300 to 500 lie inside the tile column 256 to 512. The destination keeps the
  // source's height, so y is not scaled.
  ASSERT_TRUE(PlaceRect({300, 0, 500, 600}, {0, 0, 200, 600}, true, 0, 0, 0, &p));
  int drawn = 0;
  for (const TileArea& t : Tiles(800, 600, 256)) {
    Corner c[4];
    if (!TileCorners(p, t, c)) continue;
    ++drawn;
    EXPECT_EQ(t.rect.left, 256);
    // Texture u is the source edge minus the tile's left, over the tile size: (300 - 256) / 256 =
    // 44 / 256.
    EXPECT_FLOAT_EQ(c[0].u, 44.0f / 256);
    EXPECT_FLOAT_EQ(c[1].u, 244.0f / 256);
    // Destination corners sit half a pixel left of the whole-pixel edges 0 and 200.
    EXPECT_FLOAT_EQ(c[0].x, -0.5f);
    EXPECT_FLOAT_EQ(c[1].x, 199.5f);
    EXPECT_FLOAT_EQ(c[2].y, static_cast<float>(t.rect.bottom) - 0.5f);
  }
  // One tile column crossed with the three rows 0 to 256, 256 to 512 and 512 to 600.
  EXPECT_EQ(drawn, 3);
}

TEST(TileQuads, ReversedSourceMirrorsAndEveryTileTakesItsMirroredPlace) {
  // One tile: same destination, coordinates exchanged.
  RectPlacement one;
  // A source whose left is greater than its right is mirrored across x, while top and bottom stay
  // in order.
  ASSERT_TRUE(PlaceRect({100, 0, 0, 50}, {10, 20, 110, 70}, true, 0, 0, 0, &one));
  EXPECT_TRUE(one.mirror_x);
  EXPECT_FALSE(one.mirror_y);
  Corner c[4];
  ASSERT_TRUE(TileCorners(one, {{0, 0, 100, 50}, 1, 1}, c));
  // The left destination edge 10 becomes 9.5 and takes the texture's right edge, u = 1.
  EXPECT_FLOAT_EQ(c[0].x, 9.5f);
  EXPECT_FLOAT_EQ(c[0].u, 1.0f);
  EXPECT_FLOAT_EQ(c[1].x, 109.5f);
  EXPECT_FLOAT_EQ(c[1].u, 0.0f);
  // Two tiles side by side: mirrored, the right tile is drawn on the left.
  RectPlacement two;
  ASSERT_TRUE(PlaceRect({512, 0, 0, 256}, {0, 0, 512, 256}, true, 0, 0, 0, &two));
  auto tiles = Tiles(512, 256, 256);
  ASSERT_TRUE(TileCorners(two, tiles[1], c));
  // Mirrored, tile 1 (source 256 to 512) lands on destination 0 to 256, and tile 0 lands on 256 to
  // 512.
  EXPECT_FLOAT_EQ(c[0].x, -0.5f);
  EXPECT_FLOAT_EQ(c[0].u, 1.0f);
  ASSERT_TRUE(TileCorners(two, tiles[0], c));
  EXPECT_FLOAT_EQ(c[0].x, 255.5f);
  // Without mirroring allowed, a reversed source is taken as it is.
  RectPlacement plain;
  ASSERT_TRUE(PlaceRect({100, 0, 0, 50}, {0, 0, 100, 50}, false, 0, 0, 0, &plain));
  EXPECT_FALSE(plain.mirror_x);
  // A source with no width is refused, even with mirroring allowed.
  EXPECT_FALSE(PlaceRect({5, 0, 5, 50}, {0, 0, 100, 50}, true, 0, 0, 0, &plain));
}

TEST(TileQuads, TileTouchingTheSourceEdgeIsDrawnWithNoWidth) {
  RectPlacement p;
  ASSERT_TRUE(PlaceRect({256, 0, 400, 256}, {0, 0, 144, 256}, true, 0, 0, 0, &p));
  auto tiles = Tiles(512, 256, 256);
  Corner c[4];
  // Tile 0 ends exactly at the source's left edge 256. TileCorners still succeeds, but its two x
  // corners coincide.
  ASSERT_TRUE(TileCorners(p, tiles[0], c));
  EXPECT_FLOAT_EQ(c[0].x, c[1].x);
}

TEST(TileQuads, QuarterTurnAboutTheCentreAndWholeTurnUnrotated) {
  RectPlacement p;
  // Angle 64 is a quarter of the 256 that makes a whole turn. The centre is the destination's left
  // and top plus 2 and 3.
  ASSERT_TRUE(PlaceRect({0, 0, 4, 6}, {10, 10, 14, 16}, true, 64, 2, 3, &p));
  EXPECT_EQ(p.centre_x, 12);
  EXPECT_EQ(p.centre_y, 13);
  Corner c[4];
  ASSERT_TRUE(TileCorners(p, {{0, 0, 4, 6}, 1, 1}, c));
  // Counter-clockwise on the screen: the top-left corner goes to the bottom-left.
  const float want[4][2] = {{9, 15}, {9, 11}, {15, 15}, {15, 11}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].x, want[i][0] - 0.5f, 1e-4) << i;
    EXPECT_NEAR(c[i].y, want[i][1] - 0.5f, 1e-4) << i;
  }
  ASSERT_TRUE(PlaceRect({0, 0, 4, 6}, {10, 10, 14, 16}, true, 256, 2, 3, &p));
  EXPECT_FALSE(p.rotated);
}

TEST(TileQuads, QuadrilateralOfAnAxisAlignedRectangleMatchesTheRectangleDraw) {
  const IntPoint pts[4] = {{20, 30}, {420, 30}, {20, 330}, {420, 330}};
  RectPlacement p;
  // The whole 800 × 600 source maps unmirrored onto the 400 × 300 rectangle whose corners are pts.
  ASSERT_TRUE(PlaceRect({0, 0, 800, 600}, {20, 30, 420, 330}, false, 0, 0, 0, &p));
  for (const TileArea& t : Tiles(800, 600, 256)) {
    Corner q[4], r[4];
    ASSERT_TRUE(TileCornersInQuad(pts, {0, 0, 800, 600}, t, q));
    ASSERT_TRUE(TileCorners(p, t, r));
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(q[i].x, r[i].x, 1.0f);  // the rectangle draw truncates to whole pixels
      EXPECT_NEAR(q[i].y, r[i].y, 1.0f);
      // Texture coordinates must agree exactly, while positions may differ by the truncation.
      EXPECT_EQ(q[i].u, r[i].u);
      EXPECT_EQ(q[i].v, r[i].v);
    }
  }
}

}  // namespace
