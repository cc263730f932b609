// The game's own level scene, headless: settings, the house adverts and every scene registered,
// as the game binary has them. Tests set the mode and level, then call loadLevelScene().
#pragma once

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"
#include "platform/core/audio_listener.h"
#include "platform/vehicles/car_controller.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "support/engine_fixture.h"

namespace testing_support {

class LevelSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MConstants::resetForTest();
        MConstants::loadSettings();
        engine::CarController::resetForTest();
        engine::ads::installHouseAds(true);
        scenes::registerAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        PlayerDataController::resetForTest();
        MainMenuManager::resetForTest();
        AdsManager::resetForTest();
        RewardRoutes::resetForTest();
        engine::ads::MediationService::resetForTest();
        engine::ads::HouseAdNetwork::resetForTest();
        engine::AudioListener::resetForTest();
    }
    static void loadLevelScene() {
        engine::Runtime::loadSceneNow("Varnok_Levels");
        frames(2, engine::Time::kFixedDeltaTime);
    }
};

}  // namespace testing_support
