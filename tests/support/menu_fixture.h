// The menu scene, loaded as the game loads it, with clicks and keys through the headless input.
#pragma once

#include "ads/AdsManager.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"
#include "platform/app/script.h"
#include "platform/app/script_input.h"
#include "platform/core/audio_listener.h"
#include "platform/input/input.h"
#include "scenes/scenes.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"
#include "support/engine_fixture.h"

namespace testing_support {

/// Counts the interstitials asked of the ad-mediation service.
class CountingMediation final : public engine::ads::MediationService {
  public:
    // Static because `install` takes ownership of the instance: tests read the counts and set
    // `available` through the class. The values outlive a test, hence `reset()` in each SetUp.
    static inline int interstitials = 0;
    static inline int bannersHidden = 0;
    static inline bool available = false;
    void setConsent(bool) override {}
    void initialize() override {}
    // Counts every request, whatever `available` says, so a test can see a call made while no
    // advert was ready.
    void showInterstitial() override { ++interstitials; }
    bool isInterstitialAvailable() const override { return available; }
    void hideBanner() override { ++bannersHidden; }
    static void reset() {
        interstitials = bannersHidden = 0;
        available = false;
    }
};

class MenuTest : public EngineTest {
  protected:
    // The base SetUp comes first because it runs every registered program reset; the mediation
    // service, settings, input hook and scenes set up here have to follow it. No scene is loaded
    // yet.
    void SetUp() override {
        EngineTest::SetUp();
        CountingMediation::reset();
        engine::ads::MediationService::install(std::make_unique<CountingMediation>());
        MConstants::loadSettings();
        engine::resetScriptedInput();
        engine::Runtime::setInputHook([](float dt) { engine::Input::beginFrame(dt); });
        scenes::registerAll();
    }

    // Call this before `nav()` or `record()`, which dereference their Instance pointers without a
    // check.
    void openMenuScene() {
        engine::Runtime::loadSceneNow("UIScene");
        frames(1);
    }
    static MainMenuManager& nav() { return *MainMenuManager::Instance; }
    static PlayerDataSerializeable& record() { return PlayerDataController::Instance->playerData; }

    /// Clicks a button by name as the script runner does; fails the test if it cannot.
    static void click(const std::string& name) {
        // The ASSERTs return from `click` alone, so after a failure the test body carries on with
        // its next statement.
        engine::GameObject* o = engine::ScriptRunner::findObject(name);
        ASSERT_NE(o, nullptr) << name;
        auto* b = o->getComponent<engine::ui::Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->click()) << name << " is not clickable";
        frames(1);
    }
    static void press(engine::Key key) {
        engine::scriptPress(key);
        frames(2);
    }
    // An unknown name gives false just as a hidden object does, so false does not show that the
    // object exists.
    static bool shown(const std::string& name) {
        engine::GameObject* o = engine::ScriptRunner::findObject(name);
        return o && o->activeInHierarchy();
    }
};

}  // namespace testing_support
