// Surface patterns painted in code at start-up, with their mip chains. Pure CPU work, so the
// painting is tested without a graphics driver. Internal: no promise to other modules.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/display.h"
#include "platform/render/render_types.h"

namespace engine::render_internal {

/// A square RGBA8 picture, rows top to bottom, `size` a power of two.
struct Picture {
    int size = 0;
    std::vector<uint8_t> rgba;  ///< size × size × 4 bytes
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) *
                     4];
    }
};

/// Edge of a painted pattern at a quality, texels.
int textureSize(GraphicsQuality quality, SurfaceTexture pattern);

/// Paints `pattern` at `size`² texels (a power of two, at least 8). The same call always gives
/// the same texels, and the picture tiles: its right edge continues into its left, its bottom
/// into its top. Neutral patterns (asphalt, concrete, metal) stay near white so that they shade
/// the mesh's own colours; the others bring their colours and want a white mesh. `None` is white.
Picture paintTexture(SurfaceTexture pattern, int size);

/// Cloud cover for the sky: grey levels in every channel, tiling like the patterns.
Picture paintClouds(int size);

/// Halves `base` down to 1 × 1 by averaging 2 × 2 blocks; element 0 is `base` itself.
std::vector<Picture> mipChain(Picture base);

}  // namespace engine::render_internal
