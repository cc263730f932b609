#include "ads/AdsManager.h"

#include <memory>
#include <optional>

#include "ads/RewardRoutes.h"
#include "platform/ads/mediation.h"
#include "platform/ads/sdk.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "state/PlayerDataController.h"

using engine::ads::MediationService;

namespace {

/// The rewarded video of a flagged request, from ShowRewardedAdd to its result.
struct RewardedRequest {
    uint64_t id = 0;
    std::shared_ptr<engine::ads::RewardedVideoAd> video;
    bool earned = false;
    /// The screen the flags pointed at when the request was made (0 for none).
    engine::ObjectId askedBy = 0;
};

std::optional<RewardedRequest>& pending() {
    static std::optional<RewardedRequest> p;
    return p;
}

uint64_t nextRequestId = 1;

/// The screen the routing would call for a success, given the flags now: with neither flag,
/// the menu that pays free gold, when one is open.
engine::ObjectId flaggedScreen() {
    if (AdsManager::isUnLockLevel) return RewardRoutes::owner(RewardRoute::UnlockLevel);
    if (AdsManager::isRevive) return RewardRoutes::owner(RewardRoute::Revive);
    return RewardRoutes::owner(RewardRoute::FreeGold);
}

/// `noVideo`: the video could not be loaded at all (as opposed to closed early).
void finishRewarded(uint64_t id, bool watched, bool noVideo = false) {
    auto& p = pending();
    if (!p || p->id != id) return;
    RewardedRequest r = std::move(*p);
    p.reset();
    r.video->destroy();
    // The flow that asked must still be there: the same screen behind the same flags.
    if (!r.askedBy || flaggedScreen() != r.askedBy) {
        engine::log::info("Rewarded advert result dropped: the screen that asked for it is gone");
        return;
    }
    // In the menus (a level unlock, free gold) the player is told that no video came.
    if (noVideo && !AdsManager::isRevive && RewardRoutes::owner(RewardRoute::NoVideo))
        RewardRoutes::run(RewardRoute::NoVideo);
    if (AdsManager::instance) AdsManager::instance->admobRewardedAdCallBack(watched);
}

void showRewardedVideo() {
    using namespace engine::ads;
    if (pending()) {
        engine::log::info("A rewarded video is already on its way");
        return;
    }
    uint64_t id = nextRequestId++;
    auto video = RewardedVideoAd::create();
    pending() = RewardedRequest{id, video, false, flaggedScreen()};
    video->onAdLoaded.add([id](const Ad&, const AdEventArgs&) {
        if (pending() && pending()->id == id) pending()->video->show();
    });
    video->onAdFailedToLoad.add([id](const Ad&, const AdFailedToLoadEventArgs& e) {
        engine::log::info("Rewarded video failed to load: " + e.message);
        finishRewarded(id, false, /*noVideo=*/true);
    });
    video->onAdRewarded.add([id](const Ad&, const Reward&) {
        if (pending() && pending()->id == id) pending()->earned = true;
    });
    video->onAdClosed.add([id](const Ad&, const AdEventArgs&) {
        finishRewarded(id, pending() && pending()->id == id && pending()->earned);
    });
    video->loadAd(AdRequest::Builder().build(), engine::Settings::getString("admob_rewarded_id"));
}

}  // namespace

void AdsManager::onCreate() {
    if (instance && instance != this && engine::isAlive(instance->objectId())) {
        // The menu scene was loaded again: the facade of this run already exists.
        gameObject().destroy();
        return;
    }
    engine::log::info("Init Ads");
    MediationService& service = MediationService::get();
    service.setConsent(true);
    service.initialize();
    instance = this;
}

void AdsManager::onStart() {
    engine::dontDestroyOnLoad(gameObject());
}

void AdsManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void AdsManager::RequestInterstitial() {}

void AdsManager::RequestBanner() {}

void AdsManager::ShowRewardedAdd() {
    engine::log::info("Go here");
    // Free gold is asked for with neither flag, from the menus, where the free-gold route is
    // open; the race's plain callers (pause, restart) only want an interstitial.
    if (isUnLockLevel || isRevive || RewardRoutes::owner(RewardRoute::FreeGold)) {
        showRewardedVideo();
        return;
    }
    MediationService::get().showInterstitial();
}

bool AdsManager::isAdReady() {
    return MediationService::get().isInterstitialAvailable();
}

void AdsManager::showChartBoostInterstial() {
    PlayerDataController* controller = PlayerDataController::Instance;
    if (!controller) return;
    if (controller->playerData.isNotFirstTime) {
        MediationService::get().showInterstitial();
        return;
    }
    controller->playerData.isNotFirstTime = true;
    controller->Save();
}

void AdsManager::admobRewardedAdCallBack(bool isSucces) {
    if (isSucces) {
        if (isUnLockLevel) {
            RewardRoutes::run(RewardRoute::UnlockLevel);
            return;
        }
        if (isRevive) {
            RewardRoutes::run(RewardRoute::Revive);
            return;
        }
        RewardRoutes::run(RewardRoute::FreeGold);
        return;
    }
    if (isRevive) RewardRoutes::run(RewardRoute::ReviveFailed);
}

void AdsManager::CompleteMethod(bool completed, std::string /*advertiser*/) {
    if (!completed) engine::log::error("Video failed to show.");
    admobRewardedAdCallBack(completed);
}

bool AdsManager::isRewardedVideoPending() {
    return pending().has_value();
}

void AdsManager::dropPendingRewardedVideo() {
    if (auto& p = pending()) p->video->destroy();
    pending().reset();
    nextRequestId = 1;
}
