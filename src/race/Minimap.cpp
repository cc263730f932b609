#include "race/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicles/ai_car.h"
#include "race/CheckPointController.h"
#include "race/CircuitPath.h"
#include "race/GhostPlayer.h"
#include "race/VehicleSpawner.h"
#include "race/level_data.h"

using engine::Vec2;
using engine::Vec3;

Vec2 Minimap::toMap(Vec3 p) const {
    // Seen from above with +z (north) up and +x to the right.
    return {(size_.x / 2 + (p.x - centre_.x) * scale_) / size_.x,
            (size_.y / 2 - (p.z - centre_.y) * scale_) / size_.y};
}

Vec2 Minimap::onMap(Vec3 p) const {
    // Whatever leaves the map (a car that fell) waits at its edge, toward where it went.
    Vec2 m = toMap(p);
    const float inX = margin / 2 / size_.x, inY = margin / 2 / size_.y;
    return {std::clamp(m.x, inX, 1 - inX), std::clamp(m.y, inY, 1 - inY)};
}

void Minimap::onStart() {
    std::vector<Vec3> line;
    if (track)
        for (const level::CentrePoint& c : track->centre) line.push_back(c.position);
    else if (circuit)
        for (const auto& pose : circuit->poses()) line.push_back(pose.position);
    if (!view || line.size() < 2) return;

    // The map's own size in UI units, which its fixed-size layout gives on any screen.
    engine::ui::Rect r = view->screenRect({1280, 720});
    size_ = {std::max(r.w, 1.0f), std::max(r.h, 1.0f)};
    float x0 = line[0].x, x1 = x0, z0 = line[0].z, z1 = z0;
    for (const Vec3& p : line) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    centre_ = {(x0 + x1) / 2, (z0 + z1) / 2};
    scale_ = std::min((size_.x - 2 * margin) / std::max(x1 - x0, 1.0f),
                      (size_.y - 2 * margin) / std::max(z1 - z0, 1.0f));

    // A point every two UI units or so is as smooth as the map can show.
    std::vector<Vec2> points;
    for (const Vec3& p : line) {
        Vec2 m = toMap(p);
        if (!points.empty()) {
            Vec2 last = points.back();
            float dx = (m.x - last.x) * size_.x, dy = (m.y - last.y) * size_.y;
            if (dx * dx + dy * dy < 4 && &p != &line.back()) continue;
        }
        points.push_back(m);
    }
    const bool closed = !track;
    view->lines = {{points, roadEdge, 7, closed}, {points, road, 3.5f, closed}};
}

void Minimap::onUpdate() {
    if (!view) return;
    auto& dots = view->dots;
    dots.clear();
    CheckPointController* cpc = CheckPointController::instance;
    if (cpc && cpc->targetCheckPoint)
        dots.push_back({onMap(cpc->targetCheckPoint->transform().position()), 5, goalColor,
                        engine::Color::white()});
    else if (goal)
        dots.push_back({onMap(*goal), 5, goalColor, engine::Color::white()});
    for (engine::AICar* car : opponents)
        if (car) dots.push_back({onMap(car->transform().position()), 4.5f, opponentColor});
    if (ghost)
        if (engine::GameObject* g = ghost->vehicle())
            dots.push_back({onMap(g->transform().position()), 4.5f, ghostColor});
    VehicleSpawner* spawner = VehicleSpawner::instance;
    if (engine::Transform* vehicle = spawner ? spawner->drivenVehicle() : nullptr)
        dots.push_back({onMap(vehicle->position()), 6, playerColor, engine::Color::white()});
}
