/*
 * Adds up physics steps while a run is on and shows the time left on a timed mission in LEVEL
 * mode, or else the time driven. When the time left runs out, the outcome flags are set before
 * GameOver is called: a survival mission is won, any other is lost. The star grade uses the same
 * driven time and the level's limit.
 */
#include "race/Timer.h"

#include <cmath>
#include <cstdio>

#include "platform/core/time.h"
#include "race/HudMenuManager.h"
#include "race/Level.h"
#include "race/LevelsManager.h"
#include "state/MConstants.h"

namespace {
const Level* level() {
    return LevelsManager::instance ? LevelsManager::instance->currentLevel() : nullptr;
}
}  // namespace

std::string Timer::clockText(float seconds) {
    // Both parts drop their fraction: 125.9 seconds gives 2 and 5, shown as "02 : 05".
    int minutes = static_cast<int>(seconds / 60);
    int secs = static_cast<int>(std::fmod(seconds, 60.0f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d : %02d", minutes, secs);
    return buf;
}

int Timer::starsFor(float limit, float driven) {
    // The percentage of the limit left over: with a limit of 60, driving 40 leaves 33.3 for three
    // stars, and driving 50 leaves 16.7 for two.
    float left = (limit - driven) / limit * 100;
    if (left >= 30) return 3;
    if (left >= 15) return 2;
    return 1;  // also when the share is not a number (a limit of 0)
}

void Timer::onDestroy() {
    // Another timer may have taken Instance since, so only this one's own entry is cleared.
    if (Instance == this) Instance = nullptr;
}

void Timer::onStart() {
    MConstants::isTimeOver = false;
    time = engine::Time::deltaTime();
    const Level* l = level();
    tempTime = (l ? l->time : 0) - time;
    show();
}

void Timer::show() {
    if (timerLabel) timerLabel->text = clockText(tempTime);
}

void Timer::onFixedUpdate() {
    if (!LevelsManager::instance || MConstants::isGameOver || !MConstants::isGameStarted) return;
    time += engine::Time::fixedDeltaTime();
    const Level* l = level();
    if (l && l->isTimedMission && MConstants::CurrentGameMode == MConstants::GAME_MODES::LEVEL) {
        tempTime = l->time - time;
        if (tempTime <= 0) {
            // Steps rarely land exactly on the limit; the clamp makes the clock end on zero
            // instead of a negative time.
            tempTime = 0;
            if (l->isSurvivalMission) {
                MConstants::isPlayerWin = true;
            } else {
                MConstants::isPlayerWin = false;
                MConstants::isTimeOver = true;
            }
            show();
            if (HudMenuManager::instance) HudMenuManager::instance->GameOver();
            return;
        }
    } else {
        tempTime = time;
    }
    show();
}

void Timer::resetTime() {
    MConstants::isTimeOver = false;
    time = 0;
}

int Timer::getStars() const {
    const Level* l = level();
    return starsFor(l ? l->time : 0, time);
}
