// Where each tile of a tiled texture lands on the screen when the texture is drawn: the part of
// the tile inside the source rectangle, scaled into the destination, mirrored, turned about a
// pivot, or placed inside a quadrilateral. Pure geometry; the texture draws feed it and hand the
// corners to the device.
#pragma once

#include <cstdint>

namespace texture_geometry {

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct IntPoint {
  int32_t x = 0, y = 0;
};

// One tile: the rectangle of the picture it shows and the share of its texture that covers.
struct TileArea {
  IntRect rect;
  float u_extent = 1, v_extent = 1;
};

// A vertex position in screen pixels (already shifted by half a pixel) and its tile coordinates.
struct Corner {
  float x = 0, y = 0, u = 0, v = 0;
};

// A rectangle-to-rectangle draw, prepared once for all tiles.
struct RectPlacement {
  IntRect source;  // left <= right and top <= bottom once mirroring is taken out
  IntRect dest;
  bool mirror_x = false, mirror_y = false;
  bool rotated = false;
  int32_t centre_x = 0, centre_y = 0;
  float sin_a = 0, cos_a = 1;
};

// Prepares a draw of `source` (picture pixels) into `dest`. With allow_mirror a reversed source
// edge pair is put in order and the picture mirrored on that axis. The rotation is in 1/256 turn
// about the pivot (source pixels from the source's left and top); it applies when its low byte is
// not 0. False when the source has no width or no height (nothing to draw).
bool PlaceRect(IntRect source, IntRect dest, bool allow_mirror, int32_t rotation, int32_t pivot_x, int32_t pivot_y,
               RectPlacement* out);

// The four corners of one tile, in strip order (top-left, top-right, bottom-left, bottom-right).
// False when the tile lies outside the source rectangle (a tile that only touches it is drawn,
// with no width or height). A mirrored tile also takes the mirrored place in the destination, so
// pictures of several tiles mirror as a whole.
bool TileCorners(const RectPlacement& placement, const TileArea& tile, Corner out[4]);

// The corners of one tile when the source rectangle is drawn into the quadrilateral `points`
// (top-left, top-right, bottom-left, bottom-right); no mirroring, no rotation.
bool TileCornersInQuad(const IntPoint points[4], const IntRect& source, const TileArea& tile, Corner out[4]);

}  // namespace texture_geometry
