// The application object's device-bound drawing objects: the device, surfaces, textures, cursors,
// the standing-character cache, the font slots and the movie players.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "media/graphics/d3d9.h"
#include "media/graphics/font_holder.h"
#include "media/graphics/kg_manager.h"
#include "media/graphics/surface.h"
#include "media/graphics/texture.h"
#include "media/video/vmr_video.h"
#include "platform/window/window.h"

// Surfaces: 0 the background, 4 the movie frame, 6 the intermediate copy of the background; the
// others belong to the screens.
inline constexpr int32_t kSurfaceCount = 7;
inline constexpr int32_t kTextureCount = 50;
// Only the first movie player is ever loaded.
inline constexpr int32_t kVideoCount = 4;

// Members go in reverse order: the device is first so that everything made on it goes before it.
struct GraphicsObjects {
  GraphicsObjects();  // routes the cache's errors into the application's box

  CD3D9 d3d;
  CDD9Surface surfaces[kSurfaceCount];
  CDD9Texture textures[kTextureCount];
  plat::CursorHandle cursors[3] = {};
  KGManager kg_manager;
  // Slot 0 is the system font, 1..5 the message font at the heights of the text sizes, the ruby
  // and the captions.
  CFontHolder fonts[kFontSlotCount];
  std::string fonts_face_name;
  std::atomic<bool> fonts_outdated{true};
  CVMRVideo videos[kVideoCount];
};
