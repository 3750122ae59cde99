// The real glyph source: one face opened with FreeType at the size a request gives.
#pragma once

#include <memory>

#include "platform/font/face_catalog.h"
#include "platform/font/font_request.h"
#include "platform/font/glyph_source.h"

namespace plat {

// Null when the file cannot be opened as a scalable face with a Unicode character map, or the
// request's size is 0 or beyond kMaxFontHeight.
std::unique_ptr<GlyphSource> OpenFreeTypeGlyphSource(const FaceMatch& face, const FontRequest& request);

}  // namespace plat
