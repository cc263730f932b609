// The game's own level scene, headless: settings, the house adverts and every scene registered,
// as the game binary has them. Tests set the mode and level, then call loadLevelScene().
#pragma once

#include "ads/HouseAdverts.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "support/engine_fixture.h"

namespace testing_support {

class LevelSceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MConstants::loadSettings();
        HouseAdverts::install(true);
        scenes::registerAll();
    }
    static void loadLevelScene() {
        engine::Runtime::loadSceneNow("Varnok_Levels");
        frames(2, engine::Time::kFixedDeltaTime);
    }
};

}  // namespace testing_support
