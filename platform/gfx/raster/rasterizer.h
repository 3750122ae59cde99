// Draws pre-transformed triangle strips into a pixel buffer with a render-state record. Draws run
// at once; the caller serialises calls that share a target.
#pragma once

#include "platform/gfx/raster/pipeline_state.h"

namespace plat::raster {

enum class DrawResult {
  kOk,
  kInvalidCall,  // a view, a state value or the vertex data is not one the pipeline supports
};

// Triangle i of the strip is vertices i, i+1, i+2; odd triangles have their winding reversed, as
// strips do. Fewer than three vertices draw nothing.
DrawResult DrawTriangleStrip(const PixelBuffer& target, const RenderState& state, const Vertex* vertices,
                             int vertex_count);

// The fast paths for axis-aligned, point-sampled quads; on by default. Tests and benchmarks turn
// them off to compare with the general path.
void SetFastPathsEnabled(bool enabled);

}  // namespace plat::raster
