// Free driving in the level scene: the free level is the one shown, the car starts on a level's
// marker that lies on the free road, and the blue pad puts the player on the motorbike.
#include <gtest/gtest.h>

#include "platform/physics/components.h"
#include "platform/vehicles/bike.h"
#include "platform/vehicles/car_controller.h"
#include "race/CheckPointController.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "race/ReadyToGO.h"
#include "race/Speedometer.h"
#include "race/VehicleSpawner.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "support/level_scene_fixture.h"

namespace {

using namespace engine;

class FreeDrive : public testing_support::LevelSceneTest {
  protected:
    void SetUp() override {
        LevelSceneTest::SetUp();
        MConstants::CurrentGameMode = MConstants::GAME_MODES::FREE;
        loadLevelScene();
        if (auto* start = findObjectOfType<ReadyToGO>(); start && !MConstants::isGameStarted)
            start->StartGame();
        frames(25, Time::kFixedDeltaTime);
    }
};

TEST_F(FreeDrive, StartsOnTheFreeRoadAndTheSwitchPadHandsOverToTheBike) {
    ASSERT_NE(LevelsManager::instance, nullptr);
    ASSERT_NE(LevelsManager::instance->freeModeLevel, nullptr);
    EXPECT_TRUE(LevelsManager::instance->freeModeLevel->activeInHierarchy());
    for (Level* level : LevelsManager::instance->Levels)
        EXPECT_FALSE(level->gameObject().activeInHierarchy());

    VehicleSpawner* spawner = VehicleSpawner::instance;
    ASSERT_NE(spawner, nullptr);
    ASSERT_FALSE(spawner->freeModeLevels.empty());
    ASSERT_NE(spawner->playerTransform, nullptr);
    // Standing on the road, not falling through the sky.
    float y0 = spawner->playerTransform->position().y;
    frames(50, Time::kFixedDeltaTime);
    EXPECT_NEAR(spawner->playerTransform->position().y, y0, 0.5f);

    GameObject* pad = findByName("VehicleSwitcher");
    ASSERT_NE(pad, nullptr);
    BikeController* bike = findObjectOfType<BikeController>();
    ASSERT_NE(bike, nullptr);
    EXPECT_FALSE(bike->enabled());
    GameObject& car = spawner->playerTransform->gameObject();
    car.transform().setPosition(pad->transform().position());
    if (auto* body = car.getComponent<Rigidbody>()) body->setVelocity({});
    frames(5, Time::kFixedDeltaTime);

    EXPECT_TRUE(bike->enabled());
    EXPECT_FALSE(car.getComponent<CarController>()->enabled());
    EXPECT_FALSE(pad->activeSelf());
    auto* camera = findWithTag("MainCamera")->getComponent<BikeCamera>();
    EXPECT_EQ(camera->target, &bike->gameObject());
    // The speedometer and the map follow the player onto the bike.
    EXPECT_EQ(spawner->drivenVehicle(), &bike->transform());
    bike->getComponent<Rigidbody>()->setVelocity({0, 0, 25});
    frames(1, Time::kFixedDeltaTime);
    EXPECT_EQ(Speedometer::playerSpeed(),
              bike->getComponent<Rigidbody>()->velocity().length() * 3.6f);
    EXPECT_GT(Speedometer::playerSpeed(), 80);

    // A reset puts back the vehicle the player drives, not the car left on the pad.
    const Vec3 parked = car.transform().position();
    spawner->ResetCar();
    const Vec3 resetAt = CheckPointController::instance->resetPoint->transform().position();
    EXPECT_LT(distance(bike->transform().position(), resetAt), 0.01f);
    EXPECT_LT(distance(car.transform().position(), parked), 0.01f);
}

}  // namespace
