// Trigger overlaps reported after each step.
#pragma once

#include <cstdint>

#include "platform/physics/ids.h"

namespace engine::physics {

enum class TriggerPhase : uint8_t {
    Enter,  ///< overlapping now, not after the previous step
    Stay,   ///< overlapping after this step and the previous one
    Exit,   ///< overlapping after the previous step, no longer; both colliders still enabled
};

/// One (trigger, solid collider) pair. A pair where both bodies are static is never reported,
/// and neither are two colliders of the same body.
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderId trigger;
    ColliderId other;
    BodyId triggerBody;
    BodyId otherBody;
    uint64_t triggerUserId = 0;
    uint64_t otherUserId = 0;
};

}  // namespace engine::physics
