// CPU visibility tests: the view frustum and per-layer drawing distances.
#pragma once

#include <array>

#include "platform/core/math.h"

namespace engine {

/// Six planes (left, right, bottom, top, near, far), normals pointing inward.
class Frustum {
  public:
    /// From a projection × view matrix in OpenGL clip space (-w ≤ x, y, z ≤ w).
    static Frustum fromViewProjection(const Mat4& viewProjection);
    /// True unless the sphere lies wholly outside one plane (conservative near the corners).
    bool intersectsSphere(Vec3 center, float radius) const;

  private:
    struct Plane {
        Vec3 normal;
        float d = 0;  ///< inside when dot(normal, p) + d ≥ 0
    };
    std::array<Plane, 6> planes_;
};

/// Per-layer drawing distances of a camera: 32 entries in world units; 0 leaves a layer to the
/// far plane alone.
using LayerCullDistances = std::array<float, 32>;

/// True if something on `layer` whose bounds are centred `distance` units from the camera is
/// within that layer's drawing distance. Layers outside 0..31 are never drawn.
bool withinLayerDistance(const LayerCullDistances& distances, int layer, float distance);

}  // namespace engine
