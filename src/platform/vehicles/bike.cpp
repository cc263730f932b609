/*
 * Drives a two-wheeled vehicle, follows it with a camera and hands control from one vehicle to
 * another. Each fixed step turns the rider's input into motor torque, braking, steering and a lean
 * for the physics world, and keeps the throttle for the frame update, which sets the engine sound
 * from it and the current speed. Switching enables one vehicle's controller, disables the others'
 * and gives the camera a new target, whose view points the camera picks up on its next update.
 */
#include "platform/vehicles/bike.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/follow.h"

namespace engine {

namespace {
constexpr float kMsToKmh = 3.6f;
}

float BikeController::speed() const {
    return body_ ? std::abs(body_->forwardSpeed()) * kMsToKmh : 0.0f;
}

void BikeController::findParts() {
    if (!body_) body_ = gameObject().getComponentInParent<Rigidbody>();
    if (!engineSound) engineSound = gameObject().getComponentInChildren<AudioSource>(true);
    if (frontWheel && rearWheel) return;
    auto wheels = gameObject().getComponentsInChildren<WheelCollider>(true);
    // Sorts by z in the bike's own frame, furthest forward first, so the heading of the bike does
    // not matter. With a single wheel only the front one is filled in.
    std::sort(wheels.begin(), wheels.end(), [&](WheelCollider* a, WheelCollider* b) {
        return transform().inverseTransformPoint(a->transform().position()).z >
               transform().inverseTransformPoint(b->transform().position()).z;
    });
    if (!wheels.empty() && !frontWheel) frontWheel = wheels.front();
    if (wheels.size() > 1 && !rearWheel) rearWheel = wheels.back();
}

void BikeController::onStart() {
    findParts();
}

void BikeController::onFixedUpdate() {
    // Without a body nothing can be driven, so the search is repeated each step until one is
    // found.
    if (!body_) findParts();
    if (!body_) return;
    float throttle, steer, brake;
    if (controlMode == BikeControlMode::touch) {
        throttle = std::clamp(touchThrottle, 0.0f, 1.0f);
        steer = std::clamp(touchSteer, -1.0f, 1.0f);
        brake = touchBrake ? 1.0f : 0.0f;
    } else {
        float vertical = Input::getAxis("Vertical");
        throttle = std::max(0.0f, vertical);
        steer = Input::getAxis("Horizontal");
        // The stronger of the two brakes counts: "Vertical" at -0.4 brakes at 0.4, and holding
        // "Jump" as well makes it 1.
        brake = std::max(Input::getButton("Jump") ? 1.0f : 0.0f, -std::min(0.0f, vertical));
    }
    // Overrides the rider in both control modes; steering is left as it was read.
    if (CarController::isResetting) {
        throttle = 0;
        brake = 1;
    }
    const float kmh = speed();
    const float atSpeed = std::clamp(kmh / std::max(1.0f, topSpeed), 0.0f, 1.0f);
    // Drive fades out over the last 10 km/h instead of cutting off: with a top speed of 140 it is
    // halved at 135 and gone from 140 up.
    const float drive = throttle * std::clamp((topSpeed - kmh) / 10.0f, 0.0f, 1.0f);
    brakeInput_ = brake;
    throttle_ = throttle;
    if (rearWheel) {
        rearWheel->motorTorque = drive * motorTorque;
        rearWheel->brakeTorque = brake * brakeTorque;
    }
    if (frontWheel) {
        frontWheel->brakeTorque = brake * brakeTorque;
        // The lock narrows with speed to keep steering gentle when fast: with the default values
        // it is 30 degrees at rest, 18 at 70 km/h and 6 from 140 up.
        frontWheel->steerAngle = steer * lerp(steerAngle, highSpeedSteerAngle, atSpeed);
    }
    // Lean into the turn, more the faster the bike goes (none at walking pace).
    lean_ = steer * maxLean * std::clamp(kmh / 40.0f, 0.0f, 1.0f);
    physics::VehicleId v = body_->vehicleId();
    if (v && body_->system()) body_->system()->world().setLean(v, lean_);
}

void BikeController::onUpdate() {
    if (!engineSound) return;
    // The pitch follows road speed, not gears: a fifth of the way from idle to redline at rest,
    // and redline at top speed.
    float rpm = CarController::kIdleRpm +
                (CarController::kRedlineRpm - CarController::kIdleRpm) *
                    (0.2f + 0.8f * std::clamp(speed() / std::max(1.0f, topSpeed), 0.0f, 1.0f));
    engineSound->pitch = enginePitchForRpm(rpm);
    engineSound->volume = 0.35f + 0.65f * throttle_;
    if (engineSound->clip.valid() && engineSound->isActiveAndEnabled() && !engineSound->isPlaying())
        engineSound->play();
}

void BikeController::onHide() {
    // Overwrites the torque and steering of the last step, which would otherwise stay on the
    // wheels, and leaves half the brake torque on to hold the bike.
    for (WheelCollider* w : {frontWheel, rearWheel}) {
        if (!w) continue;
        w->motorTorque = 0;
        w->brakeTorque = brakeTorque * 0.5f;
        w->steerAngle = 0;
    }
    lean_ = 0;
    brakeInput_ = 0;
    throttle_ = 0;
}

void BikeCamera::onUpdate() {
    if (!target) return;
    bool fresh = target != seen_;
    // The view points belong to the target, so they are read again only when it changes, and
    // cleared for a vehicle without a BikeController.
    if (fresh) {
        seen_ = target;
        if (auto* bike = target->getComponentInChildren<BikeController>(true)) {
            riderView = bike->riderView;
            cameraView = bike->cameraView;
        } else {
            riderView = cameraView = nullptr;
        }
    }
    const Transform& t = target->transform();
    if (view == View::Rider && riderView) {
        transform().setPosition(riderView->position());
        transform().setRotation(riderView->rotation());
        return;
    }
    Vec3 wanted;
    if (cameraView) {
        wanted = cameraView->position();
    } else {
        Vec3 f = t.forward();
        // Drops the pitch of the vehicle, so the camera keeps its distance and height when the
        // nose rises or dips.
        Vec3 flat = Vec3{f.x, 0, f.z}.normalized();
        wanted = t.position() - flat * distance + Vec3{0, height, 0};
    }
    // A new target is jumped to at once (k = 1); gliding would sweep the camera across the scene
    // from the previous vehicle.
    float k = fresh ? 1.0f : smoothFactor(damping, Time::deltaTime());
    transform().setPosition(lerp(transform().position(), wanted, k));
    transform().lookAt(t.position() + Vec3{0, 0.8f, 0});
}

void BikeSwitcher::activate(int index) {
    // A null entry is refused like a bad index, before anything is switched, so the present
    // vehicle keeps control.
    if (index < 0 || index >= static_cast<int>(bikes.size()) || !bikes[index]) {
        log::warn("BikeSwitcher: no bike " + std::to_string(index));
        return;
    }
    for (size_t i = 0; i < bikes.size(); ++i) {
        GameObject* b = bikes[i];
        if (!b) continue;
        bool on = static_cast<int>(i) == index;
        if (auto* bike = b->getComponentInChildren<BikeController>(true)) bike->setEnabled(on);
        if (auto* car = b->getComponentInChildren<CarController>(true)) car->setEnabled(on);
    }
    active_ = index;
    BikeCamera* cam = camera ? camera : getComponent<BikeCamera>();
    if (cam) cam->target = bikes[index];
}

}  // namespace engine
