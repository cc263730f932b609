/*
 * Eases a heading and a height toward the target's and rebuilds the camera position from them.
 * Both entry points go through place(), where 1 lands at once and less closes that share of the
 * gap. Heading and height lag, while the horizontal distance stays fixed.
 */
#include "platform/vehicles/car_camera.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/vehicles/follow.h"

namespace engine {

namespace {

// Heading of a rotation about the vertical, degrees; level for a car pointing straight up.
float headingOf(const Transform& t) {
    Vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-6f) f = -t.up();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// Shortest signed turn, so the camera never swings the long way round: from 350 to 10, fmod leaves
// -340 and the wrap makes it 20.
float deltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace

void CarCamera::snap() {
    if (target) place(1);
}

void CarCamera::onUpdate() {
    if (!target) return;
    place(target != placedFor_ ? 1.0f : smoothFactor(damping, Time::deltaTime()));
}

void CarCamera::place(float k) {
    if (target != placedFor_) {
        placedFor_ = target;
        yaw_ = headingOf(*target);
        height_ = target->position().y + height;
    }
    yaw_ += deltaAngle(yaw_, headingOf(*target)) * k;
    height_ += (target->position().y + height - height_) * k;
    Vec3 at = target->position();
    Vec3 behind = Quat::angleAxis(yaw_, Vec3::up()) * Vec3{0, 0, -distance};
    transform().setPosition({at.x + behind.x, height_, at.z + behind.z});
    transform().lookAt(at + Vec3{0, lookHeight, 0});
}

}  // namespace engine
