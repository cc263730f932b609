// A small level scene built the way the game builds one: a flat road, levels with start markers
// and a chain of checkpoints, the HUD and result screens, the clock, the start sequence and the
// spawner with a simple player vehicle. Tests move the vehicle into triggers and run frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"
#include "platform/audio/audio.h"
#include "platform/core/audio_listener.h"
#include "platform/physics/components.h"
#include "platform/render/components.h"
#include "platform/vehicles/ai_car.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/mobile_controls.h"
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

/// One level of the test scene.
struct LevelOptions {
    float time = 100;  ///< limit, seconds
    bool timed = false;
    bool survival = false;
    bool story = false;
    int checkpoints = 3;  ///< the last one is the finish
    int opponents = 0;    ///< AI cars of the level, tagged "AICarCollider"
};

class RaceTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MConstants::loadSettings();
        MConstants::CurrentLevelNumber = 1;
        AdsMediation::reset();
        engine::ads::MediationService::install(std::make_unique<AdsMediation>());
        engine::ads::HouseAdConfig ads;
        ads.autoClose = true;  // nobody clicks in a test
        engine::ads::HouseAdNetwork::configure(ads);
    }

    /// A progress-record owner with five vehicles and 15 levels, as the menu scene makes one.
    PlayerDataController& makeRecord() {
        engine::Runtime::BuildScope scope;
        engine::Scene& s = engine::SceneManager::activeScene();
        auto& data = s.createObject("DefaultPlayerData").addComponent<PlayerData>();
        for (int i = 1; i <= 5; ++i)
            data.CarsList.push_back(
                {i, i == 1 ? 0 : 500 * i, 300, 0, 80, 14, 36, 20, i != 1, false});
        data.envioronmentList = {{1, 0, false}, {2, 800, true}, {3, 2000, true}};
        auto& c = s.createObject("PlayerDataController").addComponent<PlayerDataController>();
        c.defaultPlayerDataObject = &data.gameObject();
        return c;
    }

    /// The ad facade, kept across loads as the menu scene's one is.
    static AdsManager& makeAds() {
        engine::GameObject* o = nullptr;
        {
            engine::Runtime::BuildScope scope;
            o = &engine::SceneManager::activeScene().createObject("AdsManager");
            o->addComponent<AdsManager>();
        }
        engine::dontDestroyOnLoad(*o);
        return *AdsManager::instance;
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

    /// Registers the level scene ("Varnok_Levels", and "Level" for tests that load by another
    /// name) with these levels, registers a bare "UIScene", and loads "Varnok_Levels".
    /// Called again, it loads the scene afresh with the new levels, as the next run does.
    void loadLevelScene(std::vector<LevelOptions> levels = {LevelOptions{}}) {
        levels_ = std::move(levels);
        if (!engine::SceneManager::hasScene("Varnok_Levels")) {
            engine::SceneManager::registerScene("Level", 1, [this](engine::Scene& s) { build(s); });
            engine::SceneManager::registerScene("Varnok_Levels", 5,
                                                [this](engine::Scene& s) { build(s); });
            engine::SceneManager::registerScene("UIScene", 0,
                                                [](engine::Scene& s) { s.createObject("Menu"); });
        }
        engine::Runtime::loadSceneNow("Varnok_Levels");
        frames(1);
    }

    void build(engine::Scene& s) {
        using namespace engine;
        auto& ground = s.createObject("Ground");
        ground.addComponent<BoxCollider>().size = {400, 1, 2000};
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
            marker.transform().setPosition(startOf(static_cast<int>(i)));
            marker.transform().setRotation(Quat::euler(10, 90, 5));
            level.LastKnownPosition = &marker;
            if (o.story) {
                level.storyCamera = &s.createObject("StoryCamera", &levelObj);
                level.storyCamera->setActive(false);
            }
            addOpponents(level, o.opponents, startOf(static_cast<int>(i)));
            CheckPoint* previous = nullptr;
            for (int c = 0; c < o.checkpoints; ++c) {
                auto& cp = s.createObject("CP" + std::to_string(c + 1), &levelObj);
                cp.transform().setPosition(startOf(static_cast<int>(i)) +
                                           Vec3(0, 1, 50.0f * (c + 1)));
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
        // Free mode's own level: no checkpoints, two opponents.
        auto& freeObj = s.createObject("FreeModeLevel");
        addOpponents(freeObj.addComponent<Level>(), 2, {-60, 0, 0});
        freeObj.setActive(false);
        lm.freeModeLevel = &freeObj;

        auto& spawnerObj = s.createObject("VehicleSpawner");
        auto& spawner = spawnerObj.addComponent<VehicleSpawner>();
        for (int v = 0; v < 5; ++v) spawner.selectableVehicles.push_back(playerTemplate());
        spawner.freeModeLevels = freeModeLevels;
        screens = scenes::buildRaceScreens(s, &spawner, screenOptions);
        if (extras) extras(s);
    }

    /// `count` AI cars under the level's object, parked beside `at`.
    static void addOpponents(Level& level, int count, engine::Vec3 at) {
        using namespace engine;
        Scene& s = level.gameObject().scene();
        for (int a = 0; a < count; ++a) {
            auto& car = s.createObject("AICar" + std::to_string(a + 1), &level.gameObject());
            car.transform().setPosition(at + Vec3(6, 0, float(a) * 8));
            auto& collider = s.createObject("Body", &car);
            collider.setTag("AICarCollider");
            collider.addComponent<BoxCollider>().size = {2, 1, 4};
            auto& ai = car.addComponent<AICar>();
            ai.setEnabled(false);
            level.smartCarList.push_back(&ai);
        }
    }

    /// Where level `index` (from 0) starts: the levels lie side by side, 40 m apart.
    static engine::Vec3 startOf(int index) { return {float(index) * 40, 0, 0}; }

    /// The spawned vehicle's body object, tagged "Player".
    static engine::GameObject* player() { return engine::findWithTag("Player"); }

    /// Puts the player's vehicle at a world position (a reset does the same).
    static void moveVehicleTo(engine::Vec3 p) {
        engine::GameObject* vehicle = player();
        ASSERT_NE(vehicle, nullptr);
        vehicle->transform().setPosition(p);
        if (auto* b = vehicle->getComponent<engine::Rigidbody>()) b->setVelocity({});
    }
    /// The checkpoint object `n` (from 1) of the current level, active or not.
    static engine::GameObject* checkpoint(int n) {
        Level* level = LevelsManager::instance ? LevelsManager::instance->currentLevel() : nullptr;
        if (!level) return nullptr;
        engine::Transform* t = level->transform().find("CP" + std::to_string(n));
        return t ? &t->gameObject() : nullptr;
    }
    /// Drives through checkpoint n by putting the vehicle on it for a few physics steps.
    void touch(int n) {
        engine::GameObject* cp = checkpoint(n);
        ASSERT_NE(cp, nullptr);
        moveVehicleTo(cp->transform().position());
        frames(4);
    }
    /// Drives through the whole chain of the current level.
    void driveToFinish(int checkpoints = 3) {
        for (int n = 1; n <= checkpoints; ++n) touch(n);
    }

    static HudMenuManager& hud() { return *HudMenuManager::instance; }
    static GameOverMenuManager& results() {
        return *engine::ScriptRunner::findObject("gameOverMenu")
                    ->getComponent<GameOverMenuManager>();
    }
    static bool shown(const std::string& name) {
        engine::GameObject* o = engine::ScriptRunner::findObject(name);
        return o && o->activeInHierarchy();
    }
    static engine::ui::Button* button(const std::string& path) {
        engine::GameObject* o = engine::ScriptRunner::findObject(path);
        return o ? o->getComponent<engine::ui::Button>() : nullptr;
    }
    /// Clicks a button by name or path as the player does; fails the test if it cannot.
    static void click(const std::string& path) {
        engine::ui::Button* b = button(path);
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->click()) << path << " is not clickable";
    }
    static std::string label(const std::string& path) {
        engine::GameObject* o = engine::ScriptRunner::findObject(path);
        auto* l = o ? o->getComponent<engine::ui::Label>() : nullptr;
        return l ? l->text : "<no label " + path + ">";
    }

    std::vector<LevelOptions> levels_;
    std::vector<int> freeModeLevels;
    /// Test-specific objects added at the end of every build of the level scene.
    std::function<void(engine::Scene&)> extras;
    /// What the level scene's race screens are built with.
    scenes::RaceScreenOptions screenOptions;
    scenes::RaceScreens screens;
};

}  // namespace testing_support
