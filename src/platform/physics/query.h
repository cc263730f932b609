// Ray casts and overlap tests against the colliders of a world.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/physics/ids.h"

namespace engine::physics {

struct QueryFilter {
    /// Bit n set lets colliders on layer n through.
    uint32_t layerMask = 0xffffffffu;
    bool includeTriggers = false;
    /// Colliders of this body are skipped (a vehicle's own chassis, say).
    BodyId ignoreBody;
    /// Called for each candidate that passed the tests above; false skips it.
    std::function<bool(ColliderId, uint64_t userId)> accept;
};

struct RayHit {
    Vec3 point;
    Vec3 normal;         ///< unit, facing the ray's origin
    float distance = 0;  ///< metres from the origin
    ColliderId collider;
    BodyId body;
    uint64_t userId = 0;  ///< the collider's
};

}  // namespace engine::physics
