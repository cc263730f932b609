// The ad facade: the game's single front for adverts. It records consent and initialises the
// ad-mediation service when created, shows interstitials through that service for the screens,
// tells them whether an advert is ready, and holds the two flags by which a flow that asks for
// a rewarded advert says what the advert pays for.
//
// A flagged request (isRevive or isUnLockLevel set before ShowRewardedAdd) plays a rewarded
// video of the house network; watched to the end it routes true, closed early or failed to
// load it routes false (admobRewardedAdCallBack). So does an unflagged request while a menu
// offers the free-gold route: its success pays free gold. A video that could not be loaded for
// a request of the menus also opens their no-video notice. The result is dropped, with a log
// line, when the screen that asked has gone meanwhile. Other unflagged requests (the race's
// pause and restart) ask for an interstitial and get nothing back. Where results go and how
// stale flags are cleared: RewardRoutes.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"

class AdsManager : public engine::Component {
  public:
    static inline std::string Zone_ID = "rewardedVideo";
    static inline int32_t adsCounter = 0;
    static inline int32_t count = 2;
    /// The facade object. Made with the first menu scene and kept across loads; the copies that
    /// later loads of that scene bring destroy themselves.
    static inline AdsManager* instance = nullptr;
    static inline bool isShowMenuAd = false;
    /// A paid-out advert unlocks the next level.
    static inline bool isUnLockLevel = false;
    /// A paid-out advert revives the player; a failed one ends the run.
    static inline bool isRevive = false;

    /// Does nothing.
    void RequestInterstitial();
    /// Does nothing; the level list calls it each time it is shown.
    void RequestBanner();
    /// Writes "Go here", then: flagged (or for the menus' free gold), a rewarded video whose
    /// result is routed; otherwise an interstitial through the mediation service. Returns at
    /// once either way.
    void ShowRewardedAdd();
    /// Whether the mediation service has an interstitial available.
    bool isAdReady();
    /// The first showing of the mode selection in the life of a save file records
    /// isNotFirstTime and shows nothing; every later one asks for an interstitial.
    void showChartBoostInterstial();

    /// The result routing of a rewarded advert (see RewardRoutes.h for where it goes).
    void admobRewardedAdCallBack(bool isSucces);
    /// The same routing in the form of the mediation service's rewarded-video completion
    /// callback; a failure also logs "Video failed to show.".
    void CompleteMethod(bool completed, std::string advertiser);

    /// True while a flagged request's rewarded video has not given its result.
    static bool isRewardedVideoPending();
    /// Forgets the video of a flagged request on its way, result and all (a program reset).
    static void dropPendingRewardedVideo();

  protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
};

/// Every program reset puts these back to their start-up values and forgets a video on its way.
inline const bool kAdsManagerReset = engine::ProgramReset::add(
    "AdsManager",
    {ENGINE_INITIAL(AdsManager, Zone_ID), ENGINE_INITIAL(AdsManager, adsCounter),
     ENGINE_INITIAL(AdsManager, count), ENGINE_INITIAL(AdsManager, instance),
     ENGINE_INITIAL(AdsManager, isShowMenuAd), ENGINE_INITIAL(AdsManager, isUnLockLevel),
     ENGINE_INITIAL(AdsManager, isRevive)},
    &AdsManager::dropPendingRewardedVideo);
