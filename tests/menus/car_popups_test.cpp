// The garage's pop-ups: what the unlock and upgrade offers ask, and what the out-of-cash pop-up
// says is short, for a vehicle, an upgrade and a track set.
#include <gtest/gtest.h>

#include "menus/OutOfCashMenu.h"
#include "support/menu_fixture.h"

using namespace engine;
using P = SubMenuNames;

namespace {

class CarPopupsTest : public testing_support::MenuTest {
  protected:
    // The order matters: the navigator is asked for the garage only after the scene that holds the
    // menus has been opened.
    void SetUp() override {
        MenuTest::SetUp();
        openMenuScene();
        nav().showMenu(MenuNames::VEHICLE_MENU);
    }
    // A missing object or label yields a text with the path in it, so a comparison fails with a
    // readable reason instead of a null access.
    static std::string text(const std::string& path) {
        GameObject* o = ScriptRunner::findObject(path);
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l ? l->text : "<no label " + path + ">";
    }
    static std::string icon(const std::string& row) {
        GameObject* o = ScriptRunner::findObject("OUT_OF_CASH/Panel/" + row + "/Icon");
        auto* img = o ? o->getComponent<ui::Image>() : nullptr;
        return img ? img->picture.name : "<no icon>";
    }
};

TEST_F(CarPopupsTest, TheOffersAskTheUnlockPriceInGoldAndTheUpgradePriceInCash) {
    // Both prices sit on the selected vehicle and differ, so a pop-up that read the other price or
    // another vehicle's would fail.
    record().CurrentSelectedVehicle = 3;
    record().car(3)->UnlockPrice = 1234;
    record().car(3)->UpgradePrice = 567;
    nav().showSubMenu(P::CAR_UNLOCK_POPUP);
    EXPECT_EQ(text("CAR_UNLOCK_POPUP/Panel/requiredCoinsTag/requiredCoins"), "1234");
    nav().showSubMenu(P::CAR_UPGRADE_POPUP);
    EXPECT_EQ(text("CAR_UPGRADE_POPUP/Panel/requiredCoinsTag/requiredCoins"), "567");
}

TEST_F(CarPopupsTest, OutOfCashShowsWhatIsShortInTheCurrencyItIsAbout) {
    // Each row's function sets the record and then opens the pop-up its own way; the amounts are
    // texts because they are compared with labels. The missing sum is price less holding, as in
    // 700 - 250 = 450.
    struct Row {
        const char* what;
        std::function<void()> open;
        const char* missing;
        const char* held;
        const char* currency;
    };
    const Row rows[] = {
        {"a vehicle of 700 with 250 gold",
         [] {
             record().CurrentSelectedVehicle = 2;
             record().car(2)->UnlockPrice = 700;
             record().PlayerGold = 250;
             nav().openCarUnlockPopup();
         },
         "450", "250", "coin"},
        {"an upgrade of 400 with 150 cash",
         [] {
             record().CurrentSelectedVehicle = 1;
             record().car(1)->UpgradePrice = 400;
             record().PlayerCash = 150;
             // The gold would cover the 400 many times over, so the pop-up appears only if the
             // upgrade is weighed against cash: 400 - 150 = 250.
             record().PlayerGold = 9000;
             OutOfCashMenu::isCarBuy = true;
             nav().openCarUpGradePopup();
         },
         "250", "150", "cash"},
        {"a track set of 800 with 300 gold",
         [] {
             record().CurrentEnvironment = 2;
             record().environment(2)->UnlockPrice = 800;
             record().PlayerGold = 300;
             // This row shows the pop-up directly, without the garage's own opener, so the flag
             // has to be set by hand for it to speak of the track set.
             OutOfCashMenu::isCarBuy = false;
             nav().showSubMenu(P::OUT_OF_CASH);
         },
         "500", "300", "coin"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Every row ends in the same pop-up, so the last one is closed first; otherwise the check
        // below could pass on a leftover.
        nav().CloseSubMenu();
        r.open();
        ASSERT_TRUE(shown("OUT_OF_CASH"));
        EXPECT_EQ(text("OUT_OF_CASH/Panel/requiredCoinsRow/requiredCoins"), r.missing);
        EXPECT_EQ(text("OUT_OF_CASH/Panel/totalCoinsRow/totalCoins"), r.held);
        EXPECT_EQ(icon("requiredCoinsRow"), r.currency);
        EXPECT_EQ(icon("totalCoinsRow"), r.currency);
    }
}

}  // namespace
