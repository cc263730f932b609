#include "race/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/vehicles/car_controller.h"
#include "race/ReadyToGO.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"

using namespace engine;

namespace {
/// Degrees of steering lock that full input gives, about.
constexpr float kSteerLock = 28;
}  // namespace

CarController* Autopilot::car() {
    VehicleSpawner* spawner = VehicleSpawner::instance;
    if (!spawner || !spawner->playerTransform) return nullptr;
    if (spawner->playerTransform != seen_) {
        seen_ = spawner->playerTransform;
        hint_ = 0;
    }
    return spawner->playerTransform->gameObject().getComponent<CarController>();
}

void Autopilot::onUpdate() {
    // A briefing waits for its start button: press it after a moment, as a player would.
    if (MConstants::isGameStarted || MConstants::isGameOver) return;
    ReadyToGO* start = findObjectOfType<ReadyToGO>();
    if (!start || !start->MissionInfo || !start->MissionInfo->activeInHierarchy()) return;
    briefingShown_ += Time::unscaledDeltaTime();
    if (briefingShown_ >= briefingDelay) start->StartGame();
}

void Autopilot::onFixedUpdate() {
    CarController* c = car();
    if (!c || !track || track->centre.empty()) return;
    c->readDevices = false;
    DriveInput in;
    if (MConstants::isGameOver || !MConstants::isGameStarted) {
        // The foot brake reverses a car that stands; the handbrake holds it.
        in.handbrake = true;
        in.brake = c->forwardSpeed() > 2 ? 1.0f : 0.0f;
        c->input = in;
        return;
    }
    Transform& t = c->transform();
    Vec3 p = t.position();
    hint_ = track->nearest(p, hint_);
    progress_ = track->centre[hint_].distance;
    float speed = c->speed();  // km/h
    float mps = speed / 3.6f;

    // Steer at a point ahead on the centre line; further ahead at speed.
    float ahead = std::clamp(mps * 0.8f, 7.0f, 26.0f);
    level::CentrePoint aim = track->at(std::min(progress_ + ahead, stopAt + 30));
    Vec3 to = t.inverseTransformDirection(aim.position - p);
    float angle = std::atan2(to.x, std::max(to.z, 0.1f)) * kRadToDeg;
    in.steer = std::clamp(angle / kSteerLock, -1.0f, 1.0f);

    // The slowest speed any piece asks for within braking distance decides.
    float lookAhead = 10 + mps * mps / 12;
    float want = track->at(progress_).speed;
    for (float d = 0; d <= lookAhead; d += 4) want = std::min(want, track->at(progress_ + d).speed);
    float toStop = stopAt - progress_;
    if (toStop < 0)
        want = 0;
    else
        want = std::min(want, std::sqrt(2 * 5.0f * toStop) * 3.6f + 8);
    // A gap is flown over: no braking in the air or on the run-up.
    bool overGap = track->at(progress_ + 2).overGap;
    if (overGap) want = std::max(want, speed);

    if (speed < want - 3)
        in.throttle = 1;
    else if (speed < want)
        in.throttle = 0.4f;
    else if (speed > want + 6)
        in.brake = std::clamp((speed - want) / 25, 0.3f, 1.0f);
    if (toStop < 0 && speed < 5) {
        in.brake = 0;
        in.handbrake = true;
    }
    c->input = in;
}
