// The garage of the menu scene, headless: browsing and its lock, the drive-out switch, buying
// and upgrading through the pop-ups, the stat bars, and the off-road lot.
#include <gmock/gmock.h>

#include "garage/GarageViews.h"
#include "garage/ShowroomDriveIn.h"
#include "garage/VehicleMenuManager.h"
#include "garage/VehicleMenuManagerOffRoad.h"
#include "platform/core/storage.h"
#include "platform/input/scripted_input.h"
#include "platform/vehicles/follow.h"
#include "state/save_file.h"
#include "support/menu_fixture.h"

using namespace engine;
using M = MenuNames;

namespace {

// Step of a simulated frame, in seconds. The waits in the tests below are counted in it: the 1.5 s
// browse lock is 90 such frames, and a vehicle covers its speed divided by 60 in each.
constexpr float kFrame = 1.0f / 60.0f;

// Fixture that opens the menu scene for each test. The tests put a state into the player record,
// open the garage on a vehicle, act through the named controls and let frames run. They then check
// three places: the live record, what the screen shows, and the save file read back from disk.
class GarageTest : public testing_support::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        openMenuScene();
    }

    // Looks the manager up again on each call and dereferences it unchecked, so the menu scene
    // must be open, as SetUp leaves it.
    static VehicleMenuManager& garage() { return *findObjectOfType<VehicleMenuManager>(true); }
    static VehicleMenuManagerOffRoad& lot() {
        return *findObjectOfType<VehicleMenuManagerOffRoad>(true);
    }
    // Vehicles are numbered from 1 and GarageCars is indexed from 0, so car(5) reads
    // GarageCars[4]. Nothing checks the range, and car(0) would index far outside it.
    static GameObject& car(int number) {
        return *garage().GarageCars[static_cast<size_t>(number - 1)];
    }
    /// Opens the garage on vehicle `number`.
    static void openOn(int number) {
        // The selection has to be in the record before the menu is shown, because the garage takes
        // its vehicle from there as it opens.
        record().CurrentSelectedVehicle = number;
        nav().showMenu(M::VEHICLE_MENU);
        frames(1);
    }
    /// Hides and shows the garage again, which also unlocks browsing.
    static void reopen() {
        nav().showMenu(M::MAIN_MENU);
        nav().showMenu(M::VEHICLE_MENU);
    }
    static std::string text(const std::string& name) {
        GameObject* o = ScriptRunner::findObject(name);
        // A missing object or label gives a marker text holding the name, so a comparison fails
        // with a readable message instead of crashing on a null pointer.
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "<no label " + name + ">";
    }
    // Decodes the save file on disk, not the record in memory, so a test can tell a change that
    // was written from one that was not. With no file, or one that does not decode, the result is
    // a default record.
    static PlayerDataSerializeable saved() {
        auto bytes = Storage::readFile(PlayerDataController::Instance->savePath());
        if (!bytes) return {};
        auto decoded = decodeSave(*bytes);
        return decoded ? *decoded : PlayerDataSerializeable{};
    }
    /// Runs frames until the switch is over (at most `seconds`).
    static void finishSwitch(float seconds = 5) {
        // Reaching the time limit is not a failure in itself. A test that depends on the switch
        // being over checks isSwitching or the vehicles afterwards.
        for (float t = 0; t < seconds && garage().isSwitching(); t += kFrame) frames(1, kFrame);
    }
};

