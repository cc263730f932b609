// The main menu's 3D backdrop, headless: shown only behind the main menu, at rest when nobody
// touches the menu, moving again on input and on coming back, with the selected vehicle.
#include <gtest/gtest.h>

#include "effects/ScreenShotTaker.h"
#include "effects/looks.h"
#include "menus/MenuBackdrop.h"
#include "platform/input/scripted_input.h"
#include "platform/render/components.h"
#include "support/menu_fixture.h"

using namespace engine;
using M = MenuNames;

namespace {

class MenuBackdropTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        openMenuScene();
    }
    static MenuBackdrop& backdrop() { return *findObjectOfType<MenuBackdrop>(true); }
    static Camera& backdropCamera() {
        return *backdrop().camera->gameObject().getComponent<Camera>();
    }
    static Vec3 cameraAt() { return backdrop().camera->position(); }
    /// Runs the frames the window would, its drawing step included, for `seconds`.
    static void idleFor(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            frames(1);
            Graphics::sync(1.0f / 60);
        }
    }
    /// Idles until the backdrop is at rest; true when it got there within `seconds`.
    static bool restsWithin(float seconds) {
        for (float t = 0; t < seconds && !backdrop().atRest(); t += 1.0f / 60) idleFor(1.0f / 60);
        return backdrop().atRest();
    }
};

TEST_F(MenuBackdropTest, ShowsOnlyBehindTheMainMenuAndGivesBackTheSceneAsItWas) {
    auto* flat = ScriptRunner::findObject("Background")->getComponent<ui::Image>();
    ASSERT_TRUE(backdrop().stage->activeInHierarchy());
    EXPECT_EQ(Camera::current(), &backdropCamera());
    EXPECT_FALSE(flat->enabled()) << "the flat backdrop would hide the 3D one";
    EXPECT_EQ(RenderSettings::skybox(), backdrop().sky);

    for (M other : {M::VEHICLE_MENU, M::MODE_SELCT_MENU, M::ENVIORNMENT_SELECTION}) {
        nav().showMenu(other);
        frames(1);
        SCOPED_TRACE(static_cast<int>(other));
        EXPECT_FALSE(backdrop().stage->activeInHierarchy());
        EXPECT_FALSE(backdropCamera().gameObject().activeInHierarchy());
        EXPECT_NE(Camera::current(), &backdropCamera());
        EXPECT_FALSE(RenderSettings::skybox()) << "the sky of the road left behind it";
        if (other != M::VEHICLE_MENU) {  // the garage's showroom has a backdrop of its own
            EXPECT_TRUE(flat->enabled());
            EXPECT_EQ(Camera::current(), nullptr);
        }
        nav().showMenu(M::MAIN_MENU);
        frames(1);
        EXPECT_EQ(Camera::current(), &backdropCamera());
        EXPECT_FALSE(flat->enabled());
        EXPECT_EQ(RenderSettings::skybox(), backdrop().sky);
        EXPECT_EQ(RenderSettings::fog().end, backdrop().fog.end);
    }
}

TEST_F(MenuBackdropTest, ComesToRestWhenUntouchedAndMovesAgainOnInputAndOnComingBack) {
    // Just shown, the camera moves, then settles with nothing left to draw.
    const Vec3 shownAt = cameraAt();
    idleFor(0.2f);
    EXPECT_NE(cameraAt(), shownAt);
    ASSERT_TRUE(restsWithin(backdrop().easeSeconds + 0.5f));
    const Vec3 restAt = cameraAt();
    idleFor(3);
    EXPECT_EQ(cameraAt(), restAt);
    EXPECT_FALSE(Graphics::pictureChanged()) << "an idle menu must let the window stop drawing";

    // A key moves it on, for the glide and the ease after the last input, then it rests again.
    scriptPress(Key::Down);
    idleFor(0.5f);
    EXPECT_FALSE(backdrop().atRest());
    EXPECT_NE(cameraAt(), restAt);
    idleFor(backdrop().glideSeconds - 0.6f);
    EXPECT_EQ(backdrop().pace(), 1.0f) << "still gliding after the input";
    EXPECT_TRUE(restsWithin(backdrop().easeSeconds + 0.5f));

    // Back from another menu, it moves and comes to rest once more.
    const Vec3 beforeLeaving = cameraAt();
    nav().showMenu(M::MODE_SELCT_MENU);
    idleFor(1);
    nav().showMenu(M::MAIN_MENU);
    idleFor(0.2f);
    EXPECT_NE(cameraAt(), beforeLeaving);
    EXPECT_TRUE(restsWithin(backdrop().easeSeconds + 0.5f));
}

TEST_F(MenuBackdropTest, TheDistanceFlownDoesNotDependOnTheFrameRate) {
    // The resting picture of an untouched menu is the same however the frames fell.
    auto flownAtRest = [&](float dt) {
        nav().showMenu(M::MODE_SELCT_MENU);
        frames(1);
        const float before = backdrop().degreesFlown();
        nav().showMenu(M::MAIN_MENU);
        for (float t = 0; t < backdrop().easeSeconds + 1; t += dt) frames(1, dt);
        return backdrop().degreesFlown() - before;
    };
    const float at60 = flownAtRest(1.0f / 60);
    EXPECT_NEAR(at60, backdrop().degreesPerSecond * backdrop().easeSeconds / 2, 1e-3f);
    EXPECT_NEAR(flownAtRest(1.0f / 15), at60, 1e-3f);
    EXPECT_NEAR(flownAtRest(0.13f), at60, 1e-3f);
}

TEST_F(MenuBackdropTest, ParksTheSelectedVehicle) {
    for (int selected : {3, 5, 1}) {
        record().CurrentSelectedVehicle = selected;
        nav().showMenu(M::VEHICLE_MENU);
        frames(1);
        nav().showMenu(M::MAIN_MENU);
        frames(1);
        for (size_t i = 0; i < backdrop().vehicles.size(); ++i)
            EXPECT_EQ(backdrop().vehicles[i]->activeInHierarchy(),
                      static_cast<int>(i) + 1 == selected)
                << "vehicle " << i + 1 << " with " << selected << " selected";
    }
}

TEST_F(MenuBackdropTest, LeavesPhotoModesKeysToTheRaces) {
    // The backdrop is dressed like a level, but P must not freeze the menu.
    effects::setPhotoMode(true);
    openMenuScene();
    EXPECT_EQ(findObjectOfType<ScreenShotTaker>(true), nullptr);
    EXPECT_TRUE(effects::photoMode()) << "the race scenes still get the keys";
}

}  // namespace
