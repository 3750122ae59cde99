// Loads a picture file from memory into a surface of the software device, converting to the
// surface's format and scaling when the rectangles differ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/surface.h"
#include "platform/image/image_file.h"

namespace plat {

constexpr uint32_t kImageFilterDefault = 0xFFFFFFFF;  // linear when scaling
constexpr uint32_t kImageFilterNone = 1;              // nearest when scaling

// dst_rect null: the whole surface; src_rect null: the whole picture. color_key 0: none; else
// pixels equal to it (0xAARRGGBB) become transparent black. info, when given, gets the file's.
GfxResult LoadSurfaceFromFileInMemory(Surface* dst, const GfxRect* dst_rect, const void* data, size_t size,
                                      const GfxRect* src_rect, uint32_t filter, uint32_t color_key, ImageInfo* info);

}  // namespace plat
