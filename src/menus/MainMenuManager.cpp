/*
 * Moves the player between full-screen menus and pop-ups and keeps the money, rank and promotion
 * displays current. Showing the scene starts the stack afresh at the main menu, then may add the
 * garage and the rank-up pop-up on top. Forward moves go through showMenu, which pushes onto
 * menusStack; the back key pops it, after a key capture, the rate-us dialog and an open pop-up
 * have had their turn. Handlers that need the player's data get it through record(), which is null
 * while no PlayerDataController exists.
 */
#include "menus/MainMenuManager.h"

#include <algorithm>
#include <string>

#include "ads/RewardRoutes.h"
#include "menus/DesktopSettings.h"
#include "menus/LevelUpMenuManager.h"
#include "menus/OutOfCashMenu.h"
#include "menus/SettingMenuManger.h"
#include "platform/ads/mediation.h"
#include "platform/core/app.h"
#include "platform/core/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/input/input.h"
#include "promo/PromoDataController.h"
#include "promo/PromoOffer.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using engine::GameObject;
using engine::ads::MediationService;

namespace {

PlayerDataSerializeable* record() {
    return PlayerDataController::Instance ? &PlayerDataController::Instance->playerData : nullptr;
}

template <class E>
engine::GameObject* at(const std::vector<engine::GameObject*>& list, E value) {
    // A negative value turns into a huge index here, so the one bounds test covers both ends.
    // Callers treat null as a menu the scene does not have.
    auto i = static_cast<size_t>(value);
    return i < list.size() ? list[i] : nullptr;
}

}  // namespace

void MainMenuManager::onCreate() {
    Instance = this;
    MediationService::get().hideBanner();
    // Both routes capture this, so onDestroy has to remove them before the object goes away.
    RewardRoutes routes;
    routes.freeGold = [this] { showSubMenu(SubMenuNames::CONGRATS_POPUP); };
    routes.noVideo = [this] { showSubMenu(SubMenuNames::NO_VIDEO_POPUP); };
    RewardRoutes::add(*this, std::move(routes));
}

void MainMenuManager::onDestroy() {
    RewardRoutes::remove(*this);
    // Another navigator may have registered itself since; its pointer must survive this one's end.
    if (Instance == this) Instance = nullptr;
}

void MainMenuManager::onShow() {
    RefreshData();
    // Cleared before showMenu pushes the main menu, so the main menu is the bottom entry. If the
    // garage follows, the stack is main, vehicle, and the back key leads from the garage to the
    // main menu.
    menusStack.clear();
    showMenu(MenuNames::MAIN_MENU);
    PlayerDataSerializeable* r = record();
    // Without a record the sound is off.
    engine::AudioListener::setVolume(r && r->isSoundOn ? 1.0f : 0.0f);
    if (isGoToGrage) {
        isGoToGrage = false;
        showMenu(MenuNames::VEHICLE_MENU);
    }
    // Experience earns ranks: the rank-up pop-up is offered until its reward is collected.
    if (r && LevelUpMenuManager::isRankEarned(*r)) isRankUp = true;
    if (rateUsMenu) rateUsMenu->setActive(false);
    refreshPromoData();
    // Comes last so that the pop-up opens over whichever menu was chosen above. The flag is static
    // and is cleared first, or the next showing would offer the pop-up again without a rank
    // earned.
    if (isRankUp) {
        isRankUp = false;
        showSubMenu(SubMenuNames::LEVEL_UP);
    }
}

void MainMenuManager::onUpdate() {
    // backKeyTaken can close the rate-us dialog, so it must run only after the Escape test; the
    // short-circuit sees to that.
    if (!engine::Input::getKeyDown(engine::Key::Escape) || backKeyTaken()) return;
    handleBackMenu();
}

bool MainMenuManager::backKeyTaken() {
    // A key button of the settings waits for a key: Escape cancels that, nothing more.
    if (GameObject* o = at(subMenusList, SubMenuNames::SETTING_MENU); o && o->activeInHierarchy())
        if (auto* settings = o->getComponent<SettingMenuManger>();
            settings && settings->capturingKey())
            return true;
    // The rate-us dialog closes first.
    if (rateUsMenu && rateUsMenu->activeSelf()) {
        rateUsMenu->setActive(false);
        return true;
    }
    return false;
}

void MainMenuManager::setMenuVisible(MenuNames menu, bool visible) {
    if (engine::GameObject* o = at(menusList, menu)) o->setActive(visible);
}

void MainMenuManager::setSubMenuVisible(SubMenuNames menu, bool visible) {
    if (engine::GameObject* o = at(subMenusList, menu)) o->setActive(visible);
}

void MainMenuManager::showMenu(MenuNames menuName) {
    previousMenuName = currentMenuName;
    // Hiding comes before showing: when the requested menu is already the current one, the reverse
    // order would leave it hidden.
    setMenuVisible(currentMenuName, false);
    setMenuVisible(menuName, true);
    menusStack.push_back(menuName);
    currentMenuName = menuName;
    if (backButton) backButton->setActive(menuName != MenuNames::MAIN_MENU);
}

void MainMenuManager::showSubMenu(SubMenuNames menuName) {
    // Hides the whole list rather than just currentSubMenu, which keeps at most one pop-up open.
    // The menu below stays active and the stack is not touched.
    for (engine::GameObject* o : subMenusList)
        if (o) o->setActive(false);
    currentSubMenu = menuName;
    isSubMenuVisible = true;
    setSubMenuVisible(menuName, true);
}

