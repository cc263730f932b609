/*
 * Keeps one adapter alive across scene loads and connects the SDK's ad objects to its member
 * functions. Each request method follows the same path: obtain the ad object, subscribe the
 * handlers, then load. Start-up does this for the banner and the interstitial, while the rewarded
 * video stays empty until a caller requests it. Events come back through a wrapper that drops them
 * once the adapter is gone. The handlers just log, except the reward handler, which also passes
 * the result on to AdsManager.
 */
#include "ads/AdmobAds.h"

#include "ads/AdsManager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"

using namespace engine::ads;

// Wraps a member function so that it can be subscribed to an ad object that may outlive this
// adapter. The id is captured by value beside the raw pointer and checked first, so self is not
// touched after the adapter has been destroyed. Args is deduced from the member's signature, which
// ties each handler to events of the matching type.
template <class Args>
typename AdEvent<Args>::Handler AdmobAds::handler(void (AdmobAds::*member)(const Ad&,
                                                                           const Args&)) {
    return [id = objectId(), self = this, member](const Ad& sender, const Args& args) {
        if (engine::isAlive(id)) (self->*member)(sender, args);
    };
}

void AdmobAds::onCreate() {
    if (instance && instance != this && engine::isAlive(instance->objectId())) {
        // The menu scene was loaded again: the adapter of this run already exists.
        gameObject().destroy();
        // Returning here leaves instance on the first adapter and skips dontDestroyOnLoad for the
        // duplicate.
        return;
    }
    instance = this;
    engine::dontDestroyOnLoad(gameObject());
}

// RequestBanner has to come first, because bannerView is empty until then and is used below
// without a check.
void AdmobAds::onStart() {
    RequestBanner();
    RequestInterstitial();
    // Shown without waiting for the load: the strip appears when the banner arrives.
    bannerView->show();
}

void AdmobAds::onDestroy() {
    // The comparison matters for duplicates: one being destroyed must not clear the pointer to the
    // adapter that stays.
    if (instance == this) instance = nullptr;
}

// Handlers are added before loadAd, so no outcome of the load can arrive without a subscriber. The
// assignment also drops this object's reference to any earlier banner.
void AdmobAds::RequestBanner() {
    bannerView = BannerView::create(androidBanner, AdSize::banner(), AdPosition::Top);
    bannerView->onAdLoaded.add(handler(&AdmobAds::HandleAdLoaded));
    bannerView->onAdFailedToLoad.add(handler(&AdmobAds::HandleAdFailedToLoad));
    bannerView->onAdOpening.add(handler(&AdmobAds::HandleAdOpened));
    bannerView->onAdClosed.add(handler(&AdmobAds::HandleAdClosed));
    bannerView->onAdLeavingApplication.add(handler(&AdmobAds::HandleAdLeftApplication));
    bannerView->loadAd(AdRequest::Builder().build());
}

// Replaces the held interstitial, so IsInterstitialAvailable answers for the new ad from here on.
// It has its own set of handlers, which keeps its log lines apart from the banner's.
void AdmobAds::RequestInterstitial() {
    interstitial = InterstitialAd::create(androidInterstitial);
    interstitial->onAdLoaded.add(handler(&AdmobAds::HandleInterstitialLoaded));
    interstitial->onAdFailedToLoad.add(handler(&AdmobAds::HandleInterstitialFailedToLoad));
    interstitial->onAdOpening.add(handler(&AdmobAds::HandleInterstitialOpened));
    interstitial->onAdClosed.add(handler(&AdmobAds::HandleInterstitialClosed));
    interstitial->onAdLeavingApplication.add(handler(&AdmobAds::HandleInterstitialLeftApplication));
    interstitial->loadAd(AdRequest::Builder().build());
}

void AdmobAds::RequestVideoAd() {
    rewardBasedVideo = RewardedVideoAd::instance();
    rewardBasedVideo->onAdLoaded.add(handler(&AdmobAds::HandleVideoAdLoaded));
    // The failure, opening and leaving handlers are shared with the banner, so their log lines do
    // not tell which of the two raised the event.
    rewardBasedVideo->onAdFailedToLoad.add(handler(&AdmobAds::HandleAdFailedToLoad));
    rewardBasedVideo->onAdOpening.add(handler(&AdmobAds::HandleAdOpened));
    rewardBasedVideo->onAdClosed.add(handler(&AdmobAds::HandleVideoAdClosed));
    rewardBasedVideo->onAdLeavingApplication.add(handler(&AdmobAds::HandleAdLeftApplication));
    rewardBasedVideo->onAdRewarded.add(handler(&AdmobAds::HandleRewardBasedVideoRewarded));
    AdRequest request = AdRequest::Builder()
                            .addTestDevice(engine::Settings::getString("admob_test_device"))
                            .build();
    rewardBasedVideo->loadAd(request, androidVideoAd);
}

// False before the first request as well as while an ad is still loading.
bool AdmobAds::IsInterstitialAvailable() {
    return interstitial && interstitial->isLoaded();
}

bool AdmobAds::IsVideoAvailable() {
    return rewardBasedVideo && rewardBasedVideo->isLoaded();
}

// Does nothing until RequestVideoAd has been called; callers can ask IsVideoAvailable first.
void AdmobAds::showVideoAd() {
    if (rewardBasedVideo) rewardBasedVideo->show();
}

void AdmobAds::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        engine::log::info("Interstitial is not ready yet.");
    // Runs on both branches, so a call made while an interstitial is still loading replaces that
    // one with a new request.
    RequestInterstitial();
}

// Has no effect before the first RequestBanner.
void AdmobAds::ShowBanner() {
    if (bannerView) bannerView->show();
}

void AdmobAds::HideBanner() {
    if (bannerView) bannerView->hide();
}

void AdmobAds::HandleAdLoaded(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleAdLoaded event received.");
}

void AdmobAds::HandleAdFailedToLoad(const Ad&, const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdmobAds::HandleAdOpened(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleAdOpened event received");
}

void AdmobAds::HandleAdClosed(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleAdClosed event received");
}

void AdmobAds::HandleAdLeftApplication(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleAdLeftApplication event received");
}

void AdmobAds::HandleInterstitialLoaded(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleInterstitialLoaded event received.");
}

void AdmobAds::HandleInterstitialFailedToLoad(const Ad&, const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleInterstitialFailedToLoad event received with message: " +
                      args.message);
}

void AdmobAds::HandleInterstitialOpened(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleInterstitialOpened event received");
}

void AdmobAds::HandleInterstitialClosed(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleInterstitialClosed event received");
}

void AdmobAds::HandleInterstitialLeftApplication(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleInterstitialLeftApplication event received");
}

void AdmobAds::HandleVideoAdLoaded(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleVideoAdLoaded event received.");
}

void AdmobAds::HandleVideoAdClosed(const Ad&, const AdEventArgs&) {
    engine::log::info("HandleVideoAdClosed event received");
}

// The reward's contents are ignored, and AdsManager is told true whatever they are. Without an
// AdsManager the event is still logged but goes no further.
void AdmobAds::HandleRewardBasedVideoRewarded(const Ad&, const Reward&) {
    if (AdsManager::instance) AdsManager::instance->admobRewardedAdCallBack(true);
    engine::log::info("User rewarded with: ");
}
