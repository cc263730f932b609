// Forgets everything the game keeps for a whole run (the progress-record owner, the menus'
// navigator, the ad facade, result routes, the ad network and the volume), between tests.
#pragma once

#include "ads/AdsManager.h"
#include "ads/RewardRoutes.h"
#include "menus/MainMenuManager.h"
#include "platform/ads/house_network.h"
#include "platform/ads/mediation.h"
#include "platform/core/audio_listener.h"
#include "platform/core/time.h"
#include "state/PlayerDataController.h"

namespace testing_support {

inline void resetRunServices() {
    PlayerDataController::resetForTest();
    MainMenuManager::resetForTest();
    AdsManager::resetForTest();
    RewardRoutes::resetForTest();
    engine::ads::MediationService::resetForTest();
    engine::ads::HouseAdNetwork::resetForTest();
    engine::AudioListener::resetForTest();
    engine::Time::setTimeScale(1);
}

}  // namespace testing_support
