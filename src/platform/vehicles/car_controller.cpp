/*
 * Drives the car in fixed physics steps: gather() merges script input with the devices, and
 * onFixedUpdate turns the result into motor torque, brake torque and steering angle per wheel.
 * Helper forces for sliding, boosting and flight follow, and updateEngine then derives gear and
 * engine speed. The frame step just feeds the latest rpm and throttle to the engine sound.
 * findParts has to run before applyPreset, because a preset scales the mass, grip and anti-roll
 * bars of the parts it found. The wheel array holds the front pair first, which the index tests
 * below rely on.
 */
#include "platform/vehicles/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/time.h"
#include "platform/physics/components.h"
#include "platform/vehicles/mobile_controls.h"

namespace engine {

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr int kGears = 5;
// Anti-roll bars of the world's car preset, before a preset's stability multiplies them.
constexpr float kFrontBar = 25000.0f;
constexpr float kRearBar = 15000.0f;
// Below this forward speed (m/s) a held brake drives backward instead.
constexpr float kStandstill = 1.0f;
// A wheel slipping more than this (m/s) counts as spinning for traction control.
constexpr float kSpinSlip = 1.5f;
// Nitro: a full tank lasts four seconds and refills in about twelve.
constexpr float kNitroDrain = 0.25f;
constexpr float kNitroRefill = 0.08f;
// Extra push while boosting, metres per second squared, on top of the stronger drive.
constexpr float kBoostPush = 3.0f;

// clang-format off
constexpr DrivingPreset kPresets[kDrivingPresetCount] = {
    {"Balanced", "Rear-wheel drive with a little help: forgiving grip, some slide under power",
     DriveType::RearWheels, 1300, 1500, 6000, 180, 40, 32, 9, 0.5f, 0.3f, 1.0f, 0.6f, 1.5f,
     1.0f, 1.0f, 1.0f, 1.5f, 220, 2.0f, 6},
    {"Grip", "All-wheel drive on sticky tyres: full traction control, stiff and planted",
     DriveType::AllWheels, 800, 1800, 5000, 170, 40, 30, 8, 1.0f, 0.6f, 1.3f, 0.9f, 2.5f,
     1.15f, 1.2f, 1.0f, 1.4f, 210, 1.5f, 8},
    {"Drift", "Strong rear drive, loose rear tyres, no traction control: slides on demand",
     DriveType::RearWheels, 1700, 1300, 9000, 170, 40, 38, 14, 0.0f, 0.05f, 0.7f, 0.3f, 1.2f,
     1.0f, 0.82f, 1.0f, 1.5f, 210, 2.0f, 6},
    {"Arcade", "All-wheel drive that points where you steer: strong helpers, fast, hard to upset",
     DriveType::AllWheels, 900, 2000, 6000, 200, 45, 34, 11, 0.8f, 0.8f, 1.5f, 1.2f, 3.0f,
     1.1f, 1.15f, 1.0f, 1.6f, 240, 3.0f, 10},
    {"Heavy", "A heavier car with a big engine: slow to turn, long to stop, unmoved by bumps",
     DriveType::RearWheels, 1900, 2200, 7000, 150, 35, 26, 6, 0.6f, 0.4f, 1.6f, 1.0f, 2.0f,
     1.0f, 1.05f, 1.6f, 1.3f, 180, 1.0f, 6},
    {"Stunt", "Light and agile with strong air control and little self-levelling: flips and spins",
     DriveType::AllWheels, 950, 1600, 7000, 190, 40, 34, 10, 0.5f, 0.3f, 0.9f, 0.4f, 1.8f,
     1.05f, 1.1f, 0.9f, 1.8f, 240, 6.0f, 2},
};
// clang-format on

}  // namespace

const DrivingPreset& drivingPreset(int index) {
    if (index < 0 || index >= kDrivingPresetCount) index = 0;
    return kPresets[index];
}

float CarController::speed() const {
    return std::abs(forwardSpeed());
}

float CarController::forwardSpeed() const {
    return body_ ? body_->forwardSpeed() * kMsToKmh : 0.0f;
}

int CarController::groundedWheels() const {
    int n = 0;
    for (WheelCollider* w : wheels_) n += w && w->isGrounded() ? 1 : 0;
    return n;
}

void CarController::onCreate() {
    findParts();
}

void CarController::onStart() {
    findParts();
    applyPreset(presetOverride >= 0 ? presetOverride : behaviorPreset);
}

// Runs at creation and again at start. Only empty fields are filled, so parts assigned by hand
// stay, and a part added between the two calls is still picked up.
void CarController::findParts() {
    if (!body_) body_ = gameObject().getComponentInParent<Rigidbody>();
    if (!engineSound) engineSound = gameObject().getComponentInChildren<AudioSource>(true);
    if (!frontLeft || !frontRight || !rearLeft || !rearRight) {
        for (WheelCollider* w : gameObject().getComponentsInChildren<WheelCollider>(true)) {
            Vec3 at = transform().inverseTransformPoint(w->transform().position());
            WheelCollider*& slot =
                at.z >= 0 ? (at.x < 0 ? frontLeft : frontRight) : (at.x < 0 ? rearLeft : rearRight);
            if (!slot) slot = w;
        }
    }
    wheels_ = {frontLeft, frontRight, rearLeft, rearRight};
}

