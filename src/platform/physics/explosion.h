// The explosion impulse game engines commonly offer: a push away from a centre that fades with
// distance and can be tilted upward to throw things into the air.
#pragma once

#include "platform/core/math.h"

namespace engine::physics {

struct Explosion {
    /// Impulse at the centre, newton-seconds; fades linearly to zero at `radius`.
    float force = 0;
    Vec3 centre;
    /// Metres; nothing beyond it is touched. Zero gives the full force at any distance.
    float radius = 0;
    /// The direction is taken from a point this many metres below the centre, so that larger
    /// values throw bodies upward. The fall-off still measures from the centre itself.
    float upwardsModifier = 0;
};

/// Impulse, newton-seconds, that a body whose point nearest the centre is `closestPoint` gets.
/// Zero beyond the radius; straight up when the point sits on the (shifted) centre.
Vec3 explosionImpulse(const Explosion& explosion, Vec3 closestPoint);

}  // namespace engine::physics
