// What the cameras show: a zoom-in each time a camera is switched on, shorter drawing distances
// for three object layers, and a to-and-fro swing about an object's forward axis.
#pragma once

#include "platform/core/object.h"
#include "platform/render/culling.h"

namespace engine {
class Camera;
}

/// Narrows a camera's field of view by 20 degrees per second of game time, down to 20 degrees;
/// starts over from StartFielOfView each time it is enabled.
class FieldOfViewWithTime : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = 20;
    static constexpr float kNarrowest = 20;

    /// Degrees.
    float StartFielOfView = 60;
    engine::Camera* camera = nullptr;

    float fieldOfView() const { return currentFieldOfView; }

  protected:
    void onShow() override;
    void onFixedUpdate() override;

  private:
    void apply();
    float currentFieldOfView = 60;
};

/// Gives the camera on its object drawing distances of 120, 80 and 60 units for layers 14, 16
/// and 21; every other layer goes to the far plane.
class LayerCullingScript : public engine::Component {
  public:
    static engine::LayerCullDistances distances();

  protected:
    void onStart() override;
};

/// Rolls its object to and fro: angle = sin(time / _Period) × _Angle, in degrees, replacing
/// the object's local rotation every frame. A zero period holds it at 0.
class Rotator : public engine::Component {
  public:
    /// Degrees.
    float _Angle = 0;
    /// Seconds per radian of the swing: one full cycle lasts 2π × _Period seconds.
    float _Period = 1;

  protected:
    void onUpdate() override;

  private:
    float _Time = 0;
};
