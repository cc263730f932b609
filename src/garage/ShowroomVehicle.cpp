#include "garage/ShowroomVehicle.h"

#include <cmath>

#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/vehicle_templates.h"

namespace {

/// What a vehicle on show keeps: drawing, and the body that holds it up.
bool keepsOnShow(const engine::Component& c) {
    return dynamic_cast<const engine::MeshRenderer*>(&c) ||
           dynamic_cast<const engine::Light*>(&c) ||
           dynamic_cast<const engine::ParticleSystem*>(&c) ||
           dynamic_cast<const engine::Rigidbody*>(&c) ||
           dynamic_cast<const engine::Collider*>(&c) ||
           dynamic_cast<const engine::WheelCollider*>(&c) ||
           dynamic_cast<const ShowroomVehicle*>(&c);
}

}  // namespace

void ShowroomVehicle::onCreate() {
    gameObject().forEachInTree([this](engine::GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* visual = dynamic_cast<engine::WheelVisual*>(c.get()); visual && visual->wheel)
                wheels_.push_back(
                    {visual->wheel, &o.transform(), visual->wheel->suspensionDistance});
            if (!keepsOnShow(*c)) c->setEnabled(false);
        }
    });
    if (auto* body = getComponent<engine::Rigidbody>()) body->setKinematic(stand == Stand::Parked);
    for (Wheel& w : wheels_) w.collider->brakeTorque = stand == Stand::Standing ? brakeTorque : 0;
}

void ShowroomVehicle::onShow() {
    lastPosition_ = transform().position();
    poseWheels();
}

void ShowroomVehicle::onUpdate() {
    poseWheels();
}

void ShowroomVehicle::poseWheels() {
    const engine::Vec3 now = transform().position();
    const float rolled = dot(now - lastPosition_, transform().forward());
    lastPosition_ = now;
    const float radius = wheels_.empty() ? 0 : wheels_.front().collider->radius;
    if (radius > 0) spin_ = std::fmod(spin_ + rolled / radius * 57.29578f, 360.0f);
    // From the suspension's top, which moves with the body in this very frame (the physics
    // step's wheel poses would trail a vehicle that game code moves by a frame).
    for (Wheel& w : wheels_) {
        const engine::Transform& top = w.collider->transform();
        if (w.collider->isGrounded())
            w.drop = w.collider->suspensionDistance - w.collider->compression();
        w.visual->setPosition(top.position() - top.up() * w.drop);
        w.visual->setRotation(top.rotation() *
                              engine::Quat::angleAxis(spin_, engine::Vec3::right()));
    }
}
