#include "platform/vehicles/ai_car.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/vehicles/car_controller.h"

namespace engine {

namespace {
constexpr float kMaxTopSpeed = 200;  // km/h the rank bonus never goes past
}  // namespace

Vec3 WaypointPath::point(int index) const {
    if (points.empty()) return transform().position();
    int n = count();
    int i = ((index % n) + n) % n;
    return transform().transformPoint(points[static_cast<size_t>(i)]);
}

int WaypointPath::nearest(Vec3 world) const {
    int best = 0;
    float bestD = INFINITY;
    for (int i = 0; i < count(); ++i) {
        float d = (point(i) - world).lengthSquared();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

float WaypointPath::turnAt(int index) const {
    if (count() < 3) return 0;
    Vec3 in = point(index) - point(index - 1);
    Vec3 out = point(index + 1) - point(index);
    in.y = out.y = 0;
    if (in.lengthSquared() < 1e-6f || out.lengthSquared() < 1e-6f) return 0;
    float c = std::clamp(dot(in.normalized(), out.normalized()), -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

void AICar::onStart() {
    lapCounter = 1;
    if (rankProvider) {
        if (std::optional<int> rank = rankProvider()) {
            float raised = topSpeed + topSpeed * 0.1f * static_cast<float>(std::max(0, *rank));
            topSpeed = std::min(raised, std::max(kMaxTopSpeed, topSpeed));
        }
    }
    if (!path) path = SceneManager::activeScene().findObjectOfType<WaypointPath>();
    if (!path) path = gameObject().scene().findObjectOfType<WaypointPath>();
}

void AICar::onCreate() {
    // Parked until enabled, and never listening to the player's keys.
    car_ = gameObject().getComponentInChildren<CarController>(true);
    if (car_) car_->readDevices = false;
    park();
}

void AICar::onHide() {
    park();
}

void AICar::park() {
    if (!car_) return;
    car_->input = DriveInput{};
    car_->input.handbrake = true;
}

void AICar::onFixedUpdate() {
    if (!car_ || !path || path->count() == 0) {
        park();
        return;
    }
    car_->topSpeedOverride = topSpeed + 10;
    const Transform& t = car_->transform();
    Vec3 pos = t.position();
    if (target_ < 0) target_ = (path->nearest(pos) + 1) % path->count();
    // Move on once the waypoint is close, or behind us along the way to the next one.
    for (int guard = 0; guard < path->count(); ++guard) {
        Vec3 wp = path->point(target_);
        Vec3 ahead = path->point(target_ + 1) - wp;
        Vec3 to = wp - pos;
        to.y = 0;
        bool passed = dot(to, ahead) < 0 && to.length() < reachRadius * 3;
        if (to.length() > reachRadius && !passed) break;
        target_ = (target_ + 1) % path->count();
    }

    DriveInput in;
    Vec3 local = t.inverseTransformDirection(path->point(target_) - pos);
    float error = std::atan2(local.x, local.z) * kRadToDeg;
    in.steer = std::clamp(error / fullLockAngle, -1.0f, 1.0f);

    // Slow for the sharper of the next two corners, and more the further we point off line.
    float turn = std::max(path->turnAt(target_), 0.7f * path->turnAt(target_ + 1));
    float wanted = topSpeed * lerp(1.0f, cornerSpeed, std::clamp(turn / 90.0f, 0.0f, 1.0f));
    wanted *= lerp(1.0f, 0.5f, std::clamp(std::abs(error) / 90.0f, 0.0f, 1.0f));
    float kmh = car_->forwardSpeed();
    if (brakeZone) {
        if (kmh > 2) {
            in.brake = 1;
        } else {
            in.handbrake = true;  // stopped: hold, without backing up
        }
    } else if (kmh < wanted - 2) {
        in.throttle = std::clamp((wanted - kmh) / 15.0f, 0.3f, 1.0f);
    } else if (kmh > wanted + 6 && kmh > 1) {
        in.brake = std::clamp((kmh - wanted) / 30.0f, 0.2f, 1.0f);
    }
    car_->input = in;
}

}  // namespace engine