TEST_F(GarageTest, BrowsingWrapsAndShowsTheIncomingVehicleAtOnceWithoutSaving) {
    struct Row {
        int from;
        const char* control;
        int to;
    };
    // Taken from disk before the first browse. The loop changes the selection in the live record
    // four times, and the last check of the test expects the file to hold this value still.
    const int savedSelection = saved().CurrentSelectedVehicle;
    // The first two rows cross the ends of the five vehicles (5 to 1 and 1 to 5), the other two
    // move between neighbours.
    for (Row r : {Row{5, "loadNextCar", 1}, Row{1, "loadPreviousCar", 5}, Row{2, "loadNextCar", 3},
                  Row{3, "loadPreviousCar", 2}}) {
        openOn(r.from);
        // The switch of the row before ends sooner than its 1.5 s lock, so without this the next
        // click could be refused.
        reopen();
        click(r.control);
        SCOPED_TRACE(r.control + std::string(" from ") + std::to_string(r.from));
        EXPECT_EQ(record().CurrentSelectedVehicle, r.to);
        EXPECT_EQ(garage().displayedCar(), r.to);
        EXPECT_EQ(garage().outgoingCar(), r.from);
        // The controls and labels are the incoming vehicle's while the old one drives out.
        ASSERT_TRUE(garage().isSwitching());
        const PlayerCar& v = *record().car(r.to);
        // A locked vehicle offers buying and shows the lock, an unlocked one offers upgrading, so
        // the two groups are always opposite.
        EXPECT_EQ(shown("BuyButton"), v.isLocked);
        EXPECT_EQ(shown("carLock"), v.isLocked);
        EXPECT_EQ(shown("UpgradeButton"), !v.isLocked);
        EXPECT_EQ(text("BuyPrice"), std::to_string(v.UnlockPrice));
        EXPECT_EQ(text("UpgradePrice"), std::to_string(v.UpgradePrice));
        // Only the models lag behind the labels: the old vehicle stays visible on its way out and
        // the new one is hidden until the exit is reached.
        EXPECT_TRUE(car(r.from).activeSelf());
        EXPECT_FALSE(car(r.to).activeSelf());
        finishSwitch();
    }
    EXPECT_EQ(saved().CurrentSelectedVehicle, savedSelection);
}

