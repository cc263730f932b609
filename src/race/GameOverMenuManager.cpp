#include "race/GameOverMenuManager.h"

#include <cmath>
#include <cstdlib>

#include "platform/ads/mediation.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "race/HudMenuManager.h"
#include "race/LevelsManager.h"
#include "race/ReviveMenuManager.h"
#include "race/Timer.h"
#include "rewards/InformationController.h"
#include "state/MConstants.h"
#include "state/PlayerDataController.h"

using namespace engine;

namespace {

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

/// Loads the level scene of the record's environment (1 to 3); nothing for any other number.
void loadEnvironment() {
    if (!PlayerDataController::Instance) return;
    if (const std::string* scene = MConstants::environmentScene(
            PlayerDataController::Instance->playerData.CurrentEnvironment))
        SceneManager::loadScene(*scene);
}

/// A whole number padded to `digits` digits, as .NET's custom pattern "0", "00" or "000" does.
std::string padded(double value, int digits) {
    long long v = std::llround(value);
    std::string s = std::to_string(std::llabs(v));
    while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
    return v < 0 ? "-" + s : s;
}

}  // namespace

GameOverMenuManager::GameOverMenuManager() {
    defineOperation("setStars", [this] { setStars(); });
}

void GameOverMenuManager::onShow() {
    starsCount = 0;
    int cash = Random::range(500, 1000);
    int gold = Random::range(100, 150);
    int xp = Random::range(200, 300);
    bool win = MConstants::isPlayerWin;
    if (win) {
        show(FailUI, false);
        show(WinUI, true);
        gold = Random::range(100, 150);
        InformationController::RewardPoint(30);
    } else {
        show(FailUI, true);
        show(WinUI, false);
        gold =
            MConstants::CurrentGameMode == MConstants::GAME_MODES::FREE ? Random::range(20, 50) : 0;
    }
    if (goldReward) goldReward->text = std::to_string(gold);
    if (freeMode) freeMode->text = std::to_string(gold);

    if (!PlayerDataController::Instance) return;
    PlayerDataSerializeable& r = PlayerDataController::Instance->playerData;
    int stars = Timer::Instance ? Timer::Instance->getStars() : 1;
    size_t slot = static_cast<size_t>(r.currentSelectLevel - 1);
    // Only a won run earns stars: a lost one would otherwise record the grade of the little
    // time it lasted (a fall after two seconds would count as three stars).
    if (win && slot < r.StarsList.size() && r.StarsList[slot] < stars) r.StarsList[slot] = stars;
    shownLevel = r.currentSelectLevel;
    invoke("setStars", 1);

    // The newest level opens the next one when won, or offers a skip when lost, as long as
    // there is a next one: the record never points past the last level.
    const bool newest = MConstants::CurrentLevelNumber == r.LastUnlockedLevel;
    const bool hasNext = MConstants::CurrentLevelNumber < lastLevel();
    if (newest && hasNext && win) {
        ++r.LastUnlockedLevel;
        ++r.currentSelectLevel;
        if (!r.isRateUSDone && r.currentSelectLevel % 3 == 0) show(RateUsUI, true);
    }
    show(nextLevelButton, hasNext);
    show(skipButton, r.PlayerGold >= 500 && !win && newest && hasNext);
    r.PlayerGold += gold;
    r.PlayerCash += cash;
    r.xpoints += xp;
    PlayerDataController::Instance->Save();
    log::info("Results: " + std::string(win ? "won" : "lost") + ", gold +" + std::to_string(gold) +
              ", cash +" + std::to_string(cash) + ", experience +" + std::to_string(xp) +
              ", stars " + std::to_string(win ? stars : 0));
}

void GameOverMenuManager::setStars() {
    if (starsCount >= static_cast<int>(starsList.size()) || !PlayerDataController::Instance) return;
    int best = PlayerDataController::Instance->playerData.starsOf(shownLevel);
    if (ui::Image* img = starsList[static_cast<size_t>(starsCount)];
        img && starsSpriteList.size() >= 2)
        img->picture = starsSpriteList[starsCount < best ? 0 : 1];
    ++starsCount;
    invoke("setStars", 0.5f);
}

int GameOverMenuManager::lastLevel() const {
    if (!numberedLevels || !LevelsManager::instance) return 0;
    return static_cast<int>(LevelsManager::instance->Levels.size());
}

