// Keeps the precipitation emitter hanging above the camera, turned with its heading only, so
// that the rain always falls in view.
#pragma once

#include "platform/core/object.h"

namespace engine {
class Camera;
}

class SnowController : public engine::Component {
  public:
    engine::Camera* Camera = nullptr;
    /// Without it the component does nothing.
    engine::GameObject* RainFallParticleSystem = nullptr;
    /// World units above the camera, along the emitter's own up axis.
    float RainHeight = 25;
    /// World units along the emitter's own forward axis (negative: behind).
    float RainForwardOffset = -7;

  protected:
    void onUpdate() override;
};
