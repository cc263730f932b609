// The AdMob adapter: drives the stand-in ad SDK directly, beside the mediation service — a
// banner at the top of the screen, an interstitial loaded in advance and reloaded after each
// show, and the SDK's rewarded video, whose rewarded event runs the ad facade's result routing.
// Every other event is only written to the log. At start it loads and shows its banner and
// loads an interstitial; everything else waits for callers.
//
// The SDK raises its events on the main thread from the frame loop, so the handlers (and the
// routing they start) run there, never inside the call that caused them.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/sdk.h"
#include "platform/core/object.h"
#include "platform/core/program_reset.h"

class AdmobAds : public engine::Component {
  public:
    /// The adapter object. Made with the first menu scene and kept across loads; the copies
    /// that later loads of that scene bring destroy themselves.
    static inline AdmobAds* instance = nullptr;

    /// The banner made by RequestBanner; empty until then.
    std::shared_ptr<engine::ads::BannerView> bannerView;

  private:
    /// The interstitial made by the latest RequestInterstitial.
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    /// The SDK's single rewarded-video object, taken by RequestVideoAd.
    std::shared_ptr<engine::ads::RewardedVideoAd> rewardBasedVideo;

  public:
    // Ad unit identifiers, set by the scene from the settings. The Android ones are used on
    // every platform; the iOS ones are not read.
    std::string androidBanner;
    std::string iOSBanner;
    std::string androidInterstitial;
    std::string iOSInterstitial;
    std::string androidVideoAd;
    std::string iOSVideoAd;

    /// Makes and loads a new banner; an earlier one is not destroyed.
    void RequestBanner();
    /// Makes and loads a new interstitial.
    void RequestInterstitial();
    /// Subscribes to and loads the SDK's rewarded video, registering the test device of the
    /// "admob_test_device" setting. Each call subscribes the handlers again on that same
    /// object, so a second call makes every handler run twice.
    void RequestVideoAd();
    bool IsInterstitialAvailable();
    bool IsVideoAvailable();
    /// Shows the rewarded video without asking whether it has loaded.
    void showVideoAd();
    /// Shows the interstitial if loaded (otherwise logs "Interstitial is not ready yet."), then
    /// starts loading a fresh one at once.
    void ShowInterstitial();
    void ShowBanner();
    /// Hides the banner when one exists.
    void HideBanner();

    void HandleAdLoaded(const engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
    void HandleAdFailedToLoad(const engine::ads::Ad& sender,
                              const engine::ads::AdFailedToLoadEventArgs& args);
    void HandleAdOpened(const engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
    void HandleAdClosed(const engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
    void HandleAdLeftApplication(const engine::ads::Ad& sender,
                                 const engine::ads::AdEventArgs& args);
    void HandleInterstitialLoaded(const engine::ads::Ad& sender,
                                  const engine::ads::AdEventArgs& args);
    void HandleInterstitialFailedToLoad(const engine::ads::Ad& sender,
                                        const engine::ads::AdFailedToLoadEventArgs& args);
    void HandleInterstitialOpened(const engine::ads::Ad& sender,
                                  const engine::ads::AdEventArgs& args);
    void HandleInterstitialClosed(const engine::ads::Ad& sender,
                                  const engine::ads::AdEventArgs& args);
    void HandleInterstitialLeftApplication(const engine::ads::Ad& sender,
                                           const engine::ads::AdEventArgs& args);
    void HandleVideoAdLoaded(const engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
    void HandleVideoAdClosed(const engine::ads::Ad& sender, const engine::ads::AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(const engine::ads::Ad& sender,
                                        const engine::ads::Reward& args);

  protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

  private:
    /// A handler that calls `member` while this object exists.
    template <class Args>
    typename engine::ads::AdEvent<Args>::Handler handler(
        void (AdmobAds::*member)(const engine::ads::Ad&, const Args&));
};

/// Every program reset puts these back to their start-up values.
inline const bool kAdmobAdsReset =
    engine::ProgramReset::add("AdmobAds", {ENGINE_INITIAL(AdmobAds, instance)});