TEST_F(GarageTest, ABrowseLocksTheNextForOneAndAHalfSecondsEvenAfterTheSwitch) {
    openOn(1);
    click("loadNextCar");
    // 1.4 s is 84 frames: long enough for the vehicle to leave, but still inside the lock of 1.5
    // s. The refusals that follow therefore come from the lock and not from a running switch.
    runFor(1.4f, kFrame);
    EXPECT_FALSE(garage().isSwitching()) << "the switch is quicker than the lock";
    click("loadNextCar");
    // The keyboard goes through the same lock as the button, so the selection stays on 2 after
    // both.
    press(Key::Right);
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
    // 1.4 s and 0.15 s make 1.55 s, just past the lock, and the same click is now accepted.
    runFor(0.15f, kFrame);
    click("loadNextCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 3);
}

TEST_F(GarageTest, TheOutgoingVehicleDrivesToTheExitAndIsParkedAsTheIncomingOneDrivesIn) {
    openOn(1);
    runFor(1.5f, kFrame);  // the first vehicle has driven in
    VehicleMenuManager& g = garage();
    const Vec3 exit = g.target->position();
    // Measured once the vehicle stands still. A start taken during its drive-in would spoil the
    // distances below.
    const Vec3 start = car(1).transform().position();
    click("loadNextCar");
    frames(1, kFrame);
    const float driven = distance(car(1).transform().position(), start);
    // One step has been taken by the time the click returns and the single frame adds the second.
    // At a speed of 30, for example, that is 30 / 60 * 2 = 1 unit, with a tolerance of a hundredth
    // of one step.
    EXPECT_NEAR(driven, g.speed * kFrame * 2, g.speed * kFrame * 0.01f) << "two frames at speed";
    // The distance left shrinks by exactly the distance driven only when the motion is on the line
    // to the exit. A sideways part would leave more.
    EXPECT_NEAR(distance(exit, car(1).transform().position()), distance(exit, start) - driven,
                1e-3f)
        << "straight toward the exit";

    finishSwitch();
    EXPECT_FALSE(car(1).activeSelf());
    // Parking means hidden and moved back to the rest position, so the vehicle is not left at the
    // exit.
    EXPECT_LT(distance(car(1).transform().position(), VehicleMenuManager::kRestPosition), 1e-4f);
    ASSERT_TRUE(car(2).activeSelf());
    auto* arrive = car(2).getComponent<ShowroomDriveIn>();
    ASSERT_NE(arrive, nullptr);
    EXPECT_TRUE(arrive->enabled());
    // The drive-in starts when the outgoing vehicle is parked, not when the button is clicked, so
    // it is still under way here. Two seconds later it has ended at the same rest position.
    EXPECT_TRUE(arrive->isDriving());
    runFor(2, kFrame);
    EXPECT_FALSE(arrive->isDriving());
    EXPECT_LT(distance(car(2).transform().position(), VehicleMenuManager::kRestPosition), 1e-4f);
}

TEST_F(GarageTest, AnOutgoingVehicleStartingNearTheExitIsParkedInTheFirstFrame) {
    openOn(3);
    // With the exit only 1.5 units from the vehicle, the step taken within the click is enough to
    // end the switch, so no further frame is run before the checks.
    garage().target->setPosition(car(3).transform().position() + Vec3{1.5f, 0, 0});
    click("loadPreviousCar");
    EXPECT_FALSE(garage().isSwitching());
    EXPECT_FALSE(car(3).activeSelf());
    EXPECT_TRUE(car(2).activeSelf());
}

TEST_F(GarageTest, ABrowseDuringASwitchLeavesTheDepartingVehicleWhereItStands) {
    openOn(1);
    // At 2 units a second the vehicle covers about 3.2 units in the 1.6 s below. That is short of
    // the exit, while the 1.5 s lock has already run out, so a second browse can arrive in the
    // middle of a switch.
    garage().speed = 2;  // a switch longer than the lock
    click("loadNextCar");
    runFor(1.6f, kFrame);
    ASSERT_TRUE(garage().isSwitching());
    const Vec3 stopped = car(1).transform().position();
    // Vehicle 2 is still hidden here, because vehicle 1 has not reached the exit. Its position is
    // kept to show that it moves once it becomes the outgoing one.
    const Vec3 second = car(2).transform().position();
    click("loadNextCar");
    EXPECT_EQ(garage().outgoingCar(), 2) << "the vehicle that never appeared drives out";
    EXPECT_EQ(garage().displayedCar(), 3);
    runFor(0.5f, kFrame);
    // Compared exactly: the second browse drops vehicle 1 from the switch, so it is neither moved
    // further nor hidden.
    EXPECT_EQ(car(1).transform().position(), stopped);
    EXPECT_TRUE(car(1).activeSelf());
    // Half a second at 2 units a second is about 1 unit, well over the 0.5 asked for.
    EXPECT_GT(distance(car(2).transform().position(), second), 0.5f);
}

TEST_F(GarageTest, HidingDuringASwitchParksTheIncomingVehicleAtTheExitAndShowingFinishesIt) {
    openOn(4);
    click("loadNextCar");
    nav().showMenu(M::MAIN_MENU);
    // Hiding the garage does not cancel the switch. The incoming vehicle waits hidden at the exit,
    // and showing the garage makes it visible while the switch is still running.
    EXPECT_FALSE(car(5).activeSelf());
    EXPECT_LT(distance(car(5).transform().position(), garage().target->position()), 1e-4f);
    nav().showMenu(M::VEHICLE_MENU);
    EXPECT_TRUE(car(5).activeSelf());
    EXPECT_TRUE(garage().isSwitching());
    finishSwitch();
    EXPECT_FALSE(garage().isSwitching());
    EXPECT_FALSE(car(4).activeSelf());
    EXPECT_TRUE(car(5).activeSelf());
}

TEST_F(GarageTest, KeysAndShoulderButtonsBrowseExceptUnderAPopup) {
    // The pad must be connected before the rows that press its shoulder buttons.
    scriptedInput().connectGamepad();
    struct Row {
        std::function<void()> input;
        int to;
    };
    const Row rows[] = {{[] { press(Key::Right); }, 3},
                        {[] { press(Key::Left); }, 1},
                        {[] {
                             // The button is only scripted here, so frames are run by hand to let
                             // the garage see it.
                             scriptedInput().press(GamepadButton::RightShoulder);
                             frames(2);
                         },
                         3},
                        {[] {
                             scriptedInput().press(GamepadButton::LeftShoulder);
                             frames(2);
                         },
                         1}};
    for (const Row& r : rows) {
        // Starting from 2 tells the directions apart without wrapping: next gives 3 and previous
        // gives 1.
        openOn(2);
        reopen();
        r.input();
        EXPECT_EQ(record().CurrentSelectedVehicle, r.to);
    }
    openOn(2);
    // Reopening lifts the lock left by the last row, so the pop-up is the only reason for the key
    // to be ignored.
    reopen();
    nav().showSubMenu(SubMenuNames::CAR_UNLOCK_POPUP);
    press(Key::Right);
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
}

TEST_F(GarageTest, BuyingThroughThePopupPaysTheGoldUnlocksAndSaves) {
    record().PlayerGold = 800;
    openOn(2);  // costs 500
    click("openCarUnlockPopup");
    ASSERT_TRUE(shown("CAR_UNLOCK_POPUP"));
    EXPECT_EQ(text("CAR_UNLOCK_POPUP/Panel/requiredCoinsTag/requiredCoins"), "500");
    click("CAR_UNLOCK_POPUP/Panel/Unlock");
    EXPECT_FALSE(shown("CAR_UNLOCK_POPUP"));
    // 800 gold less the price of 500.
    EXPECT_EQ(record().PlayerGold, 300);
    EXPECT_FALSE(record().car(2)->isLocked);
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
    // The controls follow the purchase at once, without the garage being reopened.
    EXPECT_TRUE(shown("UpgradeButton"));
    EXPECT_FALSE(shown("BuyButton"));
    EXPECT_FALSE(shown("carLock"));
    EXPECT_EQ(nav().PlayerGoldText->text, "300");
    // Read back from disk, which shows that the purchase itself saved the gold, the unlock and the
    // selection.
    const PlayerDataSerializeable file = saved();
    EXPECT_EQ(file.PlayerGold, 300);
    EXPECT_FALSE(file.car(2)->isLocked);
    EXPECT_EQ(file.CurrentSelectedVehicle, 2);
}

TEST_F(GarageTest, BarsShowTheStatAndThePreviewOfOneMoreUpgrade) {
    record().car(1)->Speed = 100;
    record().car(1)->Acceleration = 25;
    openOn(1);
    VehicleMenuManager& g = garage();
    // Bar 1 is the present value and bar 0 the value after one more upgrade of 10 percent. Speed
    // is drawn on a scale of 220 and acceleration on one of 50, so a speed of 100 fills 100/220
    // and previews 110/220.
    EXPECT_FLOAT_EQ(g.SpeedBars[1]->fillAmount, 100.0f / 220);
    EXPECT_FLOAT_EQ(g.SpeedBars[0]->fillAmount, 110.0f / 220);
    EXPECT_FLOAT_EQ(g.AccBars[1]->fillAmount, 25.0f / 50);
    record().PlayerCash = 300;
    click("openCarUpGradePopup");
    click("CAR_UPGRADE_POPUP/Panel/upgrade");
    EXPECT_EQ(record().car(1)->Speed, 110);
    EXPECT_FLOAT_EQ(g.SpeedBars[1]->fillAmount, 110.0f / 220);
    // The preview is worked out from the new value: 110 plus 10 percent is 121.
    EXPECT_FLOAT_EQ(g.SpeedBars[0]->fillAmount, 121.0f / 220);
}

TEST_F(GarageTest, FiveUpgradesInSinglePrecisionThenTheVehicleIsFullyUpgraded) {
    // A reference into the live record, so every upgrade shows in it. The cash of 1500 pays for
    // exactly five upgrades at 300.
    PlayerCar& v = *record().car(1);  // 300 cash an upgrade
    v.Speed = 80.3f;
    v.Acceleration = 14.7f;
    v.Control = 0;
    v.N2O = 33.3f;
    record().PlayerCash = 1500;
    float expected[4] = {v.Speed, v.Acceleration, v.Control, v.N2O};
    openOn(1);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("upgrade " + std::to_string(n));
        click("openCarUpGradePopup");
        ASSERT_TRUE(shown("CAR_UPGRADE_POPUP"));
        EXPECT_EQ(text("CAR_UPGRADE_POPUP/Panel/requiredCoinsTag/requiredCoins"), "300");
        click("CAR_UPGRADE_POPUP/Panel/upgrade");
        // Repeats the upgrade with the same operations in the same order, because the checks below
        // are exact. Multiplying by 1.1 could round differently. The first step takes 80.3 to
        // about 88.33, and a stat of 0 stays 0.
        for (float& s : expected) s = s + (s * 10.0f) / 100.0f;
        EXPECT_EQ(v.Speed, expected[0]);
        EXPECT_EQ(v.Acceleration, expected[1]);
        EXPECT_EQ(v.Control, 0.0f);
        EXPECT_EQ(v.N2O, expected[3]);
        EXPECT_EQ(v.UpgradeLevel, n);
        EXPECT_EQ(v.isFullyUpgraded, n == 5);
        EXPECT_EQ(record().PlayerCash, 1500 - 300 * n);
        EXPECT_EQ(shown("UpgradeButton"), n < 5);
        EXPECT_EQ(shown("FullyUpgradedButton"), n == 5);
    }
    // Upgrades compound: 1.1 to the fifth power is 1.61051, so 80.3 ends near 129.32 and not at
    // the 120.45 of five equal steps.
    EXPECT_NEAR(v.Speed, 80.3f * 1.61051f, 1e-3f);
    EXPECT_EQ(text("UpgradePrice"), "300");
    EXPECT_EQ(nav().PlayerCashText->text, "0");
    const PlayerCar file = *saved().car(1);
    EXPECT_EQ(file, v);
}

