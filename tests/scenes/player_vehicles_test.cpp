// The five vehicles a player can choose: each its own body, built the way the race and the
// garage build them.
#include "scenes/player_vehicles.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/components.h"
#include "platform/vehicles/vehicle_templates.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class PlayerVehicles : public testing_support::EngineTest {};

TEST_F(PlayerVehicles, EachCarHasABodyOfItsOwnWithGlassAndLamps) {
    SceneManager::registerScene("Cars", 0, [](Scene&) {});
    Runtime::loadSceneNow("Cars");
    std::vector<Bounds> bodies;
    for (int id = 1; id <= scenes::kVehicleCount; ++id) {
        GameObject& car =
            instantiate(carTemplate(scenes::playerCarOptions(id)), {id * 10.0f, 1, 0}, {});
        Transform* body = car.transform().find("Body");
        ASSERT_NE(body, nullptr) << id;
        EXPECT_NE(body->find("Glass"), nullptr) << id;
        EXPECT_NE(body->find("Lamps"), nullptr) << id;
        Bounds b = body->gameObject().getComponent<MeshRenderer>()->mesh.data().bounds();
        for (size_t other = 0; other < bodies.size(); ++other)
            EXPECT_FALSE(b.min == bodies[other].min && b.max == bodies[other].max)
                << "cars " << other + 1 << " and " << id << " share a body";
        bodies.push_back(b);
    }
    // Out of range, the first car's look.
    EXPECT_EQ(scenes::playerCarLook(0).shape, scenes::playerCarLook(1).shape);
    EXPECT_EQ(scenes::playerCarLook(9).shape, scenes::playerCarLook(1).shape);
}

}  // namespace
