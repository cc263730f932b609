/*
 * Turns the driven vehicle's velocity into a rounded km/h figure, and rewrites the label and the
 * dial's fill line only when that figure changes. onStart has to set up the dial's two lines
 * first, since onUpdate fills the second one.
 */
#include "race/Speedometer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/components.h"
#include "race/VehicleSpawner.h"

using engine::Vec2;

float Speedometer::playerSpeed() {
    VehicleSpawner* spawner = VehicleSpawner::instance;
    engine::Transform* vehicle = spawner ? spawner->drivenVehicle() : nullptr;
    if (!vehicle) return 0;
    auto* body = vehicle->gameObject().getComponent<engine::Rigidbody>();
    // The factor 3.6 turns metres per second into km/h: 10 m/s reads 36.
    return body ? body->velocity().length() * 3.6f : 0;
}

std::vector<Vec2> Speedometer::arc(float fraction) const {
    // A segment every 6 degrees or so: smooth at the dial's size, and few points to draw.
    const int segments = std::max(1, static_cast<int>(std::ceil(sweepDegrees * fraction / 6)));
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>(segments) + 1);
    // The bound is inclusive because n segments need n + 1 points: the full 270 degrees gives 45
    // segments and 46 points.
    for (int i = 0; i <= segments; ++i) {
        float a = (startDegrees + sweepDegrees * fraction * i / segments) * engine::kDegToRad;
        points.push_back({0.5f + radius * std::cos(a), 0.5f + radius * std::sin(a)});
    }
    return points;
}

void Speedometer::onStart() {
    if (!dial) return;
    dial->lines.assign(2, {});
    dial->lines[0] = {arc(1), trackColor, width, false};
    dial->lines[1] = {{}, fillColor, width, false};
}

void Speedometer::onUpdate() {
    const int kmh = static_cast<int>(std::lround(playerSpeed()));
    // shown_ starts at -1, so a standing vehicle's 0 is still written once.
    if (kmh == shown_) return;
    shown_ = kmh;
    if (speedText) speedText->text = std::to_string(kmh);
    if (dial && dial->lines.size() == 2)
        dial->lines[1].points =
            kmh > 0 ? arc(std::min(kmh / fullScale, 1.0f)) : std::vector<Vec2>{};
}
