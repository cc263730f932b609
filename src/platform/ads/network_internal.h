// Between the ad classes (sdk.cpp) and the house network (house_*.cpp). Internal: no
// promise to other modules.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/sdk.h"

namespace engine::ads::detail {

/// Reaches the adverts' private state for the network.
struct AdAccess {
    static void setStatus(Ad& ad, AdStatus s) { ad.status_ = s; }
    static void setFailure(Ad& ad, std::string message) { ad.failure_ = std::move(message); }
    static void setTestAd(Ad& ad, bool on) { ad.testAd_ = on; }
    static void setAdUnitId(Ad& ad, std::string id) { ad.adUnitId_ = std::move(id); }
    static uint64_t loadSerial(const Ad& ad) { return ad.loadSerial_; }
    static void setLoadSerial(Ad& ad, uint64_t serial) { ad.loadSerial_ = serial; }
    static void setVisible(BannerView& b, bool on) { b.visible_ = on; }
};

/// "banner", "interstitial", "rewarded video".
const char* formatName(AdFormat format);

void registerAd(const std::shared_ptr<Ad>& ad);
void load(Ad& ad, const AdRequest& request);
void showFullScreen(Ad& ad);
void showBanner(BannerView& banner);
void hideBanner(BannerView& banner);
void destroy(Ad& ad);
std::shared_ptr<RewardedVideoAd>& rewardedSingleton();
void trace(std::string line);

}  // namespace engine::ads::detail
