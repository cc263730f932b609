/*
 * Builds cars and motorbikes as templates whose build callback fills in a bare root object. Each
 * build fetches its own copy of a physics preset, and the rigidbody, chassis box and wheels are
 * set up from it. The controller and the looping engine sound follow, and the caller's visuals
 * hook comes last. After that, each wheel's visual child copies its wheel's pose on every update,
 * so whatever the hook hung there moves along.
 */
#include "platform/vehicles/vehicle_templates.h"

#include <vector>

#include "platform/audio/audio.h"
#include "platform/physics/components.h"
#include "platform/physics/vehicle.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"

namespace engine {

namespace {

// Clips only once the sound has started: building a vehicle in a test or a tool should not
// synthesise the sound bank.
AudioClip clipIfStarted(const char* name) {
    return Audio::started() ? Audio::clip(name) : AudioClip{};
}

// Reads the preset once, here, so any change to it, such as the police car's mass, has to be made
// before this call.
Rigidbody& body(GameObject& root, const physics::VehiclePreset& preset) {
    auto& rb = root.addComponent<Rigidbody>();
    rb.setMass(preset.body.mass);
    rb.setCenterOfMass(preset.body.centerOfMass);
    rb.setDrag(preset.body.linearDamping);
    rb.setAngularDrag(preset.body.angularDamping);
    // A standing vehicle stays simulated, so it can answer the controls without being woken first.
    rb.allowSleep = false;
    rb.continuousCollision = preset.body.continuousCollision;
    rb.setVehicleTuning(preset.vehicle.tuning);
    return rb;
}

void chassis(GameObject& root, const physics::VehiclePreset& preset, const char* tag) {
    GameObject& c = root.scene().createObject("Chassis", &root);
    c.setTag(tag);
    auto& box = c.addComponent<BoxCollider>();
    // The preset holds half extents and the collider takes the full size: a half width of 0.9
    // becomes a box 1.8 wide.
    box.size = preset.chassis.halfExtents * 2;
    box.center = preset.chassis.position;
    box.material = preset.chassis.material;
}

// Names are paired with the preset's wheel setups by position, so the list must follow the
// preset's order and be no longer than its wheels. The result holds the visual children, not the
// wheel objects, in that same order.
std::vector<GameObject*> wheels(GameObject& root, const physics::VehiclePreset& preset,
                                std::initializer_list<const char*> names) {
    std::vector<GameObject*> out;
    size_t i = 0;
    for (const char* name : names) {
        const physics::WheelSetup& s = preset.vehicle.wheels[i++];
        GameObject& w = root.scene().createObject(name, &root);
        w.transform().setLocalPosition(s.connectionPoint);
        auto& wc = w.addComponent<WheelCollider>();
        wc.setSetup(s);
        GameObject& visual = root.scene().createObject("Visual", &w);
        visual.addComponent<WheelVisual>().wheel = &wc;
        out.push_back(&visual);
    }
    return out;
}

AudioSource& engineSound(GameObject& root) {
    auto& src = root.addComponent<AudioSource>();
    src.clip = clipIfStarted("engine");
    src.loop = true;
    src.spatial = true;
    src.volume = 0.5f;
    return src;
}

}  // namespace

// Sets the world pose, so the parents' transforms are not added a second time. The wheel object's
// own transform is left alone, which is why the visual is a separate child. Without a wheel the
// object stays where it is.
void WheelVisual::onUpdate() {
    if (!wheel) return;
    Vec3 p;
    Quat q;
    wheel->getWorldPose(p, q);
    transform().setPosition(p);
    transform().setRotation(q);
}

Template carTemplate(CarTemplateOptions options) {
    Template t;
    t.name = options.name;
    // The options are captured by value because the callback runs after carTemplate has returned,
    // possibly many times.
    t.build = [options](GameObject& root) {
        physics::VehiclePreset preset = physics::carPreset();
        if (options.police) preset.body.mass = 1400;
        const bool player = options.role == VehicleRole::Player;
        if (player) root.setTag("Player");
        body(root, preset);
        chassis(root, preset, player ? "PlayerCollider" : "AICarCollider");
        auto visuals = wheels(root, preset, {"WheelFL", "WheelFR", "WheelRL", "WheelRR"});
        auto& car = root.addComponent<CarController>();
        car.engineSound = &engineSound(root);
        car.readDevices = player;
        if (!player) {
            car.presetOverride = 0;
            auto& ai = root.addComponent<AICar>();
            ai.topSpeed = options.opponentTopSpeed;
            // The AICar is added either way; with opponentDrives false it starts disabled and
            // waits for other code to enable it.
            ai.setEnabled(options.opponentDrives);
        }
        if (options.police) {
            GameObject& siren = root.scene().createObject("Siren", &root);
            siren.transform().setLocalPosition({0, 0.6f, 0});
            auto& src = siren.addComponent<AudioSource>();
            src.clip = clipIfStarted("siren_wail");
            src.loop = true;
            src.spatial = true;
        }
        // Runs once all objects and components exist, so the hook can look up any of them. Calling
        // an empty std::function would throw, hence the test.
        if (options.visuals) options.visuals(root, visuals);
    };
    return t;
}

Template policeCarTemplate(VehicleRole role, VehicleVisuals visuals) {
    CarTemplateOptions o;
    o.name = "PoliceCar";
    o.role = role;
    o.police = true;
    o.visuals = std::move(visuals);
    return carTemplate(std::move(o));
}

Template motorbikeTemplate(VehicleVisuals visuals) {
    Template t;
    t.name = "Motorbike";
    t.build = [visuals](GameObject& root) {
        physics::VehiclePreset preset = physics::motorbikePreset();
        root.setTag("Player");
        body(root, preset);
        chassis(root, preset, "PlayerCollider");
        auto wheelVisuals = wheels(root, preset, {"WheelFront", "WheelRear"});
        auto& bike = root.addComponent<BikeController>();
        bike.engineSound = &engineSound(root);
        GameObject& rider = root.scene().createObject("RiderView", &root);
        rider.transform().setLocalPosition({0, 1.1f, 0.1f});
        GameObject& chase = root.scene().createObject("CameraView", &root);
        chase.transform().setLocalPosition({0, 1.8f, -4.5f});
        // Both views are children of the root, so they ride with the bike; their offsets are
        // local, the camera's 1.8 up and 4.5 back.
        bike.riderView = &rider.transform();
        bike.cameraView = &chase.transform();
        if (visuals) visuals(root, wheelVisuals);
    };
    return t;
}

}  // namespace engine
