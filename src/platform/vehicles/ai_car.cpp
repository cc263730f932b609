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
    cornerTopSpeed_ = topSpeed;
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

float AICar::wantedSpeed(float steerError) const {
    // Corners are taken at the speed the car's own grip allows: a rank bonus raises the speed
    // on the straights, never through a corner. Slow for the sharper of the next two corners,
    // and more the further the car points off its line.
    const float grip = cornerTopSpeed_ > 0 ? std::min(topSpeed, cornerTopSpeed_) : topSpeed;
    auto cornerLimit = [&](int index) {
        float turn = std::max(path->turnAt(index), 0.7f * path->turnAt(index + 1));
        float k = std::clamp(turn / 90.0f, 0.0f, 1.0f);
        // Bends gentle enough leave the extra speed of a bonus untouched.
        float extra = (topSpeed - grip) * std::clamp(1.0f - turn / 4.0f, 0.0f, 1.0f);
        return grip * lerp(1.0f, cornerSpeed, k) + extra;
    };
    float wanted = cornerLimit(target_);
    // A faster car must start braking for a corner further ahead: the corners within its
    // braking distance cap the speed now (v^2 = v_corner^2 + 2 a d), in metres per second.
    constexpr float kKmh = 3.6f;
    const float v = std::max(0.0f, car_->forwardSpeed()) / kKmh;
    const float reach = v * v / (2 * brakingDecel) + reachRadius;
    float along = distance(car_->transform().position(), path->point(target_));
    for (int i = 1; i < path->count() && along < reach; ++i) {
        const int index = target_ + i;
        along += distance(path->point(index - 1), path->point(index));
        const float corner = cornerLimit(index) / kKmh;
        const float allowed = std::sqrt(corner * corner + 2 * brakingDecel * along) * kKmh;
        wanted = std::min(wanted, allowed);
    }
    wanted = std::min(wanted, topSpeed);
    return wanted * lerp(1.0f, 0.5f, std::clamp(std::abs(steerError) / 90.0f, 0.0f, 1.0f));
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

    const float wanted = wantedSpeed(error);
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