TEST_F(GarageTest, AnUpgradeShortOfCashOpensTheOutOfCashPopupInCash) {
    record().PlayerCash = 1000;
    record().car(1)->UpgradePrice = 400;
    openOn(1);
    // Two upgrades at 400 leave 200 of the 1000, too little for a third.
    for (int i = 0; i < 2; ++i) {
        click("openCarUpGradePopup");
        click("CAR_UPGRADE_POPUP/Panel/upgrade");
    }
    EXPECT_EQ(record().PlayerCash, 200);
    click("openCarUpGradePopup");
    EXPECT_FALSE(shown("CAR_UPGRADE_POPUP"));
    ASSERT_TRUE(shown("OUT_OF_CASH"));
    EXPECT_EQ(text("OUT_OF_CASH/Panel/totalCoinsRow/totalCoins"), "200");
    // The amount required is the shortfall, 400 - 200 = 200, and not the full price.
    EXPECT_EQ(text("OUT_OF_CASH/Panel/requiredCoinsRow/requiredCoins"), "200");
    EXPECT_EQ(record().car(1)->UpgradeLevel, 2);
}

TEST_F(GarageTest, TheOffRoadLotBrowsesItsOwnVehiclesWithItsOwnLocks) {
    openOn(3);
    // Cut to three vehicles so that wrapping has to follow the lot's own list and not the five of
    // the main garage.
    lot().GarageCars.resize(3);
    click("showOffRoadView");
    ASSERT_TRUE(shown("OffRoadShowroom"));
    EXPECT_FALSE(shown("Showroom"));
    EXPECT_EQ(lot().vehicleCount(), 3);

    click("OffRoadShowroom/loadNextCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 1) << "next from the last wraps to the first";
    runFor(0.2f, kFrame);
    click("OffRoadShowroom/loadNextCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 1) << "0.2 s after a next is still locked";
    // 0.2 s was refused and about 0.3 s is accepted, which puts the lock after a next between the
    // two.
    runFor(0.1f, kFrame);
    click("OffRoadShowroom/loadPreviousCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 3) << "previous from the first wraps to the last";
    runFor(0.15f, kFrame);
    click("OffRoadShowroom/loadPreviousCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 3);
    // The lock after a previous is shorter: 0.15 s is refused and about 0.25 s accepted.
    runFor(0.1f, kFrame);
    click("OffRoadShowroom/loadPreviousCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
    // The lot swaps its models at once, with no drive-out: index 1 is vehicle 2 and index 2 is
    // vehicle 3.
    EXPECT_TRUE(lot().GarageCars[1]->activeSelf());
    EXPECT_FALSE(lot().GarageCars[2]->activeSelf());

    // Showing the lot again does not unlock browsing.
    click("OffRoadShowroom/showShowroomView");
    click("showOffRoadView");
    EXPECT_FALSE(lot().acceptsBrowsing());
}

TEST_F(GarageTest, EachOffRoadBrowseLiftsTheIncomingVehicleFromWhereItStood) {
    openOn(1);
    click("showOffRoadView");
    runFor(0.3f, kFrame);
    for (int i = 0; i < 2; ++i) {
        GameObject& next = *lot().GarageCars[1];
        // Raised a little in each round, so that a lift to a fixed height would fail the check.
        // The lift has to be 0.2 above wherever the vehicle stands.
        next.transform().setPosition(next.transform().position() + Vec3{0, 0.05f, 0});
        const float before = next.transform().position().y;
        // Called directly, so the height is read straight after the lift with no frame run by the
        // test in between.
        lot().loadNextCar();
        EXPECT_FLOAT_EQ(next.transform().position().y, before + 0.2f);
        runFor(0.3f, kFrame);
        // Goes back to vehicle 1 so that vehicle 2 is the incoming one again. The waits of 0.3 s
        // outlast the lot's locks.
        lot().loadPreviousCar();
        runFor(0.3f, kFrame);
    }
}

TEST_F(GarageTest, TheOffRoadLotShowsBuyAndLockForLockedVehiclesOnly) {
    record().car(3)->isLocked = false;
    // Vehicle 3 covers the unlocked and fully upgraded case, which must not bring the buy button
    // back.
    record().car(3)->isFullyUpgraded = true;
    struct Row {
        int vehicle;
        bool locked;
    };
    for (Row r : {Row{1, false}, Row{2, true}, Row{3, false}}) {
        openOn(r.vehicle);
        click("showOffRoadView");
        SCOPED_TRACE(r.vehicle);
        EXPECT_EQ(shown("OffRoadShowroom/BuyButton"), r.locked);
        EXPECT_EQ(shown("OffRoadShowroom/carLock"), r.locked);
        // The price is filled in even when the button around it is hidden.
        EXPECT_EQ(text("OffRoadShowroom/BuyButton/openCarUnlockPopup/BuyPriceTag/BuyPrice"),
                  std::to_string(record().car(r.vehicle)->UnlockPrice));
        click("OffRoadShowroom/showShowroomView");
    }
    // Bought from the lot: its own controls follow.
    record().PlayerGold = 600;
    openOn(2);
    click("showOffRoadView");
    click("OffRoadShowroom/BuyButton/openCarUnlockPopup");
    click("CAR_UNLOCK_POPUP/Panel/Unlock");
    EXPECT_EQ(record().PlayerGold, 100);
    EXPECT_FALSE(shown("OffRoadShowroom/BuyButton"));
    EXPECT_FALSE(record().car(2)->isLocked);
}

TEST_F(GarageTest, TheOrbitCameraRunsOnlyWhileTheLotIsShownAndTheLotWorksWithoutOne) {
    openOn(1);
    OrbitCamera* orbit = lot().garageOrbitCamera;
    ASSERT_NE(orbit, nullptr);
    click("showOffRoadView");
    EXPECT_TRUE(orbit->enabled());
    click("OffRoadShowroom/showShowroomView");
    EXPECT_FALSE(orbit->enabled());

    // Without a camera, showing the lot, browsing it and leaving it must all still work.
    lot().garageOrbitCamera = nullptr;
    click("showOffRoadView");
    click("OffRoadShowroom/loadNextCar");
    EXPECT_EQ(record().CurrentSelectedVehicle, 2);
    click("OffRoadShowroom/showShowroomView");
    EXPECT_TRUE(shown("Showroom"));
}

}  // namespace