void CarController::applyPreset(int index) {
    if (index < 0 || index >= kDrivingPresetCount) index = 0;
    applied_ = index;
    if (!body_) return;
    // The unscaled mass and grip are taken once, before the first preset touches them. Scaling
    // starts from these, so going from Heavy (1.6) to Stunt (0.9) gives 0.9 of the original mass
    // rather than 1.44.
    if (!haveBase_) {
        haveBase_ = true;
        baseMass_ = body_->mass();
        for (size_t i = 0; i < 4; ++i) baseFriction_[i] = wheels_[i] ? wheels_[i]->friction : 1;
    }
    const DrivingPreset& p = drivingPreset(index);
    body_->setMass(baseMass_ * p.massScale);
    body_->setAngularDrag(p.angularDrag);
    physics::VehicleTuning tuning = body_->vehicleTuning();
    tuning.downforce = p.downforce;
    tuning.airUprightStiffness = p.airUpright;
    body_->setVehicleTuning(tuning);
    for (size_t i = 0; i < 4; ++i) {
        if (!wheels_[i]) continue;
        wheels_[i]->friction = baseFriction_[i] * (i < 2 ? p.frontGrip : p.rearGrip);
        wheels_[i]->applySetup();
    }
    if (frontLeft && frontRight)
        body_->setAntiRollBar(*frontLeft, *frontRight, kFrontBar * p.stability);
    if (rearLeft && rearRight) body_->setAntiRollBar(*rearLeft, *rearRight, kRearBar * p.stability);
}

DriveInput CarController::gather() const {
    DriveInput in = clamped(input);
    if (readDevices) {
        in = combine(in, readDriveInput());
        if (const MobileControls* touch = MobileControls::active())
            in = combine(in, touch->driveInput());
    }
    return in;
}

void CarController::onFixedUpdate() {
    if (!body_) return;
    int wanted = presetOverride >= 0 ? presetOverride : behaviorPreset;
    // Folded into range the same way as in applyPreset, because applied_ holds the folded number:
    // a raw 9 would differ from it in each step and reapply the preset without end.
    if (wanted < 0 || wanted >= kDrivingPresetCount) wanted = 0;
    if (wanted != applied_) applyPreset(wanted);
    const DrivingPreset& p = drivingPreset(applied_);
    const float dt = Time::fixedDeltaTime();

    DriveInput in = gather();
    if (isResetting) {
        in.throttle = 0;
        in.brake = 1;
        in.boost = false;
    }
    const float v = body_->forwardSpeed();  // m/s
    const float kmh = std::abs(v) * kMsToKmh;
    const int grounded = groundedWheels();

    boosting_ = in.boost && nitro_ > 0 && in.throttle > 0;
    nitro_ = std::clamp(nitro_ + (boosting_ ? -kNitroDrain : kNitroRefill) * dt, 0.0f, 1.0f);
    // topSpeedOverride also replaces the boost top speed, so nitro then adds pull but no higher
    // limit. The drive fade below counts from this value: with a top of 180, 175 km/h leaves half
    // the drive.
    const float top =
        topSpeedOverride > 0 ? topSpeedOverride : (boosting_ ? p.boostTopSpeed : p.topSpeed);

    float drive = 0, brake = 0;
    bool reversing = false;
    // Resetting has to be tested first: its forced full brake with no throttle would otherwise
    // match the reverse case at low speed and drive the car backward.
    if (isResetting) {
        brake = 1;
    } else if (in.brake > 0.05f && v < kStandstill && in.throttle < 0.05f) {
        reversing = true;
        // Negative drive pushes backward, at 70% of the forward strength. Balanced at full brake
        // asks for -910 newton-metres per rear wheel up to 40 km/h; beyond that the car rolls with
        // neither drive nor brake.
        if (-v * kMsToKmh < p.reverseSpeed) drive = -0.7f * in.brake;
    } else if (in.throttle > 0 && v < -kStandstill) {
        brake = in.throttle;  // rolling backward: the throttle stops the car first
    } else {
        // Full drive up to ten km/h short of the top, fading to none at it.
        drive = in.throttle * std::clamp((top - kmh) / 10.0f, 0.0f, 1.0f);
        brake = in.brake;
    }
    if (boosting_) drive *= p.boostTorque;
    brakeInput_ = brake;
    throttleInput_ = in.throttle;

    // Lock shrinks linearly with speed, measured against the preset's own top speed whatever the
    // override: Balanced has 32 degrees at rest, 20.5 at 90 km/h and 9 from 180 up.
    const float maxSteer =
        lerp(p.steerAngle, p.highSpeedSteerAngle, std::clamp(kmh / p.topSpeed, 0.0f, 1.0f));
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheels_[i];
        if (!w) continue;
        const bool front = i < 2;
        const bool driven =
            p.drive == DriveType::AllWheels ||
            (front ? p.drive == DriveType::FrontWheels : p.drive == DriveType::RearWheels);
        float torque = driven ? drive * p.motorTorque : 0.0f;
        if (torque != 0 && p.tractionControl > 0) {
            WheelHit hit;
            if (w->getGroundHit(hit)) {
                // Spin in either direction counts, and the cut grows over the next 4 m/s. With
                // Balanced's 0.5, a slip of 3.5 m/s leaves 75% of the torque, and from 5.5 m/s on
                // half remains.
                float spin = std::abs(hit.forwardSlip);
                if (spin > kSpinSlip)
                    torque *=
                        1 - p.tractionControl * std::clamp((spin - kSpinSlip) / 4, 0.0f, 1.0f);
            }
        }
        float brakeTorque = brake * p.brakeTorque;
        // The handbrake adds to the foot brake on the rear wheels and takes their drive away, so
        // the engine does not work against the lock.
        if (!front && in.handbrake) {
            torque = 0;
            brakeTorque += p.handbrakeTorque;
        }
        // All three are written in each step, zeros included, so nothing lingers from an earlier
        // step or from the hold set in onHide.
        w->motorTorque = torque;
        w->brakeTorque = brakeTorque;
        w->steerAngle = front ? in.steer * maxSteer : 0.0f;
    }

    if (grounded >= 3 && !in.handbrake && std::abs(v) > 3 && p.steerHelper > 0) {
        // Turn part of the sideways slide back along the heading, keeping the speed.
        Vec3 up = transform().up();
        Vec3 vel = body_->velocity();
        Vec3 planar = vel - up * dot(vel, up);
        Vec3 heading = transform().forward();
        // Backing up, the heading is reversed; otherwise the helper would pull the car's motion
        // round to forward.
        heading = (heading - up * dot(heading, up)).normalized() * (v >= 0 ? 1.0f : -1.0f);
        Vec3 target = heading * planar.length();
        float share = std::clamp(p.steerHelper * dt / 1.5f, 0.0f, 1.0f);
        body_->setVelocity(vel + (target - planar) * share);
    }
    if (boosting_ && grounded >= 2)
        body_->addForce(transform().forward() * kBoostPush, ForceMode::Acceleration);
    if (grounded == 0 && p.airControl > 0) {
        // A throttle held through a jump must not tip the nose: alone it does nothing up here.
        float pitch = (in.handbrake ? in.throttle : 0.0f) - in.brake;
        float yaw = in.handbrake ? 0 : in.steer;
        float roll = in.handbrake ? -in.steer : 0;
        body_->addRelativeTorque(Vec3{pitch, yaw, roll} * p.airControl, ForceMode::Acceleration);
    }
    updateEngine(dt, kmh, in.throttle + (reversing ? in.brake : 0), reversing);
}

