/*
 * Finds where an explosion pushes a body and how hard, without applying anything.
 * closestPointOnBody brings a world point into the frame of each enabled solid collider, clamps it
 * to the shape and keeps the nearest result. explosionImpulse turns such a point into a
 * world-space impulse, so the result depends on the body's surface rather than its centre.
 */
#include "platform/physics/explosion.h"

#include <algorithm>
#include <limits>

#include "platform/physics/world_internal.h"

namespace engine::physics {

Vec3 explosionImpulse(const Explosion& e, Vec3 closestPoint) {
    float distance = (closestPoint - e.centre).length();
    if (e.radius > 0 && distance > e.radius) return {};
    // With force 100, radius 10 and a point 4 m to the side, the falloff is 0.6; an
    // upwardsModifier of 3 tilts the direction to (0.8, 0.6, 0), giving (48, 36, 0).
    float falloff = e.radius > 0 ? 1.0f - distance / e.radius : 1.0f;
    Vec3 from = e.centre - Vec3{0, e.upwardsModifier, 0};
    Vec3 direction = (closestPoint - from).normalized();
    if (direction == Vec3{}) direction = Vec3::up();
    return direction * (e.force * falloff);
}

namespace {

Vec3 closestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.lengthSquared();
    // A sphere passes a segment of zero length, so the guard avoids dividing by zero.
    float t = len2 > 0 ? clamp01(dot(p - a, ab) / len2) : 0.0f;
    return a + ab * t;
}

// Nearest point of one collider to `p`, in world space; `p` itself when it is inside.
Vec3 closestOnCollider(const ColliderDef& d, const Pose& world, Vec3 p) {
    Vec3 centre = world.position + world.rotation * d.position;
    Quat rotation = world.rotation * d.rotation;
    Vec3 local = rotation.inverse() * (p - centre);
    switch (d.shape) {
        case ShapeType::Box: {
            Vec3 h = d.halfExtents;
            Vec3 q{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                   std::clamp(local.z, -h.z, h.z)};
            return centre + rotation * q;
        }
        case ShapeType::Sphere:
        case ShapeType::Capsule: {
            Vec3 axis = d.shape == ShapeType::Sphere ? Vec3{}
                        : d.axis == Axis::X          ? Vec3::right()
                        : d.axis == Axis::Y          ? Vec3::up()
                                                     : Vec3::forward();
            // Height includes both caps: height 2 and radius 0.5 leave a core reaching 0.5 either
            // side of the centre. A capsule too short for its radius becomes a sphere.
            float halfCylinder =
                d.shape == ShapeType::Sphere ? 0.0f : std::max(0.0f, d.height * 0.5f - d.radius);
            Vec3 core = closestOnSegment(axis * -halfCylinder, axis * halfCylinder, local);
            Vec3 out = local - core;
            float len = out.length();
            // A point inside stays as it is; this branch also keeps a zero `len` out of the
            // division.
            Vec3 q = len <= d.radius ? local : core + out * (d.radius / len);
            return centre + rotation * q;
        }
        case ShapeType::Mesh:
            break;
    }
    return p;
}

}  // namespace

Vec3 closestPointOnBody(const PhysicsWorld::Impl& impl, const BodyRec& b, Vec3 point) {
    Pose pose = impl.bodyPose(b);
    // Fallback when no collider below qualifies.
    Vec3 best = b.rigid ? fromBt(b.rigid->getCenterOfMassPosition()) : pose.position;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (uint32_t slot : b.colliders) {
        const ColliderRec& c = impl.colliders[slot];
        if (!c.def.enabled || c.def.isTrigger || c.def.shape == ShapeType::Mesh) continue;
        Vec3 q = closestOnCollider(c.def, pose, point);
        float dd = (q - point).lengthSquared();
        if (dd < bestDistance) {
            bestDistance = dd;
            best = q;
        }
    }
    return best;
}

}  // namespace engine::physics