void MainMenuManager::CloseSubMenu() {
    isSubMenuVisible = false;
    setSubMenuVisible(currentSubMenu, false);
}

void MainMenuManager::handleBackMenu() {
    // A pop-up uses up the key press and leaves the stack as it is.
    if (isSubMenuVisible) {
        CloseSubMenu();
        return;
    }
    // Steps back without showMenu, which would push the previous menu again. From main, vehicle,
    // mode the stack becomes main, vehicle and the garage is shown; with a single entry left there
    // is nowhere to return to and the application quits.
    if (menusStack.size() > 1) {
        MenuNames top = menusStack.back();
        MenuNames previous = menusStack[menusStack.size() - 2];
        menusStack.pop_back();
        currentMenuName = previous;
        previousMenuName = previous;
        setMenuVisible(top, false);
        setMenuVisible(previous, true);
        if (backButton) backButton->setActive(currentMenuName != MenuNames::MAIN_MENU);
        return;
    }
    engine::Application::quit();
}

void MainMenuManager::RefreshData() {
    PlayerDataSerializeable* r = record();
    if (!r) return;
    if (PlayerGoldText) PlayerGoldText->text = std::to_string(r->PlayerGold);
    if (PlayerCashText) PlayerCashText->text = std::to_string(r->PlayerCash);
    if (PlayerRankText) PlayerRankText->text = std::to_string(r->Rank);
    // Only hides the icon; a record without the mark leaves it as it is.
    if (r->isPromoClicked && promoIcon) promoIcon->setActive(false);
}

void MainMenuManager::StartMenuDrive() {
    MediationService::get().showInterstitial();
    showMenu(MenuNames::VEHICLE_MENU);
}

void MainMenuManager::openGameModesMenu() {
    PlayerDataSerializeable* r = record();
    PlayerCar* car = r ? r->selectedCar() : nullptr;
    // No record or no selected car: the press does nothing.
    if (!car) return;
    if (car->isLocked)
        openCarUnlockPopup();
    else
        showMenu(MenuNames::MODE_SELCT_MENU);
}

void MainMenuManager::openCarUnlockPopup() {
    PlayerDataSerializeable* r = record();
    PlayerCar* car = r ? r->selectedCar() : nullptr;
    if (!car) return;
    // A balance equal to the price is enough. With a price of 500, 500 gold opens the unlock
    // pop-up and 499 the out-of-cash one.
    if (r->PlayerGold >= car->UnlockPrice) {
        showSubMenu(SubMenuNames::CAR_UNLOCK_POPUP);
    } else {
        // Set before the pop-up is shown, because its onShow reads the flag to pick the price.
        OutOfCashMenu::isCarBuy = true;
        showSubMenu(SubMenuNames::OUT_OF_CASH);
    }
}

void MainMenuManager::openCarUpGradePopup() {
    PlayerDataSerializeable* r = record();
    PlayerCar* car = r ? r->selectedCar() : nullptr;
    if (!car) return;
    if (r->PlayerCash < car->UpgradePrice) {
        // The pop-up shows the cash figures of the upgrade; isCarBuy keeps its value.
        OutOfCashMenu::isCarUpgrade = true;
        showSubMenu(SubMenuNames::OUT_OF_CASH);
    } else
        showSubMenu(SubMenuNames::CAR_UPGRADE_POPUP);
}

void MainMenuManager::BackToStartMenu() {
    showMenu(MenuNames::MAIN_MENU);
}

void MainMenuManager::openSettings() {
    showSubMenu(SubMenuNames::SETTING_MENU);
}

void MainMenuManager::AdGold() {
    showSubMenu(SubMenuNames::FREE_GOLD_POPUP);
}

void MainMenuManager::RateUs() {
    if (rateUsMenu) {
        rateUsMenu->setActive(true);
        return;
    }
    engine::Application::openURL(MConstants::RATE_US);
}

void MainMenuManager::MoreGames() {
    engine::Application::openURL(engine::Settings::getString("more_games_url"));
}

void MainMenuManager::FB() {
    engine::Application::openURL(engine::Settings::getString("social_url"));
}

void MainMenuManager::ShowLeaderBoard() {}

void MainMenuManager::ToggleSound(bool isOn) {
    engine::AudioListener::setVolume(isOn ? 1.0f : 0.0f);
}

void MainMenuManager::ChangeController(int index) {
    // Clamped before the cast, so an index outside the schemes picks the nearest one. This sets
    // the desktop setting only; the record's SelectedControl is written by the settings pop-up.
    DesktopSettings::setControlScheme(
        static_cast<ControlScheme>(std::clamp(index, 0, kControlSchemeCount - 1)));
}

void MainMenuManager::OpenExchange() {
    engine::SceneManager::loadScene("Information");
}

void MainMenuManager::refreshPromoData() {
    // Emptied first, so that a missing controller or a promotion already seen leaves nothing on
    // offer.
    promo.reset();
    PlayerDataSerializeable* r = record();
    // A record that says the promotion was seen keeps the icon hidden.
    if (PromoDataController::Instance && !(r && r->isPromoClicked))
        promo = promo::draw(PromoDataController::Instance->playerData);
    promo::show(promoImage, promoSpriteList, promo);
    if (promoIcon && !promo) promoIcon->setActive(false);
}

void MainMenuManager::PromoteGame() {
    // A press with nothing offered does nothing.
    if (!promo) return;
    // Must come before the redraw, which resets promo.
    promo::open(*promo);
    refreshPromoData();
}
