// Puts a vehicle built from the race's own template on show: everything that would drive it,
// sound or react to the road (controller, engine and tyre sounds, lights logic, smoke, tyre
// marks) is switched off, and what draws it (meshes, lamps) and holds it up (body, colliders,
// wheels) stays. The wheels are posed on the floor and turn as the vehicle rolls, whoever moves it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class WheelCollider;
}

class ShowroomVehicle : public engine::Component {
  public:
    enum class Stand {
        /// Held where it is put; moving the object moves it (a showroom floor).
        Parked,
        /// Stands on its wheels under gravity, brakes on (a vehicle set down on the ground).
        Standing,
    };
    Stand stand = Stand::Parked;
    /// Brake torque on every wheel while standing, newton-metres.
    float brakeTorque = 4000;

  protected:
    void onCreate() override;
    void onShow() override;
    void onUpdate() override;

  private:
    struct Wheel {
        engine::WheelCollider* collider;
        engine::Transform* visual;
        /// Metres from the top of the suspension down to the wheel's centre, as last measured
        /// on the ground.
        float drop;
    };
    void poseWheels();

    std::vector<Wheel> wheels_;
    engine::Vec3 lastPosition_;
    /// Degrees the wheels have turned, from the distance rolled.
    float spin_ = 0;
};
