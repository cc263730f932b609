// A small level scene built the way the game builds one: a flat road, levels with start markers
// and a chain of checkpoints, the HUD and result screens, the clock, the start sequence and the
// spawner with a simple player vehicle. Tests move the vehicle into triggers and run frames.
#pragma once

#include <functional>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/mediation.h"
#include "platform/core/audio_listener.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/car_controller.h"
#include "race/CheckPoint.h"
#include "race/CheckPointController.h"
#include "race/GameOverMenuManager.h"
#include "race/HudMenuManager.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "race/ReadyToGO.h"
#include "race/ReviveMenuManager.h"
#include "race/Timer.h"
#include "race/TrackTriggers.h"
#include "race/VehicleSpawner.h"
#include "scenes/race_screens.h"
#include "state/MConstants.h"
#include "state/PlayerData.h"
#include "state/PlayerDataController.h"
#include "support/engine_fixture.h"
#include "support/menu_fixture.h"

namespace testing_support {

/// Adverts ready or not, on demand.
using AdsMediation = CountingMediation;

class RaceTest : public EngineTest {
protected:
    struct LevelOptions {
        float time = 100;
        bool timed = false;
        bool survival = false;
        bool story = false;
        int checkpoints = 3;  ///< the last one is the finish
    };

    void SetUp() override {
        EngineTest::SetUp();
        MConstants::resetForTest();
        engine::CarController::resetForTest();
        AdsMediation::reset();
        engine::ads::MediationService::install(std::make_unique<AdsMediation>());
        engine::Time::setTimeScale(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        PlayerDataController::resetForTest();
        MainMenuManager::resetForTest();
        AdsManager::resetForTest();
        RewardRoutes::resetForTest();
        engine::ads::MediationService::resetForTest();
        engine::AudioListener::resetForTest();
    }

    /// A progress-record owner with five vehicles and 15 levels, as the menu scene makes one.
    PlayerDataController& makeRecord() {
        engine::Runtime::BuildScope scope;
        engine::Scene& s = engine::SceneManager::activeScene();
        auto& data = s.createObject("DefaultPlayerData").addComponent<PlayerData>();
        for (int i = 1; i <= 5; ++i)
            data.CarsList.push_back({i, i == 1 ? 0 : 500 * i, 300, 0, 80, 14, 36, 20, i != 1, false});
        data.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
        auto& c = s.createObject("PlayerDataController").addComponent<PlayerDataController>();
        c.defaultPlayerDataObject = &data.gameObject();
        return c;
    }

    static PlayerDataSerializeable& record() { return PlayerDataController::Instance->playerData; }

    /// A player vehicle: a dynamic box on wheels-less skids, tagged like the game's.
    static engine::Template playerTemplate() {
        return {"Player", [](engine::GameObject& root) {
                    root.setTag("Player");
                    auto& body = root.addComponent<engine::Rigidbody>();
                    body.setMass(1000);
                    auto& chassis = root.scene().createObject("Chassis", &root);
                    chassis.setTag("PlayerCollider");
                    chassis.addComponent<engine::BoxCollider>().size = {2, 1, 4};
                }};
    }

    /// Registers "Level" (build index 1) with `levels` levels and loads it.
    void loadLevelScene(std::vector<LevelOptions> levels = {LevelOptions{}}) {
        levels_ = std::move(levels);
        engine::SceneManager::registerScene("Level", 1, [this](engine::Scene& s) { build(s); });
        engine::SceneManager::registerScene("Varnok_Levels", 5, [this](engine::Scene& s) { build(s); });
        engine::SceneManager::registerScene("UIScene", 0, [](engine::Scene& s) {
            s.createObject("Menu");
        });
        engine::Runtime::loadSceneNow("Level");
        frames(1);
    }

    void build(engine::Scene& s) {
        using namespace engine;
        auto& ground = s.createObject("Ground");
        ground.addComponent<BoxCollider>().size = {200, 1, 2000};
        ground.transform().setPosition({0, -0.5f, 0});

        auto& cpcObj = s.createObject("CheckPointController");
        auto& cpc = cpcObj.addComponent<CheckPointController>();
        cpc.pickAudioSource = &cpcObj.addComponent<AudioSource>();

        auto& lmObj = s.createObject("LevelsManager");
        auto& lm = lmObj.addComponent<LevelsManager>();
        lm.greenCheckPointMaterial = Material::color(Color(0, 1, 0), "green");
        for (size_t i = 0; i < levels_.size(); ++i) {
            const LevelOptions& o = levels_[i];
            auto& levelObj = s.createObject("Level" + std::to_string(i + 1));
            auto& level = levelObj.addComponent<Level>();
            level.time = o.time;
            level.isTimedMission = o.timed;
            level.isSurvivalMission = o.survival;
            auto& marker = s.createObject("Start", &levelObj);
            marker.transform().setPosition({float(i) * 20, 0, 0});
            marker.transform().setRotation(Quat::euler(10, 90, 5));
            level.LastKnownPosition = &marker;
            if (o.story) {
                level.storyCamera = &s.createObject("StoryCamera", &levelObj);
                level.storyCamera->setActive(false);
            }
            CheckPoint* previous = nullptr;
            for (int c = 0; c < o.checkpoints; ++c) {
                auto& cp = s.createObject("CP" + std::to_string(c + 1), &levelObj);
                cp.transform().setPosition({float(i) * 20, 1, 50.0f * (c + 1)});
                cp.addComponent<SphereCollider>().radius = 3;
                cp.getComponent<SphereCollider>()->isTrigger = true;
                auto& r = cp.addComponent<MeshRenderer>();
                r.material = Material::color(Color(1, 1, 1), "white");
                auto& check = cp.addComponent<CheckPoint>();
                auto& target = s.createObject("Target", &cp);
                target.transform().setLocalPosition({0, -1, 5});
                check.target = &target;
                check.isStartPoint = c == 0;
                check.isFinishPoint = c + 1 == o.checkpoints;
                if (previous) previous->nextPoint = &cp;
                previous = &check;
            }
            if (previous) {
                auto& banner = s.createObject("FinishBanner", &levelObj);
                banner.setActive(false);
                previous->nextPoint = &banner;
            }
            levelObj.setActive(false);
            lm.Levels.push_back(&level);
        }
        auto& spawnerObj = s.createObject("VehicleSpawner");
        auto& spawner = spawnerObj.addComponent<VehicleSpawner>();
        for (int v = 0; v < 5; ++v) spawner.selectableVehicles.push_back(playerTemplate());
        spawner.freeModeLevels = freeModeLevels;
        screens = scenes::buildRaceScreens(s, &spawner);
    }

    /// Puts the player's vehicle at a world position (a reset does the same).
    static void moveVehicleTo(engine::Vec3 p) {
        engine::GameObject* player = engine::findWithTag("Player");
        ASSERT_NE(player, nullptr);
        player->transform().setPosition(p);
        if (auto* b = player->getComponent<engine::Rigidbody>()) b->setVelocity({});
    }
    /// The checkpoint object `n` (from 1) of the current level.
    static engine::GameObject* checkpoint(int n) {
        return engine::findByName("CP" + std::to_string(n), true);
    }
    /// Drives through checkpoint n by putting the vehicle on it for a few physics steps.
    void touch(int n) {
        engine::GameObject* cp = checkpoint(n);
        ASSERT_NE(cp, nullptr);
        moveVehicleTo(cp->transform().position());
        frames(4);
    }

    static HudMenuManager& hud() { return *HudMenuManager::instance; }
    static bool shown(const char* name) {
        engine::GameObject* o = engine::findByName(name, true);
        return o && o->activeInHierarchy();
    }
    static engine::ui::Button* button(const std::string& path) {
        engine::GameObject* o = engine::ScriptRunner::findObject(path);
        return o ? o->getComponent<engine::ui::Button>() : nullptr;
    }

    std::vector<LevelOptions> levels_;
    std::vector<int> freeModeLevels;
    scenes::RaceScreens screens;
};

}  // namespace testing_support
