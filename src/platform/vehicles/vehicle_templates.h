// The physics and behaviour half of the game's vehicles, as templates. The drawing half comes
// through a hook that the scene code passes in: it gets the root and each wheel's "Visual" child
// (which follows the wheel's pose, spin and steering included) once the vehicle is built, before
// its hooks run, and hangs meshes, lights and smoke under them.
//
// A car is built as
//   root      tag "Player" (player) ; Rigidbody, CarController, AudioSource (engine, looping),
//             and AICar for an opponent
//     Chassis tag "PlayerCollider" or "AICarCollider" ; BoxCollider
//     WheelFL, WheelFR, WheelRL, WheelRR ; WheelCollider
//       Visual ; WheelVisual
//     Siren   (police car only) ; AudioSource, not playing
// and a motorbike as the same with BikeController, wheels "WheelFront" and "WheelRear", and
// the "RiderView" and "CameraView" objects that BikeCamera uses.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace engine {

class WheelCollider;

enum class VehicleRole {
    Player,    ///< reads the devices; body tagged "Player", chassis "PlayerCollider"
    Opponent,  ///< an AICar drives it; chassis tagged "AICarCollider"
};

/// Called with the built root and the wheels' "Visual" objects, in the order front left, front
/// right, rear left, rear right (front, rear for a bike).
using VehicleVisuals = std::function<void(GameObject& root, std::span<GameObject* const> wheels)>;

struct CarTemplateOptions {
    std::string name = "Car";
    VehicleRole role = VehicleRole::Player;
    /// Heavier, with a siren source on the "Siren" child.
    bool police = false;
    /// Opponents only: drive from the start instead of waiting to be enabled.
    bool opponentDrives = false;
    /// km/h, opponents only.
    float opponentTopSpeed = 100;
    VehicleVisuals visuals;
};

Template carTemplate(CarTemplateOptions options = {});
/// A police car: carTemplate with `police` set.
Template policeCarTemplate(VehicleRole role = VehicleRole::Player, VehicleVisuals visuals = {});
Template motorbikeTemplate(VehicleVisuals visuals = {});

/// Keeps its object at the world pose its wheel reports each frame (spin and steering
/// included): put the wheel's mesh on it.
class WheelVisual : public Component {
  public:
    WheelCollider* wheel = nullptr;

  protected:
    void onUpdate() override;
};

}  // namespace engine
