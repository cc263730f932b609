// The car's follow camera: stays behind and above its target and looks at it. It only moves
// its own transform; the drawing side puts a Camera component on the same object.
#pragma once

#include "platform/core/object.h"

namespace engine {

class CarCamera : public Component {
  public:
    Transform* target = nullptr;
    /// Metres above the target.
    float height = 2.5f;
    /// Metres behind the target, along its heading.
    float distance = 6.5f;
    /// How fast the camera swings round and climbs after the target, 1/s; 0 sticks exactly.
    float damping = 3;
    /// Height of the point looked at above the target's origin, metres.
    float lookHeight = 0.8f;

    /// Puts the camera straight at its resting place (after a reset or a target change).
    void snap();

  protected:
    void onStart() override { snap(); }
    void onUpdate() override;

  private:
    void place(float k);
    Transform* placedFor_ = nullptr;
    float yaw_ = 0;
    float height_ = 0;
};

}  // namespace engine