// Gears are equal slices of the preset's top speed, and the rpm climbs within a slice. Balanced
// has slices of 36 km/h: at 100 km/h the gear is 3, 28/36 of the way through, so the target is 900
// + 6100 * 0.833, about 5983 rpm. An upshift drops the target to a quarter of the range, 2425.
// Speeds past the top stay in gear 5 at the redline.
void CarController::updateEngine(float dt, float kmh, float throttle, bool reversing) {
    const float top = std::max(1.0f, drivingPreset(applied_).topSpeed);
    float target;
    if (reversing) {
        gear_ = -1;
        target = kIdleRpm + (kRedlineRpm - kIdleRpm) * std::clamp(kmh / 40, 0.0f, 1.0f) * 0.6f;
    } else {
        float band = top / kGears;
        gear_ = std::clamp(1 + static_cast<int>(kmh / band), 1, kGears);
        float inGear = std::clamp((kmh - (gear_ - 1) * band) / band, 0.0f, 1.0f);
        // Nearly at rest the speed says nothing about revs, so the throttle sets them, up to 3950
        // at full.
        target = kmh < 3 ? kIdleRpm + (kRedlineRpm - kIdleRpm) * 0.5f * std::min(throttle, 1.0f)
                         : kIdleRpm + (kRedlineRpm - kIdleRpm) * (0.25f + 0.75f * inGear);
    }
    engineRpm_ += (target - engineRpm_) * std::min(1.0f, dt * 8);
}

void CarController::onUpdate() {
    if (!engineSound) return;
    engineSound->pitch = enginePitchForRpm(engineRpm_);
    engineSound->volume = 0.35f + 0.65f * std::clamp(throttleInput_, 0.0f, 1.0f);
    if (engineSound->clip.valid() && engineSound->isActiveAndEnabled() && !engineSound->isPlaying())
        engineSound->play();
}

void CarController::onHide() {
    // Control handed elsewhere (or the car hidden): no drive, and the car holds where it is.
    const float hold = drivingPreset(applied_).brakeTorque * 0.5f;
    // These torques stay on the wheels until a later physics step overwrites them; Balanced holds
    // with 750 newton-metres per wheel.
    for (WheelCollider* w : wheels_) {
        if (!w) continue;
        w->motorTorque = 0;
        w->brakeTorque = hold;
        w->steerAngle = 0;
    }
    brakeInput_ = 0;
    throttleInput_ = 0;
}

}  // namespace engine