void GameOverMenuManager::Retry() {
    if (HudMenuManager::instance) show(HudMenuManager::instance->loading, true);
    if (retryReplaysScene) {
        replayActiveScene();
        return;
    }
    // The level played is the one played again, and graded: a win that opened the next level
    // moved the selection on to it.
    if (PlayerDataController::Instance && numberedLevels &&
        MConstants::CurrentGameMode == MConstants::GAME_MODES::LEVEL)
        PlayerDataController::Instance->playerData.currentSelectLevel =
            MConstants::CurrentLevelNumber;
    loadEnvironment();
    ads::MediationService::get().showInterstitial();
}

void GameOverMenuManager::NextLevel() {
    // Past the last level of the scene there is nothing to play: the last one is played again.
    bool hasNext = MConstants::CurrentLevelNumber < lastLevel();
    if (PlayerDataController::Instance && hasNext &&
        MConstants::CurrentLevelNumber <
            PlayerDataController::Instance->playerData.LastUnlockedLevel) {
        ++MConstants::CurrentLevelNumber;
        // The level played next is the selected one, as the level list makes it: its results
        // record their stars for it, not for the level before.
        PlayerDataSerializeable& r = PlayerDataController::Instance->playerData;
        r.currentSelectLevel = MConstants::CurrentLevelNumber;
    }
    Retry();
}

void GameOverMenuManager::Continue() {
    if (HudMenuManager::instance) show(HudMenuManager::instance->loading, true);
    MConstants::isGoToGrage = true;
    SceneManager::loadScene("UIScene");
    ads::MediationService::get().showInterstitial();
}

void GameOverMenuManager::skipButtonClick() {
    show(SkipUI, true);
}
void GameOverMenuManager::skipLevelNoClick() {
    show(SkipUI, false);
}

void GameOverMenuManager::skipLevelYesClick() {
    show(SkipUI, false);
    if (!PlayerDataController::Instance) return;
    PlayerDataSerializeable& r = PlayerDataController::Instance->playerData;
    // The gold buys the next level: with none to open (an older level, or the last one) the
    // skip is not offered, and costs nothing.
    if (MConstants::CurrentLevelNumber != r.LastUnlockedLevel ||
        MConstants::CurrentLevelNumber >= lastLevel())
        return;
    r.PlayerGold -= 500;
    ++r.LastUnlockedLevel;
    ++r.currentSelectLevel;
    // Saved with the unlock: the gold paid must never be saved without the level it bought.
    PlayerDataController::Instance->Save();
    MConstants::CurrentLevelNumber = r.currentSelectLevel;
    Retry();
}

void GameOverMenuManager::closeRateUs() {
    show(RateUsUI, false);
}

void GameOverMenuManager::RateUSURL() {
    show(RateUsUI, false);
    if (PlayerDataController::Instance)
        PlayerDataController::Instance->playerData.isRateUSDone = true;
    Application::openURL(MConstants::RATE_US);
}

void GameOverMenuManager::NeverShoRateUS() {
    show(RateUsUI, false);
    if (PlayerDataController::Instance)
        PlayerDataController::Instance->playerData.isRateUSDone = true;
}

std::string GameOverMenuManager::FloatToTime(float toConvert, const std::string* format) {
    if (!format) return "error";
    double t = toConvert;
    double secs = std::fmod(std::floor(t), 60.0);
    double mins = std::floor(t / 60);
    auto frac = [&](double scale) { return std::floor(std::fmod(t * scale, scale)); };
    const std::string& f = *format;
    if (f == "00.0") return padded(secs, 2) + ":" + padded(frac(10), 1);
    if (f == "#0.0") return padded(secs, 1) + ":" + padded(frac(10), 1);
    if (f == "00.00") return padded(secs, 2) + ":" + padded(frac(100), 2);
    if (f == "00.000") return padded(secs, 2) + ":" + padded(frac(1000), 3);
    if (f == "#00.000") return padded(secs, 2) + ":" + padded(frac(1000), 3);
    if (f == "#0:00") return padded(mins, 1) + ":" + padded(secs, 2);
    if (f == "#00:00") return padded(mins, 2) + ":" + padded(secs, 2);
    if (f == "0:00.0") return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(10), 1);
    if (f == "#0:00.0") return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(10), 1);
    if (f == "0:00.00") return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(100), 2);
    if (f == "#0:00.00")
        return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(100), 2);
    if (f == "0:00.000")
        return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(1000), 3);
    if (f == "#0:00.000")
        return padded(mins, 1) + ":" + padded(secs, 2) + "." + padded(frac(1000), 3);
    return "error";
}
